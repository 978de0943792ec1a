/*
 * Turns a finished FitRun into three outputs: a plain-text report, a CSV catalogue and the data of
 * an O - C diagram. Nothing is fitted or written to disk here; the functions read the run and
 * return strings or a chart input. Times stay in days, with dates in reduced form, until the
 * moment of printing, when they are scaled to minutes or seconds or go through FullJulianDate. The
 * report and the diagram captions round to the size of the errors, while the catalogue keeps the
 * full digits of epoch and period. An outlier is found again in the timings as read through its
 * `source` index.
 */
#include "cli/fit_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "messages/fit_messages.h"

namespace dravo {
namespace {

constexpr double kMinutesPerDay = 1440;
constexpr double kSecondsPerDay = 86400;

// The buffer bounds the result: snprintf cuts a text longer than 63 characters instead of running
// past the end.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Zero counts as positive and prints as "+0.00"; a small negative value keeps its sign even when
// it rounds to zero, so -0.001 at two decimals gives "-0.00".
std::string Signed(double value, int decimals) {
  return (value >= 0 ? "+" : "") + Fixed(value, decimals);
}

// The shortest text that reads back as `value` exactly.
std::string Exact(double value) {
  // Without a precision argument to_chars picks the shortest digits that round-trip, which for a
  // double fit easily in 64 characters.
  char text[64];
  const auto done = std::to_chars(text, text + sizeof text, value);
  return std::string(text, done.ptr);
}

// Decimals that show an error to two significant digits (at least `least`).
int DecimalsFor(const std::optional<double>& sigma, int least, int fallback) {
  // A missing, zero, negative or non-finite sigma has no leading digit to count from, and its
  // logarithm could not be converted to an int, so the caller's fallback is used.
  if (!sigma || !(*sigma > 0) || !std::isfinite(*sigma)) return fallback;
  // For sigma 0.00012 the logarithm is about -3.92, its floor -4, and 1 + 4 gives 5 decimals,
  // which shows 0.00012. For sigma 3 the formula gives 1 and `least` takes over.
  return std::clamp(1 - static_cast<int>(std::floor(std::log10(*sigma))), least, 15);
}

// Value and error must have the same number of decimals to be comparable, so pass the `decimals`
// that `value` was already formatted with. The escaped bytes are the plus-minus sign in UTF-8.
std::string WithError(const std::string& value, const std::optional<double>& sigma, int decimals) {
  if (!sigma) return value + " (no error: as many timings as elements)";
  return value + " \xC2\xB1 " + Fixed(*sigma, decimals);
}

// Used for the quadratic term, which is usually so small that a fixed number of decimals would
// show only zeros.
std::string Scientific(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3e", value);
  return text;
}

std::string TypeText(bool secondary) { return secondary ? "II" : "I"; }

// Covers every timing of the star, outliers included. The infinite start values make the first
// timing set both ends, so the fit needs at least one timing for a meaningful range.
std::string CycleRange(const EphemerisFit& fit) {
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const FittedTiming& t : fit.timings) {
    low = std::min(low, t.timing.cycle);
    high = std::max(high, t.timing.cycle);
  }
  return Exact(low) + " to " + Exact(high);
}

// The fitted timing holds only the numbers of the fit; row, line, scale and time come from the
// timing as read. `source` must therefore be a valid index into run.timings, and that vector must
// not be reordered after the fit.
std::string OutlierLine(const FitRun& run, const FittedTiming& t) {
  const MinimumTiming& m = run.timings[t.timing.source];
  std::string line = "  outlier    row " + std::to_string(m.row) + " (line " + std::to_string(m.line) + "): " +
                     std::string(ScaleText(m.scale)) + " " + FullJulianDate(m.time, 5) + " " + TypeText(m.secondary) +
                     ", " + Signed(t.residual * kMinutesPerDay, 2) + " min from the fit";
  // The ratio is left out when there is no positive error to divide by. A residual of 0.01 d with
  // an error of 0.001 d reads as 14.40 min and 10.0 times its error.
  if (t.sigmaUsed > 0) line += " (" + Fixed(std::fabs(t.residual) / t.sigmaUsed, 1) + " times its error)";
  return line + ", left out\n";
}

std::string StarSection(const FitRun& run, const StarFit& s) {
  const EphemerisFit& f = s.fit;
  std::size_t outliers = 0;
  for (const FittedTiming& t : f.timings) outliers += t.outlier ? 1 : 0;
  std::string text = s.current.name + ": " + std::to_string(f.timings.size()) +
                     (f.timings.size() == 1 ? " timing" : " timings") + ", cycles " + CycleRange(f) +
                     (outliers > 0 ? ", " + std::to_string(outliers) + (outliers == 1 ? " outlier" : " outliers") : "") +
                     "\n";
  // Chosen once per value and used for both the value and its error. The epoch gets at least 4
  // decimals and the period at least 7; without a usable error they get 6 and 9.
  const int epochDecimals = DecimalsFor(f.sigmaEpoch, 4, 6);
  const int periodDecimals = DecimalsFor(f.sigmaPeriod, 7, 9);
  text += "  epoch      " + std::string(ScaleText(run.scale)) + " " +
          WithError(FullJulianDate(f.epoch, epochDecimals), f.sigmaEpoch, epochDecimals) +
          "  (cycle " + std::to_string(f.referenceCycle) + " of the current elements)\n";
  text += "  period     " + WithError(Fixed(f.period, periodDecimals), f.sigmaPeriod, periodDecimals) + " d\n";
  if (run.quadratic) {
    text += "  quadratic  Q = " + Scientific(f.quadratic) +
            (f.sigmaQuadratic ? " \xC2\xB1 " + Scientific(*f.sigmaQuadratic) : std::string()) +
            " d (T = T0 + P E + Q E\xC2\xB2)\n";
  }
  // The number printed here is `kept`, whereas the heading counts all of the star's timings.
  // Chi-square per degree of freedom appears only when more timings were kept than there are
  // parameters, because otherwise no degree of freedom is left.
  text += "  residuals  RMS " + Fixed(f.rmsDays * kMinutesPerDay, 2) + " min of " + std::to_string(f.kept) +
          " timings" +
          (f.kept > f.parameters ? ", chi-square per degree of freedom " + Fixed(f.chiSquarePerDegree, 2) : "") +
          (f.weighted ? "" : " (no errors given: equal weights, errors from the scatter)") + "\n";
  // The epoch's change is the fitted O - C against the current elements at the reference cycle,
  // the cycle the new epoch belongs to. The period's change is given in seconds: 0.000001 d longer
  // prints as +0.0864 s.
  const double shift = f.FittedOc(static_cast<double>(f.referenceCycle), s.current.epoch, s.current.period);
  text += "  change     " + Signed(shift * kMinutesPerDay, 2) + " min at that cycle, period " +
          Signed((f.period - s.current.period) * kSecondsPerDay, 4) + " s\n";
  for (const FittedTiming& t : f.timings) {
    if (t.outlier) text += OutlierLine(run, t);
  }
  return text;
}

}  // namespace

