// The chart's data from a calculation.

#include "chart/chart_builder.h"

#include <cstdio>

#include "report/export_builder.h"
#include "report/result_line.h"
#include "text/cp437.h"

namespace dravo {
namespace {

double HoursAfter(double t, const TimeSpan& night) { return (t - night.begin) * 24; }

std::vector<ChartSpan> SpansOf(const std::vector<TimeSpan>& spans, const TimeSpan& night) {
  std::vector<ChartSpan> out;
  for (const TimeSpan& s : spans) out.push_back({HoursAfter(s.begin, night), HoursAfter(s.end, night)});
  return out;
}

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

ChartInput BuildChartInput(const ObservingRun& c) {
  const RunParameters& p = c.parameters;
  ChartInput input;
  input.title = "Minima of eclipsing binaries";
  input.subtitle = "Site " + p.LongitudeText + " W, " + p.LatitudeText + " N (DDD.MMSS), " +
                   c.zone.Name() + "; Sun below " + Degrees(p.MaxSun) + ", star above " +
                   Degrees(p.MinStar) + " degrees; " + Cp437ToUtf8(c.starFileShown);
  for (const NightSky& n : c.nights) {
    ChartNight night;
    night.label = std::string(DayNameOfNight(n.night)).substr(0, 3) + " " + NightDateText(n.night);
    night.dark = SpansOf(n.dark.dark, n.span);
    night.civil = SpansOf(n.twilight[0].dark, n.span);
    night.nautical = SpansOf(n.twilight[1].dark, n.span);
    night.astronomical = SpansOf(n.twilight[2].dark, n.span);
    night.moonUp = SpansOf(n.moonUp, n.span);
    for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
      const MinimumEvent& e = c.table.Slot(k);
      if (!IsListedEvent(e, p.SecMin)) continue;
      if (e.JD < n.span.begin || e.JD >= n.span.end) continue;
      ChartEvent event;
      event.star = StarNameUtf8(c, e);
      event.primary = e.Type == MinimumType::Primary;
      event.mid = HoursAfter(e.JD, n.span);
      if (k - 1 < c.extras.size() && c.extras[k - 1].coverage && c.extras[k - 1].coverage->ok) {
        const EclipseCoverage& x = *c.extras[k - 1].coverage;
        event.eclipse = ChartSpan{HoursAfter(x.start, n.span), HoursAfter(x.end, n.span)};
      }
      night.events.push_back(event);
    }
    input.nights.push_back(std::move(night));
  }
  return input;
}

}  // namespace dravo
