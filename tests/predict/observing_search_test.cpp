// The search with the observers' extras: without them exactly the events
// of the minimum search; with them the events and extras of the plain walk
// (every candidate by the astro routines, ERFA's full light time and
// CoverEclipse for each), on random stars, sites, phases, durations and
// coverage modes; the same in any number of threads; and stopped when told.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "messages/describe_failure.h"
#include "astro/light_time.h"
#include "files/star_file.h"
#include "predict/observing_search.h"
#include "predict/plain_observing_walk.h"
#include "predict/predict_minima.h"
#include "prediction_fixture.h"

namespace dravo {
namespace {

// Equality of bits is stricter than equality of doubles: it tells 0 from -0, and it lets a NaN
// match the same NaN.
uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

StarTable ShippedList() {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  // The failure check below is EXPECT and not ASSERT because ASSERT returns without a value, which
  // a function returning a table cannot do. After a failed read the test goes on with whatever
  // table came back.
  StarFileResult file = ReadStarFile(std::string(source ? source : "../..") + "/data/DravoLst.csv", "x");
  EXPECT_TRUE(file.ok) << DescribeStarFileError(file.error);
  return file.table;
}

// Runs both searches over the shipped list under a strict, a middling and an open Sun limit, the
// second search with default options and three threads, and requires the same events in the same
// order.
TEST(ObservingSearch, WithoutExtrasItKeepsTheSearchsEventsBitForBit) {
  for (const double maxSun : {-10.0, 0.0, 90.0}) {
    SCOPED_TRACE(maxSun);
    // Each search has its own copy of the list and, below, of the inputs, so nothing that one
    // leaves in them can reach the other.
    StarTable a = ShippedList(), b = ShippedList();
    SearchInputs in = prediction_test::DefaultInputs(120);
    in.MaxSun = maxSun;
    SearchInputs same = in;
    const PredictionResult fast = PredictMinima(in, a);
    const ObservingResult observing = PredictObservable(same, b, {}, 3);
    ASSERT_TRUE(fast.ok);
    ASSERT_TRUE(observing.prediction.ok);
    ASSERT_EQ(fast.table.EventCount(), observing.prediction.table.EventCount());
    ASSERT_EQ(observing.extras.size(), fast.table.EventCount());
    for (std::size_t k = 1; k <= fast.table.EventCount(); ++k) {
      const MinimumEvent& x = fast.table.Slot(k);
      // Slot counts from 1 while extras counts from 0, hence the k - 1 further down.
      const MinimumEvent& y = observing.prediction.table.Slot(k);
      ASSERT_EQ(Bits(x.JD), Bits(y.JD)) << k;
      ASSERT_EQ(Bits(x.Azim), Bits(y.Azim)) << k;
      ASSERT_EQ(Bits(x.Alt), Bits(y.Alt)) << k;
      ASSERT_EQ(x.Type, y.Type);
      ASSERT_EQ(x.Star, y.Star);
      // With no clock set there is no light time to add, so the time by the elements is the
      // event's time itself.
      ASSERT_EQ(Bits(observing.extras[k - 1].elementsTime), Bits(x.JD));
    }
  }
}

// An ephemeris that holds the Earth 1.7315 AU from the Sun, away from a
// star at right ascension 0 and declination 0: its minima are seen 0.01
// day later.
class FarEarth final : public ElementsEphemeris {
 public:
  bool OnTdb() const override { return false; }
  // Any instant is answered with an empty day and success, so the fake has no range of dates
  // outside which it fails.
  bool DayAt(double, UtcDay& day) const override {
    day = {};
    return true;
  }
  bool EarthAt(double, EarthMotion& earth) const override {
    earth = {};
    // The quotient in brackets is the light time of one AU, about 499 s, and 0.01 day is 864 s,
    // which gives 1.7315 AU. The star lies along +x, so the minus sign puts the Earth on the far
    // side of the Sun, where light arrives later.
    earth.position[0] = -0.01 * 86400 / (149597870.7e3 / 299792458.0);
    return true;
  }
};

TEST(ObservingSearch, SecondaryPhaseAndClock) {
  StarEntry star;
  star.Name = "S";
  star.RaSexagesimal = 0;
  star.DecSexagesimal = 0;
  SearchInputs in = prediction_test::DefaultInputs(10);
  // Limits wide open, so that day or a low star removes no minimum and the count below depends on
  // the elements alone.
  in.MinStar = -90;
  in.MaxSun = 90;
  SearchInputs probe = in;
  StarTable none;
  // The epoch is set relative to the window, so a search without stars is run first just to learn
  // where the window starts.
  const double start = PredictMinima(probe, none).window.WindowStart;
  star.Epoch = start + 0.3;
  star.Period = 2;
  StarTable stars;
  stars.stars.push_back(star);

  ObservingOptions options;
  // The secondary falls at phase 0.3, which is 0.6 day after each primary at a period of 2 days. A
  // search that assumed 0.5 would place it 0.4 day too late.
  options.stars = {ObservingStar{0.3, std::nullopt, std::nullopt}};
  SearchInputs a = in;
  const ObservingResult shifted = PredictObservable(a, stars, options);
  ASSERT_TRUE(shifted.prediction.ok);
  ASSERT_EQ(shifted.extras.size(), 11u);
  for (std::size_t k = 0; k < shifted.extras.size(); ++k) {
    const MinimumEvent& e = shifted.prediction.table.events[k];
    // An event may precede the epoch, and fmod keeps the sign of its dividend, so ten whole cycles
    // are added. A secondary 1.4 days before the epoch gives -0.7 + 10 = 9.3, phase 0.3.
    const double phase = std::fmod((e.JD - star.Epoch) / star.Period + 10, 1.0);
    EXPECT_NEAR(phase, e.Type == MinimumType::Primary ? 0 : 0.3, 1e-9);
  }
  const FarEarth far;
  // The options hold just a pointer, so far has to outlive the search.
  options.clock = &far;
  SearchInputs b = in;
  const ObservingResult late = PredictObservable(b, stars, options);
  ASSERT_EQ(late.extras.size(), shifted.extras.size());
  for (std::size_t k = 0; k < late.extras.size(); ++k) {
    // elementsTime stays on the elements' own scale; the event's time is the later one at which
    // the minimum is seen from the Earth.
    EXPECT_NEAR(late.prediction.table.events[k].JD, late.extras[k].elementsTime + 0.01, 1e-9);
  }
}

// FarEarth that counts the Earth's positions asked of it.
class CountedEarth final : public ElementsEphemeris {
 public:
  bool OnTdb() const override { return false; }
  bool DayAt(double t, UtcDay& day) const override { return far_.DayAt(t, day); }
  bool EarthAt(double t, EarthMotion& earth) const override {
    // Counts requests for positions and leaves the answer to FarEarth, so the events come out as
    // with the uncounted ephemeris. DayAt is passed on uncounted.
    ++asked;
    return far_.EarthAt(t, earth);
  }
  // Mutable because EarthAt is const, and atomic so that requests from several threads would still
  // be counted in full.
  mutable std::atomic<long> asked{0};