// Negative `decimals` asks for the shortest digits that reproduce `reduced` exactly, still without
// an exponent, since the code below splits the text at its point.
std::string FullJulianDate(double reduced, int decimals) {
  char text[64];
  const auto done = decimals < 0 ? std::to_chars(text, text + sizeof text, reduced, std::chars_format::fixed)
                                 : std::to_chars(text, text + sizeof text, reduced, std::chars_format::fixed, decimals);
  const std::string digits(text, done.ptr);
  // Below zero the fraction counts downwards, so the digits cannot simply be kept: -0.25 is
  // 2399999.75. This case adds the numbers in long double instead and prints at least 6 decimals.
  if (digits.starts_with('-')) {
    std::snprintf(text, sizeof text, "%.*Lf", std::max(decimals, 6), static_cast<long double>(reduced) + 2400000.0L);
    return text;
  }
  // 59000.12345 splits into 59000 and ".12345" and becomes 2459000.12345. A sum in double would be
  // coarser, as doubles near 2.4 million are about 5e-10 apart, against 7e-12 near 59000. A text
  // without a point is taken whole.
  const std::size_t point = digits.find('.');
  const long long whole = std::stoll(digits.substr(0, point)) + 2400000;
  return std::to_string(whole) + (point == std::string::npos ? std::string() : digits.substr(point));
}

std::string FitReportText(const FitRun& run) {
  std::size_t timings = 0;
  for (const StarFit& s : run.stars) timings += s.fit.timings.size();
  std::string text = std::string(run.quadratic ? "Quadratic" : "Linear") + " elements from " +
                     std::to_string(timings) + (timings == 1 ? " timing" : " timings") + " of " +
                     std::to_string(run.stars.size()) + (run.stars.size() == 1 ? " star" : " stars") + ", on " +
                     std::string(ScaleText(run.scale)) + "; errors are one sigma\n";
  for (const StarFit& s : run.stars) text += "\n" + StarSection(run, s);
  return text;
}

