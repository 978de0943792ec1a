#pragma once

// CSV as spreadsheets and catalogue services write it, read forgivingly:
// RFC 4180 quoting with a comma separator (or a tab or semicolon), blanks around a field dropped
// (inside quotes they are kept), LF, CR LF and CR all ending a line, a UTF-8
// byte order mark at the start dropped. Also the rules by which a header's
// column names are read: as lower-case words.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_values.h"
#include "files/input_limits.h"

namespace dravo {

// One record: its fields, where it began and what was wrong with its
// quoting.
struct CsvRecord {
  std::vector<std::string> fields;  // fields[0..count); longer, its strings reused
  // The fields kept: at most kMaxCsvFieldsKept; a wider record's others are
  // only counted (`total`) and looked at (`textBeyondKept`).
  std::size_t count = 0;
  std::size_t total = 0;            // every field of the record
  bool textBeyondKept = false;      // a field past the kept ones holds more than blanks
  std::size_t line = 0;             // 1-based line on which the record begins
  CatalogueReason fault = CatalogueReason::None;  // UnclosedQuote or TextAfterQuote

  std::string_view Field(std::size_t i) const {
    return i < count ? std::string_view(fields[i]) : std::string_view();
  }
  // Every field of the record, kept or not.
  std::size_t Total() const { return total > count ? total : count; }
  // True when every field is blank (and the quoting was sound).
  bool Blank() const;
};

// Splits bytes into records. A quote inside an unquoted field is an
// ordinary character. Every byte is looked at a bounded number of times; the
// bytes are not copied, only the fields of one record at a time.
class CsvCursor {
 public:
  explicit CsvCursor(std::string_view bytes, char separator = ',');

  // Back to the first record.
  void Rewind();

  // The next record, or false at the end of the bytes.
  bool Next(CsvRecord& record);

 private:
  bool IsPad(char c) const;
  bool AtFieldEnd() const;
  void TakeLineEnd();
  void CountLines(std::string_view text);
  void ReadField(std::string& field, CatalogueReason& fault);

  std::string_view bytes_;
  char separator_ = ',';
  std::string beyond_;  // a field past the kept ones, looked at and dropped
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// `text` without the blanks (spaces, tabs) around it.
std::string_view TrimBlanks(std::string_view text);

// `text` made safe to show on one line of a terminal: control characters
// and bytes that are not UTF-8 become '?', and it is cut after `limit`
// characters with "...".
std::string PrintableText(std::string_view text, std::size_t limit);

// A column's name as lower-case words: every character other than an ASCII
// letter or digit splits words, except a point between digits
// ("JD-2400000.5" is "jd", "2400000.5"; "RA (h)" is "ra", "h"); a per cent
// sign is the word "percent" ("D (%)" is "d", "percent").
std::vector<std::string> ColumnNameWords(std::string_view name);

// A word naming the origin of reduced Julian dates: a Julian date 2400000 to
// 2500000 ("2450000" in "HJD-2450000"), as days to add to ReducedJD.
std::optional<double> ReducedJdOriginOffset(const std::string& word);

}  // namespace dravo
