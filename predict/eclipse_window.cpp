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
    // Reduced into [0, 360): its rounding (some 1e-13 degrees) is far
    // inside the slack.
    const double from = hourAngle - before - kHourAngleSlack;
    double a = from - 360 * std::floor(from / 360);
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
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

namespace {

// The sidereal rate of the hour angle, degrees per UT day, bounded below
// and above (360.98564736...).
constexpr double kHourAngleLow = 360.98564;
constexpr double kHourAngleHigh = 360.98565;

// The widest widening tried first around the crossing hour angle,
// degrees, and how often the first is multiplied by 4 before no bound is
// kept.
constexpr double kMostFirstWidening = 1;
constexpr int kWidenings = 6;

}  // namespace

StarSideBounds::StarSideBounds(const horizon::ObjectTerms& terms,
                               const horizon::CosineLimit& limit) {
  if (!limit.usable) return;
  const Throughout always = StarOver(terms, limit, 0, 180, 180);
  if (always != Throughout::Unknown) {
    (always == Throughout::Everywhere ? inner : outer) =
        always == Throughout::Everywhere ? 180 : 0;
    return;
  }
  const long double c = terms.cosProduct;
  if (!(c > 0)) return;
  const long double k = (static_cast<long double>(limit.cosine) - terms.sinProduct) / c;
  if (!(k > -1 && k < 1)) return;
  const double crossing = std::acos(static_cast<double>(k)) * (180 / kPi);
  // A tenth more than the hour angles over which the cosine moves by its
  // margin, and the slack StarOver adds: usually proven at the first try.
  const double slope = static_cast<double>(c) * std::sin(crossing * (kPi / 180));
  const double first =
      std::min(kMostFirstWidening, 1.1 * (horizon::kCosineMargin / slope * (180 / kPi) +
                                          kHourAngleSlack));  // NaN, infinite: the most
  double widening = first;
  for (int n = 0; n < kWidenings && inner < 0; ++n, widening *= 4) {
    const double candidate = crossing - widening;
    if (candidate > 0 &&
        StarOver(terms, limit, 0, candidate, candidate) == Throughout::Everywhere) {
      inner = candidate;
    }
  }
  widening = first;
  for (int n = 0; n < kWidenings && outer > 360; ++n, widening *= 4) {
    const double candidate = crossing + widening;
    if (candidate < 180 &&
        StarOver(terms, limit, 180, 180 - candidate, 180 - candidate) == Throughout::Nowhere) {
      outer = candidate;
    }
  }
}

Throughout StarSideBounds::Over(double hourAngle, double before, double after) const {
  if ((inner < 0 && outer > 360) || !std::isfinite(hourAngle) || !(before >= 0) ||
      !(after >= 0)) {
    return Throughout::Unknown;
  }
  // A side proven at every hour angle holds over any of them.
  if (inner >= 180) return Throughout::Everywhere;
  if (outer <= 0) return Throughout::Nowhere;
  // The hour angles StarOver looks at, reduced as it reduces them (the
  // rounding, some 1e-13 degrees, far inside the slack each side holds).
  const double width = before + after + 2 * kHourAngleSlack;
  if (!(width < 360)) return Throughout::Unknown;
  const double from = hourAngle - before - kHourAngleSlack;
  double a = from - 360 * std::floor(from / 360);
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;
  const double b = a + width;
  if (b <= inner || (a >= 360 - inner && b <= 360 + inner)) return Throughout::Everywhere;
  if (a >= outer && b <= 360 - outer) return Throughout::Nowhere;
  return Throughout::Unknown;
}