// Builds the CSV in two passes: the first finds which optional columns any star needs, the second
// writes the rows. One header serves all rows, so a star lacking a value gets an empty field in a
// column another star brought in.
std::string FitCatalogueText(const FitRun& run) {
  bool phase2 = false, duration = false, duration2 = false;
  for (const StarFit& s : run.stars) {
    phase2 = phase2 || s.current.phase2 != 0.5;
    duration = duration || s.current.durationHours.has_value();
    duration2 = duration2 || s.current.duration2Hours.has_value();
  }
  const char* epochColumn = run.scale == ElementsScale::HeliocentricUtc  ? "hjd0"
                            : run.scale == ElementsScale::BarycentricTdb ? "bjd0"
                                                                         : "jd0";
  // The row loop below appends its fields under the same conditions and in the same order; a
  // column added here must be added there at the same place.
  std::string text = std::string("name,ra_h,dec_deg,") + epochColumn + ",period,e_t0,e_P";
  if (run.quadratic) text += ",q,e_q";
  if (phase2) text += ",phase2";
  if (duration) text += ",duration_h";
  if (duration2) text += ",duration2_h";
  text += ",n,rms_min\r\n";
  // A missing error or duration becomes an empty field, not 0, which would read as a real value.
  auto optional = [](const std::optional<double>& v) { return v ? Exact(*v) : std::string(); };
  for (const StarFit& s : run.stars) {
    std::string name = s.current.name;
    std::string quoted = "\"";
    // Names are always quoted, so commas in them do no harm, and a quote inside is doubled: A "B"
    // is written as "A ""B""".
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += quoted + "\"," + Fixed(s.current.raHours, 8) + "," + Fixed(s.current.decDegrees, 7) + "," +
            FullJulianDate(s.fit.epoch, -1) + "," + Exact(s.fit.period) + "," + optional(s.fit.sigmaEpoch) + "," +
            optional(s.fit.sigmaPeriod);
    if (run.quadratic) text += "," + Exact(s.fit.quadratic) + "," + optional(s.fit.sigmaQuadratic);
    if (phase2) text += "," + Exact(s.current.phase2);
    if (duration) text += "," + optional(s.current.durationHours);
    if (duration2) text += "," + optional(s.current.duration2Hours);
    text += "," + std::to_string(s.fit.kept) + "," + Fixed(s.fit.rmsDays * kMinutesPerDay, 3) + "\r\n";
  }
  return text;
}

OcDiagramInput FitDiagramInput(const FitRun& run) {
  OcDiagramInput input;
  input.title = std::string("O \xE2\x88\x92 C of the timings against the current elements (") + std::string(ScaleText(run.scale)) +
                ")";
  for (const StarFit& s : run.stars) {
    const EphemerisFit& f = s.fit;
    OcPanel panel;
    panel.star = s.current.name;
    panel.caption = "fitted: T0 = " + FullJulianDate(f.epoch, DecimalsFor(f.sigmaEpoch, 4, 6)) + ", P = " +
                    Fixed(f.period, DecimalsFor(f.sigmaPeriod, 7, 9)) + " d" +
                    (run.quadratic ? ", Q = " + Scientific(f.quadratic) + " d" : std::string()) + ", RMS " +
                    Fixed(f.rmsDays * kMinutesPerDay, 2) + " min";
    // Outliers are passed on with their flag rather than dropped. O - C and error are both
    // converted to minutes, the unit of the curve below.
    for (const FittedTiming& t : f.timings) {
      panel.points.push_back({t.timing.cycle, t.ocCurrent * kMinutesPerDay, t.sigmaUsed * kMinutesPerDay,
                              t.timing.secondary, t.outlier});
    }
    // The fitted elements relative to the current ones, about the reference cycle.
    const double n = static_cast<double>(f.referenceCycle);
    // The coefficients belong to powers of the cycle minus `origin`. c1 is in minutes per cycle: a
    // period longer by 0.00001 d gives 0.0144. All three must keep the points' unit, or curve and
    // points would no longer match.
    panel.curve = true;
    panel.origin = n;
    panel.c0 = f.FittedOc(n, s.current.epoch, s.current.period) * kMinutesPerDay;
    panel.c1 = (f.period - s.current.period) * kMinutesPerDay;
    panel.c2 = f.quadratic * kMinutesPerDay;
    input.panels.push_back(std::move(panel));
  }
  return input;
}

}  // namespace dravo
