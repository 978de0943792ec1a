// Cheap bounds on an eclipse's window (see eclipse_window.h).

#include "predict/eclipse_window.h"

#include <algorithm>
#include <cmath>

namespace dravo {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

double StarDegreesPerDay(double latitudeDegrees, double decDegrees) {
  constexpr double kHigh = 1.01;
  constexpr double kBeside = 1.2;  // degrees per day
  const double cosLat = std::fabs(std::cos(latitudeDegrees * (kPi / 180)));
  const double cosDec = std::fabs(std::cos(decDegrees * (kPi / 180)));
  return kHourAnglePerDay * kHigh * std::min(cosLat, cosDec) + kBeside;
}

Throughout StarOver(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit,
                    double hourAngle, double before, double after) {
  if (!limit.usable || !std::isfinite(hourAngle) || !(before >= 0) || !(after >= 0)) {
    return Throughout::Unknown;
  }
  const double width = before + after + 2 * kHourAngleSlack;
  double lowest = -1, highest = 1;  // of cos h
  if (width < 360) {
    double a = std::fmod(hourAngle - before - kHourAngleSlack, 360.0);
    if (a < 0) a += 360;
    const double b = a + width;  // below 720
    const double ca = std::cos(a * (kPi / 180));
    const double cb = std::cos(b * (kPi / 180));
    highest = a == 0 || b >= 360 ? 1 : std::max(ca, cb);
    lowest = (a <= 180 && b >= 180) || b >= 540 ? -1 : std::min(ca, cb);
  }
  // cosProduct is not negative: the cosine grows with cos h.
  const long double low = terms.sinProduct + terms.cosProduct * lowest;
  const long double high = terms.sinProduct + terms.cosProduct * highest;
  if (low > limit.cosine + horizon::kCosineMargin) return Throughout::Everywhere;
  if (high < limit.cosine - horizon::kCosineMargin) return Throughout::Nowhere;
  return Throughout::Unknown;
}

EclipseWindow KnowWindow(const SearchContext& c, const SunBelowMap* sunBelow, SunGrid& sunGrid,
                         sidereal::SiderealClock& clock, const horizon::ObjectTerms& terms,
                         double raDegreesOfDate, double t, double durationDays,
                         bool brokenIsEnough, std::size_t* sunCursor) {
  EclipseWindow w;
  if (!(durationDays > 0 && durationDays <= kMaxEclipseDays) || !std::isfinite(t)) return w;
  w.span = EclipseSpan(t, durationDays);
  if (!(w.span.end > w.span.begin)) return w;
  w.usable = true;

  // The Sun: from the map of the whole search, else from the grid.
  const SunBelowMap::Over mapped = sunBelow != nullptr ? sunBelow->During(w.span.begin, w.span.end, sunCursor)
                                                       : SunBelowMap::Over{};
  if (mapped.below != Throughout::Unknown || mapped.someAbove) {
    w.sunBelow = mapped.below;
    w.surelyBroken = mapped.someAbove;
  } else {
    const SunGrid::Span sun = sunGrid.Over(w.span.begin, w.span.end);
    w.sunBelow = sun.allLow    ? Throughout::Everywhere
                 : sun.allHigh ? Throughout::Nowhere
                               : Throughout::Unknown;
    w.surelyBroken = sun.someHigh || w.sunBelow == Throughout::Nowhere;
  }
  if (w.surelyBroken && brokenIsEnough) return w;

  // The star: bounds over its hour angles, and its two ends.
  const double hourAngle = horizon::HourAngleAndCosine(terms, clock.At(t), raDegreesOfDate).h;
  w.starAbove = StarOver(terms, c.starLimit, hourAngle, (t - w.span.begin) * kHourAnglePerDay,
                         (w.span.end - t) * kHourAnglePerDay);
  w.surelyBroken = w.surelyBroken || w.starAbove == Throughout::Nowhere;
  if (!w.surelyBroken && w.starAbove == Throughout::Unknown && c.starLimit.usable) {
    for (const double end : {w.span.begin, w.span.end}) {
      const double cosine =
          horizon::HourAngleAndCosine(terms, clock.At(end), raDegreesOfDate).cosZenith;
      if (cosine < c.starLimit.cosine - horizon::kCosineMargin) w.surelyBroken = true;
    }
  }
  return w;
}

}  // namespace dravo
