// The minimum search: every primary and secondary minimum of every star in
// the window, kept when the star stands above MinStar and the Sun below
// MaxSun.
//
// The search tests millions of candidates, so the per-candidate work is
// arranged for speed without changing a single bit of any result:
//  - what depends only on the site or only on the star (the sines and
//    cosines of latitude and declination, and their products) is computed
//    once, by exactly the operations the horizon routine performs on every
//    call, so the held values are the very values it would form;
//  - the Sun is computed only for a candidate at which the star is high
//    enough, and only its zenith distance (its azimuth is never used);
//    a grid of the Sun's altitudes over the window, with the Sun's greatest
//    speed across the sky, decides most candidates without it (SunGrid);
//  - an altitude far from its limit is decided on the cosine of the zenith
//    distance, without the arc cosine (a margin far wider than any rounding
//    keeps every decision the same);
//  - the sidereal time at 0h UT is computed once per day;
//  - the star's azimuth is computed only for a kept minimum.
// The formulas of the sidereal time, the horizon, the Sun's longitude and
// the ecliptic conversion appear below as local copies of the astro
// routines, step by step in the same order with the same roundings; a test
// checks that the search gives bit-identical events to one that calls the
// astro routines directly, on the shipped star list over a year and on
// random stars and sites. Change both together.

#include "predict/predict_minima.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/sun.h"