 private:
  FarEarth far_;
};

TEST(ObservingSearch, AClockTableIsFilledOnceAndOnlyWhereAStarReadsIt) {
  StarTable stars;
  // Six stars spread over right ascension and declination, with periods from 0.4 to 3.9 days, so
  // that one table has to serve quite different stars.
  for (int k = 0; k < 6; ++k) {
    StarEntry star;
    star.Name = "S" + std::to_string(k);
    star.RaHours = 4.0 * k;
    star.DecDegrees = 10.0 * k - 20;
    star.DecimalPosition = true;
    star.Period = 0.4 + 0.7 * k;
    star.Epoch = 60000.3 + k;
    stars.stars.push_back(star);
  }
  const SearchInputs in = prediction_test::DefaultInputs(30);
  // The options' clock for every star: one table, the reference.
  CountedEarth reference;
  ObservingOptions options;
  options.clock = &reference;
  SearchInputs a = in;
  StarTable sa = stars;
  const ObservingResult expected = PredictObservable(a, sa, options);
  ASSERT_TRUE(expected.prediction.ok);
  ASSERT_GT(expected.extras.size(), 0u);
  // The cost of one table is measured here and not written as a number, so the cases below stay
  // valid if the table's spacing changes.
  const long oneTable = reference.asked;

  struct Case {
    const char* what;
    bool ownSame;  // each star's own clock is the options' ephemeris
    long optionsAsked, ownAsked;
  };
  // In the first case both pointers name one object, and a second filling would show as twice the
  // count. In the second the options' clock is set but no star uses it, so it must not be asked
  // for a single position.
  for (const Case& c : {Case{"own clock, the options' too", true, oneTable, oneTable},
                        Case{"own clock apart: the options' unread", false, 0, oneTable}}) {
    SCOPED_TRACE(c.what);
    CountedEarth clock, own;
    ObservingOptions o;
    o.clock = &clock;
    o.heliocentric = c.ownSame ? &clock : &own;
    o.stars.assign(stars.stars.size(), ObservingStar{});
    // Every star chooses the heliocentric clock for itself, which leaves no star to read the
    // options' clock.
    for (ObservingStar& s : o.stars) s.clock = StarClock::Heliocentric;
    SearchInputs b = in;
    StarTable sb = stars;
    const ObservingResult got = PredictObservable(b, sb, o);
    ASSERT_TRUE(got.prediction.ok);
    EXPECT_EQ(clock.asked, c.optionsAsked);
    // When the two are the same object, own takes no part, so the count is read from clock.
    EXPECT_EQ(c.ownSame ? clock.asked.load() : own.asked.load(), c.ownAsked);
    ASSERT_EQ(got.prediction.table.EventCount(), expected.prediction.table.EventCount());
    for (std::size_t k = 0; k < got.extras.size(); ++k) {
      // Both counted clocks answer with the same positions as the reference, so sharing or
      // separating the tables must not change one bit of the result.
      EXPECT_EQ(Bits(got.prediction.table.events[k].JD), Bits(expected.prediction.table.events[k].JD));
      EXPECT_EQ(Bits(got.extras[k].elementsTime), Bits(expected.extras[k].elementsTime));
    }
  }
}

// Random stars at a random site, with random phases and durations.
struct RandomCase {
  SearchInputs inputs;
  StarTable stars;
  // options.stars runs parallel to stars.stars: the entry at an index belongs to the star at that
  // index, so both must grow together.
  ObservingOptions options;
};

// All variety comes from the generator passed in, so a fixed seed repeats the same cases. Some
// draws happen only when a condition holds; adding, removing or reordering one changes every case
// after it.
RandomCase MakeCase(std::mt19937_64& random, CoverageMode mode) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomCase c;
  c.inputs = prediction_test::DefaultInputs(static_cast<int16_t>(20 + 40 * unit(random)));
  c.inputs.LatitudeDegrees = -70 + 140 * unit(random);
  c.inputs.LongitudeDegrees = -180 + 360 * unit(random);
  // Longitude is counted positive to the west and so is the zone: 100 degrees gives 6.67, rounded
  // to 7.
  c.inputs.TimeZone = static_cast<int16_t>(std::lround(c.inputs.LongitudeDegrees / 15));
  // MinStar runs from -5 to 55 degrees and MaxSun from -18 to 2, so some cases keep much and
  // others little.
  c.inputs.MinStar = 60 * unit(random) - 5;
  c.inputs.MaxSun = -18 + 20 * unit(random);
  c.options.coverage = mode;
  if (unit(random) < 0.5) c.options.durationDays = 0.05 + 0.3 * unit(random);
  for (int k = 0; k < 40; ++k) {
    StarEntry star;
    star.Name = "R" + std::to_string(k);
    star.RaHours = 24 * unit(random);
    // The arcsine of an even draw from -1 to 1 spreads the stars evenly over the sphere instead of
    // crowding them at the poles: a draw of 0.75 gives asin(0.5), 30 degrees. The factor turns
    // radians into degrees.
    star.DecDegrees = std::asin(2 * unit(random) - 1) * 57.29577951308232;
    star.DecimalPosition = true;
    // One star in five gets a long period of 3 to 33 days, which yields few minima in the window;
    // the others have 0.25 to 2.75 days.
    star.Period = unit(random) < 0.2 ? 3 + 30 * unit(random) : 0.25 + 2.5 * unit(random);
    star.Epoch = 50000 + 10000 * unit(random);
    c.stars.stars.push_back(star);
    ObservingStar extra;
    if (unit(random) < 0.3) extra.phase2 = 0.35 + 0.3 * unit(random);
    if (unit(random) < 0.6) extra.durationDays = 0.03 + 0.4 * unit(random);
    // Drawn apart from durationDays, so some stars have a duration for the secondary and none of
    // their own for the primary.
    if (unit(random) < 0.3) extra.duration2Days = 0.03 + 0.2 * unit(random);
    c.options.stars.push_back(extra);
  }
  return c;
}

void ExpectCoverageEqual(const std::optional<EclipseCoverage>& a,
                         const std::optional<EclipseCoverage>& b, bool bitForBit) {
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
  // its next event.
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  EXPECT_EQ(a->ok, b->ok);
  EXPECT_EQ(a->kept, b->kept);
  EXPECT_EQ(a->observableAtMid, b->observableAtMid);
  ASSERT_EQ(a->Intervals().size(), b->Intervals().size());
  // 1e-6 day is 0.086 s.
  const double tolerance = bitForBit ? 0 : 1e-6;  // days: the crossings' own is 1e-7
  EXPECT_NEAR(a->start, b->start, tolerance);
  EXPECT_NEAR(a->end, b->end, tolerance);
  EXPECT_NEAR(a->fraction, b->fraction, bitForBit ? 0 : 1e-5);
  for (std::size_t k = 0; k < a->Intervals().size(); ++k) {
    EXPECT_NEAR(a->Intervals()[k].begin, b->Intervals()[k].begin, tolerance);
    EXPECT_NEAR(a->Intervals()[k].end, b->Intervals()[k].end, tolerance);
  }
  if (bitForBit) {
    EXPECT_EQ(Bits(a->fraction), Bits(b->fraction));
    for (std::size_t k = 0; k < a->Intervals().size(); ++k) {
      EXPECT_EQ(Bits(a->Intervals()[k].begin), Bits(b->Intervals()[k].begin));
      EXPECT_EQ(Bits(a->Intervals()[k].end), Bits(b->Intervals()[k].end));
    }
  }
}

// Takes 3 scales, 3 modes and 3 rounds, 27 cases of 40 stars, and sets the fast search in two
// threads against the plain walk, event by event.
TEST(ObservingSearch, GivesThePlainWalksEventsAndCoverage) {
  std::mt19937_64 random(2026);
  std::size_t compared = 0, covered = 0, partial = 0;
  for (const ElementsScale scale :
       {ElementsScale::GeocentricUtc, ElementsScale::HeliocentricUtc, ElementsScale::BarycentricTdb}) {
    const ErfaEphemeris ephemeris(scale);
    for (const CoverageMode mode : {CoverageMode::Mid, CoverageMode::Whole, CoverageMode::Any}) {
      for (int round = 0; round < 3; ++round) {
        RandomCase c = MakeCase(random, mode);
        SCOPED_TRACE(testing::Message() << "scale " << static_cast<int>(scale) << " mode "
                                        << static_cast<int>(mode) << " round " << round);
        // The plain walk is told the scale itself, while the fast search learns of it through the
        // clock. Geocentric elements need no light time, so the clock is then left unset.
        if (scale != ElementsScale::GeocentricUtc) c.options.clock = &ephemeris;
        // Copied before the fast search runs on the originals, so both start from equal input.
        StarTable plainStars = c.stars;
        SearchInputs plainInputs = c.inputs;
        const ObservingResult plain = PlainObservingWalk(plainInputs, plainStars, c.options, scale);
        const ObservingResult fast = PredictObservable(c.inputs, c.stars, c.options, 2);
        ASSERT_TRUE(plain.prediction.ok);
        ASSERT_TRUE(fast.prediction.ok);
        // Without light time both ways must agree to the bit. With it they may reach the time
        // differently, and small tolerances apply.
        const bool exact = scale == ElementsScale::GeocentricUtc;
        const auto& p = plain.prediction.table.events;
        const auto& f = fast.prediction.table.events;
        ASSERT_EQ(p.size(), f.size());
        ASSERT_EQ(fast.extras.size(), f.size());
        for (std::size_t k = 0; k < p.size(); ++k) {
          ASSERT_EQ(p[k].Star, f[k].Star) << k;
          ASSERT_EQ(p[k].Type, f[k].Type) << k;
          // Compared bit for bit under every scale, because the time by the elements does not yet
          // contain the light time.
          ASSERT_EQ(Bits(plain.extras[k].elementsTime), Bits(fast.extras[k].elementsTime)) << k;
          if (exact) {
            ASSERT_EQ(Bits(p[k].JD), Bits(f[k].JD)) << k;
            ASSERT_EQ(Bits(p[k].Alt), Bits(f[k].Alt)) << k;
            ASSERT_EQ(Bits(p[k].Azim), Bits(f[k].Azim)) << k;
          } else {
            ASSERT_NEAR(p[k].JD, f[k].JD, 2e-6 / 86400) << k;  // two microseconds
            ASSERT_NEAR(p[k].Alt, f[k].Alt, 1e-7) << k;
          }
          ExpectCoverageEqual(plain.extras[k].coverage, fast.extras[k].coverage, exact);
          const auto& coverage = fast.extras[k].coverage;
          covered += coverage.has_value();
          partial += coverage && coverage->fraction > 0 && coverage->fraction < 1;
        }
        compared += p.size();
      }
    }
  }
  // Guards against a run that passes because it had little to compare: enough events, enough with
  // coverage, and enough that are partly observable.
  EXPECT_GT(compared, 5000u);
  EXPECT_GT(covered, 2000u);
  EXPECT_GT(partial, 500u);  // eclipses that cross a limit, found by their crossings
}

TEST(ObservingSearch, EveryNumberOfThreadsGivesTheSameResult) {
  std::mt19937_64 random(7);
  const ErfaEphemeris ephemeris(ElementsScale::HeliocentricUtc);
  RandomCase c = MakeCase(random, CoverageMode::Any);
  c.options.clock = &ephemeris;
  SearchInputs one = c.inputs;
  StarTable oneStars = c.stars;
  const ObservingResult a = PredictObservable(one, oneStars, c.options, 1);
  ASSERT_TRUE(a.prediction.ok);
  // Enough events to give the threads real work to divide and put back in order.
  ASSERT_GT(a.extras.size(), 100u);
  for (const unsigned jobs : {2u, 5u, 16u}) {
    SearchInputs in = c.inputs;
    StarTable stars = c.stars;
    const ObservingResult b = PredictObservable(in, stars, c.options, jobs);
    ASSERT_EQ(a.prediction.table.EventCount(), b.prediction.table.EventCount()) << jobs;
    for (std::size_t k = 0; k < a.extras.size(); ++k) {
      ASSERT_EQ(Bits(a.prediction.table.events[k].JD), Bits(b.prediction.table.events[k].JD));
      ASSERT_EQ(Bits(a.extras[k].coverage->fraction), Bits(b.extras[k].coverage->fraction));
    }
  }
}

// Says stop at its first look.
class StopAtOnce final : public SearchProgress {
 public:
  // Counts the reports, so the test can tell that the search did report before it gave up.
  void Update(std::size_t, std::size_t, std::size_t) override { ++updates; }
  bool Cancelled() override { return true; }
  int updates = 0;
};

TEST(ObservingSearch, StopsWhenTold) {
  std::mt19937_64 random(9);
  const ErfaEphemeris ephemeris(ElementsScale::BarycentricTdb);
  for (const unsigned jobs : {1u, 4u}) {
    // The generator carries on between the rounds, so one thread and four threads are stopped on
    // different cases.
    RandomCase c = MakeCase(random, CoverageMode::Whole);
    c.options.clock = &ephemeris;
    StopAtOnce stop;
    const ObservingResult r = PredictObservable(c.inputs, c.stars, c.options, jobs, &stop);
    EXPECT_FALSE(r.prediction.ok);
    // Being told to stop has its own failure code, which sets it apart from a search refused for
    // its input.
    EXPECT_EQ(r.prediction.error.failure, SearchFailure::Cancelled);
    EXPECT_GT(stop.updates, 0);
  }
}

// Lets the search run to its last star, then says stop: heard while the
// events and their coverage are made.
class StopAfterTheSearch final : public SearchProgress {
 public:
  void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t) override {
    // Stays true once set, even if later reports, made while the events are built, count something
    // else.
    finished = finished || starsDone == starsTotal;
  }
  // The && stops at finished, so looks before the last star are not counted. The first look after
  // it still answers no, because looksAfter is 0 when compared, and the second answers yes. The
  // stop therefore falls beyond the look that may close the search itself.
  bool Cancelled() override { return finished && looksAfter++ > 0; }
  bool finished = false;
  int looksAfter = 0;
};

TEST(ObservingSearch, StopsWhileTheEventsAreMade) {
  StarTable stars = ShippedList();
  ObservingOptions options;
  // A duration together with the Any mode gives every event a coverage to work out, so there is
  // work left after the last star during which the stop can be heard.
  options.durationDays = 0.2;
  options.coverage = CoverageMode::Any;
  SearchInputs in = prediction_test::DefaultInputs(120);
  StopAfterTheSearch stop;
  const ObservingResult r = PredictObservable(in, stars, options, 1, &stop);
  EXPECT_TRUE(stop.finished);
  // More than one look after the last star shows that the yes was really given, and given in the
  // later stage.
  EXPECT_GT(stop.looksAfter, 1);
  EXPECT_FALSE(r.prediction.ok);
  EXPECT_EQ(r.prediction.error.failure, SearchFailure::Cancelled);
  // A search stopped this late hands back no events, not the part it had already made.
  EXPECT_TRUE(r.prediction.table.events.empty());
}

}  // namespace
}  // namespace dravo
