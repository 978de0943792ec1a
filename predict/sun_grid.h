#pragma once

// The Sun's test of the minimum search: exactly as the horizon routines
// decide it, with a grid over the window that decides most candidates
// without computing the Sun at all.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "astro/sun.h"
#include "astro/sun_terms.h"
#include "predict/minimum_event.h"

namespace dravo {

// Is the Sun's altitude at t below MaxSun, exactly as the horizon routines
// decide it.
struct SunCheck {
  horizon::SiteTerms site;
  sun_model::SunTerms sun;
  horizon::CosineLimit limit;  // of MaxSun
  double maxSun = 0;

  // The cosine of the Sun's zenith distance at t (siderealTime the sidereal
  // time of t).
  double Cosine(double t, double siderealTime) const {
    const sun_model::SunPlace place =
        sun_model::OnTheEcliptic(sun, sun_model::EclipticLongitude(sun, t), ArcSinDegrees);
    return horizon::HourAngleAndCosine(horizon::TermsOf(site, place.declination), siderealTime,
                                       place.rightAscension)
        .cosZenith;
  }

  // The Sun's altitude, degrees, at t.
  double Altitude(double t, double siderealTime) const {
    return 90 - ArcCosDegrees(Cosine(t, siderealTime));
  }

  // `narrow`, when given, tells whether the arc cosine decided (the Sun
  // within 1e-7 in the cosine of MaxSun, or a limit the cosine cannot
  // decide).
  bool SunLowEnough(double t, double siderealTime, bool* narrow = nullptr) const {
    const double cosine = Cosine(t, siderealTime);
    // The Sun's altitude is only compared, never kept: far from MaxSun the
    // cosine decides, either way.
    if (limit.usable && cosine > limit.cosine + horizon::kCosineMargin) return false;
    if (limit.usable && cosine < limit.cosine - horizon::kCosineMargin) return true;
    if (narrow != nullptr) *narrow = true;
    return 90 - ArcCosDegrees(cosine) < maxSun;
  }
};

enum class SunSide : uint8_t { Low, High, Unknown };

// The Sun's altitude at the points of a grid over the window (every 1/64
// day, 22.5 minutes), each computed exactly when first needed, tells on
// which side of MaxSun the Sun stands at a time near a grid point, unless
// the Sun might be near MaxSun.
//
// Between two instants the computed altitude changes by at most the rate
// of the altitude times the time between. With the hour angle H, the
// declination d, the latitude f and the azimuth A, the altitude a has
// da/dH = -cos f sin A (the sine rule of the triangle of pole, zenith and
// Sun turns cos d sin H into cos a sin A) and |da/dd| <= 1. The hour angle
// moves with the sidereal time, 15 x 1.0027379 = 15.041 degrees per hour,
// less the Sun's motion in right ascension (below 1.12 degrees a day,
// 0.047 an hour), and the declination by less than 0.41 degrees a day
// (0.017 an hour). So |da/dt| <= 15.088 |cos f| + 0.017, taken as
// 15.2 |cos f| + 0.05 degrees per hour (at the equator 15.25, at 53
// degrees 9.1). Rounding (some 1e-12 degrees), the sidereal time's step at
// 0h UT (below 1e-7 degrees) and the cosine guard of the arc cosine
// (below 1e-8 degrees) add far less than the 0.001 degree kept in hand,
// for every longitude a place can have (and far beyond).
// Within 1/128 day (0.1875 h) of a grid point the Sun is thus within 2.86
// degrees of the grid point's altitude (less away from the equator), and a
// Sun farther than that from MaxSun is decided without computing it at
// all.
// A point's altitude is not the Sun's computed at the point itself, but
// that of a Sun held at its place (right ascension and declination, as the
// horizon routines compute them) of the nearest instant of a coarser grid
// of places, every 1/2 day: the Sun's place at the point differs from it
// by at most 1.12 degrees a day in right ascension and 0.41 in declination
// (see above), so with |da/dH| <= |cos f| and |da/dd| <= 1 the altitude
// moves by at most (1.12 |cos f| + 0.41) / 24 degrees per hour between the
// place's instant and the point's, taken as 0.05 |cos f| + 0.02 (at most
// 6 hours: 0.42 degrees), which the reach of the point adds. With the
// place held, the altitude is that of the horizon formula, evaluated in
// double: 90 - acos(sinP + cosP cos(H / R)) R with the horizon routines'
// R and the exact sidereal time, which differs from the horizon routines'
// value by a few roundings of the values below 720 degrees (below 1e-12
// degrees) and, near the zenith or the nadir, by the arc cosine's square
// root of a rounding of the cosine (below 2e-6 degrees): both far inside
// the 0.001 degree kept in hand. Each place costs the whole Sun, each point
// a cosine and an arc cosine. The bound holds at any distance (at most one
// step of the sidereal time at 0h UT lies within the 1.5 hours to the
// nearest of every eighth point, which is looked up first).
class SunGrid {
 public:
  SunGrid(const SunCheck& check, const SearchWindow& window, double longitude)
      : check_(check),
        longitude_(longitude),
        degreesPerHour_(DegreesPerHourAt(check.site)),
        placeDegreesPerHour_(kPlaceDegreesPerHourAtPole +
                             kPlaceDegreesPerHourOfCosine *
                                 std::fabs(static_cast<double>(check.site.cosLat))) {
    // Candidates lie within half a period before the window start; a
    // period may be long. Times outside the grid are computed exactly.
    start_ = window.WindowStart - kReach;
    const double points = (window.WindowEnd + kReach - start_) * kPointsPerDay + 1;
    if (std::isfinite(check.maxSun) && std::fabs(longitude) <= kMaxLongitude &&
        std::isfinite(start_) && points >= 1 && points <= kMaxPoints) {
      altitudes_.assign(static_cast<std::size_t>(points), kNotYet);
      cells_.assign(altitudes_.size(), kCellNotYet);
      places_.assign(altitudes_.size() / kPlaceStep + 2, Place{});
    }
  }