namespace dravo {
namespace {

// ---------------------------------------------------------------------------
// Numbers of the search.

// Local time of the window start, hours.
constexpr int kWindowStartLocalHour = 20;

// Length of the tropical year used for the decimal year, days (exact in
// binary: 365 + 31/128).
constexpr long double kDaysPerYear = 365.2421875L;

// Added before the floor of a cycle count: a window bound that falls exactly
// on a half cycle includes that half cycle. A double.
constexpr double kCycleNudge = 0.000000001;

// Step of the cycle number, single precision (exact).
constexpr float kHalfCycle = 0.5f;

// A cycle number at or beyond 2^23 in magnitude can no longer step by 0.5
// in single precision.
constexpr double kCycleLimit = 8388608.0;  // 2^23

// Below this distance from a whole number a cycle number is a primary
// minimum: 0.1 held in single precision, 0.10000000149011612.
constexpr double kPrimaryThreshold = static_cast<double>(0.1f);

// ---------------------------------------------------------------------------
// Local copies of the astro formulas (see the top of this file).

// Degrees per radian of the horizon routines (and of ArcCosDegrees).
constexpr long double kHorizonR = 57.295779513086;
// The observer counts as standing at a pole below this cosine of latitude.
constexpr double kPoleGuard = 1e-10;
// Degrees per radian of the Sun's longitude.
constexpr long double kSunR = 57.29577951309;
// Degrees per radian of the ecliptic-to-equatorial conversion.
constexpr long double kEclipticR = 57.295779513;

// Sidereal time constants (doubles as written).
constexpr double kJ2000 = 51545;  // ReducedJD of 2000 January 1, 12h UT
constexpr double kDaysPerCentury = 36525;
constexpr double kGmst0 = 6.697374558;  // hours
constexpr double kGmst1 = 2400.051337;  // hours per century
constexpr double kGmst2 = 2.5862e-5;    // hours per century^2
constexpr double kSiderealPerSolar = 1.00273790934;

// The Sun's elements at 1975 January 0.0 (doubles as written).
constexpr double kSunLongitudeAtEpoch = 279.04147;  // degrees
constexpr double kSunPerigee = 282.510396;          // degrees
constexpr double kSunEccentricity = 0.01672;
constexpr double kPi = 3.14159265358979;
// 360 / 365.25 degrees per day held in single precision: 0.9856262803077698.
constexpr double kSunDailyMotion = 0.9856262803077698;
static_assert(kSunDailyMotion == static_cast<double>(0.9856263f));
// Obliquity 23.43 degrees held in single precision: 23.43000030517578.
constexpr double kObliquity = 23.43000030517578;
static_assert(kObliquity == static_cast<double>(23.43f));

// Reduction loops longer than this many steps are done with fmod.
constexpr double kMaxLoopSteps = 4096;

// Rounding of an extended intermediate to double as the astro routines do
// it: beyond the double range it saturates at +-DBL_MAX.
inline double Store(long double x) {
  if (x > static_cast<long double>(DBL_MAX)) return DBL_MAX;
  if (x < -static_cast<long double>(DBL_MAX)) return -DBL_MAX;
  return static_cast<double>(x);
}
inline double Sin(long double radians) { return std::sin(Store(radians)); }
inline double Cos(long double radians) { return std::cos(Store(radians)); }
inline double Tan(long double radians) { return std::tan(Store(radians)); }
inline double Atan(long double x) { return std::atan(Store(x)); }

// "while x > period: x <- x + (-period)", each step stored as a double, for
// a whole period with a power-of-two factor of at least 8 (24, 360).
// While x <= period * 4096 every step is exact (x and period are multiples
// of the ulp of x, and each difference is smaller than x), so the loop ends
// at exactly x - k * period with k the one count that lands in (0, period].
// That value is reached here from an estimate of k, corrected by exact
// steps either way, instead of up to thousands of dependent additions.
inline double SubtractWhileAbove(double x, double period) {
  if (x > period * kMaxLoopSteps) {
    const double r = std::fmod(x, period);
    return r == 0 ? period : r;
  }
  if (!(x > period)) return x;
  // An estimate, may be one off (the steps below correct it); multiplied
  // by the reciprocal rather than divided, for speed.
  const double k = std::ceil(x * (1 / period)) - 1;
  double r = Store(static_cast<long double>(x) - static_cast<long double>(k) * period);  // exact
  while (r > period) r = Store(static_cast<long double>(r) + -static_cast<long double>(period));
  while (r <= 0) r = Store(static_cast<long double>(r) + period);
  return r;
}

// "while x < 0: x <- x + period", each step stored as a double; as in astro.
double AddWhileNegative(double x, double period) {
  if (x < -period * kMaxLoopSteps) {
    const double r = std::fmod(x, period);
    return r < 0 ? Store(static_cast<long double>(r) + period) : 0.0;
  }
  while (x < 0) x = Store(static_cast<long double>(x) + period);
  return x;
}

// Local sidereal time, hours, of ReducedJD jd at west longitude `longitude`.
// The sidereal time at 0h UT depends only on the day; the last day's value
// is kept in `day` (candidates of one star often share a day), and so is
// the floor that finds the day: floor(v) is F exactly when F <= v < F + 1.
struct SiderealDay {
  long double floor = std::numeric_limits<long double>::quiet_NaN();  // floor(jd + 0.5)
  double d0 = 0;  // ReducedJD of 0h UT: floor - 0.5
  double s0 = 0;  // hours at d0
};

double SiderealTime(double jd, double longitude, SiderealDay& day) {
  const long double shifted = static_cast<long double>(jd) + 0.5L;
  if (!(shifted >= day.floor && shifted < day.floor + 1)) {
    day.floor = std::floor(shifted);
    day.d0 = Store(day.floor - 0.5L);
    const double t = Store((static_cast<long double>(day.d0) - kJ2000) / kDaysPerCentury);
    day.s0 = Store((static_cast<long double>(t) * kGmst1 + kGmst0) +
                   (static_cast<long double>(t) * kGmst2) * t);
  }
  const double d0 = day.d0;
  const double u = Store((static_cast<long double>(jd) - d0) * 24);
  double l = Store((static_cast<long double>(u) * kSiderealPerSolar -
                    static_cast<long double>(longitude) / 15) +
                   day.s0);
  l = SubtractWhileAbove(l, 24);
  l = AddWhileNegative(l, 24);
  return l;
}

// The site's part of the horizon formula.
struct SiteTerms {
  long double sinLat = 0;  // sin(latitude / R), a double
  long double cosLat = 0;  // cos(latitude / R), a double
};

// An object's part of the horizon formula for one site: the two products
// that multiply and add to cos(H / R) in the cosine of the zenith distance,
// held in extended precision as the horizon routine forms them.
struct ObjectTerms {
  long double sinDec = 0;      // sin(dec / R), a double
  long double sinProduct = 0;  // sin(lat / R) * sin(dec / R)
  long double cosProduct = 0;  // cos(lat / R) * cos(dec / R)
};

ObjectTerms TermsOf(const SiteTerms& site, double declination) {
  ObjectTerms terms;
  terms.sinDec = Sin(declination / kHorizonR);
  const long double cosDec = Cos(declination / kHorizonR);
  terms.sinProduct = site.sinLat * terms.sinDec;
  terms.cosProduct = site.cosLat * cosDec;
  return terms;
}

// The hour angle, degrees, and the cosine of the zenith distance, as the
// horizon routine forms them before taking the arc cosine.
struct HourAngle {
  double h = 0;          // degrees, not reduced
  double cosZenith = 0;  // cos of the zenith distance, a double
};

HourAngle HourAngleAndCosine(const ObjectTerms& terms, double siderealTime,
                             double rightAscensionDegrees) {
  HourAngle out;
  out.h = Store(static_cast<long double>(siderealTime) * 15 - rightAscensionDegrees);
  out.cosZenith =
      Store(terms.sinProduct + terms.cosProduct * static_cast<long double>(Cos(out.h / kHorizonR)));
  return out;
}

// The azimuth, degrees from north through east, of an object at zenith
// distance `zenith` (as ArcCosDegrees gave it), exactly as
// EquatorialToHorizontal computes it, with the site's and the object's
// sines and cosines held.
double Azimuth(const SiteTerms& site, const ObjectTerms& terms, double h, double zenith) {
  if (std::fabs(static_cast<double>(site.cosLat)) < kPoleGuard) return site.sinLat > 0 ? 180 : 0;
  const long double divisor = static_cast<long double>(Sin(zenith / kHorizonR)) * site.cosLat;
  if (divisor == 0) return 0;
  const double y =
      Store((terms.sinDec - site.sinLat * static_cast<long double>(Cos(zenith / kHorizonR))) /
            divisor);
  double azimuth = ArcCosDegrees(y);
  if (Sin(h / kHorizonR) > 0) azimuth = Store(360 - static_cast<long double>(azimuth));
  return azimuth;
}

// Distance in the cosine of the zenith distance beyond which an altitude
// test is decided without the arc cosine. The computed arc cosine differs
// from the true one by a few units in the 15th digit; 1e-7 in the cosine is
// at least 5.7e-6 degrees in the angle, so no decision made this way can
// differ from the one the exact altitude gives.
constexpr double kCosineMargin = 1e-7;

// An altitude limit turned into a limit on the cosine of the zenith
// distance: altitude > limit exactly when the cosine is above
// cos(90 - limit). Only for limits within +-89 degrees, where the cosine
// is monotonic over the range of zenith distances and not near +-1; other
// limits (or NaN) give no shortcut.
struct CosineLimit {
  bool usable = false;
  double cosine = 0;
};

CosineLimit CosineLimitOf(double altitudeLimit) {
  CosineLimit limit;
  if (!(altitudeLimit > -89 && altitudeLimit < 89)) return limit;
  limit.usable = true;
  limit.cosine =
      static_cast<double>(std::cos((90 - static_cast<long double>(altitudeLimit)) / kHorizonR));
  return limit;
}

// What the Sun computation holds for a whole calculation.
struct SunTerms {
  double epoch = 0;   // CalendarToReducedJD(1975, 1, 0, 0, 0, 0) = 42412.5
  long double sinEps = 0;
  long double cosEps = 0;
  double latitudeTerm = 0;  // sin(0 / R) * cos(eps / R): 0, the s of the ecliptic latitude 0
  long double cosLatitude0 = 0;  // cos(0 / R) = 1
};

SunTerms MakeSunTerms() {
  SunTerms sun;
  int16_t epochYear = 1975;
  sun.epoch = CalendarToReducedJD(epochYear, 1, 0, 0, 0, 0.0f);
  sun.sinEps = Sin(kObliquity / kEclipticR);
  sun.cosEps = Cos(kObliquity / kEclipticR);
  sun.latitudeTerm = Store(static_cast<long double>(Sin(0.0 / kEclipticR)) * sun.cosEps);
  sun.cosLatitude0 = Cos(0.0 / kEclipticR);
  return sun;
}

// The Sun's ecliptic longitude, degrees (SunLongitude).
double SunEclipticLongitude(const SunTerms& sun, double jd) {
  const double days = Store(static_cast<long double>(jd) - sun.epoch);
  double n = Store(static_cast<long double>(days) * kSunDailyMotion);
  n = SubtractWhileAbove(n, 360);
  n = AddWhileNegative(n, 360);
  double m = Store((static_cast<long double>(kSunLongitudeAtEpoch) - kSunPerigee) + n);
  if (m < 0) m = Store(static_cast<long double>(m) + 360);
  const double c =
      Store(((static_cast<long double>(Sin(m / kSunR)) * 360) * kSunEccentricity) / kPi);
  double lambda = Store((static_cast<long double>(n) + c) + kSunLongitudeAtEpoch);
  if (lambda > 360) lambda = Store(static_cast<long double>(lambda) + -360);
  return lambda;
}

// Right ascension and declination, degrees, of ecliptic longitude lambda at
// ecliptic latitude 0 (EclipticToEquatorial). With latitude 0 the term
// y = tan(0) * sin(eps) / cos(lambda / R) is a zero (the cosine of a double
// is never 0) whose sign is that of the cosine. Subtracting a zero of either
// sign from tan(lambda / R) * cos(eps) changes nothing unless that product
// is itself zero, which happens only at lambda / R = 0, where the cosine is 1
// and y is +0. So y is taken as +0 and the cosine is not computed.
EquatorialDegrees SunEquatorial(const SunTerms& sun, double lambda) {
  int quadrant = 0;
  if (lambda > 0 && lambda < 90) quadrant = 1;
  else if (lambda >= 90 && lambda < 180) quadrant = 2;
  else if (lambda >= 180 && lambda < 270) quadrant = 3;
  else if (lambda >= 270 && lambda < 360) quadrant = 4;

  EquatorialDegrees out;
  const double x = Store((sun.cosLatitude0 * sun.sinEps) *
                             static_cast<long double>(Sin(lambda / kEclipticR)) +
                         sun.latitudeTerm);
  out.declination = ArcSinDegrees(x);

  constexpr double y = 0.0;  // tan(0) * sin(eps) / cos(lambda / R), see above
  const double z = Store(static_cast<long double>(Tan(lambda / kEclipticR)) * sun.cosEps - y);
  const double alpha0 = Store(static_cast<long double>(Atan(z)) * kEclipticR);

  double addend = 0;
  switch (quadrant) {
    case 1:
      if (lambda < 10 && alpha0 < 0) addend = 360;
      else if (lambda > 80 && alpha0 < 0) addend = 180;
      break;
    case 2:
      if (alpha0 < 0) addend = 180;
      else if (lambda > 170 && alpha0 > 0) addend = 180;
      break;
    case 3:
      if (lambda < 190 && alpha0 < 0) addend = 180;
      else if (alpha0 > 0) addend = 180;
      else if (lambda > 260 && alpha0 < 0) addend = 360;
      break;
    case 4:
      if (lambda < 280 && alpha0 > 0) addend = 180;
      else if (alpha0 < 0) addend = 360;
      break;
    default:
      break;
  }
  out.rightAscension = Store(static_cast<long double>(alpha0) + addend);
  return out;
}

// ---------------------------------------------------------------------------
// The Sun's test.

// Is the Sun's altitude at t below MaxSun, exactly as the horizon routines
// decide it.
struct SunCheck {
  SiteTerms site;
  SunTerms sun;
  CosineLimit limit;  // of MaxSun
  double maxSun = 0;

