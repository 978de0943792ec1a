// Light time from the Sun or the solar-system barycentre to the Earth along
// the direction of a star, and the UTC -> TT -> TDB chain, with ERFA
// (eraUtctai, eraTaitt, eraDtdb, eraEpv00).
//
// Axes: eraEpv00 gives the Earth's heliocentric and barycentric vectors in
// the BCRS, whose axes are the ICRS axes. The star file's J2000 positions
// are FK5 (or ICRS) positions; the FK5 J2000 frame and the ICRS differ by
// about 0.02 arcsec, which moves a light time of 500 s by 5e-5 s. So the
// J2000 direction is used as it stands, without precession: precessing it
// to the date would put it on other axes than the Earth's vectors.
// Proper motion and the star's own parallax are not applied (a proper motion
// of 1 arcsec a year over a century changes the delay by 0.2 s at most).

#include "astro/light_time.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

namespace dravo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The two-part Julian dates given to ERFA: this constant and a ReducedJD.
constexpr double kReducedJDZero = 2400000.0;

// 1960 January 1, 0h UTC, where ERFA's leap-second table begins.
constexpr double kUtcStart = 36934.5;

// Light time of one astronomical unit in days (ERFA_AULT = 499.004784 s).
constexpr long double kAuLightDays =
    static_cast<long double>(ERFA_AULT) / static_cast<long double>(ERFA_DAYSEC);

// TAI - UTC in days at the ReducedJD `utc`, through eraUtctai; false where
// ERFA's calendar ends. Before 1960 the 1960 January 1 value.
bool TaiMinusUtc(double utc, long double& days) {
  int year = 0, month = 0, day = 0;
  double fraction = 0;
  if (eraJd2cal(kReducedJDZero, utc, &year, &month, &day, &fraction) != 0) return false;
  const double when = utc < kUtcStart ? kUtcStart : utc;
  double tai1 = 0, tai2 = 0;
  if (eraUtctai(kReducedJDZero, when, &tai1, &tai2) < 0) return false;
  // The two TAI parts less the two UTC parts: eraUtctai keeps the larger
  // part (kReducedJDZero) as it is, so that difference is exact and the
  // offset comes from the small parts alone.
  days = (static_cast<long double>(tai1) - kReducedJDZero) +
         (static_cast<long double>(tai2) - when);
  return true;
}

// The Earth's heliocentric and barycentric positions (AU, BCRS / ICRS axes)
// at the geocentric UTC instant `utc`, and the TDB of that instant.
struct EarthState {
  double tdb = 0;          // ReducedJD
  double helio[3] = {};    // AU
  double bary[3] = {};     // AU
};

bool EarthAt(double utc, EarthState& out) {
  const double tt = TerrestrialTime(utc);
  if (!std::isfinite(tt)) return false;
  // eraDtdb at the geocentre (u = v = 0): the UT fraction and longitude only
  // enter its topocentric terms.
  const double utFraction = utc - std::floor(utc);
  const double tdbMinusTt = eraDtdb(kReducedJDZero, tt, utFraction, 0, 0, 0);  // s
  out.tdb = static_cast<double>(static_cast<long double>(tt) +
                                static_cast<long double>(tdbMinusTt) / ERFA_DAYSEC);
  double pvh[2][3], pvb[2][3];
  // Status 1 (a date outside 1900-2100) only warns: the series stays
  // smooth and slowly loses accuracy outside its fitted span.
  eraEpv00(kReducedJDZero, out.tdb, pvh, pvb);
  for (int i = 0; i < 3; ++i) {
    out.helio[i] = pvh[0][i];
    out.bary[i] = pvb[0][i];
  }
  return true;
}

// Light time in days for the Earth displaced by `r` (AU) from the origin,
// toward the star at (raHours, decDegrees): positive when the Earth is
// nearer the star than the origin is, so the light reaches it earlier.
double LightDays(const double r[3], double raHours, double decDegrees) {
  double n[3];
  eraS2c(raHours * (ERFA_D2PI / 24), decDegrees * ERFA_DD2R, n);
  const long double projection = static_cast<long double>(r[0]) * n[0] +
                                 static_cast<long double>(r[1]) * n[1] +
                                 static_cast<long double>(r[2]) * n[2];
  return static_cast<double>(projection * kAuLightDays);
}

