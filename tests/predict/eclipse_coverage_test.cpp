// The observable part of an eclipse against a second-by-second check of the
// program's own altitudes, and the mid-eclipse rule against the minimum
// search.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "astro/sexagesimal.h"
#include "files/star_file.h"
#include "messages/describe_failure.h"
#include "predict/eclipse_coverage.h"
#include "predict/predict_minima.h"
#include "program_altitudes.h"

namespace dravo {
namespace {

using observing_test::December22;
using observing_test::kNaN;
using observing_test::kPi;
using observing_test::kSecond;
using observing_test::ProgramStar;
using observing_test::ProgramSun;

// ---------------------------------------------------------------------------
// Eclipse coverage.

// Hour angle, degrees, at which a star of declination `dec` stands at
// altitude `altitude` at latitude `latitude`, east (rising) or west.
double HourAngleAt(double latitude, double dec, double altitude, bool rising) {
  // Solves sin(alt) = sin(lat) sin(dec) + cos(lat) cos(dec) cos(H) for H. At latitude 50,
  // declination 20 and altitude 30, c = (0.5 - 0.262) / 0.604 = 0.394, so H is about 66.8 degrees.
  // The star must really cross that altitude: otherwise c falls outside -1..1, acos gives NaN, and
  // the row using it gets a NaN right ascension.
  const double r = kPi / 180;
  const double c = (std::sin(altitude * r) - std::sin(latitude * r) * std::sin(dec * r)) /
                   (std::cos(latitude * r) * std::cos(dec * r));
  const double h = std::acos(c) / r;
  // Hour angle grows with time and is zero on the meridian, so a rising star has the negative
  // solution.
  return rising ? -h : h;
}

// Places the star by its hour angle at a chosen event instead of by right ascension, so that a row
// states directly when its star crosses MinStar or culminates. QueryOf turns this into a right
// ascension.
struct CoverageRow {
  const char* name;
  double latitude;
  // May pass 24: 29.5 is 05:30 UT on the 23rd, so with a duration of 2 hours the eclipse runs from
  // 04:30 to 06:30 and loses its end to the Sun at 05:49.
  double midUtHours;  // from 0h UT of 2026 December 22
  double durationHours;
  double dec;
  double hourAngle;           // degrees, of the star at the event
  // Negative when the event comes before mid-eclipse.
  double eventMinutes;        // event time after mid-eclipse
  std::size_t intervals;      // observable stretches expected
  // The three can differ. Declination -9.998 culminates at 90 - 50 - 9.998 = 30.002 degrees, 25
  // minutes before mid-eclipse, so the star is above 30 for a short while around then: Any keeps
  // the eclipse, Mid and Whole do not. The value of mid also serves as the expected
  // observableAtMid under every mode.
  bool mid, whole, any;       // kept under each mode
};

// Longitude 15 E, MinStar 30, MaxSun -10. At 50 N the Sun goes below -10
// at 16:06 UT and comes back above at 05:49; at 34 S from 19:02 to 02:52.
const CoverageRow kCoverageRows[] = {
    {"star rises during it", 50, 22, 3, 20, HourAngleAt(50, 20, 30, true), -40, 1, true, false,
     true},
    {"star sets during it", 50, 25, 4, 40, HourAngleAt(50, 40, 30, false), 70, 1, true, false,
     true},
    {"Sun sets during it", 50, 16.5, 2, 85, 0, 0, 1, true, false, true},
    {"Sun rises during it", 50, 29.5, 2, 85, 0, 0, 1, true, false, true},
    {"Sun sets, then the star sets", 50, 17, 4, 40, HourAngleAt(50, 40, 30, false), 60, 1, true,
     false, true},
    {"star rises after the Sun", 50, 29.5, 3, 20, HourAngleAt(50, 20, 30, true), 60, 0, false,
     false, false},
    {"wholly visible", 50, 23, 5, 85, 0, 0, 1, true, true, true},
    {"never visible", 50, 23, 3, -60, 0, 0, 0, false, false, false},
    {"star grazes MinStar before mid", 50, 22, 2, -9.998, 0, -25, 1, false, false, true},
    {"star dips below MinStar after mid", 50, 22, 2, 69.998, 180, 35, 2, true, false, true},
    {"southern site, star rises after mid", -33.9, 23, 3, -50, HourAngleAt(-33.9, -50, 30, true),
     30, 1, false, false, true},
};

EclipseQuery QueryOf(const CoverageRow& row, CoverageMode mode) {
  EclipseQuery q;
  // The site takes longitude in degrees west, so 15 E is written -15, here and in the sidereal
  // time below.
  q.site = {row.latitude, -15};
  q.mid = December22() + row.midUtHours / 24;
  q.durationDays = row.durationHours / 24;
  const double event = q.mid + row.eventMinutes / 1440;
  // Right ascension is local sidereal time, turned from hours into degrees, less the hour angle.
  // Adding two full turns leaves the angle alone but keeps the dividend positive, since fmod keeps
  // the dividend's sign: a sidereal time of 2 h and an hour angle of 66.8 give 30 - 66.8 + 720 =
  // 683.2, hence 323.2.
  q.raDegreesOfDate = std::fmod(LocalSiderealTime(event, -15) * 15 - row.hourAngle + 720, 360);
  q.decDegreesOfDate = row.dec;
  q.minStar = 30;
  q.maxSun = -10;
  q.mode = mode;
  return q;
}

// The observable stretches found by testing every second of the eclipse,
// from the first to the last observable second of each.
std::vector<TimeSpan> BruteForce(const EclipseQuery& q, double start, double end) {
  std::vector<TimeSpan> out;
  bool inside = false;
  // Rounded, because the difference of two day numbers divided by a second rarely comes out whole.
  // Both ends are sampled, so three hours take 10,801 tests.
  const auto seconds = static_cast<long>(std::lround((end - start) / kSecond));
  for (long k = 0; k <= seconds; ++k) {
    // The last sample is the given end itself, so rounding in the product cannot place it beyond
    // the eclipse or short of it.
    const double t = k == seconds ? end : start + static_cast<double>(k) * kSecond;
    const double lat = q.site.latitudeDegrees;
    const double lon = q.site.longitudeDegreesWest;
    // Both limits are strict: a star exactly at minStar or a Sun exactly at maxSun counts as not
    // observable.
    const bool now = ProgramStar(t, lat, lon, q.raDegreesOfDate, q.decDegreesOfDate) > q.minStar &&
                     ProgramSun(t, lat, lon) < q.maxSun;
    // A stretch opens with equal ends and the next line moves its end on, so a single observable
    // second leaves a span of zero length.
    if (now && !inside) out.push_back({t, t});
    if (now) out.back().end = t;
    inside = now;
  }
  return out;
}

// Each row is computed under Mid and compared with the brute force over the same start and end.
// The other modes are then held to that first result, since a mode may change what is kept but not
// what is observable.
TEST(EclipseCoverage, AgreesWithASecondBySecondCheck) {
  for (const CoverageRow& row : kCoverageRows) {
    SCOPED_TRACE(row.name);
    const EclipseCoverage c = CoverEclipse(QueryOf(row, CoverageMode::Mid));
    ASSERT_TRUE(c.ok);
    const double duration = row.durationHours / 24;
    EXPECT_NEAR(c.end - c.start, duration, 1e-9);
    EXPECT_NEAR((c.start + c.end) / 2, December22() + row.midUtHours / 24, 1e-9);

    const std::vector<TimeSpan> truth = BruteForce(QueryOf(row, CoverageMode::Mid), c.start, c.end);
    // Tests the row before the code: if the brute force does not find the stretches the row was
    // designed to have, the comparisons after it would prove nothing about the intended case.
    ASSERT_EQ(truth.size(), row.intervals) << "the case is not built as meant";
    EXPECT_EQ(c.Intervals().size(), truth.size());
    // The loop below indexes both lists with one counter, so a row whose counts differ is left
    // after the failure is recorded, and the next row still runs.
    if (c.Intervals().size() != truth.size()) continue;
    // A crossing lies within the second before the first observable second
    // (or the second after the last one).
    for (std::size_t k = 0; k < truth.size(); ++k) {
      // A crossing found between samples lies from 0 to 1 second before the first observable one.
      // Aiming at the middle of that second makes the error at most 0.5 s, and 0.05 s is left for
      // rounding. A stretch that begins with the eclipse itself is off by exactly that half second
      // and passes too.
      EXPECT_NEAR(c.Intervals()[k].begin, truth[k].begin - 0.5 * kSecond, 0.55 * kSecond);
      EXPECT_NEAR(c.Intervals()[k].end, truth[k].end + 0.5 * kSecond, 0.55 * kSecond);
    }
    // Each sampled stretch can fall short by up to a second at either end, hence 2.1 s per
    // stretch. With one stretch in a 3 hour eclipse that allows 2.1 / 10800, about 0.0002.
    EXPECT_NEAR(c.fraction, TotalDays(truth) / duration,
                (2.1 * kSecond * static_cast<double>(truth.size())) / duration);
    if (truth.empty()) {
      EXPECT_EQ(c.fraction, 0);
      // With nothing observable there is no first or last moment, and both are NaN. NaN compares
      // unequal even to itself, so isnan is needed.
      EXPECT_TRUE(std::isnan(c.observableBegin) && std::isnan(c.observableEnd));
    } else {
      EXPECT_EQ(c.observableBegin, c.Intervals().front().begin);
      EXPECT_EQ(c.observableEnd, c.Intervals().back().end);
    }

    const std::pair<CoverageMode, bool> modes[] = {
        {CoverageMode::Mid, row.mid}, {CoverageMode::Whole, row.whole}, {CoverageMode::Any, row.any}};
    for (const auto& [mode, kept] : modes) {
      SCOPED_TRACE(static_cast<int>(mode));
      const EclipseCoverage m = CoverEclipse(QueryOf(row, mode));
      EXPECT_EQ(m.kept, kept);
      EXPECT_EQ(m.fraction, c.fraction);
      EXPECT_EQ(m.observableAtMid, row.mid);
    }
  }
}

// An absent duration and a duration of zero must act alike. The eclipse shrinks to one instant, so
// Whole and Any have nothing more to look at than Mid, and row.mid is the answer under each mode,
// even for the grazing star that Any keeps when the eclipse has a length.
TEST(EclipseCoverage, NoDurationBehavesLikeTheMidInstant) {
  for (const CoverageRow& row : kCoverageRows) {
    SCOPED_TRACE(row.name);
    for (const std::optional<double> duration : {std::optional<double>{}, std::optional(0.0)}) {
      for (const CoverageMode mode : {CoverageMode::Mid, CoverageMode::Whole, CoverageMode::Any}) {
        EclipseQuery q = QueryOf(row, mode);
        q.durationDays = duration;
        const EclipseCoverage c = CoverEclipse(q);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.kept, row.mid);
        // The fraction cannot be a quotient here, as the duration is zero; it is 1 or 0 by the
        // middle instant alone.
        EXPECT_EQ(c.fraction, row.mid ? 1 : 0);
        EXPECT_EQ(c.start, q.mid);
        EXPECT_EQ(c.end, q.mid);
        EXPECT_EQ(c.Intervals().size(), row.mid ? 1u : 0u);
      }
    }
  }
}

TEST(EclipseCoverage, AbsurdQueriesAreRefused) {
  // This row is kept under Any when left intact, so a result that is not kept comes from the one
  // spoiled field.
  const EclipseQuery base = QueryOf(kCoverageRows[0], CoverageMode::Any);
  struct Row {
    const char* name;
    // The lambdas capture nothing and so convert to a plain function pointer.
    void (*spoil)(EclipseQuery&);
  };
  // At 1e300 neighbouring doubles are more than 1e283 days apart, so adding half of the 3 hour
  // duration changes nothing and the eclipse would have no length.
  const Row rows[] = {
      {"NaN mid", [](EclipseQuery& q) { q.mid = kNaN; }},
      {"NaN duration", [](EclipseQuery& q) { q.durationDays = kNaN; }},
      {"negative duration", [](EclipseQuery& q) { q.durationDays = -0.1; }},
      {"infinite duration", [](EclipseQuery& q) { q.durationDays = std::numeric_limits<double>::infinity(); }},
      {"longer than ten days", [](EclipseQuery& q) { q.durationDays = 10.5; }},
      {"NaN MinStar", [](EclipseQuery& q) { q.minStar = kNaN; }},
      {"infinite MaxSun", [](EclipseQuery& q) { q.maxSun = -std::numeric_limits<double>::infinity(); }},
      {"NaN latitude", [](EclipseQuery& q) { q.site.latitudeDegrees = kNaN; }},
      {"NaN declination", [](EclipseQuery& q) { q.decDegreesOfDate = kNaN; }},
      {"duration lost beside a huge instant", [](EclipseQuery& q) { q.mid = 1e300; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row, so that one spoiled field does not carry over to the next.
    EclipseQuery q = base;
    row.spoil(q);
    const EclipseCoverage c = CoverEclipse(q);
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.kept);
    EXPECT_TRUE(c.Intervals().empty());
  }
  // The longest eclipse accepted is searched in full.
  EclipseQuery longest = base;
  // The limit itself is still accepted; the 10.5 days above are past it.
  longest.durationDays = kMaxEclipseDays;
  const EclipseCoverage c = CoverEclipse(longest);
  ASSERT_TRUE(c.ok);
  EXPECT_GT(c.Intervals().size(), 5u);  // one stretch a night at least
  EXPECT_GT(c.fraction, 0);
  EXPECT_LT(c.fraction, 1);
}

// An eclipse known observable throughout, built without a query, is
// CoverEclipse's to the bit: at every mode, with the middle's answer either
// way, for ordinary, instant, vanishing and refused durations.
TEST(EclipseCoverage, KnownThroughoutIsCoverEclipsesOwn) {
  // Compares bit patterns because refused results may hold NaN, which EXPECT_EQ on doubles would
  // call different. It also tells 0 from -0.
  const auto bits = [](double x) {
    uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  struct Row {
    double mid, duration;
  };
  // Near 61000 doubles are about 7e-12 day apart, so half of 1e-12 vanishes when added to the
  // middle, although the duration is not zero.
  const Row rows[] = {{61000.25, 0.1},   {61000.25, 0},    {61000.25, 1e-12}, {1e300, 0.1},
                      {61000.25, -0.1},  {kNaN, 0.1},      {61000.25, kNaN},  {61000.25, 10},
                      {-3.5, 0.0416},    {61000.25, 10.5}};
  for (const Row& row : rows) {
    for (const CoverageMode mode : {CoverageMode::Mid, CoverageMode::Whole, CoverageMode::Any}) {
      for (const bool atMid : {false, true}) {
        SCOPED_TRACE(testing::Message() << row.mid << " " << row.duration << " mode "
                                        << static_cast<int>(mode) << " at mid " << atMid);
        EclipseQuery q = QueryOf(kCoverageRows[0], mode);
        q.mid = row.mid;
        q.durationDays = row.duration;
        // Tells CoverEclipse that both limits hold during the whole eclipse, which
        // CoverKnownThroughout takes for granted. The right ascension was worked out for another
        // mid-eclipse, which is why the answer at the middle is supplied as well.
        q.starAbove = q.sunBelow = Throughout::Everywhere;
        q.observableAtMid = atMid;
        const EclipseCoverage want = CoverEclipse(q);
        const EclipseCoverage got = CoverKnownThroughout(row.mid, row.duration, mode, atMid);
        EXPECT_EQ(got.ok, want.ok);
        EXPECT_EQ(got.observableAtMid, want.observableAtMid);
        EXPECT_EQ(got.kept, want.kept);
        for (const auto field : {&EclipseCoverage::start, &EclipseCoverage::end,
                                 &EclipseCoverage::fraction, &EclipseCoverage::observableBegin,
                                 &EclipseCoverage::observableEnd}) {
          EXPECT_EQ(bits(got.*field), bits(want.*field));
        }
        ASSERT_EQ(got.Intervals().size(), want.Intervals().size());
        for (std::size_t k = 0; k < got.Intervals().size(); ++k) {
          EXPECT_EQ(bits(got.Intervals()[k].begin), bits(want.Intervals()[k].begin));
          EXPECT_EQ(bits(got.Intervals()[k].end), bits(want.Intervals()[k].end));
        }
      }
    }
  }
}

// The mid-eclipse rule is the minimum search's own: every minimum of the
// shipped list over a week, searched with no limits, is kept by the Mid
// rule exactly when the search with the built-in limits keeps it, and the
// star's altitude is the listed one to the bit.
TEST(EclipseCoverage, MidRuleIsTheSearchsOwn) {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  // Without the variable the list is looked for two directories above the working directory.
  const std::string path = std::string(source ? source : "../..") + "/data/DravoLst.csv";
  StarFileResult file = ReadStarFile(path, "DravoLst.csv");
  ASSERT_TRUE(file.ok) << DescribeStarFileError(file.error);

  SearchInputs limits;
  limits.Year = 2026;
  limits.Month = 12;
  limits.Day = 22;
  limits.TimeZone = 7;
  limits.Numdays = 7;
  limits.LongitudeDegrees = DmsToDecimal(122.50515);
  limits.LatitudeDegrees = DmsToDecimal(53.45289);
  limits.MaxSun = -10;
  limits.MinStar = 30;
  SearchInputs everything = limits;
  // Altitudes lie between -90 and 90 degrees, so these limits let every minimum through.
  everything.MaxSun = 90;
  everything.MinStar = -90;

  StarTable stars = file.table;
  const PredictionResult kept = PredictMinima(limits, stars);
  const PredictionResult all = PredictMinima(everything, stars);
  ASSERT_TRUE(kept.ok && all.ok);
  // The key holds the exact double. This works because both searches reach the same time for the
  // same minimum, whatever the limits; a difference in the last bit would count as a missing
  // event.
  std::set<std::pair<std::string, double>> keptSet;
  for (const MinimumEvent& e : kept.table.events) keptSet.insert({kept.table.StarName(e), e.JD});
  // The pointers lead into stars.stars, which must not grow or move while byName is in use.
  std::map<std::string, const StarEntry*> byName;
  for (const StarEntry& s : stars.stars) byName[s.Name] = &s;

  // Makes sure the limits reject something, so that the rule is tested both ways.
  ASSERT_GT(all.table.EventCount(), kept.table.EventCount());
  std::size_t keptByRule = 0;
  for (const MinimumEvent& e : all.table.events) {
    const std::string& name = all.table.StarName(e);
    const StarEntry& star = *byName.at(name);
    // Duration and mode keep their defaults, so this is the middle instant alone.
    EclipseQuery q;
    q.site = {limits.LatitudeDegrees, limits.LongitudeDegrees};
    q.raDegreesOfDate = star.RaDegreesOfDate;
    q.decDegreesOfDate = star.DecDegreesOfDate;
    q.mid = e.JD;
    q.minStar = limits.MinStar;
    q.maxSun = limits.MaxSun;
    const EclipseCoverage c = CoverEclipse(q);
    ASSERT_EQ(c.kept, keptSet.count({name, e.JD}) == 1) << name << " at " << e.JD;
    ASSERT_EQ(StarAltitude(e.JD, q.site, q.raDegreesOfDate, q.decDegreesOfDate), e.Alt)
        << name << " at " << e.JD;
    keptByRule += c.kept ? 1 : 0;
  }
  // The loop walks the unlimited search's events, so a minimum present only in the limited search
  // would pass unseen without this count.
  EXPECT_EQ(keptByRule, kept.table.EventCount());
}

}  // namespace
}  // namespace dravo
