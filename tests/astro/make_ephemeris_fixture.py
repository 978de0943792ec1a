#!/usr/bin/python3
"""Prints the reference tables of tests/astro/light_time_test.cpp and
tests/astro/moon_test.cpp, computed with astropy (Debian's python3-astropy
5.2, builtin ephemeris). Run with /usr/bin/python3; not run by the build.

Light time, for a star (ICRS) and a UTC instant t at the geocentre:
    loc = EarthLocation.from_geocentric(0, 0, 0, unit=u.m)
    t   = Time(jd, format='jd', scale='utc', location=loc)
    HJD - JD = t.light_travel_time(star, 'heliocentric')            (seconds)
    BJD - JD = (t.tdb - t.utc) + t.light_travel_time(star, 'barycentric')
               i.e. BJD_TDB - JD_UTC, leap seconds and TDB-TT included.

The Moon, at a site (geodetic latitude, east longitude, height 0):
    moon = get_body('moon', t, site)                  topocentric GCRS
    altitude = moon.transform_to(AltAz(obstime=t, location=site)).alt
               (pressure 0: no refraction)
    distance = moon.separation(star)
    illuminated fraction, as astroplan's moon_illumination does it (geocentric):
        sun = get_sun(t); moon_g = get_body('moon', t)
        elongation = sun.separation(moon_g)
        i = arctan2(sun.distance sin(elongation),
                    moon_g.distance - sun.distance cos(elongation))
        k = (1 + cos i) / 2
UT1 - UTC and polar motion come from astropy's bundled IERS-B table (no
download); beyond its end astropy holds them (a fraction of a second of
rotation, far below the tolerances of the tests).
"""
import warnings

import astropy
import astropy.units as u
import numpy as np
from astropy.coordinates import AltAz, EarthLocation, SkyCoord, get_body, get_sun
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = 'ignore'
warnings.simplefilter('ignore')

STARS = [
    # name, RA (hours), Dec (degrees)
    ('north ecliptic pole', 18.0, 66.56),
    ('south ecliptic pole', 6.0, -66.56),
    ('ecliptic, vernal equinox', 0.0, 0.0),
    ('ecliptic, summer solstice', 6.0, 23.44),
    ('ecliptic, autumnal equinox', 12.0, 0.0),
    ('Algol', 3 + 8 / 60 + 10.13 / 3600, 40 + 57 / 60 + 20.3 / 3600),
]


def star_coord(ra, dec):
    return SkyCoord(ra=ra * 15 * u.deg, dec=dec * u.deg, frame='icrs')


def light_time():
    geocentre = EarthLocation.from_geocentric(0, 0, 0, unit=u.m)
    print('// astropy %s: star, ReducedJD (UTC), HJD - JD (s), BJD_TDB - JD_UTC (s)'
          % astropy.__version__)
    for si, (name, ra, dec) in enumerate(STARS):
        star = star_coord(ra, dec)
        for month in range(1, 13):
            # The 1st of every month of 2026 at a different hour.
            t = Time('2026-%02d-01T%02d:00:00' % (month, 2 * month - 1), scale='utc',
                     location=geocentre)
            helio = t.light_travel_time(star, 'heliocentric').to_value(u.s)
            bary = t.light_travel_time(star, 'barycentric').to_value(u.s)
            tdb = t.tdb
            scale = ((tdb.jd1 - t.jd1) + (tdb.jd2 - t.jd2)) * 86400.0
            print('    {%d, %.6f, %.4f, %.4f},' % (si, t.jd - 2400000, helio, scale + bary))


SITES = [
    # name, latitude (deg N), longitude (deg E)
    ('50 N 15 E', 50.0, 15.0),
    ('33.9 S 18.5 E', -33.9, 18.5),
]

# Instants through a lunation and a half (UTC), with the site and the star.
MOON_ROWS = [
    ('2026-01-03T20:00:00', 0, 5),
    ('2026-01-06T23:30:00', 0, 5),
    ('2026-01-10T04:00:00', 0, 4),
    ('2026-01-13T06:00:00', 1, 4),
    ('2026-01-16T03:00:00', 1, 2),
    ('2026-01-18T12:00:00', 0, 4),
    ('2026-01-21T17:00:00', 0, 2),
    ('2026-01-24T19:00:00', 1, 2),
    ('2026-01-26T20:00:00', 0, 5),
    ('2026-01-29T22:00:00', 1, 3),
    ('2026-02-01T21:00:00', 0, 3),
    ('2026-02-04T01:00:00', 1, 1),
    ('2026-06-15T23:00:00', 1, 1),
    ('2026-09-26T02:00:00', 0, 0),
]


def moon():
    print('// astropy %s: site, star, ReducedJD (UTC), altitude (deg), distance from the'
          ' star (deg), illuminated fraction' % astropy.__version__)
    for when, site_index, star_index in MOON_ROWS:
        _, lat, lon = SITES[site_index]
        site = EarthLocation.from_geodetic(lon=lon * u.deg, lat=lat * u.deg, height=0 * u.m)
        t = Time(when, scale='utc')
        m = get_body('moon', t, site)
        alt = m.transform_to(AltAz(obstime=t, location=site)).alt.to_value(u.deg)
        _, ra, dec = STARS[star_index]
        distance = m.separation(star_coord(ra, dec)).to_value(u.deg)
        sun = get_sun(t)
        mg = get_body('moon', t)
        elongation = sun.separation(mg)
        i = np.arctan2(sun.distance * np.sin(elongation),
                       mg.distance - sun.distance * np.cos(elongation))
        k = (1 + np.cos(i)) / 2.0
        print('    {%d, %d, %.6f, %.4f, %.4f, %.4f},  // %s'
              % (site_index, star_index, t.jd - 2400000, alt, distance, float(k), when))


if __name__ == '__main__':
    light_time()
    moon()
