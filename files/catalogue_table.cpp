/*
 * Turns the bytes of a catalogue into a header and a source of data rows, for delimited text and
 * for fixed-width text. The delimited path guesses the separator, walks the first records to find
 * the header and any units or dashes under it, and gives the row source the count of records to
 * skip. The fixed-width path takes byte ranges from the ReadMe and cuts each line by them. Both
 * row sources fill the same CsvRecord, so a reader need not know which shape it came from. They
 * hold views into the catalogue bytes, while the header and the byte ranges own their strings.
 */
#include "files/catalogue_table.h"

#include <algorithm>
#include <charconv>

namespace dravo {
namespace {

bool IsCommentOrBlank(const CsvRecord& record) {
  if (record.Blank()) return true;
  // A faulty record that is not blank never counts as a comment, so the header search stops at it
  // and reports its fault.
  return record.fault == CatalogueReason::None && record.count > 0 &&
         TrimBlanks(record.fields[0]).starts_with('#');
}

// A row of dashes: every field empty or dashes only, at least one dash.
bool IsDashRow(const CsvRecord& record) {
  if (record.fault != CatalogueReason::None) return false;
  bool anyDash = false;
  for (std::size_t i = 0; i < record.count; ++i) {
    const std::string_view field = TrimBlanks(record.fields[i]);
    if (field.find_first_not_of('-') != std::string_view::npos) return false;
    anyDash = anyDash || !field.empty();
  }
  // False for a record whose fields are all empty: a blank line under the header stays a data row.
  return anyDash;
}

// The separator of the first line that is neither blank nor a comment.
char SeparatorOf(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = TrimBlanks(bytes.substr(pos, end - pos));
    // Between the \r and \n of a CRLF this yields an empty line, which the next check skips.
    pos = end + 1;
    if (line.empty() || line.starts_with('#')) continue;
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    const auto commas = std::count(line.begin(), line.end(), ',');
    const auto semicolons = std::count(line.begin(), line.end(), ';');
    // A tab wins ties, while a semicolon must outnumber the commas: one of each gives a comma. The
    // counts are of raw characters, including those inside quotes.
    if (tabs > 0 && tabs >= commas && tabs >= semicolons) return '\t';
    if (semicolons > commas) return ';';
    return ',';
  }
  return ',';
}

class DelimitedRows final : public CatalogueRowSource {
 public:
  DelimitedRows(std::string_view bytes, char separator, std::size_t skipped)
      : cursor_(bytes, separator), skipped_(skipped) {
    // Moves past the header at once, so the first Next gives data without a prior Rewind.
    Rewind();
  }
  bool Next(CsvRecord& record) override { return cursor_.Next(record); }
  void Rewind() override {
    cursor_.Rewind();
    CsvRecord record;
    for (std::size_t i = 0; i < skipped_ && cursor_.Next(record); ++i) {
    }
  }

 private:
  CsvCursor cursor_;
  std::size_t skipped_;  // records before the first data row
};

CatalogueError ErrorOf(CatalogueFailure failure) {
  CatalogueError error;
  error.failure = failure;
  return error;
}

}  // namespace

CatalogueTable OpenDelimitedCatalogue(std::string_view bytes) {
  CatalogueTable table;
  const char separator = SeparatorOf(bytes);
  CsvCursor cursor(bytes, separator);
  CsvRecord record;
  std::size_t taken = 0;
  bool any = false;
  // The count goes up before the test, so it includes the header itself: two comment lines and a
  // header leave 3 in `taken`, with the header still in `record`.
  while ((any = cursor.Next(record)) && (++taken, IsCommentOrBlank(record))) {
  }
  if (!any) {
    table.error = ErrorOf(CatalogueFailure::NoHeader);
    return table;
  }
  if (record.fault != CatalogueReason::None) {
    CatalogueError error = ErrorOf(CatalogueFailure::BadHeader);
    error.problem.line = record.line;
    error.problem.kind = record.fault;
    table.error = error;
    return table;
  }
  table.header.line = record.line;
  for (std::size_t i = 0; i < record.count; ++i) {
    table.header.names.emplace_back(TrimBlanks(record.fields[i]));
  }
  // Units and dashes under the names.
  CsvRecord next;
  CsvRecord after;
  // Looks ahead with the local cursor only. Records read here are lost to the rows only if `taken`
  // counts them; when no dash row turns up, they come back as data. After a count of 3, units and
  // dashes make it 5.
  if (cursor.Next(next)) {
    if (IsDashRow(next)) {
      taken += 1;
    } else if (cursor.Next(after) && IsDashRow(after)) {
      // Runs over the names, not the fields of the units row, to keep exactly one unit per name.
      for (std::size_t i = 0; i < table.header.names.size(); ++i) {
        table.header.units.emplace_back(TrimBlanks(next.Field(i)));
      }
      taken += 2;
    }
  }
  table.rows = std::make_unique<DelimitedRows>(bytes, separator, taken);
  return table;
}

namespace {

// One entry of a byte-by-byte description: bytes first..last (1-based).
struct ByteField {
  std::size_t first = 0;
  std::size_t last = 0;
  std::string unit;
  std::string label;
};

// Text that ends in a newline gives an extra empty last line: "a\r\nb\n" becomes "a", "b" and "".
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string_view> WordsOfLine(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    if (pos > start) words.push_back(line.substr(start, pos - start));
  }
  return words;
}