  SunSide SideAt(double t) {
    if (altitudes_.empty()) return SunSide::Unknown;
    const double offset = (t - start_) * kPointsPerDay;
    if (!(offset >= 0 && offset < static_cast<double>(altitudes_.size()) - 1)) {
      return SunSide::Unknown;
    }
    // The nearest point, or at an exact half its upper neighbour: every
    // instant of its cell lies within 1/128 day of it (the rounding of the
    // offset moves that by less than 1e-9 day, far inside the slack). What
    // a point tells of its whole cell is kept; where it is not sure of the
    // whole cell, the reach is taken from the instant itself.
    const std::size_t k = NearestPoint(offset);
    uint8_t& cell = cells_[k];
    if (cell == kCellNotYet) cell = CellSide(k);
    if (cell != kCellUnsure) return static_cast<SunSide>(cell);
    const SunSide side = SideFrom(k, t);
    if (side != SunSide::Unknown) return side;
    // Near MaxSun: the Sun held at its place, at t itself (a cosine and
    // an arc cosine), before the whole Sun is left to the caller.
    const std::size_t r = PlaceIndex(k);
    const double altitude = HeldAltitude(PlaceOf(k), t);
    if (altitude == kUnusable) return SunSide::Unknown;
    const double reach = std::fabs(t - PlaceTime(r)) * 24 * placeDegreesPerHour_ + kSlack;
    if (altitude - reach > check_.maxSun) return SunSide::High;
    if (altitude + reach < check_.maxSun) return SunSide::Low;
    return SunSide::Unknown;
  }

  // The bound on the rate of the Sun's computed altitude at the check's
  // site, degrees per hour (see above).
  static double DegreesPerHour(const SunCheck& check) { return DegreesPerHourAt(check.site); }
  static double DegreesPerHourAt(const horizon::SiteTerms& site) {
    return kDegreesPerHourAtPole + kDegreesPerHourOfCosine * std::fabs(static_cast<double>(site.cosLat));
  }

  // Whether the Sun surely stands above MaxSun at every instant within
  // `within` days of t: as SideAt, with the reach widened by `within`.
  bool HighAround(double t, double within) {
    if (altitudes_.empty() || !(within >= 0)) return false;
    const double offset = (t - start_) * kPointsPerDay;
    if (!(offset >= 0 && offset < static_cast<double>(altitudes_.size()) - 1)) return false;
    const std::size_t k = NearestPoint(offset);
    const auto high = [&](std::size_t point) {
      const double altitude = PointAltitude(point);
      if (altitude == kUnusable) return false;
      const double tk = start_ + static_cast<double>(point) / kPointsPerDay;
      const double reach = (std::fabs(t - tk) + within) * 24 * degreesPerHour_ + Held(point);
      return altitude - reach > check_.maxSun;
    };
    if (std::isnan(altitudes_[k])) {
      const std::size_t coarse = NearestPoint(offset / kCoarseStep) * kCoarseStep;
      if (coarse < altitudes_.size() && high(coarse)) return true;
    }
    return high(k);
  }

