// The search against the plain one (reference_search.h) where it is
// hardest to hold bit for bit: across the seams of the Sun's computed
// position, stars whose culmination only just reaches MinStar or never
// does, daytime runs at polar and equatorial sites, and windows of years.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sexagesimal.h"
#include "predict/predict_minima.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"
#include "prediction_fixture.h"
#include "reference_search.h"

namespace dravo {
namespace {

using prediction_test::ExpectIdentical;
using prediction_test::ReferenceSearch;

// Candidates every few minutes across the places where the Sun's computed
// position has a seam: the solstices (where the right ascension's arctangent
// turns over), the equinox (where the longitude is reduced by 360), the
// turn of the year (where the mean anomaly and the mean longitude are
// reduced) and the model's epoch itself, before and after 1975. The Sun
// grid decides candidates from a sample up to 11 minutes away; across a
// seam where the position jumped it would decide from the wrong side.
TEST(PredictionIdentity, AcrossTheSeamsOfTheSunsPosition) {
  struct Start { int16_t year, month, day; };
  const Start starts[] = {
      {1960, 12, 18}, {1960, 6, 18}, {1960, 3, 17}, {1960, 9, 20}, {1960, 12, 29},
      {1974, 12, 28}, {1900, 12, 19}, {2026, 3, 17}, {2026, 12, 19},
  };
  struct Site { double latitude, longitude; };
  const Site sites[] = {{50, 0}, {-33.9, -18.4}, {53.76, 122.84}, {0, 90}, {78, -15}};
  std::mt19937_64 random(1960);
  std::uniform_real_distribution<double> unit(0, 1);
  std::size_t kept = 0;
  for (const Start& s : starts) {
    for (const Site& site : sites) {
      SearchInputs in;
      in.Year = s.year;
      in.Month = s.month;
      in.Day = s.day;
      in.TimeZone = 0;
      in.Numdays = 6;
      in.LatitudeDegrees = site.latitude;
      in.LongitudeDegrees = site.longitude;
      in.MinStar = -90;
      in.MaxSun = -20 + 30 * unit(random);
      SCOPED_TRACE(std::to_string(s.year) + "-" + std::to_string(s.month) + "-" +
                   std::to_string(s.day) + " at " + std::to_string(site.latitude) + ", " +
                   std::to_string(site.longitude) + ", MaxSun " + std::to_string(in.MaxSun));
      StarTable stars;
      StarEntry star;
      star.Name = "S";
      star.RaSexagesimal = 12;
      star.DecSexagesimal = 45;
      int16_t year = s.year;
      star.Epoch = CalendarToReducedJD(year, s.month, s.day, 0, 0, 0.0f) + 0.123 * unit(random);
      star.Period = 0.00731 * (1 + 0.1 * unit(random));  // about 11 minutes
      stars.stars.push_back(star);
      const PredictionResult result = PredictMinima(in, stars);
      ASSERT_TRUE(result.ok);
      kept += result.table.EventCount();
      ExpectIdentical(ReferenceSearch(in, result.window, stars), result.table);
    }
  }
  EXPECT_GT(kept, 10000u);  // the Sun's limit cuts through most of these nights
}

// Degrees as the star file packs them, DD.MMSS (whole seconds).
double Packed(double degrees) {
  const double a = std::fabs(degrees);
  const double d = std::floor(a);
  const double m = std::floor((a - d) * 60);
  const double seconds = std::round(((a - d) * 60 - m) * 60);
  return std::copysign(d + m / 100 + seconds / 10000, degrees);
}

StarEntry StarAt(std::string name, double raHours, double decDegrees, double epoch,
                 double period) {
  StarEntry star;
  star.Name = std::move(name);
  star.RaSexagesimal = Packed(raHours);
  star.DecSexagesimal = Packed(decDegrees);
  star.Epoch = epoch;
  star.Period = period;
  return star;
}

// Stars whose culmination lies on either side of MinStar by a little, down
// to the last digits: a star that can never reach MinStar skips its
// candidates, one that only just does must keep exactly the candidates near
// its meridian that the plain search keeps. MinStar is set from the highest
// cosine the star's terms can give, so that it lies within the margin of
// the skip, on both sides of it, and well away from it. Sites in both
// hemispheres, at the equator and near the poles.
TEST(PredictionIdentity, StarsThatJustReachMinStarOrNever) {
  const double latitudes[] = {53.76, -33.9, 0, 89.99, -89.9};
  const double offsets[] = {-0.01, -1e-3, -1e-5, -1e-7, 0, 1e-7, 1e-5, 1e-3};
  std::size_t kept = 0;
  for (const double latitude : latitudes) {
    SearchInputs in = prediction_test::DefaultInputs(4);
    in.LatitudeDegrees = latitude;
    in.MaxSun = 90;  // the star's test alone
    SearchWindow window = FixWindow(in);
    StarTable base;
    // A period of about three minutes: candidates pass within a degree of
    // the meridian. Declinations on the far side of the zenith too.
    for (const double dec : {latitude - 50, latitude > 0 ? latitude - 80 : latitude + 80}) {
      if (std::fabs(dec) > 89.9) continue;
      base.stars.push_back(StarAt("D" + std::to_string(dec), 7.25, dec, window.WindowStart + 0.0007, 0.00213));
    }
    PrepareStarPositions(base, window.DecimalYear);
    const horizon::SiteTerms site = horizon::SiteTermsOf(latitude);
    for (std::size_t s = 0; s < base.StarCount(); ++s) {
      const horizon::ObjectTerms terms = horizon::TermsOf(site, base.stars[s].DecDegreesOfDate);
      const double highest = astro_detail::Store(terms.sinProduct + std::fabs(terms.cosProduct));
      const double culmination = 90 - ArcCosDegrees(highest);
      for (const double offset : offsets) {
        in.MinStar = culmination + offset;
        SCOPED_TRACE("latitude " + std::to_string(latitude) + ", star " + std::to_string(s) +
                     ", MinStar culmination " + std::to_string(offset));
        StarTable stars;
        stars.stars.push_back(base.stars[s]);
        SearchInputs run = in;
        const PredictionResult result = PredictMinima(run, stars);
        ASSERT_TRUE(result.ok);
        kept += result.table.EventCount();
        ExpectIdentical(ReferenceSearch(run, result.window, stars), result.table);
      }
    }
  }
  EXPECT_GT(kept, 0u);  // some candidates pass just above MinStar
}

// Sites where the Sun stays up or down for days (polar summer and winter,
// nights cut short near the Arctic circle) and the equator, with short
// periods: long runs of daytime candidates one after the other, and windows
// of several years.
TEST(PredictionIdentity, DaytimeRunsPolarAndEquatorialSitesLongWindows) {
  struct Case {
    double latitude, longitude;
    int16_t month, numdays;
    double period;
  };
  const Case cases[] = {
      {78.2, -15.6, 6, 20, 0.0131}, {78.2, -15.6, 12, 20, 0.0131}, {-77.8, -166.7, 6, 20, 0.0173},
      {66.0, 18.0, 5, 30, 0.0097},  {0, -78.5, 3, 30, 0.0119},     {-0.5, 36.8, 9, 30, 0.0211},
      {90, 0, 3, 40, 0.0311},       {-90, 0, 9, 40, 0.0311},       {53.76, 122.84, 1, 3650, 0.913},
      {-33.9, -18.4, 7, 3650, 2.71},
  };
  for (const Case& c : cases) {
    SearchInputs in = prediction_test::DefaultInputs(c.numdays);
    in.Month = c.month;
    in.Day = 1;
    in.TimeZone = 0;
    in.LatitudeDegrees = c.latitude;
    in.LongitudeDegrees = c.longitude;
    in.MinStar = 10;
    in.MaxSun = -6;
    SCOPED_TRACE("latitude " + std::to_string(c.latitude) + ", month " + std::to_string(c.month) +
                 ", " + std::to_string(c.numdays) + " days");
    StarTable stars;
    const double start = FixWindow(in).WindowStart;
    const double decs[] = {c.latitude > 0 ? 60.0 : -60.0, 10, -25};
    for (int k = 0; k < 3; ++k) {
      stars.stars.push_back(
          StarAt("P" + std::to_string(k), 3.1 + 7.3 * k, decs[k], start - 0.37 * k, c.period * (1 + 0.21 * k)));
    }
    SearchInputs run = in;
    const PredictionResult result = PredictMinima(run, stars);
    ASSERT_TRUE(result.ok);
    ExpectIdentical(ReferenceSearch(run, result.window, stars), result.table);
  }
}

}  // namespace
}  // namespace dravo