  // The cosine of the Sun's zenith distance at t (siderealTime the sidereal
  // time of t).
  double Cosine(double t, double siderealTime) const {
    const EquatorialDegrees place = SunEquatorial(sun, SunEclipticLongitude(sun, t));
    return HourAngleAndCosine(TermsOf(site, place.declination), siderealTime, place.rightAscension)
        .cosZenith;
  }

  // The Sun's altitude, degrees, at t.
  double Altitude(double t, double siderealTime) const {
    return 90 - ArcCosDegrees(Cosine(t, siderealTime));
  }

  bool SunLowEnough(double t, double siderealTime) const {
    const double cosine = Cosine(t, siderealTime);
    // The Sun's altitude is only compared, never kept: far from MaxSun the
    // cosine decides, either way.
    if (limit.usable && cosine > limit.cosine + kCosineMargin) return false;
    if (limit.usable && cosine < limit.cosine - kCosineMargin) return true;
    return 90 - ArcCosDegrees(cosine) < maxSun;
  }
};

enum class SunSide { Low, High, Unknown };

// The Sun's altitude at the points of a grid over the window (every 1/64
// day, 22.5 minutes), each computed exactly when first needed, tells on
// which side of MaxSun the Sun stands at a time near a grid point, unless
// the Sun might be near MaxSun.
//
// Between two instants the computed altitude changes by at most the Sun's
// angular motion across the sky: the diurnal rotation of the sidereal time,
// 15 x 1.0027379 = 15.041 degrees per hour, plus the Sun's own motion,
// below 0.05 degrees per hour. Rounding and the sidereal time's step at 0h
// UT (below 1e-7 degrees) add far less than the 0.001 degree kept in hand,
// for every longitude a place can have (and far beyond).
// Within 1/128 day (0.1875 h) of a grid point the Sun is thus within 2.85
// degrees of the grid point's altitude, and a Sun farther than that from
// MaxSun is decided without computing it at all.
class SunGrid {
 public:
  SunGrid(const SunCheck& check, const SearchWindow& window, double longitude)
      : check_(check), longitude_(longitude) {
    // Candidates lie within half a period before the window start; a
    // period may be long. Times outside the grid are computed exactly.
    start_ = window.WindowStart - kReach;
    const double points = (window.WindowEnd + kReach - start_) * kPointsPerDay + 1;
    if (std::isfinite(check.maxSun) && std::fabs(longitude) <= kMaxLongitude &&
        std::isfinite(start_) && points >= 1 && points <= kMaxPoints) {
      altitudes_.assign(static_cast<std::size_t>(points), kNotYet);
    }
  }

