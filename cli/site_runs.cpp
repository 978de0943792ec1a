// The sites asked for, each as the run's options with its row put in.

#include "cli/site_runs.h"

#include <optional>
#include <string>

#include "cli/option_values.h"
#include "files/sites_file.h"
#include "messages/option_messages.h"
#include "messages/sites_messages.h"
#include "session/time_zone.h"

namespace dravo {
namespace {

// A zone field that is a number of hours ("7", "-5.5") rather than a name.
bool IsHours(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
  }
  return true;
}

// A horizon file named in the sites file: beside it unless absolute.
std::string BesideSitesFile(const std::string& sitesFile, const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  const std::size_t slash = sitesFile.find_last_of('/');
  return slash == std::string::npos ? name : sitesFile.substr(0, slash + 1) + name;
}

// The options of one site; false with `failure` set.
bool PutRowIn(const std::string& file, const SiteRow& row, PredictOptions& o, CalculationFailure& failure) {
  o.siteName = row.name;
  o.longitude = row.longitude;
  o.latitude = row.latitude;
  if (IsHours(row.zone)) {
    o.timeZone = row.zone;
    o.zone.reset();
  } else if (!row.zone.empty()) {
    std::string error;
    if (!ZoneRule::Named(row.zone, error)) {
      return Fail(failure, kExitBadData, SiteValueRefused(file, row, "zone", row.zone, error));
    }
    o.zone = row.zone;
    o.timeZone.reset();
  }
  if (!row.minStar.empty()) o.minStar = row.minStar;
  if (!row.maxSun.empty()) o.maxSun = row.maxSun;
  if (!row.horizon.empty()) o.horizon = BesideSitesFile(file, row.horizon);
  // The row's values in the options' own forms and ranges.
  std::optional<OptionRefusal> refusal = CheckOptionValues(OptionTexts{}, o);
  if (!refusal) return true;
  std::string column = refusal->option.substr(2);  // "--min-star": "min-star"
  for (char& c : column) c = c == '-' ? ' ' : c;
  if (column == "time zone") column = "zone";
  return Fail(failure, kExitBadData, SiteValueRefused(file, row, column, refusal->value, OptionFormText(refusal->form)));
}

}  // namespace

bool SiteOptions(const PredictOptions& o, std::vector<PredictOptions>& sites, CalculationFailure& failure) {
  if (!o.sitesFile) return Fail(failure, kExitUsage, SiteWithoutSitesFile());
  const std::string& file = *o.sitesFile;
  const SitesResult read = ReadSitesFile(file);
  if (!read.ok) {
    const int status = read.error.failure == SitesFailure::CannotOpen ? kExitNoInput : kExitBadData;
    return Fail(failure, status, DescribeSitesError(file, read.error));
  }
  std::vector<const SiteRow*> rows;
  for (const std::string& name : o.siteNames) {
    const SiteRow* row = FindSite(read.sites, name);
    if (row == nullptr) return Fail(failure, kExitUsage, SiteNotFound(file, name, read.sites));
    for (const SiteRow* seen : rows) {
      if (seen == row) return Fail(failure, kExitUsage, SiteGivenTwice(name));
    }
    rows.push_back(row);
  }
  if (o.siteNames.empty()) {
    for (const SiteRow& row : read.sites) rows.push_back(&row);
  }
  for (const SiteRow* row : rows) {
    PredictOptions site = o;
    if (!PutRowIn(file, *row, site, failure)) return false;
    sites.push_back(std::move(site));
  }
  return true;
}

}  // namespace dravo
