#pragma once

// Light-travel-time corrections between the geocentric UTC instants the
// program works in and the heliocentric or barycentric Julian dates in which
// the elements of many eclipsing binaries (epoch of minimum, period) are
// published. Built on ERFA; part of the dravo_ephemeris library.

#include "astro/calendar.h"
#include "astro/elements_ephemeris.h"

namespace dravo {

// The time scale of a star's elements. Epoch + cycle * period is an instant
// on this scale.
enum class ElementsScale {
  GeocentricUtc,    // JD (UTC) of the minimum as seen at the Earth: no correction
  HeliocentricUtc,  // HJD: UTC plus the light time from the Sun's centre, as
                    // heliocentric dates are conventionally published
  BarycentricTdb,   // BJD_TDB: TDB plus the light time from the barycentre
};

// TerrestrialTime: the instant `utc` (ReducedJD, UTC) as a ReducedJD on the
// TT scale. TT - UTC = 32.184 s + TAI - UTC, with TAI - UTC from ERFA's
// leap-second table (eraUtctai; 1960 to 1972 its rubber-second offsets).
// Before UTC began (1960 January 1, 0h, ReducedJD 36934.5) TT - UTC is held at
// its value there, 33.127482 s: the program's instants are UT then and no
// model of Delta T is applied (Delta T drifts from about -3 s in 1900 to
// +33 s in 1960, so a TT or TDB before 1960 can be that far off).
// NaN for a non-finite `utc` or one outside ERFA's calendar (before 4800 BC,
// ReducedJD -2468569.5, or after JD 1e9).
ReducedJD TerrestrialTime(ReducedJD utc);

// HeliocentricJD: HJD (UTC based) of the geocentric UTC instant `utc`, both
// ReducedJDs, for a star at right ascension `raHours` (hours) and
// declination `decDegrees` (degrees), J2000 / ICRS:
//   HJD = JD_UTC + (r_earth,helio . n) / c
// with r_earth,helio the heliocentric position of the Earth's centre
// (eraEpv00, AU, at the TDB of the instant) and n the unit vector to the
// star. |HJD - JD| stays below 507.5 s, 8.46 minutes (the light time of
// 1.017 AU, the Earth at aphelion).
// NaN for any non-finite argument or a date TerrestrialTime refuses.
ReducedJD HeliocentricJD(ReducedJD utc, double raHours, double decDegrees);

// BarycentricJD: BJD_TDB of the geocentric UTC instant `utc`, ReducedJDs,
// same star arguments:
//   BJD_TDB = TDB + (r_earth,bary . n) / c
// TDB = TT + eraDtdb taken at the geocentre (the observer's place changes
// TDB - TT by at most 2 microseconds, and the Roemer delay by at most 21 ms,
// the light time of an Earth radius: the geocentre serves every site).
// The Shapiro and Einstein delays of the star's light (below 0.1 ms) are
// left out, as they are in HJD.
ReducedJD BarycentricJD(ReducedJD utc, double raHours, double decDegrees);

// ToElementsScale: `utc` (geocentric UTC, ReducedJD) on `scale`: itself,
// HeliocentricJD or BarycentricJD.
ReducedJD ToElementsScale(ElementsScale scale, ReducedJD utc, double raHours,
                          double decDegrees);

// ToGeocentricUtc: the inverse. Given an instant `time` on `scale` (the
// ReducedJD epoch + cycle * period of a minimum), the geocentric UTC
// ReducedJD at which it is seen. Solved by fixed-point iteration
// t <- t - (ToElementsScale(t) - time): the correction changes by at most
// 1e-4 of a change in t, so each step gains four digits; it stops when a
// step is below 1e-10 day (9 microseconds; the error left is then below
// 1e-13 day) or after 8 steps. Across a leap second the day on the UTC side
// is 86401 SI seconds long (ERFA's quasi-Julian-date convention), so the
// inverse stays continuous. Round trip: ToElementsScale(ToGeocentricUtc(x))
// equals x to about 1e-11 day (the spacing of doubles near 60000 days).
// NaN for the same arguments as the forward functions.
ReducedJD ToGeocentricUtc(ElementsScale scale, ReducedJD time, double raHours,
                          double decDegrees);

// ErfaEphemeris: the elements' clock of `scale` (HeliocentricUtc or
// BarycentricTdb) by the same ERFA routines as the functions above: TT - UTC
// per day from eraDat as eraUtctai applies it (before 1960 held at its
// 1960 January 1 value, as TerrestrialTime holds it), the Earth's
// heliocentric or barycentric position and velocity from eraEpv00 at
// TDB = TT + eraDtdb at the geocentre.
class ErfaEphemeris final : public ElementsEphemeris {
 public:
  explicit ErfaEphemeris(ElementsScale scale) : scale_(scale) {}
  bool OnTdb() const override { return scale_ == ElementsScale::BarycentricTdb; }
  bool DayAt(double dayStart, UtcDay& day) const override;
  bool EarthAt(double tt, EarthMotion& earth) const override;

 private:
  ElementsScale scale_;
};

}  // namespace dravo
