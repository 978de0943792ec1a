// Observing windows: the crossings of a level, the dark part of a night and
// the observable part of an eclipse, against the program's own altitudes
// sampled every second, and the mid-eclipse rule against the minimum search.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "messages/describe_failure.h"
#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/sexagesimal.h"
#include "astro/sun.h"
#include "files/star_file.h"
#include "predict/altitude_crossings.h"
#include "predict/dark_span.h"
#include "predict/eclipse_coverage.h"
#include "predict/predict_minima.h"

namespace dravo {
namespace {

// Times are in days, so this is the one-second step and the unit of the tolerances below.
constexpr double kSecond = 1.0 / 86400;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The altitudes as the minimum search forms them, straight from the astro
// routines: the reference every result here is checked against.
double ProgramSun(double t, double latitude, double longitudeWest) {
  // The Sun is taken to lie on the ecliptic, so its ecliptic latitude is passed as 0. Altitude is
  // 90 degrees less the zenith distance.
  const EquatorialDegrees sun = EclipticToEquatorial(SunLongitude(t), 0);
  return 90 - EquatorialToHorizontal(latitude, LocalSiderealTime(t, longitudeWest),
                                     sun.rightAscension, sun.declination)
                  .zenithDistance;
}
double ProgramStar(double t, double latitude, double longitudeWest, double ra, double dec) {
  return 90 - EquatorialToHorizontal(latitude, LocalSiderealTime(t, longitudeWest), ra, dec)
                  .zenithDistance;
}

// 0h UT of 2026 December 22.
double December22() {
  int16_t year = 2026;
  return CalendarToReducedJD(year, 12, 22, 0, 0, 0.0f);
}

// ---------------------------------------------------------------------------
// Crossings of a level by an analytic curve with narrow excursions.

TEST(AltitudeCrossing, NarrowExcursionsBetweenSamplesAreFoundToATenthOfASecond) {
  // cos(2 pi (t - 0.31)) beyond +-cos(2 pi 0.001): excursions 0.002 day
  // (2.9 minutes) wide, centred 3.5 minutes from the nearest sample.
  const double width = 0.001;
  // The cosine falls to this level 0.001 day on either side of its peak, so each excursion lasts
  // 0.002 day, or 172.8 s. A search that looked only at the signs of its samples could step over
  // it.
  const double level = std::cos(2 * kPi * width);
  const AltitudeOfTime curve = [](double t) { return std::cos(2 * kPi * (t - 0.31)); };
  struct Row {
    const char* name;
    double level;
    LevelSide side;
    double centre;  // of the first excursion; one a day after it
  };
  // The troughs come half a day after the peaks, 0.31 + 0.5 = 0.81, so the same width fits with
  // the level negated. Both rows have three excursions within days 0 to 3.
  const Row rows[] = {{"peaks above", level, LevelSide::Above, 0.31},
                      {"dips below", -level, LevelSide::Below, 0.81}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<TimeSpan> spans = SpansBeyondLevel(curve, 0, 3, row.level, row.side);
    ASSERT_EQ(spans.size(), 3u);
    for (std::size_t k = 0; k < spans.size(); ++k) {
      const double centre = row.centre + static_cast<double>(k);
      EXPECT_NEAR(spans[k].begin, centre - width, 0.1 * kSecond);
      EXPECT_NEAR(spans[k].end, centre + width, 0.1 * kSecond);
    }
  }
}

// Bad input gives an empty list rather than an error: a NaN bound or level, an end before the
// begin, a curve with no function in it, or one that yields NaN. The interval of 1e9 days must be
// turned down by its length, since sampling it would take far too long.
TEST(AltitudeCrossing, UnusableIntervalsGiveNothingAndEndQuickly) {
  const AltitudeOfTime curve = [](double t) { return std::sin(t); };
  EXPECT_TRUE(SpansBeyondLevel(curve, kNaN, 1, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 0, kNaN, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 1, 0, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 0, 1e9, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 0, 1, kNaN, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(AltitudeOfTime{}, 0, 1, 0, LevelSide::Above).empty());
  EXPECT_TRUE(
      SpansBeyondLevel([](double) { return kNaN; }, 0, 1, 0, LevelSide::Below).empty());
  // A single instant: itself when the condition holds there.
  const std::vector<TimeSpan> instant = SpansBeyondLevel(curve, 1, 1, 0, LevelSide::Above);
  // sin(1) is 0.84, above the level of 0, so the instant comes back as a span of zero length.
  ASSERT_EQ(instant.size(), 1u);
  EXPECT_EQ(instant[0].begin, 1);
  EXPECT_EQ(instant[0].end, 1);
}

// ---------------------------------------------------------------------------
// Dark span.

TEST(DarkSpan, CrossingsAgreeWithTheProgramsSunToASecond) {
  // The expected kinds follow from the Sun's noon and midnight altitudes. At 50 N in June it sinks
  // to 50 + 23.4 - 90 = -16.6 degrees, past -12 but not -18. At 78 N in December it peaks at 90 -
  // 78 - 23.4 = -11.4, so the whole night is dark for -10 but not for -12. With noon at 09 UT that
  // peak falls inside the night and splits the dark in two.
  struct Row {
    const char* name;
    double latitude;
    int16_t month, day, timeZone;
    double level;
    DarkKind kind;
    std::size_t stretches;
  };
  // Longitude 15 E throughout.
  const Row rows[] = {
      {"50 N, December, MaxSun -10", 50, 12, 22, -1, -10, DarkKind::Span, 1},
      {"50 N, December, sunset", 50, 12, 22, -1, 0, DarkKind::Span, 1},
      {"50 N, December, astronomical", 50, 12, 22, -1, -18, DarkKind::Span, 1},
      {"50 N, June, nautical", 50, 6, 21, -2, -12, DarkKind::Span, 1},
      {"50 N, June, astronomical twilight all night", 50, 6, 21, -2, -18, DarkKind::Never, 0},
      {"34 S, December, MaxSun -10", -33.9, 12, 22, -1, -10, DarkKind::Span, 1},
      {"78 N, December, polar night", 78, 12, 22, -1, 0, DarkKind::AllNight, 1},
      {"78 N, December, MaxSun -10", 78, 12, 22, -1, -10, DarkKind::AllNight, 1},
      {"78 N, December, Sun peaks at -11.4", 78, 12, 22, -1, -12, DarkKind::Span, 1},
      {"78 N, December, noon at 09 UT: dark at both ends", 78, 12, 22, -3, -12, DarkKind::Span,
       2},
      {"78 N, June, polar day", 78, 6, 21, -2, 0, DarkKind::Never, 0},
      {"78 N, June, MaxSun -10", 78, 6, 21, -2, -10, DarkKind::Never, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Longitudes count positive to the west, so -15 is 15 degrees east; time zones follow the same
    // sign.
    const ObservingSite site{row.latitude, -15};
    const TimeSpan night = NightStartingOn(2026, row.month, row.day, row.timeZone);
    const auto sun = [&](double t) { return ProgramSun(t, site.latitudeDegrees, -15); };
    const DarkSpan span = FindDarkSpan(site, night, row.level);
    ASSERT_EQ(span.kind, row.kind);
    ASSERT_EQ(span.dark.size(), row.stretches);
    if (row.kind == DarkKind::Never) {
      // A night that never gets dark has no bounds to give, so both are NaN and must not be used
      // in arithmetic.
      EXPECT_TRUE(std::isnan(span.below) && std::isnan(span.above));
    }
    if (row.kind == DarkKind::AllNight) {
      // When it is dark throughout, there are no crossings and the bounds are the night's own,
      // copied exactly.
      EXPECT_EQ(span.below, night.begin);
      EXPECT_EQ(span.above, night.end);
    }
    double longest = 0;
    for (const TimeSpan& dark : span.dark) {
      longest = std::max(longest, dark.Days());
      // On the dark side at both ends, on the bright side a second outside
      // (unless the night's bound ends the stretch).
      EXPECT_LT(sun(dark.begin), row.level);
      // The reported ends lie on the dark side of the crossing, so a minimum at either end still
      // passes the strict test against the level.
      EXPECT_LT(sun(dark.end), row.level);
      if (dark.begin > night.begin) {
        EXPECT_GT(sun(dark.begin - kSecond), row.level);
      }
      if (dark.end < night.end) {
        EXPECT_GT(sun(dark.end + kSecond), row.level);
      }
    }
    if (row.kind == DarkKind::Span) {
      // below and above describe the longest stretch alone. In the row with two stretches they do
      // not span the bright gap between them.
      EXPECT_EQ(span.above - span.below, longest);
    }
    // Nothing between the stretches is dark, nothing inside them bright:
    // the Sun sampled every minute of the night.
    std::size_t next = 0;
    // The stretches are in order of time, so next only moves forward and one pass over the night
    // is enough. A sample is dark exactly when it has reached the begin of the first stretch not
    // yet over.
    for (double t = night.begin; t <= night.end; t += 60 * kSecond) {
      while (next < span.dark.size() && t > span.dark[next].end) ++next;
      const bool inDark = next < span.dark.size() && t >= span.dark[next].begin;
      EXPECT_EQ(sun(t) < row.level, inDark) << "at " << t;
    }
  }
}

TEST(DarkSpan, TwilightSpansNestInsideEachOther) {
  const ObservingSite site{50, -15};
  const std::array<DarkSpan, 4> spans = TwilightSpans(site, NightStartingOn(2026, 12, 22, -1));
  // Each level is lower than the one before, so its darkness begins later and ends earlier. The
  // loop starts at 1 because each span is compared with its predecessor.
  for (std::size_t k = 1; k < spans.size(); ++k) {
    SCOPED_TRACE(kTwilightLevels[k]);
    ASSERT_EQ(spans[k].kind, DarkKind::Span);
    EXPECT_GT(spans[k].below, spans[k - 1].below);
    EXPECT_LT(spans[k].above, spans[k - 1].above);
  }
}

TEST(DarkSpan, UnusableNightsAreRefused) {
  const ObservingSite site{50, -15};
  const TimeSpan night = NightStartingOn(2026, 12, 22, -1);
  struct Row {
    const char* name;
    ObservingSite site;
    TimeSpan night;
    double level;
  };
  const Row rows[] = {
      {"NaN begin", site, {kNaN, night.end}, -10},
      {"end before begin", site, {night.end, night.begin}, -10},
      {"three days", site, {night.begin, night.begin + 3}, -10},
      {"NaN level", site, night, kNaN},
      {"NaN latitude", {kNaN, -15}, night, -10},
      {"infinite longitude", {50, std::numeric_limits<double>::infinity()}, night, -10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DarkSpan span = FindDarkSpan(row.site, row.night, row.level);
    // Refused means the question could not be answered. It is kept apart from Never, which is a
    // valid answer for a night without darkness.
    EXPECT_EQ(span.kind, DarkKind::Refused);
    EXPECT_TRUE(span.dark.empty());
    EXPECT_TRUE(std::isnan(span.below));
  }
}

// ---------------------------------------------------------------------------
// Eclipse coverage.

// Hour angle, degrees, at which a star of declination `dec` stands at
// altitude `altitude` at latitude `latitude`, east (rising) or west.
double HourAngleAt(double latitude, double dec, double altitude, bool rising) {
  const double r = kPi / 180;
  // This solves sin(alt) = sin(lat) sin(dec) + cos(lat) cos(dec) cos(H) for cos(H). For latitude
  // 50, declination 20 and altitude 30 it is (0.5 - 0.262) / 0.604 = 0.394, so H is 66.8 degrees,
  // negative when rising. A star that never stands at that altitude gives a value beyond 1 or -1,
  // and acos returns NaN.
  const double c = (std::sin(altitude * r) - std::sin(latitude * r) * std::sin(dec * r)) /
                   (std::cos(latitude * r) * std::cos(dec * r));
  const double h = std::acos(c) / r;
  return rising ? -h : h;
}

// A row places the star by its hour angle at a chosen event. Declination 85 at 50 N stays between
// 45 and 55 degrees high, so only the Sun matters there. Declination -9.998 culminates at 30.002,
// just over MinStar. Declination 69.998 passes below the pole at 29.998, just under it, which cuts
// the eclipse into two stretches. Hours above 24 fall on the next day: 25 is 01h UT.
struct CoverageRow {
  const char* name;
  double latitude;
  double midUtHours;  // from 0h UT of 2026 December 22
  double durationHours;
  double dec;
  double hourAngle;           // degrees, of the star at the event
  double eventMinutes;        // event time after mid-eclipse
  std::size_t intervals;      // observable stretches expected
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
  q.site = {row.latitude, -15};
  q.mid = December22() + row.midUtHours / 24;
  q.durationDays = row.durationHours / 24;
  const double event = q.mid + row.eventMinutes / 1440;
  // Right ascension is sidereal time less hour angle, with the hours turned into degrees. Adding
  // 720 keeps the argument of fmod positive. At 5 h with hour angle -66.8 it is 75 + 66.8 + 720 =
  // 861.8, which comes down to 141.8.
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
  // Rounded, because the difference of two day numbers is seldom a whole number of seconds even
  // when the eclipse is.
  const auto seconds = static_cast<long>(std::lround((end - start) / kSecond));
  for (long k = 0; k <= seconds; ++k) {
    // The last sample is the end itself, so rounding in the steps cannot place it outside the
    // eclipse.
    const double t = k == seconds ? end : start + static_cast<double>(k) * kSecond;
    const double lat = q.site.latitudeDegrees;
    const double lon = q.site.longitudeDegreesWest;
    // Both limits are strict: a star exactly at MinStar or a Sun exactly at MaxSun does not count
    // as observable.
    const bool now = ProgramStar(t, lat, lon, q.raDegreesOfDate, q.decDegreesOfDate) > q.minStar &&
                     ProgramSun(t, lat, lon) < q.maxSun;
    // A stretch opens as a single instant and is drawn out by each further observable second. It
    // therefore falls short of the true crossings by up to a second at each end.
    if (now && !inside) out.push_back({t, t});
    if (now) out.back().end = t;
    inside = now;
  }
  return out;
}

TEST(EclipseCoverage, AgreesWithASecondBySecondCheck) {
  for (const CoverageRow& row : kCoverageRows) {
    SCOPED_TRACE(row.name);
    const EclipseCoverage c = CoverEclipse(QueryOf(row, CoverageMode::Mid));
    ASSERT_TRUE(c.ok);
    const double duration = row.durationHours / 24;
    EXPECT_NEAR(c.end - c.start, duration, 1e-9);
    EXPECT_NEAR((c.start + c.end) / 2, December22() + row.midUtHours / 24, 1e-9);

    const std::vector<TimeSpan> truth = BruteForce(QueryOf(row, CoverageMode::Mid), c.start, c.end);
    // The reference is checked against the table first, so that a row that does not show what its
    // name says is told apart from a wrong result of CoverEclipse.
    ASSERT_EQ(truth.size(), row.intervals) << "the case is not built as meant";
    EXPECT_EQ(c.intervals.size(), truth.size());
    // The EXPECT above does not stop the test. Without this the loop could index past the end of
    // the shorter list, and the remaining rows still get their turn.
    if (c.intervals.size() != truth.size()) continue;
    // A crossing lies within the second before the first observable second
    // (or the second after the last one).
    for (std::size_t k = 0; k < truth.size(); ++k) {
      // A crossing lies between 0 and 1 s before the first observable second, so it is compared
      // with the middle of that range, give or take 0.5 s and 0.05 s of slack. A stretch cut off
      // by the start of the eclipse has its begin exactly on the sample, 0.5 s from the middle,
      // and passes too.
      EXPECT_NEAR(c.intervals[k].begin, truth[k].begin - 0.5 * kSecond, 0.55 * kSecond);
      EXPECT_NEAR(c.intervals[k].end, truth[k].end + 0.5 * kSecond, 0.55 * kSecond);
    }
    // Each sampled stretch can be short by up to a second at both ends, so 2.1 s are allowed for
    // each. With no stretch the tolerance is 0.
    EXPECT_NEAR(c.fraction, TotalDays(truth) / duration,
                (2.1 * kSecond * static_cast<double>(truth.size())) / duration);
    if (truth.empty()) {
      EXPECT_EQ(c.fraction, 0);
      EXPECT_TRUE(std::isnan(c.observableBegin) && std::isnan(c.observableEnd));
    } else {
      // These two bracket all the stretches. When there are two, the time between them includes
      // the gap, so it is not the observable time.
      EXPECT_EQ(c.observableBegin, c.intervals.front().begin);
      EXPECT_EQ(c.observableEnd, c.intervals.back().end);
    }

    const std::pair<CoverageMode, bool> modes[] = {
        {CoverageMode::Mid, row.mid}, {CoverageMode::Whole, row.whole}, {CoverageMode::Any, row.any}};
    // The mode decides only whether the eclipse is kept. The fraction and the state at mid-eclipse
    // must come out the same under all three.
    for (const auto& [mode, kept] : modes) {
      SCOPED_TRACE(static_cast<int>(mode));
      const EclipseCoverage m = CoverEclipse(QueryOf(row, mode));
      EXPECT_EQ(m.kept, kept);
      EXPECT_EQ(m.fraction, c.fraction);
      EXPECT_EQ(m.observableAtMid, row.mid);
    }
  }
}

TEST(EclipseCoverage, NoDurationBehavesLikeTheMidInstant) {
  for (const CoverageRow& row : kCoverageRows) {
    SCOPED_TRACE(row.name);
    // A missing duration and one of zero must mean the same: a single instant. It is either wholly
    // observable or not at all, so the three modes agree, the fraction is 1 or 0, and an
    // observable instant yields one stretch of zero length.
    for (const std::optional<double> duration : {std::optional<double>{}, std::optional(0.0)}) {
      for (const CoverageMode mode : {CoverageMode::Mid, CoverageMode::Whole, CoverageMode::Any}) {
        EclipseQuery q = QueryOf(row, mode);
        q.durationDays = duration;
        const EclipseCoverage c = CoverEclipse(q);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.kept, row.mid);
        EXPECT_EQ(c.fraction, row.mid ? 1 : 0);
        EXPECT_EQ(c.start, q.mid);
        EXPECT_EQ(c.end, q.mid);
        EXPECT_EQ(c.intervals.size(), row.mid ? 1u : 0u);
      }
    }
  }
}

TEST(EclipseCoverage, AbsurdQueriesAreRefused) {
  // Each row spoils one field of a query that is otherwise good, so a refusal can be put down to
  // that field. With mid at 1e300, adding half the duration changes nothing, and start and end
  // would be the same instant.
  const EclipseQuery base = QueryOf(kCoverageRows[0], CoverageMode::Any);
  struct Row {
    const char* name;
    void (*spoil)(EclipseQuery&);
  };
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
    EclipseQuery q = base;
    row.spoil(q);
    const EclipseCoverage c = CoverEclipse(q);
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.kept);
    EXPECT_TRUE(c.intervals.empty());
  }
  // The longest eclipse accepted is searched in full.
  EclipseQuery longest = base;
  // The limit itself is still accepted; only longer durations are refused. Ten nights cannot be
  // observable throughout, because daylight comes between them, hence a fraction below 1.
  longest.durationDays = kMaxEclipseDays;
  const EclipseCoverage c = CoverEclipse(longest);
  ASSERT_TRUE(c.ok);
  EXPECT_GT(c.intervals.size(), 5u);  // one stretch a night at least
  EXPECT_GT(c.fraction, 0);
  EXPECT_LT(c.fraction, 1);
}

// The mid-eclipse rule is the minimum search's own: every minimum of the
// shipped list over a week, searched with no limits, is kept by the Mid
// rule exactly when the search with the built-in limits keeps it, and the
// star's altitude is the listed one to the bit.
TEST(EclipseCoverage, MidRuleIsTheSearchsOwn) {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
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
  // A Sun limit of 90 and a star limit of -90 degrees are the extremes an altitude can reach, so
  // these limits filter nothing out.
  everything.MaxSun = 90;
  everything.MinStar = -90;

  // Both searches work on this one table, and the positions of date used further down are read
  // from it, not from file.table. Both cover the same dates, so those positions suit the events of
  // either.
  StarTable stars = file.table;
  const PredictionResult kept = PredictMinima(limits, stars);
  const PredictionResult all = PredictMinima(everything, stars);
  ASSERT_TRUE(kept.ok && all.ok);
  // The key holds the time as an exact double. That works because both searches form a minimum's
  // time from the same elements in the same way; only the limits differ.
  std::set<std::pair<std::string, double>> keptSet;
  for (const MinimumEvent& e : kept.table.events) keptSet.insert({kept.table.StarName(e), e.JD});
  std::map<std::string, const StarEntry*> byName;
  // The map points into stars.stars, so that vector must not grow or be replaced while the map is
  // in use.
  for (const StarEntry& s : stars.stars) byName[s.Name] = &s;

  // The wide search must find more; otherwise the rule would have nothing to reject and the check
  // below would show only half of it.
  ASSERT_GT(all.table.EventCount(), kept.table.EventCount());
  std::size_t keptByRule = 0;
  for (const MinimumEvent& e : all.table.events) {
    const std::string& name = all.table.StarName(e);
    const StarEntry& star = *byName.at(name);
    // No duration and no mode are set: without a duration the query is about the instant of
    // mid-eclipse, and the mode makes no difference.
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
  // The loop walks only the wide search's events. Equal totals show that the limited search kept
  // none that the wide one missed.
  EXPECT_EQ(keptByRule, kept.table.EventCount());
}

}  // namespace
}  // namespace dravo