const StarSideBounds& SideBoundsOf(const horizon::ObjectTerms& terms,
                                   const horizon::CosineLimit& limit) {
  struct Last {
    horizon::ObjectTerms terms;
    horizon::CosineLimit limit;
    StarSideBounds bounds;
    bool set = false;
  };
  thread_local Last last;
  if (!(last.set && last.terms.sinProduct == terms.sinProduct &&
        last.terms.cosProduct == terms.cosProduct && last.limit.usable == limit.usable &&
        last.limit.cosine == limit.cosine)) {
    last = {terms, limit, StarSideBounds(terms, limit), true};
  }
  return last.bounds;
}

StarSide::StarSide(const StarSideBounds& bounds, double mid, double hourAngleAtMid)
    : mid_(mid), hourAngle_(hourAngleAtMid) {
  if (!std::isfinite(mid) || !std::isfinite(hourAngleAtMid)) return;
  inner_ = bounds.inner;
  outer_ = bounds.outer;
}

KnownStretch StarSide::Around(double t) const {
  const KnownStretch none{t, t, -1};
  if (!(std::fabs(t - mid_) < kReachDays) || (inner_ < 0 && outer_ > 360)) return none;
  if (inner_ >= 180 || outer_ <= 0) {
    return {mid_ - kReachDays, mid_ + kReachDays, inner_ >= 180 ? 1 : 0};
  }
  // The hour angle at instant x lies within [Low(x), High(x)]: the rate
  // bounded on both sides, widened by the sidereal time's steps (one a
  // day at 0h UT) and the roundings within the reach (a day beyond t).
  // Both grow with x, and each is inverted piece by piece.
  const double reach = std::min(kReachDays, std::fabs(t - mid_) + 1);
  const double slack = kHourAngleSlack * (2 + reach);
  const auto low = [&](double x) {
    return hourAngle_ + (x - mid_) * (x < mid_ ? kHourAngleHigh : kHourAngleLow) - slack;
  };
  const auto high = [&](double x) {
    return hourAngle_ + (x - mid_) * (x > mid_ ? kHourAngleHigh : kHourAngleLow) + slack;
  };
  const auto whenLow = [&](double angle) {  // Low(x) = angle
    const double from = angle - hourAngle_ + slack;
    return mid_ + from / (from < 0 ? kHourAngleHigh : kHourAngleLow);
  };
  const auto whenHigh = [&](double angle) {  // High(x) = angle
    const double from = angle - hourAngle_ - slack;
    return mid_ + from / (from > 0 ? kHourAngleHigh : kHourAngleLow);
  };
  // The turn of the sky that holds Low(t), and the bounds in it.
  const double lo = low(t), hi = high(t);
  const double turn = 360 * std::floor(lo / 360);
  const double from = lo - turn, to = hi - turn;
  double first = 0, last = 0;  // hour angles of the stretch, unreduced
  int side = -1;
  if (to <= inner_) {
    first = turn - inner_, last = turn + inner_, side = 1;
  } else if (from >= 360 - inner_ && to <= 360 + inner_) {
    first = turn + 360 - inner_, last = turn + 360 + inner_, side = 1;
  } else if (from >= outer_ && to <= 360 - outer_) {
    first = turn + outer_, last = turn + 360 - outer_, side = 0;
  }
  if (side < 0) return none;
  // Drawn in by a hair for the rounding of the inversion.
  constexpr double kHair = 1e-9;  // days
  const double begin = std::max(whenLow(first) + kHair, mid_ - reach);
  const double end = std::min(whenHigh(last) - kHair, mid_ + reach);
  if (!(t > begin && t < end)) return none;
  return {begin, end, side};
}

StarSideBounds EndBoundsOf(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit) {
  horizon::CosineLimit drawn = limit;
  drawn.cosine = limit.cosine - kEndDrawn;
  return StarSideBounds(terms, drawn);
}