  SunSide SideAt(double t) {
    if (altitudes_.empty()) return SunSide::Unknown;
    const double offset = (t - start_) * kPointsPerDay;
    if (!(offset >= 0 && offset < static_cast<double>(altitudes_.size()) - 1)) {
      return SunSide::Unknown;
    }
    const auto k = static_cast<std::size_t>(std::nearbyint(offset));
    const double tk = start_ + static_cast<double>(k) / kPointsPerDay;
    double& altitude = altitudes_[k];
    if (std::isnan(altitude)) {
      altitude = check_.Altitude(tk, SiderealTime(tk, longitude_, day_));
      if (std::isnan(altitude)) altitude = kUnusable;
    }
    if (altitude == kUnusable) return SunSide::Unknown;
    const double reach = std::fabs(t - tk) * 24 * kDegreesPerHour + kSlack;
    if (altitude - reach > check_.maxSun) return SunSide::High;
    if (altitude + reach < check_.maxSun) return SunSide::Low;
    return SunSide::Unknown;
  }

 private:
  static constexpr double kPointsPerDay = 64;      // grid step 1/64 day, exact
  static constexpr double kReach = 2;              // days of grid beyond the window
  static constexpr double kMaxPoints = 4'000'000;  // about 170 years of grid
  static constexpr double kDegreesPerHour = 15.2;  // above 15.041 + 0.05
  static constexpr double kSlack = 0.001;          // degrees
  // Beyond this longitude (degrees; no place has one) the sidereal time
  // is rounded so coarsely that it no longer moves smoothly.
  static constexpr double kMaxLongitude = 1e6;
  static constexpr double kNotYet = std::numeric_limits<double>::quiet_NaN();
  static constexpr double kUnusable = std::numeric_limits<double>::infinity();