bool AllFinite(double a, double b, double c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

ReducedJD TerrestrialTime(ReducedJD utc) {
  if (!std::isfinite(utc)) return kNaN;
  long double taiMinusUtc = 0;
  if (!TaiMinusUtc(utc, taiMinusUtc)) return kNaN;
  // TT = TAI + 32.184 s exactly (eraTaitt's constant ERFA_TTMTAI).
  return static_cast<double>(static_cast<long double>(utc) + taiMinusUtc +
                             static_cast<long double>(ERFA_TTMTAI) / ERFA_DAYSEC);
}

ReducedJD HeliocentricJD(ReducedJD utc, double raHours, double decDegrees) {
  if (!AllFinite(utc, raHours, decDegrees)) return kNaN;
  EarthState earth;
  if (!EarthAt(utc, earth)) return kNaN;
  return static_cast<double>(static_cast<long double>(utc) +
                             LightDays(earth.helio, raHours, decDegrees));
}

ReducedJD BarycentricJD(ReducedJD utc, double raHours, double decDegrees) {
  if (!AllFinite(utc, raHours, decDegrees)) return kNaN;
  EarthState earth;
  if (!EarthAt(utc, earth)) return kNaN;
  return static_cast<double>(static_cast<long double>(earth.tdb) +
                             LightDays(earth.bary, raHours, decDegrees));
}

ReducedJD ToElementsScale(ElementsScale scale, ReducedJD utc, double raHours,
                          double decDegrees) {
  switch (scale) {
    case ElementsScale::HeliocentricUtc:
      return HeliocentricJD(utc, raHours, decDegrees);
    case ElementsScale::BarycentricTdb:
      return BarycentricJD(utc, raHours, decDegrees);
    case ElementsScale::GeocentricUtc:
      break;
  }
  return AllFinite(utc, raHours, decDegrees) ? utc : kNaN;
}

ReducedJD ToGeocentricUtc(ElementsScale scale, ReducedJD time, double raHours,
                          double decDegrees) {
  if (!AllFinite(time, raHours, decDegrees)) return kNaN;
  constexpr int kMaxSteps = 8;
  constexpr double kConverged = 1e-10;  // day
  double utc = time;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double there = ToElementsScale(scale, utc, raHours, decDegrees);
    if (!std::isfinite(there)) return kNaN;
    const double correction =
        static_cast<double>(static_cast<long double>(there) - time);
    utc = static_cast<double>(static_cast<long double>(utc) - correction);
    if (std::fabs(correction) < kConverged) break;
  }
  return utc;
}

bool ErfaEphemeris::DayAt(double dayStart, UtcDay& day) const {
  if (!std::isfinite(dayStart)) return false;
  int year = 0, month = 0, date = 0;
  double fraction = 0;
  if (eraJd2cal(kReducedJDZero, dayStart, &year, &month, &date, &fraction) != 0) return false;
  // Before UTC began, its first value held (see TerrestrialTime).
  const bool held = dayStart < kUtcStart;
  const double when = held ? kUtcStart : dayStart;
  if (held && eraJd2cal(kReducedJDZero, when, &year, &month, &date, &fraction) != 0) return false;
  int nextYear = 0, nextMonth = 0, nextDate = 0;
  if (eraJd2cal(kReducedJDZero, when + 1, &nextYear, &nextMonth, &nextDate, &fraction) != 0) {
    return false;
  }
  // TAI - UTC at 0h, at 12h and at the next 0h, seconds; as eraUtctai
  // reads them: the drift through the day and the jump at its end spread
  // over the day, so that the day is 86400 + drift + jump SI seconds long.
  double at0 = 0, at12 = 0, at24 = 0;
  if (eraDat(year, month, date, 0.0, &at0) < 0 || eraDat(year, month, date, 0.5, &at12) < 0 ||
      eraDat(nextYear, nextMonth, nextDate, 0.0, &at24) < 0) {
    return false;
  }
  const double drift = 2 * (at12 - at0);
  const double jump = at24 - (at0 + drift);
  day.atStart = (at0 + ERFA_TTMTAI) / ERFA_DAYSEC;
  day.perDay = held ? 0
                    : (drift + jump) / ERFA_DAYSEC + (drift / ERFA_DAYSEC) * (jump / ERFA_DAYSEC);
  return true;
}

bool ErfaEphemeris::EarthAt(double tt, EarthMotion& earth) const {
  if (!std::isfinite(tt)) return false;
  int year = 0, month = 0, date = 0;
  double fraction = 0;
  if (eraJd2cal(kReducedJDZero, tt, &year, &month, &date, &fraction) != 0) return false;
  // At the geocentre, as EarthAt above.
  const double tdbMinusTt = eraDtdb(kReducedJDZero, tt, 0, 0, 0, 0);  // s
  const double tdb = static_cast<double>(static_cast<long double>(tt) +
                                         static_cast<long double>(tdbMinusTt) / ERFA_DAYSEC);
  double pvh[2][3], pvb[2][3];
  eraEpv00(kReducedJDZero, tdb, pvh, pvb);
  const double (*pv)[3] = OnTdb() ? pvb : pvh;
  for (int i = 0; i < 3; ++i) {
    earth.position[i] = pv[0][i];
    earth.velocity[i] = pv[1][i];
  }
  earth.tdbMinusTt = tdbMinusTt / ERFA_DAYSEC;
  return true;
}

}  // namespace dravo
