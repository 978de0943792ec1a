#include "files/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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

// A star list of 100,000 records is about 6 MB; a file above this is not a
// text file of the program's and is refused rather than exhausting memory.
constexpr off_t kMaxFileBytes = off_t{1} << 30;  // 1 GiB

// Spaces before an item, and NULs among them, are passed over.
void SkipSpaces(const std::string& bytes, std::size_t& pos, std::size_t end) {
  while (pos < end && (bytes[pos] == kSpace || bytes[pos] == kNul)) ++pos;
}

// Bytes that need a rule of their own, per reader; every other byte is
// plain text and is taken over in runs.
enum : unsigned char { kStopLine = 1, kStopText = 2, kStopNumber = 4, kStopQuoted = 8 };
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
  return pos;
}

}  // namespace

TextReader::TextReader(std::string bytes) : bytes_(std::move(bytes)) {
  const void* mark = std::memchr(bytes_.data(), kEndOfFileMark, bytes_.size());
  end_ = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - bytes_.data())
              : bytes_.size();
}

bool TextReader::AtEnd() const { return pos_ >= end_; }

std::size_t TextReader::LineNumber() const { return line_; }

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
  return line;
}

std::optional<std::string> TextReader::ReadTextItem(ReadFailure& failure) {
  SkipSpaces(bytes_, pos_, end_);
  if (AtEnd()) {
    failure = ReadFailure::InputPastEnd;
    return std::nullopt;
  }
  std::string item;
  bool afterLineFeed = false;

  if (bytes_[pos_] == kQuote) {
    ++pos_;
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
      if (b == kCarriageReturn && !afterLineFeed) ++line_;  // a line end inside the quotes
      afterLineFeed = b == kLineFeed;
      item += b;
    }
    if (closed) {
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

namespace {

// The code point of the UTF-8 sequence at `pos` and its length; length 0
// when the bytes there are not a valid sequence (overlong forms, surrogates
// and values beyond U+10FFFF included).
std::size_t Utf8Sequence(std::string_view bytes, std::size_t pos, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Utf8ToCp437IfUtf8(std::string bytes) {
  bool multiByte = false;
  char32_t codePoint = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = Utf8Sequence(bytes, pos, codePoint);
    if (length == 0) return bytes;  // not UTF-8: code page 437 as it stands
    multiByte = true;
    pos += length;
  }
  if (!multiByte) return bytes;

  constexpr char32_t kByteOrderMark = 0xFEFF;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = Utf8Sequence(bytes, pos, codePoint);
    if (length == 1) {
      out += bytes[pos];
    } else if (!(pos == 0 && codePoint == kByteOrderMark)) {
      // A glyph the code page shows only in place of a control byte (a CR
      // would end the line) is no letter of a name.
      int byte = UnicodeToCp437(codePoint);
      // The code page's sharp s and micro sign served for the Greek letters
      // too (beta Per is written with it).
      if (codePoint == U'\u03B2') byte = 0xE1;
      if (codePoint == U'\u03BC') byte = 0xE6;
      out += byte >= 128 ? static_cast<char>(byte) : '?';
    }
    pos += length;
  }
  return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path, FileReadError& error,
                                         std::size_t maxBytes) {
  const off_t limit = static_cast<off_t>(std::min<std::size_t>(maxBytes, kMaxFileBytes));
  auto fail = [&](ReadFailure kind, int err, std::string reason) -> std::optional<std::string> {
    error.failure = kind;
    error.systemError = err;
    error.systemReason = std::move(reason);
    return std::nullopt;
  };
  auto refuseKind = [&](const struct stat& st) -> bool {
    if (S_ISDIR(st.st_mode)) {
      fail(ReadFailure::CannotOpen, EISDIR, std::strerror(EISDIR));
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      // A FIFO, socket or device would wait or never end.
      fail(ReadFailure::CannotOpen, 0, "Not a regular file");
      return true;
    }
    if (st.st_size > limit) {
      fail(ReadFailure::CannotOpen, EFBIG, std::strerror(EFBIG));
      return true;
    }
    return false;
  };

  if (path.empty() || path.find('\0') != std::string::npos) {
    return fail(ReadFailure::CannotOpen, ENOENT, std::strerror(ENOENT));
  }
  // Look before opening, so that no device is ever opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    return fail(ReadFailure::CannotOpen, err, std::strerror(err));
  }
  if (refuseKind(st)) return std::nullopt;

  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    return fail(ReadFailure::CannotOpen, err, std::strerror(err));
  }
  // The name may have been replaced between the look and the open.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(ReadFailure::CannotOpen, err, std::strerror(err));
  }
  if (refuseKind(st)) {
    ::close(fd);
    return std::nullopt;
  }

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(ReadFailure::ReadError, err, std::strerror(err));
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(limit)) {
      ::close(fd);
      return fail(ReadFailure::ReadError, EFBIG, std::strerror(EFBIG));
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);  // read-only: nothing can be lost at close
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& systemReason) {
  FileReadError error;
  std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (!bytes) systemReason = error.systemReason;
  return bytes;
}

}  // namespace dravo
