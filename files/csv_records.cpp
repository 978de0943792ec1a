/*
 * Turns catalogue bytes into records one at a time, and header names into words that can be
 * matched. CsvCursor holds a view of the bytes with a position and a line count: Next calls
 * ReadField for each field, which stops at the separator or line end without taking it, and Next
 * then steps over the separator or lets TakeLineEnd finish the record. The viewed bytes must
 * outlive the cursor. A quoting fault does not make Next return false; it is noted in the record,
 * where the caller has to look for it.
 */
#include "files/csv_records.h"

#include <charconv>

namespace dravo {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string PrintableText(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Tested before the next character is taken, so a text of exactly `limit` characters gets no
    // dots.
    if (characters == limit) {
      shown += "...";
      break;
    }
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length to try. A stray continuation byte falls into the 4 case and
    // fails the checks below, as does a sequence cut short; one '?' is written and the scan
    // resumes at the very next byte.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    const std::string_view one = text.substr(i, length);
    if (one.size() == length && IsValidUtf8(one) && !HasControlCharacter(one)) {
      shown += one;
      i += length;
    } else {
      shown += '?';
      ++i;
    }
    ++characters;
  }
  return shown;
}

bool CsvRecord::Blank() const {
  if (fault != CatalogueReason::None) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!TrimBlanks(fields[i]).empty()) return false;
  }
  return !textBeyondKept;
}

CsvCursor::CsvCursor(std::string_view bytes, char separator) : bytes_(bytes), separator_(separator) {
  if (bytes_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

bool CsvCursor::Next(CsvRecord& record) {
  if (pos_ >= bytes_.size()) return false;
  record.count = 0;
  record.total = 0;
  record.textBeyondKept = false;
  record.line = line_;
  record.fault = CatalogueReason::None;
  for (;;) {
    const bool kept = record.count < kMaxCsvFieldsKept;
    // The list grows only when it has no string left to reuse, and not past kMaxCsvFieldsKept,
    // since the fields beyond that share `beyond_`.
    if (kept && record.count == record.fields.size()) record.fields.emplace_back();
    std::string& field = kept ? record.fields[record.count++] : beyond_;
    ++record.total;
    field.clear();
    ReadField(field, record.fault);
    if (!kept && !TrimBlanks(field).empty()) record.textBeyondKept = true;
    if (pos_ < bytes_.size() && bytes_[pos_] == separator_) {
      // A separator promises another field, so "a," at the end of the bytes still gives two
      // fields, the second empty.
      ++pos_;
      continue;
    }
    TakeLineEnd();
    return true;
  }
}

// With a tab as separator, a tab must end a field instead of being skipped as padding, or empty
// columns would vanish.
bool CsvCursor::IsPad(char c) const { return IsBlank(c) && c != separator_; }

void CsvCursor::Rewind() {
  pos_ = bytes_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  line_ = 1;
}

bool CsvCursor::AtFieldEnd() const {
  return pos_ >= bytes_.size() || bytes_[pos_] == separator_ || bytes_[pos_] == '\r' ||
         bytes_[pos_] == '\n';
}

void CsvCursor::TakeLineEnd() {
  if (pos_ >= bytes_.size()) return;
  if (bytes_[pos_] == '\r') {
    ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  } else if (bytes_[pos_] == '\n') {
    ++pos_;
  }
  ++line_;
}

// Counts the line ends inside quoted text (CR LF is one).
void CsvCursor::CountLines(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++line_;
  }
}

// Needs `field` already emptied, as Next does, because the pieces of a quoted field are appended
// to it.
void CsvCursor::ReadField(std::string& field, CatalogueReason& fault) {
  const std::size_t start = pos_;
  while (pos_ < bytes_.size() && IsPad(bytes_[pos_])) ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
    ++pos_;
    for (;;) {
      const std::size_t quote = bytes_.find('"', pos_);
      // Without a closing quote `quote` is npos, and the chunk then runs to the end of the bytes.
      const std::string_view chunk = bytes_.substr(pos_, quote - pos_);
      CountLines(chunk);
      field.append(chunk);
      if (quote == std::string_view::npos) {
        pos_ = bytes_.size();
        fault = CatalogueReason::UnclosedQuote;
        return;
      }
      pos_ = quote + 1;
      // A doubled quote stands for one quote character, so "5"" disk" in quotes reads as 5" disk.
      if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
        field += '"';
        ++pos_;
        continue;
      }
      break;
    }
    while (pos_ < bytes_.size() && IsPad(bytes_[pos_])) ++pos_;
    if (AtFieldEnd()) return;
    if (fault == CatalogueReason::None) fault = CatalogueReason::TextAfterQuote;
    while (!AtFieldEnd()) ++pos_;  // the rest of the field is dropped
    return;
  }
  while (!AtFieldEnd()) ++pos_;
  field.assign(TrimBlanks(bytes_.substr(start, pos_ - start)));
}

std::vector<std::string> ColumnNameWords(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  if (name.find('%') != std::string_view::npos) {
    // "D (%)": the per cent sign is a word of its own.
    std::string spelled;
    for (char c : name) spelled += c == '%' ? std::string_view(" percent ") : std::string_view(&c, 1);
    // `spelled` holds no per cent sign any more, so the recursion goes one level deep.
    return ColumnNameWords(spelled);
  }
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool alnum = (c >= 'a' && c <= 'z') || isDigit(c);
    const bool decimalPoint = c == '.' && !word.empty() && isDigit(word.back()) &&
                              i + 1 < name.size() && isDigit(name[i + 1]);
    if (alnum || decimalPoint) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is emptied before the next word
      // starts.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}
std::optional<double> ReducedJdOriginOffset(const std::string& word) {
  double origin = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), origin);
  // The number must fill the whole word: "2450000d" is refused, not read as 2450000.
  if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  // "2450000" gives 50000 and "2400000.5" gives 0.5, while "2500000" is already outside.
  if (!(origin >= kReducedJdOrigin && origin < kFullJdEnd)) return std::nullopt;
  return origin - kReducedJdOrigin;
}

}  // namespace dravo
