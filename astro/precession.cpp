// Precession of right ascension and declination with the classical annual
// rates m, n and n'' of general precession (Newcomb's constants, in
// centuries from 1900), evaluated at the input equinox and applied linearly:
//   delta alpha = (m + n sin(alpha) tan(delta)) dt,  delta delta = n'' cos(alpha) dt.
// No rigorous rotation, no proper motion, nutation or aberration.

#include "astro/precession.h"

#include "astro/numeric.h"

namespace dravo {

namespace {

using astro_detail::Cos;
using astro_detail::Sin;
using astro_detail::Store;
using astro_detail::Tan;

// Degrees per radian of this routine (the other astro routines keep their
// own values: 57.295779513086, 57.29577951309 and 57.295779513; the listing
// depends on each one's last digits, so they are not merged).
constexpr double kDegreesPerRadian = 57.29577951308415;

// Annual rates at T centuries after 1900: m = 3.07234 + 0.00186 T and
// n = 1.33646 - 0.00057 T seconds of time, n'' = 20.0468 - 0.0084 T seconds
// of arc. Every coefficient is a single-precision value widened to double,
// written here as the exact widened double; the 1900 x k terms are exact
// products of the widened values.
constexpr double kM0 = 3.0723400115966797;       // 3.07234 in single precision
constexpr double kM1 = 0.0018599999602884054;    // 0.00186 in single precision
constexpr double kN0 = 1.336459994316101;        // 1.33646 in single precision
constexpr double kN1 = 0.0005699999746866524;    // 0.00057 in single precision
constexpr double kNpp0 = 20.04680061340332;      // 20.0468 in single precision
constexpr double kNpp1 = 0.00839999970048666;    // 0.0084 in single precision
constexpr double kM1At1900 = 1900 * kM1;         // 3.5339999245479703
constexpr double kN1At1900 = 1900 * kN1;         // 1.0829999519046396
constexpr double kNpp1At1900 = 1900 * kNpp1;     // 15.959999430924654
static_assert(kM0 == static_cast<double>(3.07234f) && kM1 == static_cast<double>(0.00186f));
static_assert(kN0 == static_cast<double>(1.33646f) && kN1 == static_cast<double>(0.00057f));
static_assert(kNpp0 == static_cast<double>(20.0468f) && kNpp1 == static_cast<double>(0.0084f));
static_assert(kM1At1900 == 3.5339999245479703 && kN1At1900 == 1.0829999519046396 &&
              kNpp1At1900 == 15.959999430924654);

}  // namespace

PrecessedPosition Precess(double equinox, double rightAscension, double declination,
                          double targetYear) {
  constexpr long double R = kDegreesPerRadian;
  const long double e0 = equinox;

  // Rates at the input equinox, each stored as a double.
  const double m = Store((e0 * kM1 + -kM1At1900) / 100 + kM0);      // s of time per year
  const double n = Store(kN0 - (e0 * kN1 + -kN1At1900) / 100);      // s of time per year
  const double npp = Store(kNpp0 - (e0 * kNpp1 + -kNpp1At1900) / 100);  // arcsec per year
  const double dt = Store(static_cast<long double>(targetYear) - e0);  // years

  const long double raRadians = static_cast<long double>(rightAscension) * 15 / R;
  const double dRa = Store(
      (((static_cast<long double>(Sin(raRadians)) * Tan(declination / R)) * n) + m) * dt /
      3600);  // hours
  const double dDec =
      Store(((static_cast<long double>(Cos(raRadians)) * npp) * dt) / 3600);  // degrees

  PrecessedPosition out;
  out.rightAscension = Store(static_cast<long double>(rightAscension) + dRa);  // not reduced
  out.declination = Store(static_cast<long double>(declination) + dDec);      // not limited
  return out;
}

}  // namespace dravo
