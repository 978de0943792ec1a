// The sites file's refusals and those of the sites asked for.

#include "messages/sites_messages.h"

#include "messages/catalogue_messages.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// Names and values from the file or the command line pass through ShownValue before the quotes go
// round them.
std::string Quoted(std::string_view text) { return "\"" + ShownValue(text) + "\""; }

}  // namespace

// `at` is for failures of one row and `file` for those of the whole file, whose messages leave the
// line number out.
std::string DescribeSitesError(std::string_view fileName, const SitesError& e) {
  const std::string file = "sites file " + Quoted(fileName);
  const std::string at = file + " line " + std::to_string(e.line) + ": ";
  switch (e.failure) {
    case SitesFailure::None:
      return file + " is accepted";
    case SitesFailure::CannotOpen:
      return file + " cannot be read: " + e.systemReason;
    case SitesFailure::TooLarge:
      return file + " is too large (at most " + std::to_string(kSitesMaxBytes >> 20) + " MB)";
    case SitesFailure::NoHeader:
      return file + " is empty: its first row names the columns (name, longitude, latitude, ...)";
    case SitesFailure::UnknownColumn:
      return at + "column " + Quoted(e.column) +
             " names nothing a site has (name, longitude, latitude, zone, min star, max sun, horizon)";
    case SitesFailure::MissingColumn:
      return at + "no column " + Quoted(e.column) + " (name, longitude and latitude are needed)";
    case SitesFailure::DuplicateColumn:
      return at + "columns " + Quoted(e.column) + " and " + Quoted(e.otherColumn) + " name the same value";
    case SitesFailure::BadRecord:
      // The fault of a badly formed record is worded by the catalogue's messages, so both kinds of
      // file describe it alike.
      return at + std::string(CatalogueReasonText(e.fault));
    case SitesFailure::EmptyValue:
      return at + (e.site.empty() ? std::string() : "site " + Quoted(e.site) + ", ") + e.column + " is empty";
    case SitesFailure::DuplicateSite:
      return at + "site " + Quoted(e.site) + " is named on line " + std::to_string(e.otherLine) +
             " already (names are told apart without their case)";
    case SitesFailure::NoSites:
      return file + " names no site";
    case SitesFailure::TooManySites:
      return at + "more than " + std::to_string(kSitesMaxRows) + " sites";
  }
  // Reached only by a value that has no case above, as the switch has no default.
  return file + " cannot be used";
}

// Lists at most ten names, in the order of `sites`, to keep the line short.
std::string SiteNotFound(std::string_view fileName, std::string_view name, const std::vector<SiteRow>& sites) {
  std::string names;
  std::size_t shown = 0;
  for (const SiteRow& site : sites) {
    // Tested before a name is added, so ten sites are listed in full and only an eleventh brings
    // the dots.
    if (shown == 10) {
      names += ", ...";
      break;
    }
    // The count is compared before it is raised, so the first name gets no comma before it.
    names += (shown++ == 0 ? "" : ", ") + ShownValue(site.name);
  }
  return "--site " + Quoted(name) + ": no such site in " + Quoted(fileName) + " (it has " + names + ")";
}

std::string SiteGivenTwice(std::string_view name) { return "--site " + Quoted(name) + " is given twice"; }

std::string SiteWithoutSitesFile() { return "--site goes with --sites FILE, the file that names the sites"; }

// `column` and `reason` go in as given, without ShownValue, while the file name, the site and the
// value are quoted through it.
std::string SiteValueRefused(std::string_view fileName, const SiteRow& site, std::string_view column,
                             std::string_view value, std::string_view reason) {
  return "sites file " + Quoted(fileName) + " line " + std::to_string(site.line) + ", site " + Quoted(site.name) +
         ", " + std::string(column) + " " + Quoted(value) + ": " + std::string(reason);
}

// `message` is taken as a finished text and neither quoted nor cut, so a line from the other
// functions can be passed on whole.
std::string ForSite(std::string_view site, std::string_view message) {
  return "site " + Quoted(site) + ": " + std::string(message);
}

std::string SitesFormatRefused() {
  return "several sites are written as report, csv, json or ics; a chart or page takes one site (one --site)";
}

}  // namespace dravo