  const SunCheck& check_;
  double longitude_;
  double start_ = 0;
  std::vector<double> altitudes_;
  SiderealDay day_;
};

// ---------------------------------------------------------------------------
// The window and the cycle range.

SearchWindow FixWindow(SearchInputs& inputs) {
  SearchWindow window;
  // January 1 of the year, 0h UT; a year below 1000 is corrected here, in
  // the caller's inputs too, and every later step uses the corrected year.
  const double janFirst = CalendarToReducedJD(inputs.Year, 1, 1, 0, 0, 0.0f);

  // 20:00 local time is hour TimeZone + 20 UT of the start date; the hour
  // may exceed 23 and counts on into the next day. Formed in int: for a
  // time zone above 32747 hours (no real place) the sum would not fit the
  // 16-bit hour, and whole days are then carried past the date conversion.
  int hour = inputs.TimeZone + kWindowStartLocalHour;
  int carriedDays = 0;
  while (hour > INT16_MAX) {
    hour -= 24;
    ++carriedDays;
  }
  double start = CalendarToReducedJD(inputs.Year, inputs.Month, inputs.Day,
                                     static_cast<int16_t>(hour), 0, 0.0f);
  if (carriedDays != 0) start = Store(static_cast<long double>(start) + carriedDays);
  window.WindowStart = start;
  window.WindowEnd = Store(static_cast<long double>(start) + inputs.Numdays);  // stored
  window.DecimalYear = Store(static_cast<long double>(inputs.Year) +
                             (static_cast<long double>(start) - janFirst) / kDaysPerYear);  // stored
  return window;
}

// floor(2 * (bound - epoch) / period + 0.000000001) * 0.5, formed in
// extended precision and stored as a double (the range check looks at this
// double before it becomes single precision).
double CycleBound(double bound, double epoch, double period) {
  const long double twice = 2 * (static_cast<long double>(bound) - epoch) / period + kCycleNudge;
  return Store(std::floor(twice) * 0.5L);
}

bool CycleInRange(double cycle) { return std::isfinite(cycle) && std::fabs(cycle) < kCycleLimit; }

// ---------------------------------------------------------------------------
// Messages.

struct FailureText {
  SearchFailure failure;
  std::string_view reason;
};

// Every reason a user may read, in one place.
constexpr FailureText kFailureTexts[] = {
    {SearchFailure::DivisionByZero, "Division by zero - its period is 0."},
    {SearchFailure::CycleOutOfRange,
     "Cycle count out of range - its epoch is too many periods away."},
    {SearchFailure::TooManyCandidates, "Too many minima to test - its period is too short."},
};

std::string_view ReasonOf(SearchFailure failure) {
  for (const FailureText& text : kFailureTexts) {
    if (text.failure == failure) return text.reason;
  }
  return "Cannot be searched.";
}

// A text cut to at most `room` characters, "..." marking the cut.
std::string Shortened(const std::string& text, std::size_t room) {
  if (text.size() <= room) return text;
  return text.substr(0, room - 3) + "...";
}

}  // namespace

PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars) {
  PredictionResult result;
  result.window = FixWindow(inputs);
  const SearchWindow& window = result.window;

  PrepareStarPositions(stars, window.DecimalYear);

  const double latitude = inputs.LatitudeDegrees;
  const double longitude = inputs.LongitudeDegrees;
  const double minStar = inputs.MinStar;
  const double maxSun = inputs.MaxSun;

  SiteTerms site;
  site.sinLat = Sin(latitude / kHorizonR);
  site.cosLat = Cos(latitude / kHorizonR);
  const SunTerms sun = MakeSunTerms();
  const CosineLimit starLimit = CosineLimitOf(minStar);
  const SunCheck sunCheck{site, sun, CosineLimitOf(maxSun), maxSun};
  SunGrid sunGrid(sunCheck, window, longitude);

  std::vector<MinimumEvent>& events = result.table.events;
  for (std::size_t index = 0; index < stars.StarCount(); ++index) {
    const StarEntry& star = stars.stars[index];

    SearchError error;
    error.star = star.Name;
    error.record = index + 1;
    error.line = index < stars.recordLines.size() ? stars.recordLines[index] : 0;

    // The divisions of the cycle range need a period; none happens without.
    if (star.Period == 0) {
      error.failure = SearchFailure::DivisionByZero;
      result.error = std::move(error);
      return result;
    }
    const double startBound = CycleBound(window.WindowStart, star.Epoch, star.Period);
    const double endBound = CycleBound(window.WindowEnd, star.Epoch, star.Period);
    if (!CycleInRange(startBound) || !CycleInRange(endBound)) {
      error.failure = SearchFailure::CycleOutOfRange;
      result.error = std::move(error);
      return result;
    }
    const double candidates = (endBound - startBound) * 2 + 1;
    if (candidates > kMaxCandidatesPerStar) {
      error.failure = SearchFailure::TooManyCandidates;
      error.candidates = candidates;
      result.error = std::move(error);
      return result;
    }

    // Exact: half-integers below 2^23 in magnitude.
    const float cycleStart = static_cast<float>(startBound);
    const float cycleEnd = static_cast<float>(endBound);

    const ObjectTerms starTerms = TermsOf(site, star.DecDegreesOfDate);
    const long double epoch = star.Epoch;
    const long double period = star.Period;
    SiderealDay day;

    for (float cycle = cycleStart; cycle <= cycleEnd; cycle = cycle + kHalfCycle) {
      // Time of the minimum: product and sum extended, one rounding.
      const double t = static_cast<double>(epoch + static_cast<long double>(cycle) * period);
      const double siderealTime = SiderealTime(t, longitude, day);

      const HourAngle starAngle = HourAngleAndCosine(starTerms, siderealTime, star.RaDegreesOfDate);
      const double starCosine = starAngle.cosZenith;
      // Clearly below MinStar: the arc cosine would not change the answer.
      if (starLimit.usable && starCosine < starLimit.cosine - kCosineMargin) continue;
      const double starZenith = ArcCosDegrees(starCosine);
      const double altitude = 90 - starZenith;
      if (!(altitude > minStar)) continue;

      const SunSide side = sunGrid.SideAt(t);
      if (side == SunSide::High) continue;
      if (side == SunSide::Unknown && !sunCheck.SunLowEnough(t, siderealTime)) continue;

      MinimumEvent& event = events.emplace_back();
      event.JD = t;
      event.Star = star.Name;
      event.Azim = Azimuth(site, starTerms, starAngle.h, starZenith);
      event.Alt = altitude;
      const bool primary =
          std::fabs(static_cast<double>(cycle - std::floor(cycle)) + kCycleNudge) <
          kPrimaryThreshold;
      event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
    }
  }
  result.ok = true;
  return result;
}

std::string DescribeSearchError(const SearchError& error, const std::string& fileName) {
  // Two screen rows at the most: the name and the file name are cut when long.
  constexpr std::size_t kNameRoom = 24;
  constexpr std::size_t kFileRoom = 24;
  std::string text = "Star \"" + Shortened(error.star, kNameRoom) + "\" (record " +
                     std::to_string(error.record);
  if (error.line != 0) {
    text += ", line " + std::to_string(error.line) + " of ";
  } else {
    text += " of ";
  }
  text += Shortened(fileName, kFileRoom) + "): ";
  text += ReasonOf(error.failure);
  if (error.failure == SearchFailure::TooManyCandidates && error.candidates > 0) {
    char count[64];
    std::snprintf(count, sizeof count, " (%.0f, at most %.0f)", error.candidates,
                  kMaxCandidatesPerStar);
    // Before the closing full stop.
    text.insert(text.size() - 1, count);
  }
  return text;
}

}  // namespace dravo
