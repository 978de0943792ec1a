#pragma once

// The words a user reads about the sites file and the sites asked for.

#include <string>
#include <string_view>
#include <vector>

#include "files/sites_file.h"
#include "session/field_text.h"

namespace dravo {

// One line naming the file, the line and what is wrong, e.g.
//   sites file "sites.csv" line 1: column "minimum" names nothing a site has (name, longitude,
//   latitude, zone, min star, max sun, horizon)
std::string DescribeSitesError(std::string_view fileName, const SitesError& error);

// --site NAME that the file does not hold, with the names it does.
std::string SiteNotFound(std::string_view fileName, std::string_view name, const std::vector<SiteRow>& sites);

// --site NAME given twice.
std::string SiteGivenTwice(std::string_view name);

// --site without --sites.
std::string SiteWithoutSitesFile();

// A value of a site's row that its column cannot take, e.g.
//   sites file "sites.csv" line 3, site "Ondrejov", longitude "14.65": <the refusal>
std::string SiteValueRefused(std::string_view fileName, const SiteRow& site, std::string_view column,
                             std::string_view value, std::string_view reason);

// A failure of one site's calculation, with the site before it.
std::string ForSite(std::string_view site, std::string_view message);

// The formats several sites cannot share, and the plan.
std::string SitesFormatRefused();

}  // namespace dravo
