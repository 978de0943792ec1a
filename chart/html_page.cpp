// The HTML page: the inputs, the chart inline and the table of minima.

#include "chart/html_page.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "chart/html_assets.h"

namespace dravo {

namespace {

// Text for HTML content and attribute values.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Each input byte is looked at once, so the ampersands added here are not escaped again. Both
    // quote marks are replaced because the result also goes into attributes. Other bytes,
    // including those of multi-byte UTF-8, pass unchanged.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Rounds to the given decimals, so 0.456 with 2 gives "0.46". NaN and infinity give empty text,
// which leaves a data attribute empty instead of holding a word that is no number.
std::string Number(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Clock(const ExportTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
  return text;
}

std::string LocalText(const ExportTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// The chart's SVG as an element of the page: no XML prolog, no namespace
// declarations (the HTML parser supplies them), so no address at all.
std::string InlineSvg(std::string svg) {
  const auto start = svg.find("<svg");
  if (start == std::string::npos) return {};
  // From here on the text begins with "<svg", which the insert at position 4 below relies on.
  svg.erase(0, start);
  for (const char* declaration : {" xmlns=\"http://www.w3.org/2000/svg\"", " xmlns:xlink=\"http://www.w3.org/1999/xlink\""}) {
    const auto at = svg.find(declaration);
    // Only a declaration inside the opening tag is removed; the same words further on, in the
    // drawing's content, are left alone.
    if (at != std::string::npos && at < svg.find('>')) svg.erase(at, std::string(declaration).size());
  }
  svg.insert(4, " role=\"img\" aria-label=\"Chart of the nights\"");
  return svg;
}

// item escapes both name and value, so callers hand it plain text; escaping beforehand would show
// the entities on the page.
void Inputs(const ExportData& d, std::size_t count, std::string& out) {
  auto item = [&](const char* name, const std::string& value) {
    out += "<dt>" + Escape(name) + "</dt><dd>" + Escape(value) + "</dd>\n";
  };
  out += "<h2>Inputs</h2>\n<dl class=\"inputs\">\n";
  // The place is given in both notations: a latitude text of 49.1500 means 49 degrees 15 minutes,
  // which is 49.2500 in decimal degrees.
  item("Site", d.longitudeText + " W, " + d.latitudeText + " N (DDD.MMSS); " + Number(d.longitudeWest, 4) +
                   "\u00b0 W, " + Number(d.latitude, 4) + "\u00b0 N");
  item("Time zone", d.zone);
  item("Search window", LocalText(d.windowStartLocal) + " to " + LocalText(d.windowEndLocal) + " local");
  item("Limits", "Sun below " + Number(d.maxSun, 1) + "\u00b0, star above " + Number(d.minStar, 1) + "\u00b0");
  item("Secondary minima", d.secondary ? "listed" : "not listed");
  item("Elements", d.elements);
  item("Coverage rule", d.coverage);
  item("Stars", d.starFile + " (" + std::to_string(d.starCount) + " stars)");
  item("Minima", std::to_string(count));
  item("Made by", d.program);
  out += "</dl>\n";
}

void Filters(const std::vector<ExportRow>& rows, std::string& out) {
  out += "<form class=\"filters\" id=\"filters\">\n"
         "<label>Star <input name=\"star\" type=\"search\" placeholder=\"name\"></label>\n"
         "<label>Night <select name=\"night\"><option value=\"\">all</option>";
  // The set gives each date once and in sorted order, however many minima the night has. An option
  // without a value attribute has its text as its value, here the same date that Row writes to
  // data-night.
  std::set<std::string> nights;
  for (const ExportRow& r : rows) nights.insert(r.nightDate);
  for (const std::string& night : nights) out += "<option>" + Escape(night) + "</option>";
  out += "</select></label>\n"
         "<label>Altitude at least (\u00b0) <input name=\"alt\" type=\"number\" min=\"-90\" max=\"90\"></label>\n"
         "<label>Moon <select name=\"moon\"><option value=\"\">any</option>"
         "<option value=\"0\">not flagged</option><option value=\"1\">flagged</option></select></label>\n"
         "<label>Coverage at least (%) <input name=\"cov\" type=\"number\" min=\"0\" max=\"100\"></label>\n"
         "<label>\u03c3 at most (min) <input name=\"sigma\" type=\"number\" min=\"0\" step=\"any\"></label>\n"
         "</form>\n<p class=\"count\" id=\"count\"></p>\n";
}

// Writes each minimum twice: as plain numbers in data attributes and as rounded text with units in
// the cells. A coverage of 0.5 is "0.5000" in data-cov and "50%" in its cell. A missing value is
// empty in the attribute and a dash in the cell, so it is not mistaken for zero.
void Row(const ExportRow& r, const HtmlRowExtra& extra, bool planned, std::string& out) {
  const bool flagged = r.moon && r.moon->flagged;
  out += "<tr" + std::string(flagged ? " class=\"flagged\"" : "");
  out += " data-night=\"" + Escape(r.nightDate) + "\" data-time=\"" + Number(r.jd, 6) +
         "\" data-star=\"" + Escape(r.star) + "\" data-type=\"" + Escape(r.type) +
         "\" data-alt=\"" + Number(r.altitude, 2) + "\" data-airmass=\"" +
         (r.airmass ? Number(*r.airmass, 3) : "") + "\" data-moon=\"" + (flagged ? "1" : "0") +
         "\" data-cov=\"" + (r.eclipse ? Number(r.eclipse->fraction, 4) : "") + "\" data-sigma=\"" +
         (extra.sigmaMinutes ? Number(*extra.sigmaMinutes, 2) : "") + "\"";
  // planned holds for the whole table, so a row without a score still gets the attribute, empty,
  // and the cell below. Otherwise its cells would not match the header.
  if (planned) out += " data-plan=\"" + (extra.planScore ? Number(*extra.planScore, 4) : "") + "\"";
  out += ">";
  out += "<td>" + Escape(r.nightWeekday.substr(0, 3) + " " + r.nightDate) + "</td>";
  out += "<td>" + Clock(r.local) + "</td>";
  const std::string star = Escape(r.star);
  // The link leads to the bar's id in the inline chart; a row without a bar id shows just the
  // name.
  out += extra.barId.empty() ? "<td>" + star + "</td>"
                             : "<td><a href=\"#" + Escape(extra.barId) + "\">" + star + "</a></td>";
  out += "<td>" + Escape(r.type) + "</td>";
  out += "<td class=\"num\">" + Number(r.altitude, 0) + "\u00b0</td>";
  out += "<td class=\"num\">" + (r.airmass ? Number(*r.airmass, 2) : std::string("\u2014")) + "</td>";
  std::string moon = "\u2014";
  if (r.moon) {
    // A fraction of 0.34 at 57.6 degrees with the Moon down reads "34% lit, 58° away, set". An
    // altitude of exactly 0 counts as set.
    moon = std::string(flagged ? "flagged, " : "") + Number(r.moon->illuminatedFraction * 100, 0) + "% lit, " +
           Number(r.moon->distance, 0) + "\u00b0 away" + (r.moon->altitude > 0 ? "" : ", set");
  }
  out += "<td class=\"moon\">" + Escape(moon) + "</td>";
  out += "<td class=\"num\">" + (r.eclipse ? Number(r.eclipse->fraction * 100, 0) + "%" : std::string("\u2014")) +
         "</td>";
  out += "<td class=\"num\">" +
         (extra.sigmaMinutes ? Number(*extra.sigmaMinutes, 1) + " min" : std::string("\u2014")) + "</td>";
  if (planned) {
    out += "<td class=\"plan\">" +
           (extra.planScore ? Number(*extra.planScore, 4) + " " : std::string()) +
           Escape(extra.planNote) + "</td>";
  }
  out += "</tr>\n";
}

void Table(const std::vector<ExportRow>& rows, const std::vector<HtmlRowExtra>& extras, std::string& out) {
  out += "<h2>Minima</h2>\n";
  Filters(rows, out);
  out += "<div class=\"table\"><table class=\"minima\" id=\"minima\">\n<thead><tr>";
  // The order here must match the order in which Row writes its cells; a new column needs a change
  // in both places.
  const char* const columns[][2] = {{"night", "Night"},     {"time", "Local time"}, {"star", "Star"},
                                    {"type", "Type"},       {"alt", "Altitude"},    {"airmass", "Airmass"},
                                    {"moon", "Moon"},       {"cov", "Coverage"},    {"sigma", "\u03c3"}};
  for (const auto& column : columns) {
    out += "<th data-key=\"" + std::string(column[0]) + "\"><button type=\"button\">" + column[1] + "</button></th>";
  }
  // One score among the extras is enough to bring in the Plan column; notes alone do not.
  bool planned = false;
  for (const HtmlRowExtra& extra : extras) planned = planned || extra.planScore.has_value();
  if (planned) out += "<th data-key=\"plan\"><button type=\"button\">Plan</button></th>";
  out += "</tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Extras belong to rows by position. When there are fewer extras than rows, the remaining rows
    // get an empty one.
    Row(rows[i], i < extras.size() ? extras[i] : HtmlRowExtra{}, planned, out);
  }
  out += "</tbody></table></div>\n";
}

}  // namespace

// On success the whole page is returned and error is left untouched; when the chart cannot be
// drawn, error holds the reason and the result is empty. The rows are used up in both cases.
std::string HtmlPage(const ExportData& data, ExportRows& rows, const ChartInput& chart,
                     const std::vector<HtmlRowExtra>& extras, std::string& error) {
  std::vector<ExportRow> listed;
  // The rows are gathered first because their count and their nights are written ahead of the
  // table. Starting each turn with a fresh row keeps optional parts of one minimum from carrying
  // over to the next.
  for (ExportRow row; rows.Next(row); row = ExportRow{}) listed.push_back(row);
  const ChartResult svg = RenderChart(chart, ChartFormat::Svg);
  if (!svg.ok()) {
    error = svg.error;
    return {};
  }
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                    Escape(chart.title) + "</title>\n<style>" + html_detail::kStyle + "</style>\n</head>\n<body>\n";
  out += "<h1>" + Escape(chart.title) + "</h1>\n";
  Inputs(data, listed.size(), out);
  // The SVG goes in as markup and must not be escaped, as must the style and the script.
  out += "<h2>Chart</h2>\n<div class=\"chart\">\n" + InlineSvg(svg.bytes) + "</div>\n";
  Table(listed, extras, out);
  // The script stands at the end of the body, so the table and the filter form are already parsed
  // when it runs.
  out += "<script>" + std::string(html_detail::kScript) + "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace dravo