  // What the grid surely tells of the Sun over [a, b]: whether it stands
  // below MaxSun throughout, above it throughout, and above it at some
  // instant of [a, b]. Each instant is within 1/128 day of its nearest
  // point, so within 2.86 degrees of that point's altitude; the points
  // nearest to some instant of [a, b] are all looked at (an eclipse of a
  // few hours, some ten of them). Off the grid nothing is sure.
  struct Span {
    bool allLow = false;
    bool allHigh = false;
    bool someHigh = false;
  };
  Span Over(double a, double b) {
    if (altitudes_.empty() || !(b >= a)) return {};
    const double from = (a - start_) * kPointsPerDay;
    const double to = (b - start_) * kPointsPerDay;
    if (!(from >= 0 && to < static_cast<double>(altitudes_.size()) - 1)) return {};
    const double cellReach = 0.5 / kPointsPerDay * 24 * degreesPerHour_;
    Span span{true, true, false};
    const std::size_t last = NearestPoint(to);
    for (std::size_t k = NearestPoint(from); k <= last; ++k) {
      const double altitude = PointAltitude(k);
      if (altitude == kUnusable) return {};
      const double reach = cellReach + Held(k);
      if (!(altitude + reach < check_.maxSun)) span.allLow = false;
      if (altitude - reach > check_.maxSun) {
        span.someHigh = true;
      } else {
        span.allHigh = false;
      }
    }
    return span;
  }

 private:
  // The nearest point to an offset (points from the grid's start, at least
  // 0), an exact half going to the upper one: for a non-negative offset,
  // truncating offset + 0.5 is that rounding.
  static std::size_t NearestPoint(double offset) {
    return static_cast<std::size_t>(offset + 0.5);  // NOLINT(bugprone-incorrect-roundings)
  }

  // The Sun's place (right ascension and the horizon formula's products
  // of its declination) at an instant of the places' grid.
  struct Place {
    double rightAscension = kNotYet;  // degrees; NaN: not computed yet
    double sinProduct = 0;            // sin(latitude) sin(declination)
    double cosProduct = 0;            // cos(latitude) cos(declination)
  };

  // The Sun's altitude at grid point k, computed when first asked for;
  // kUnusable when it cannot be computed.
  double PointAltitude(std::size_t k) {
    double& altitude = altitudes_[k];
    if (std::isnan(altitude)) {
      altitude = HeldAltitude(PlaceOf(k), start_ + static_cast<double>(k) / kPointsPerDay);
    }
    return altitude;
  }

  // The altitude at t of the Sun held at `place`, in double (see above);
  // kUnusable when it cannot be computed.
  double HeldAltitude(const Place& place, double t) {
    const double h = sidereal::LocalSiderealTime(t, longitude_, day_) * 15 - place.rightAscension;
    double cosine = place.sinProduct + place.cosProduct * std::cos(h / kR);
    if (cosine > 1) cosine = 1;
    if (cosine < -1) cosine = -1;
    const double altitude = 90 - std::acos(cosine) * kR;
    return std::isnan(altitude) ? kUnusable : altitude;
  }

  // The Sun's place held for point k: that of the nearest place instant
  // (one every kPlaceStep points), computed when first asked for.
  static std::size_t PlaceIndex(std::size_t k) { return (k + kPlaceStep / 2) / kPlaceStep; }
  double PlaceTime(std::size_t r) const {
    return start_ + static_cast<double>(r * kPlaceStep) / kPointsPerDay;
  }
  const Place& PlaceOf(std::size_t k) {
    const std::size_t r = PlaceIndex(k);
    Place& place = places_[r];
    if (std::isnan(place.rightAscension)) {
      const double tr = PlaceTime(r);
      const sun_model::SunPlace sun = sun_model::OnTheEcliptic(
          check_.sun, sun_model::EclipticLongitude(check_.sun, tr), ArcSinDegrees);
      const horizon::ObjectTerms terms = horizon::TermsOf(check_.site, sun.declination);
      place.sinProduct = static_cast<double>(terms.sinProduct);
      place.cosProduct = static_cast<double>(terms.cosProduct);
      place.rightAscension = sun.rightAscension;
    }
    return place;
  }

