#pragma once

// The machine formats of several sites in one output, each site's part
// exactly what a run of that site alone writes:
//  CSV   one header row, "site" its first column; then every site's rows,
//        site by site, each with the site's name first;
//  JSON  {"sites": [ ... ]}, each element the object of one site (its
//        "site" field first), indented as an element;
//  ICS   one calendar holding every site's events (its frame, IcsFrameOf,
//        around each site's events in turn).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/export_rows.h"

namespace dravo {

// One site's part: its data (with `site` set) and its rows.
struct SitePart {
  const ExportData* data = nullptr;
  ExportRows* rows = nullptr;
};

void WriteSitesCsv(const std::vector<SitePart>& parts, ExportSink& sink);
void WriteSitesJson(const std::vector<SitePart>& parts, ExportSink& sink, bool compact);

// The CSV of one site with its name as the first field of every record:
// "site" in the header row (left out when `header` is false), the name in
// every row. Records are told apart by their line ends outside quotes.
class SiteColumnSink final : public ExportSink {
 public:
  SiteColumnSink(ExportSink& out, std::string_view site, bool header);
  void Write(std::string_view bytes) override;

 private:
  ExportSink& out_;
  std::string field_;  // the site's name as a CSV field, with its comma
  bool header_;
  bool first_ = true;    // still in the header row
  bool lineStart_ = true;
  bool quoted_ = false;
  bool afterCr_ = false;
  bool skipping_ = false;  // the header row being left out
};

// Bytes passed on with `indent` after every line end but a last one: a
// pretty JSON object written as an element one level deeper.
class IndentSink final : public ExportSink {
 public:
  IndentSink(ExportSink& out, std::string indent) : out_(out), indent_(std::move(indent)) {}
  void Write(std::string_view bytes) override;
  // Ends the part: a line end held back is passed on, without an indent.
  void Finish();

 private:
  ExportSink& out_;
  std::string indent_;
  bool heldLineEnd_ = false;
};

}  // namespace dravo
