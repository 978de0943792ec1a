// The sites file: a header row naming the columns, one site a row.

#include "files/sites_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "files/csv_records.h"
#include "files/text_reader.h"

namespace dravo {
namespace {

// The values of a row, in the order of SiteRow's fields.
enum class SiteValue { Name, Longitude, Latitude, Zone, MinStar, MaxSun, Horizon, Count };

struct ColumnName {
  const char* words;  // the column's name as lower-case words joined by one blank
  SiteValue value;
};

// Several spellings may share a value; ReadHeader relies on this to catch two columns that give
// the same one. An entry with no words would let an empty heading pass.
constexpr ColumnName kColumnNames[] = {
    {"name", SiteValue::Name},         {"site", SiteValue::Name},          {"site name", SiteValue::Name},
    {"longitude", SiteValue::Longitude}, {"lon", SiteValue::Longitude},    {"long", SiteValue::Longitude},
    {"latitude", SiteValue::Latitude}, {"lat", SiteValue::Latitude},       {"zone", SiteValue::Zone},
    {"time zone", SiteValue::Zone},    {"timezone", SiteValue::Zone},      {"tz", SiteValue::Zone},
    {"min star", SiteValue::MinStar},  {"minstar", SiteValue::MinStar},    {"max sun", SiteValue::MaxSun},
    {"maxsun", SiteValue::MaxSun},     {"horizon", SiteValue::Horizon},    {"horizon file", SiteValue::Horizon},
};

std::optional<SiteValue> ValueNamed(std::string_view header) {
  std::string joined;
  // A blank goes before each word but the first, so "time" and "zone" give "time zone", which is
  // then compared whole with the table.
  for (const std::string& word : ColumnNameWords(header)) joined += (joined.empty() ? "" : " ") + word;
  for (const ColumnName& c : kColumnNames) {
    if (joined == c.words) return c.value;
  }
  return std::nullopt;
}

// Gives ReadRow a place to write by value instead of by field name. A value added to SiteValue
// needs its own case here, or its text would land in `horizon`.
std::string& FieldOf(SiteRow& row, SiteValue value) {
  switch (value) {
    case SiteValue::Name: return row.name;
    case SiteValue::Longitude: return row.longitude;
    case SiteValue::Latitude: return row.latitude;
    case SiteValue::Zone: return row.zone;
    case SiteValue::MinStar: return row.minStar;
    case SiteValue::MaxSun: return row.maxSun;
    default: return row.horizon;
  }
}

SitesResult Failed(SitesFailure failure, std::size_t line = 0) {
  SitesResult result;
  result.error.failure = failure;
  result.error.line = line;
  return result;
}

// Only A to Z are folded, whatever the locale; other bytes, such as those of accented letters,
// must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

// The header: which value each column gives; false with the failure in `result`.
bool ReadHeader(const CsvRecord& header, std::vector<SiteValue>& columns, SitesResult& result) {
  // Indexed by SiteValue: the heading that claimed each value, empty while none has. An empty
  // heading matches no column name and is refused first, so a claimed entry is never empty.
  std::vector<std::string> named(static_cast<std::size_t>(SiteValue::Count));
  for (std::size_t k = 0; k < header.count; ++k) {
    const std::string text(TrimBlanks(header.Field(k)));
    const std::optional<SiteValue> value = ValueNamed(text);
    if (!value) {
      result = Failed(SitesFailure::UnknownColumn, header.line);
      result.error.column = text;
      return false;
    }
    std::string& seen = named[static_cast<std::size_t>(*value)];
    if (!seen.empty()) {
      result = Failed(SitesFailure::DuplicateColumn, header.line);
      result.error.column = seen;
      result.error.otherColumn = text;
      return false;
    }
    seen = text;
    // Entry k is the value that field k of every later row holds; ReadRow depends on this order.
    columns.push_back(*value);
  }
  for (const auto& [value, name] : {std::pair{SiteValue::Name, "name"}, std::pair{SiteValue::Longitude, "longitude"},
                                    std::pair{SiteValue::Latitude, "latitude"}}) {
    if (named[static_cast<std::size_t>(value)].empty()) {
      result = Failed(SitesFailure::MissingColumn, header.line);
      result.error.column = name;
      return false;
    }
  }
  return true;
}

// One row into `row`; false with the failure in `result`.
bool ReadRow(const CsvRecord& record, const std::vector<SiteValue>& columns, SiteRow& row, SitesResult& result) {
  // A fault found by the CSV reader is reported ahead of the field count. With three columns, a
  // sound row of four fields fails as TooManyFields; one of two fields passes this test.
  if (record.fault != CatalogueReason::None || record.Total() > columns.size()) {
    result = Failed(SitesFailure::BadRecord, record.line);
    result.error.fault = record.fault != CatalogueReason::None ? record.fault : CatalogueReason::TooManyFields;
    return false;
  }
  row.line = record.line;
  // The header's order decides where each text goes: under "lat,name,lon" the first field fills
  // `latitude`. Fields without a column stay empty.
  for (std::size_t k = 0; k < columns.size(); ++k) FieldOf(row, columns[k]) = std::string(TrimBlanks(record.Field(k)));
  for (const auto& [text, name] : {std::pair{&row.name, "name"}, std::pair{&row.longitude, "longitude"},
                                   std::pair{&row.latitude, "latitude"}}) {
    if (text->empty()) {
      result = Failed(SitesFailure::EmptyValue, record.line);
      result.error.column = name;
      // Empty when the name itself is what is missing; the line then tells the row.
      result.error.site = row.name;
      return false;
    }
  }
  return true;
}

}  // namespace

// The first match in file order wins. The pointer leads into `sites` and is good only until that
// vector changes or goes away.
const SiteRow* FindSite(const std::vector<SiteRow>& sites, std::string_view name) {
  for (const SiteRow& site : sites) {
    if (SameName(site.name, name)) return &site;
  }
  return nullptr;
}

// The rows own copies of their texts, so the result may outlive `bytes`. Every failure returns a
// fresh result, so sites read before the bad row are not handed on.
SitesResult ReadSitesBytes(std::string_view bytes) {
  CsvCursor cursor(bytes);
  CsvRecord record;
  bool header = false;
  // Passes over blank rows ahead of the header. A faulty record ends the loop even if it looks
  // blank, so that its fault is reported and not skipped.
  while ((header = cursor.Next(record)) && record.fault == CatalogueReason::None && record.Blank()) {
  }
  if (!header) return Failed(SitesFailure::NoHeader);
  if (record.fault != CatalogueReason::None) {
    SitesResult result = Failed(SitesFailure::BadRecord, record.line);
    result.error.fault = record.fault;
    return result;
  }
  SitesResult result;
  std::vector<SiteValue> columns;
  if (!ReadHeader(record, columns, result)) return result;
  while (cursor.Next(record)) {
    if (record.fault == CatalogueReason::None && record.Blank()) continue;
    SiteRow row;
    if (!ReadRow(record, columns, row, result)) return result;
    // Tested before the row is added, or it would find itself. It also comes before the limit, so
    // a repeated name in row 1001 is reported as DuplicateSite.
    if (const SiteRow* first = FindSite(result.sites, row.name)) {
      SitesResult twice = Failed(SitesFailure::DuplicateSite, row.line);
      twice.error.site = row.name;
      twice.error.otherLine = first->line;
      return twice;
    }
    // The limit itself is allowed: the 1,000th site is kept and the 1,001st refuses the whole
    // file.
    if (result.sites.size() == kSitesMaxRows) return Failed(SitesFailure::TooManySites, row.line);
    result.sites.push_back(std::move(row));
  }
  if (result.sites.empty()) return Failed(SitesFailure::NoSites);
  result.ok = true;
  return result;
}

SitesResult ReadSitesFile(const std::string& path) {
  FileReadError readError;
  const std::optional<std::string> bytes = ReadWholeFile(path, readError, kSitesMaxBytes);
  if (!bytes) {
    // A file over the size limit is told by its error number and gets its own failure, without the
    // system's words.
    if (readError.systemError == EFBIG) return Failed(SitesFailure::TooLarge);
    SitesResult result = Failed(SitesFailure::CannotOpen);
    // The reader's own words come first; the text for the error number fills in when there are
    // none.
    result.error.systemReason =
        readError.systemReason.empty() ? std::strerror(readError.systemError) : readError.systemReason;
    return result;
  }
  return ReadSitesBytes(*bytes);
}

}  // namespace dravo