  // What point k's reach adds for the Sun held at its place, and the slack
  // (degrees).
  double Held(std::size_t k) const {
    const std::size_t r = PlaceIndex(k);
    const double apart = std::fabs(static_cast<double>(k) - static_cast<double>(r * kPlaceStep));
    return apart / kPointsPerDay * 24 * placeDegreesPerHour_ + kSlack;
  }

  // What the grid tells of the Sun over the whole cell of point k: asked
  // of the nearest of every eighth point (3 hours apart) first, which more
  // than 22.9 degrees from MaxSun (less away from the equator) decides
  // alone, so that the points between are computed only where the Sun
  // comes near MaxSun; then of point k itself.
  uint8_t CellSide(std::size_t k) {
    const auto cellSide = [&](std::size_t point) {
      const double altitude = PointAltitude(point);
      if (altitude == kUnusable) return kCellUnsure;
      const double apart = std::fabs(static_cast<double>(k) - static_cast<double>(point)) + 0.5;
      const double reach = apart / kPointsPerDay * 24 * degreesPerHour_ + Held(point);
      if (altitude - reach > check_.maxSun) return static_cast<uint8_t>(SunSide::High);
      if (altitude + reach < check_.maxSun) return static_cast<uint8_t>(SunSide::Low);
      return kCellUnsure;
    };
    const std::size_t coarse = (k + kCoarseStep / 2) / kCoarseStep * kCoarseStep;
    if (coarse < altitudes_.size()) {
      const uint8_t side = cellSide(coarse);
      if (side != kCellUnsure) return side;
    }
    return cellSide(k);
  }

  // What grid point k tells of the Sun at t.
  SunSide SideFrom(std::size_t k, double t) {
    const double tk = start_ + static_cast<double>(k) / kPointsPerDay;
    const double altitude = PointAltitude(k);
    if (altitude == kUnusable) return SunSide::Unknown;
    const double reach = std::fabs(t - tk) * 24 * degreesPerHour_ + Held(k);
    if (altitude - reach > check_.maxSun) return SunSide::High;
    if (altitude + reach < check_.maxSun) return SunSide::Low;
    return SunSide::Unknown;
  }

  static constexpr std::size_t kCoarseStep = 8;    // points, 1/8 day
  static constexpr double kPointsPerDay = 64;      // grid step 1/64 day, exact
  static constexpr double kReach = 2;              // days of grid beyond the window
  static constexpr double kMaxPoints = 4'000'000;  // about 170 years of grid
  // The altitude's rate, degrees per hour: 15.2 |cos f| + 0.05.
  static constexpr double kDegreesPerHourOfCosine = 15.2;
  static constexpr double kDegreesPerHourAtPole = 0.05;
  static constexpr double kSlack = 0.001;          // degrees
  static constexpr std::size_t kPlaceStep = 32;    // points, 1/2 day
  // The held place's drift in altitude, degrees per hour: 0.05 |cos f| + 0.02.
  static constexpr double kPlaceDegreesPerHourOfCosine = 0.05;
  static constexpr double kPlaceDegreesPerHourAtPole = 0.02;
  // The horizon routines' degrees per radian.
  static constexpr double kR = static_cast<double>(horizon::kDegreesPerRadian);
  // Beyond this longitude (degrees; no place has one) the sidereal time
  // is rounded so coarsely that it no longer moves smoothly.
  static constexpr double kMaxLongitude = 1e6;
  static constexpr double kNotYet = std::numeric_limits<double>::quiet_NaN();
  static constexpr uint8_t kCellUnsure = static_cast<uint8_t>(SunSide::Unknown);
  static constexpr uint8_t kCellNotYet = kCellUnsure + 1;
  static constexpr double kUnusable = std::numeric_limits<double>::infinity();

  const SunCheck& check_;
  double longitude_;
  double degreesPerHour_;
  double placeDegreesPerHour_;
  double start_ = 0;
  std::vector<double> altitudes_;
  std::vector<uint8_t> cells_;  // per point: a SunSide for its whole cell, or below
  std::vector<Place> places_;
  sidereal::SiderealDay day_;
};

}  // namespace dravo
