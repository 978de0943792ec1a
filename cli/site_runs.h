#pragma once

// Several sites in one run: `--sites FILE` with `--site NAME` repeated (or
// every site of the file). Each site is the run's options with the site's
// row put in: its longitude and latitude, and its zone, limits and horizon
// where the row gives them (an empty field keeps what the options or the
// settings give). A run of one site and a run of several compute each site
// alike.

#include <vector>

#include "cli/calculation.h"
#include "cli/predict_options.h"

namespace dravo {

// Whether the options ask for sites.
inline bool AsksForSites(const PredictOptions& o) { return o.sitesFile.has_value() || !o.siteNames.empty(); }

// SiteOptions: the options of each site asked for, in the order asked (the
// file's order for all), each with siteName set; false with `failure` set
// when the sites file, a name or a value of a site's row cannot be used.
bool SiteOptions(const PredictOptions& options, std::vector<PredictOptions>& sites, CalculationFailure& failure);

}  // namespace dravo