std::optional<std::size_t> Number(std::string_view text) {
  std::size_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Zero is refused because byte positions count from 1 and the row reader subtracts 1 from them,
  // which would wrap.
  if (ec != std::errc() || ptr != text.data() + text.size() || n == 0) return std::nullopt;
  return n;
}

// "  1- 10  A10   ---   Name   Star name" or "     24  A1  ---  DE-  Sign".
std::optional<ByteField> ByteFieldOf(std::string_view line) {
  std::size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  };
  const auto digits = [&] {
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
    return Number(line.substr(start, pos - start));
  };
  skipBlanks();
  const std::optional<std::size_t> first = digits();
  std::optional<std::size_t> last = first;
  skipBlanks();
  // Without a dash the field is one byte wide: "24  A1" gives 24..24, while "1- 10" gives 1..10.
  if (pos < line.size() && line[pos] == '-') {
    ++pos;
    skipBlanks();
    last = digits();
  }
  if (!first || !last || *last < *first) return std::nullopt;
  const std::vector<std::string_view> words = WordsOfLine(line.substr(pos));
  // The words after the range are format, unit and label; the format is not kept, and anything
  // after the label is explanation.
  if (words.size() < 3) return std::nullopt;
  ByteField field;
  field.first = *first;
  field.last = *last;
  field.unit = words[1];
  field.label = words[2];
  return field;
}

// The fields of the description of `tableName`, or of the only one.
std::vector<ByteField> DescriptionOf(std::string_view readMe, std::string_view tableName) {
  const std::size_t slash = tableName.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? tableName : tableName.substr(slash + 1);
  const std::vector<std::string_view> lines = LinesOf(readMe);
  std::vector<std::vector<ByteField>> all;
  std::vector<bool> named;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("Byte-by-byte Description") == std::string_view::npos) continue;
    // An empty base name, as from a path ending in a slash, must not match, since find would
    // report it in every line.
    named.push_back(!base.empty() && lines[i].find(base) != std::string_view::npos);
    std::vector<ByteField>& fields = all.emplace_back();
    int dashLines = 0;
    // The description is framed by three dashed lines: above the titles, below them, and after the
    // last field. Fields are taken only between the second and the third.
    for (std::size_t k = i + 1; k < lines.size() && dashLines < 3; ++k) {
      if (lines[k].starts_with("---")) {
        ++dashLines;
        continue;
      }
      if (dashLines < 2) continue;  // the column titles
      // Lines that do not start with a byte range, such as a continued explanation, are passed
      // over.
      if (const std::optional<ByteField> field = ByteFieldOf(lines[k])) fields.push_back(*field);
    }
  }
  for (std::size_t d = 0; d < all.size(); ++d) {
    if (named[d]) return all[d];
  }
  // With several descriptions and none named, the choice would be a guess, so the result is empty
  // and the caller reports NoTableInReadMe.
  return all.size() == 1 ? all[0] : std::vector<ByteField>{};
}

class FixedWidthRows final : public CatalogueRowSource {
 public:
  FixedWidthRows(std::string_view bytes, std::vector<ByteField> fields)
      : lines_(LinesOf(bytes)), fields_(std::move(fields)) {}
  bool Next(CsvRecord& record) override {
    while (next_ < lines_.size() && next_ + 1 == lines_.size() && lines_[next_].empty()) ++next_;
    // Only an empty last line has been stepped over by now; empty lines further up are returned as
    // rows of empty fields.
    if (next_ >= lines_.size()) return false;
    const std::string_view line = lines_[next_];
    // The increment comes first, which turns the 0-based index into a 1-based line number.
    record.line = ++next_;
    record.fault = CatalogueReason::None;
    record.count = fields_.size();
    record.total = fields_.size();
    // The vector only grows, so a reused record may hold more strings than `count`; those beyond
    // it are stale.
    if (record.fields.size() < fields_.size()) record.fields.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const ByteField& f = fields_[i];
      // substr throws when its start is past the end, hence the test; a field cut short by the
      // line end is merely shortened. Bytes 1..10 become substr(0, 10).
      const std::string_view part =
          f.first - 1 < line.size() ? line.substr(f.first - 1, f.last - f.first + 1) : std::string_view();
      record.fields[i].assign(TrimBlanks(part));
    }
    return true;
  }
  void Rewind() override { next_ = 0; }

 private:
  std::vector<std::string_view> lines_;
  std::vector<ByteField> fields_;
  std::size_t next_ = 0;
};

}  // namespace

CatalogueTable OpenFixedWidthCatalogue(std::string_view bytes, std::string_view readMe,
                                       std::string_view tableName) {
  CatalogueTable table;
  std::vector<ByteField> fields = DescriptionOf(readMe, tableName);
  if (fields.empty()) {
    CatalogueError error = ErrorOf(CatalogueFailure::NoTableInReadMe);
    error.column = PrintableText(tableName, 80);
    table.error = error;
    return table;
  }
  // The header must be filled before the fields are moved into the row source below.
  for (const ByteField& f : fields) {
    table.header.names.push_back(f.label);
    table.header.units.push_back(f.unit);
  }
  table.rows = std::make_unique<FixedWidthRows>(bytes, std::move(fields));
  return table;
}

}  // namespace dravo
