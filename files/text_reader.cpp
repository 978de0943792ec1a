/*
 * Hands out a text held in memory as lines, text items or number items, and sorts out line ends
 * before such reading. The three public readers share one cursor, end and line count, so a caller
 * may mix them and each goes on where the last one stopped. Each copies runs of plain bytes and
 * then treats one special byte by its own rule. Text whose only line ends are LFs has to pass
 * through WithReadableLineEnds before it is given to TextReader, which itself knows only the CR
 * rule.
 */
#include "files/text_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "files/value_of_text.h"
#include "text/cp437.h"

namespace dravo {
namespace {

constexpr char kNul = '\0';
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1a';  // Ctrl-Z: the file ends here for reading
constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kSpace = ' ';

// Spaces before an item, and NULs among them, are passed over.
void SkipSpaces(const std::string& bytes, std::size_t& pos, std::size_t end) {
  while (pos < end && (bytes[pos] == kSpace || bytes[pos] == kNul)) ++pos;
}

// Bytes that need a rule of their own, per reader; every other byte is
// plain text and is taken over in runs.
enum : unsigned char { kStopLine = 1, kStopText = 2, kStopNumber = 4, kStopQuoted = 8 };
// A byte's entry holds one bit per reader that must stop at it: a comma has 2 | 4 = 6, so unquoted
// and number items stop there while ReadLine and quoted items copy it within a run.
constexpr std::array<unsigned char, 256> kStops = [] {
  std::array<unsigned char, 256> stops{};
  for (char c : {kNul, kLineFeed, kCarriageReturn}) {
    stops[static_cast<unsigned char>(c)] = kStopLine | kStopText | kStopNumber | kStopQuoted;
  }
  stops[static_cast<unsigned char>(kComma)] |= kStopText | kStopNumber;
  stops[static_cast<unsigned char>(kSpace)] |= kStopNumber;
  stops[static_cast<unsigned char>(kQuote)] |= kStopQuoted;
  return stops;
}();

// The end of the run of plain bytes starting at `pos`.
std::size_t PlainRunEnd(const std::string& bytes, std::size_t pos, std::size_t end,
                        unsigned char reader) {
  while (pos < end && !(kStops[static_cast<unsigned char>(bytes[pos])] & reader)) ++pos;
  // Equals the starting position when the first byte is itself a stop byte; the callers take that
  // as the sign to handle one byte by rule.
  return pos;
}

}  // namespace

TextReader::TextReader(std::string bytes) : bytes_(std::move(bytes)) {
  // The member is searched, since the parameter has been moved from. For the bytes a b 1Ah c, end_
  // becomes 2 and the loops never reach the c.
  const void* mark = std::memchr(bytes_.data(), kEndOfFileMark, bytes_.size());
  end_ = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - bytes_.data())
              : bytes_.size();
}

bool TextReader::AtEnd() const { return pos_ >= end_; }

std::size_t TextReader::LineNumber() const { return line_; }

// Expects pos_ just past the CR. The look ahead uses a copy, so NULs are consumed only when a LF
// follows them: CR NUL LF moves pos_ on by two, CR NUL A leaves it at the NUL.
void TextReader::FinishLineEnd() {
  ++line_;
  std::size_t p = pos_;
  while (p < end_ && bytes_[p] == kNul) ++p;
  if (p < end_ && bytes_[p] == kLineFeed) pos_ = p + 1;
}

std::optional<std::string> TextReader::ReadLine(ReadFailure& failure) {
  if (AtEnd()) {
    failure = ReadFailure::InputPastEnd;
    return std::nullopt;
  }
  std::string line;
  bool afterLineFeed = false;  // the next CR belongs to the line
  while (pos_ < end_) {
    const std::size_t run = PlainRunEnd(bytes_, pos_, end_, kStopLine);
    if (run > pos_) {
      line.append(bytes_, pos_, run - pos_);
      pos_ = run;
      afterLineFeed = false;
      continue;
    }
    const char b = bytes_[pos_++];
    if (b == kNul) continue;
    if (b == kCarriageReturn) {
      if (!afterLineFeed) {
        FinishLineEnd();
        return line;
      }
      afterLineFeed = false;  // this CR is text; a second one ends the line
    } else {
      afterLineFeed = b == kLineFeed;
    }
    line += b;
  }
  // Reached when the bytes run out without a CR. The line may be empty, as when only NULs were
  // left; that is still a success.
  return line;
}

std::optional<std::string> TextReader::ReadTextItem(ReadFailure& failure) {
  SkipSpaces(bytes_, pos_, end_);
  if (AtEnd()) {
    failure = ReadFailure::InputPastEnd;
    return std::nullopt;
  }
  if (bytes_[pos_] != kQuote) return ReadUnquotedItem();
  ++pos_;
  return ReadQuotedItem();
}

std::string TextReader::ReadQuotedItem() {
  std::string item;
  bool afterLineFeed = false;
  bool closed = false;
  while (pos_ < end_) {
    const std::size_t run = PlainRunEnd(bytes_, pos_, end_, kStopQuoted);
    if (run > pos_) {
      item.append(bytes_, pos_, run - pos_);
      pos_ = run;
      afterLineFeed = false;
      continue;
    }
    const char b = bytes_[pos_++];
    if (b == kQuote) {
      closed = true;
      break;
    }
    if (b == kNul) continue;
    // CR LF inside the quotes raises the count by one while both bytes go into the item; a CR
    // right after a LF is kept but not counted.
    if (b == kCarriageReturn && !afterLineFeed) ++line_;  // a line end inside the quotes
    afterLineFeed = b == kLineFeed;
    item += b;
  }
  if (closed) {
    // Any other byte after the closing quote is left for the next item: "a"b, gives a and then b.
    SkipSpaces(bytes_, pos_, end_);
    if (pos_ < end_ && bytes_[pos_] == kComma) {
      ++pos_;
    } else if (pos_ < end_ && bytes_[pos_] == kCarriageReturn) {
      ++pos_;
      FinishLineEnd();
    }
  }
  return item;
}

