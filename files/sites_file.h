#pragma once

// The sites file: the observer's sites, one a row, in CSV whose first row
// names its columns (any order, any case; blanks, underscores and hyphens
// in a name are the same):
//   name       name, site, site name: how --site names it (required)
//   longitude  longitude, lon, long: DDD.MMSS west positive, as --longitude (required)
//   latitude   latitude, lat: DD.MMSS north positive, as --latitude (required)
//   zone       zone, time zone, tz: a tz-database zone or hours behind UT,
//              as --zone or --time-zone
//   min star   min star, minstar: degrees, as --min-star
//   max sun    max sun, maxsun: degrees, as --max-sun
//   horizon    horizon, horizon file: a horizon file, relative to the
//              sites file's folder unless absolute
// An empty field of the last four takes what the options (or the settings)
// give. Rows follow the CSV reader's rules (RFC 4180 quoting, LF, CR LF or
// CR, a byte order mark dropped, blank rows skipped). The values are kept
// as their texts: what they mean is the options' business.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_values.h"

namespace dravo {

// One site as its row gives it, each text without the blanks around it.
struct SiteRow {
  std::string name;
  std::string longitude, latitude, zone, minStar, maxSun, horizon;
  std::size_t line = 0;  // 1-based line on which the row begins
};

enum class SitesFailure {
  None,
  CannotOpen,       // systemReason says why
  TooLarge,         // more than kSitesMaxBytes
  NoHeader,         // empty, or blank lines only
  UnknownColumn,    // `column` names nothing a site has
  MissingColumn,    // `column` (name, longitude or latitude) is missing
  DuplicateColumn,  // `column` and `otherColumn` name the same value
  BadRecord,        // the row's quoting or its field count: `fault` says which
  EmptyValue,       // `column` of a row is empty and must not be
  DuplicateSite,    // `site` names two rows (case aside): `line` the second, `otherLine` the first
  NoSites,          // a header and no row
  TooManySites,     // more than kSitesMaxRows
};

struct SitesError {
  SitesFailure failure = SitesFailure::None;
  std::size_t line = 0;
  std::size_t otherLine = 0;
  std::string column, otherColumn, site;
  CatalogueReason fault = CatalogueReason::None;
  std::string systemReason;
};

// 1 MiB and 1,000 sites: far beyond any observer's list.
inline constexpr std::size_t kSitesMaxBytes = std::size_t{1} << 20;
inline constexpr std::size_t kSitesMaxRows = 1000;

struct SitesResult {
  bool ok = false;  // false: `error` says why
  std::vector<SiteRow> sites;  // in file order
  SitesError error;
};

SitesResult ReadSitesBytes(std::string_view bytes);
SitesResult ReadSitesFile(const std::string& path);

// The row of `sites` whose name is `name`, ASCII case aside; null if none.
const SiteRow* FindSite(const std::vector<SiteRow>& sites, std::string_view name);

}  // namespace dravo
