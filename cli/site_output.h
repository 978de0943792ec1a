#pragma once

// The output of several sites in one run: each site's part as a run of that
// site alone writes it, and the site named in each.

#include <string>
#include <vector>

#include "cli/predict_options.h"
#include "report/export_builder.h"
#include "report/export_rows.h"
#include "session/observing_run.h"

namespace dravo {

// The printed report of each site, site by site: a line naming the site,
// then the report a run of it alone prints; an empty line between sites.
// `reportOf` makes one run's report (code page 437).
template <typename ReportOf>
std::string SitesReportText(const std::vector<ObservingRun>& runs, ReportOf reportOf);

// The report's line naming a site (code page 437, with its line end).
std::string SiteReportLine(const std::string& siteUtf8);

// The CSV, JSON or calendar of every site into `sink` (SitePart's forms),
// the calendar's events made in parts on up to `jobs` threads; false with
// `refusal` set when the calendar's library refuses.
bool WriteSitesExport(const std::vector<ObservingRun>& runs, const ExportRequest& request, OutputFormat format,
                      bool compact, unsigned jobs, ExportSink& sink, std::string& refusal);

// Whole outputs of one site each (`parts`, for the sites `names`) made one:
// CSV with a first column "site", JSON as {"sites": [{"site": NAME, "plan":
// ...}, ...]}, a calendar with every site's events. Other formats take one
// site.
std::string JoinSiteOutputs(const std::vector<std::string>& names, const std::vector<std::string>& parts,
                            OutputFormat format, bool compact);

template <typename ReportOf>
std::string SitesReportText(const std::vector<ObservingRun>& runs, ReportOf reportOf) {
  std::string text;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k > 0) text += '\n';
    text += SiteReportLine(runs[k].site);
    text += reportOf(runs[k]);
  }
  return text;
}

}  // namespace dravo