std::string TextReader::ReadUnquotedItem() {
  std::string item;
  bool afterLineFeed = false;
  while (pos_ < end_) {
    const std::size_t run = PlainRunEnd(bytes_, pos_, end_, kStopText);
    if (run > pos_) {
      item.append(bytes_, pos_, run - pos_);
      pos_ = run;
      afterLineFeed = false;
      continue;
    }
    const char b = bytes_[pos_++];
    if (b == kNul) continue;
    if (b == kComma) break;
    if (b == kLineFeed) {
      afterLineFeed = true;  // dropped
      continue;
    }
    if (b == kCarriageReturn) {
      if (afterLineFeed) {
        afterLineFeed = false;  // dropped, the item goes on
        continue;
      }
      FinishLineEnd();
      break;
    }
    afterLineFeed = false;
    item += b;
  }
  std::size_t first = 0;
  while (first < item.size() && (item[first] == kSpace || item[first] == '\t')) ++first;
  std::size_t last = item.size();
  while (last > first && item[last - 1] == kSpace) --last;
  // The tail is cut first, because last counts from the untrimmed front. With two blanks, ab and
  // two more blanks, first is 2 and last is 4. Trailing tabs stay.
  item.resize(last);
  item.erase(0, first);
  return item;
}

std::optional<double> TextReader::ReadNumberItem(ReadFailure& failure) {
  SkipSpaces(bytes_, pos_, end_);
  if (AtEnd()) {
    failure = ReadFailure::InputPastEnd;
    return std::nullopt;
  }
  // The common item at once: plain bytes up to a comma, a CR or the end,
  // read where they stand (the loop below would take the same run and stop
  // at the same byte).
  if (const std::size_t run = PlainRunEnd(bytes_, pos_, end_, kStopNumber);
      run == end_ || bytes_[run] == kComma || bytes_[run] == kCarriageReturn) {
    const std::string_view text(bytes_.data() + pos_, run - pos_);
    pos_ = run;
    // Steps over a comma and a CR alike; only the CR also ends a line. This happens before the
    // conversion, so after an Overflow the next read starts at the next item.
    if (pos_ < end_ && bytes_[pos_++] == kCarriageReturn) FinishLineEnd();
    const std::optional<double> value = ValueOfText(text);
    if (!value) failure = ReadFailure::Overflow;
    return value;
  }
  numberText_.clear();
  bool afterLineFeed = false;
  while (pos_ < end_) {
    const std::size_t run = PlainRunEnd(bytes_, pos_, end_, kStopNumber);
    if (run > pos_) {
      numberText_.append(bytes_, pos_, run - pos_);
      pos_ = run;
      afterLineFeed = false;
      continue;
    }
    const char b = bytes_[pos_++];
    if (b == kNul) continue;
    if (b == kComma) break;
    if (b == kCarriageReturn) {
      if (afterLineFeed) {
        afterLineFeed = false;  // dropped, the item goes on
        continue;
      }
      FinishLineEnd();
      break;
    }
    // A space ends the number, and one terminator after it goes too: 12 7 leaves the 7 for the
    // next read, while in 12 , 7 the comma is consumed as well.
    if (b == kSpace) {
      SkipSpaces(bytes_, pos_, end_);
      if (pos_ < end_ && bytes_[pos_] == kComma) {
        ++pos_;
      } else if (pos_ < end_ && bytes_[pos_] == kCarriageReturn) {
        ++pos_;
        FinishLineEnd();
      }
      break;
    }
    afterLineFeed = b == kLineFeed;  // a LF stays in the text; ValueOfText skips it
    numberText_ += b;
  }
  const std::optional<double> value = ValueOfText(numberText_);
  if (!value) failure = ReadFailure::Overflow;
  return value;
}

LineEnds LineEndsOf(std::string_view bytes) {
  if (bytes.find(kCarriageReturn) == std::string_view::npos) {
    return bytes.find(kLineFeed) == std::string_view::npos ? LineEnds::kCarriageReturn
                                                          : LineEnds::kLineFeedAlone;
  }
  // One LF without a CR before it settles the answer: in CR LF LF the second LF makes it kMixed.
  for (std::size_t at = bytes.find(kLineFeed); at != std::string_view::npos;
       at = bytes.find(kLineFeed, at + 1)) {
    std::size_t before = at;
    while (before > 0 && bytes[before - 1] == kNul) --before;  // NULs are invisible
    if (before == 0 || bytes[before - 1] != kCarriageReturn) return LineEnds::kMixed;
  }
  return LineEnds::kCarriageReturn;
}

std::string WithReadableLineEnds(std::string bytes) {
  if (LineEndsOf(bytes) != LineEnds::kLineFeedAlone) return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (const char b : bytes) {
    if (b == kLineFeed) out += kCarriageReturn;
    out += b;
  }
  return out;
}

}  // namespace dravo