namespace {

// Whether the search's own cosine of the star at an end of `span` lies
// below MinStar's by the cosine margin: first from the hour angle at t
// through `endBounds` (no sidereal time, no cosine), then at each end by
// the search's own routines.
bool AnEndLow(const SearchContext& c, sidereal::SiderealClock& clock,
              const horizon::ObjectTerms& terms, double raDegreesOfDate, double t,
              double hourAngle, const TimeSpan& span, const StarSideBounds* endBounds) {
  if (endBounds != nullptr) {
    const StarSide side(*endBounds, t, hourAngle);
    for (const double end : {span.begin, span.end}) {
      if (side.Around(end).side == 0) return true;
    }
  }
  for (const double end : {span.begin, span.end}) {
    const double cosine =
        horizon::HourAngleAndCosine(terms, clock.At(end), raDegreesOfDate).cosZenith;
    if (cosine < c.starLimit.cosine - horizon::kCosineMargin) return true;
  }
  return false;
}

}  // namespace

EclipseWindow KnowWindow(const SearchContext& c, const SunBelowMap* sunBelow, SunGrid& sunGrid,
                         sidereal::SiderealClock& clock, const horizon::ObjectTerms& terms,
                         double raDegreesOfDate, double t, double durationDays,
                         bool brokenIsEnough, std::size_t* sunCursor,
                         const StarSideBounds* bounds, double siderealAtT,
                         const StarSideBounds* endBounds) {
  EclipseWindow w;
  if (!(durationDays > 0 && durationDays <= kMaxEclipseDays) || !std::isfinite(t)) return w;
  // Held in a local, not read back from w (the two halves stored apart).
  const TimeSpan span = EclipseSpan(t, durationDays);
  w.span = span;
  if (!(span.end > span.begin)) return w;
  w.usable = true;

  // The Sun: from the map of the whole search, else from the grid.
  const SunBelowMap::Over mapped = sunBelow != nullptr ? sunBelow->During(span.begin, span.end, sunCursor)
                                                       : SunBelowMap::Over{};
  if (mapped.below != Throughout::Unknown || mapped.someAbove) {
    w.sunBelow = mapped.below;
    w.surelyBroken = mapped.someAbove;
  } else {
    const SunGrid::Span sun = sunGrid.Over(span.begin, span.end);
    w.sunBelow = sun.allLow    ? Throughout::Everywhere
                 : sun.allHigh ? Throughout::Nowhere
                               : Throughout::Unknown;
    w.surelyBroken = sun.someHigh || w.sunBelow == Throughout::Nowhere;
  }
  // A Sun above MaxSun throughout leaves nothing for the star to tell.
  if ((w.surelyBroken && brokenIsEnough) || w.sunBelow == Throughout::Nowhere) return w;

  // The star: bounds over its hour angles (the star's own first), and,
  // for a whole eclipse, its two ends.
  w.sidereal = std::isnan(siderealAtT) ? clock.At(t) : siderealAtT;
  const double hourAngle = horizon::HourAngleOf(w.sidereal, raDegreesOfDate);
  w.hourAngle = hourAngle;
  const double before = (t - span.begin) * kHourAnglePerDay;
  const double after = (span.end - t) * kHourAnglePerDay;
  const StarSideBounds& sides = bounds != nullptr ? *bounds : SideBoundsOf(terms, c.starLimit);
  w.starAbove = sides.Over(hourAngle, before, after);
  // Past a bound StarOver can decide only hour angles within a hair of it
  // (the bounds are drawn in from the crossing by about a tenth more than
  // StarOver needs): it is asked only where a side has no bound.
  if (w.starAbove == Throughout::Unknown && (sides.inner < 0 || sides.outer > 360)) {
    w.starAbove = StarOver(terms, c.starLimit, hourAngle, before, after);
  }
  w.surelyBroken = w.surelyBroken || w.starAbove == Throughout::Nowhere;
  if (brokenIsEnough && !w.surelyBroken && w.starAbove == Throughout::Unknown &&
      c.starLimit.usable) {
    w.surelyBroken = AnEndLow(c, clock, terms, raDegreesOfDate, t, hourAngle, span, endBounds);
  }
  return w;
}

}  // namespace dravo
