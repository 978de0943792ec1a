// Every astro function on wide, random finite input: no NaN, results in
// their stated ranges, and (under the sanitizers) no undefined behaviour.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/precession.h"
#include "astro/sexagesimal.h"
#include "astro/sun.h"

namespace dravo {
namespace {

// Feeds seeded pseudo-random doubles, floats and 16-bit integers to the astro functions and checks
// that each result is finite or inside its range. Every test builds its own generator with its own
// seed, so its inputs do not depend on which other tests run. An ASSERT ends the test at the first
// bad round, and most of them print the inputs needed to repeat the call.
constexpr int kRounds = 20000;

// Random finite doubles: magnitudes spread evenly over the exponents from
// subnormal to DBL_MAX, ordinary values, and the edges themselves.
class FiniteDoubles {
 public:
  explicit FiniteDoubles(uint64_t seed) : rng_(seed) {}
  double operator()() {
    // Of ten equally likely draws, one gives an edge value, three an ordinary value and six a
    // random exponent.
    switch (std::uniform_int_distribution<int>(0, 9)(rng_)) {
      case 0: {
        static const double kEdges[] = {0.0, -0.0, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN,
                                        std::numeric_limits<double>::denorm_min(), 90, -90, 360};
        // The bounds are indexes into kEdges, so they must change with its ten entries.
        return kEdges[std::uniform_int_distribution<int>(0, 9)(rng_)];
      }
      case 1:
      case 2:
      case 3:
        return std::uniform_real_distribution<double>(-1000, 1000)(rng_);
      default: {
        const double mantissa = std::uniform_real_distribution<double>(1, 2)(rng_);
        const int exponent = std::uniform_int_distribution<int>(-1074, 1023)(rng_);
        const double v = std::ldexp(mantissa, exponent);
        const double sign = std::uniform_int_distribution<int>(0, 1)(rng_) ? -1 : 1;
        // A mantissa rounded up to 2 with exponent 1023 would overflow to infinity; DBL_MAX takes
        // its place, so the result stays finite.
        return std::isfinite(v) ? sign * v : sign * DBL_MAX;
      }
    }
  }
  int16_t Int16() {
    return static_cast<int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(rng_));
  }
  float Float() {
    const double v = (*this)();
    // Converting a double beyond float's range is undefined behaviour, so such draws become 0
    // instead.
    return std::fabs(v) < FLT_MAX ? static_cast<float>(v) : 0.0f;
  }

 private:
  // Each draw advances this state, so an added or removed draw changes all later inputs of that
  // test.
  std::mt19937_64 rng_;
};

TEST(NoNaN, SexagesimalAndCalendar) {
  FiniteDoubles r(1);
  for (int i = 0; i < kRounds; ++i) {
    double value = r(), decimal, degrees, minutes, seconds;
    const double before = value;
    DmsToDecimal(value, decimal, degrees, minutes, seconds);
    ASSERT_FALSE(std::isnan(decimal) || std::isnan(degrees) || std::isnan(minutes) ||
                 std::isnan(seconds))
        << before;
    ASSERT_EQ(value, before);

    // The call may rewrite year through its reference, so the drawn value is kept for the check:
    // 999 must come back as 2899, 1000 unchanged.
    const int16_t given = r.Int16();
    int16_t year = given;
    // C++ leaves the order of these argument draws open, so compilers may pair the values
    // differently.
    const ReducedJD jd =
        CalendarToReducedJD(year, r.Int16(), r.Int16(), r.Int16(), r.Int16(), r.Float());
    ASSERT_TRUE(std::isfinite(jd));
    ASSERT_EQ(year, given < 1000 ? given + 1900 : given);

    const double at = r();
    const LocalDateTime t = ReducedJDToLocal(at, r.Int16());
    ASSERT_TRUE(t.year >= 1000 && t.month >= 1 && t.month <= 12 && t.day >= -400 && t.day <= 31)
        << at;
    // Negative parts are accepted here, and a second may round up to a full 60.
    ASSERT_TRUE(t.hour > -24 && t.hour < 24 && t.minute > -60 && t.minute < 60 &&
                t.second >= -60 && t.second <= 60)
        << at;
  }
}

TEST(NoNaN, SiderealTimeAndHorizon) {
  FiniteDoubles r(2);
  for (int i = 0; i < kRounds; ++i) {
    const double jd = r(), longitude = r();
    const double lst = LocalSiderealTime(jd, longitude);
    ASSERT_TRUE(lst >= 0 && lst <= 24) << jd << " " << longitude << " -> " << lst;

    const double lat = r(), st = r(), ra = r(), dec = r();
    const Horizontal h = EquatorialToHorizontal(lat, st, ra, dec);
    ASSERT_TRUE(h.azimuth >= 0 && h.azimuth <= 360) << lat << " " << st << " " << ra << " " << dec;
    ASSERT_TRUE(h.zenithDistance >= 0 && h.zenithDistance <= 180)
        << lat << " " << st << " " << ra << " " << dec;

    const double x = r();
    const double a = ArcCosDegrees(x);
    ASSERT_TRUE(a >= 0 && a <= 180) << x;
  }
}

TEST(NoNaN, PrecessionAndSun) {
  FiniteDoubles r(3);
  for (int i = 0; i < kRounds; ++i) {
    const double e0 = r(), ra = r(), dec = r(), target = r();
    const PrecessedPosition p = Precess(e0, ra, dec, target);
    ASSERT_TRUE(std::isfinite(p.rightAscension) && std::isfinite(p.declination))
        << e0 << " " << ra << " " << dec << " " << target;

    const double jd = r();
    const double l = SunLongitude(jd);
    ASSERT_TRUE(std::isfinite(l)) << jd;
    // Earlier dates are only required to give a finite longitude; from here on 0 is excluded and
    // 360 allowed.
    if (jd >= 42412.5) {
      ASSERT_TRUE(l > 0 && l <= 360) << jd;
    }

    const double lambda = r(), beta = r();
    const EquatorialDegrees e = EclipticToEquatorial(lambda, beta);
    ASSERT_TRUE(std::isfinite(e.rightAscension)) << lambda << " " << beta;
    ASSERT_TRUE(e.declination >= -90 && e.declination <= 90) << lambda << " " << beta;

    // Many draws lie far outside -1 to 1, where an unguarded arcsine would give NaN.
    const double x = r();
    const double s = ArcSinDegrees(x);
    ASSERT_TRUE(s >= -90 && s <= 90) << x;
  }
}

}  // namespace
}  // namespace dravo
