// The plain search with the observers' extras keeps, without them, exactly
// the events of the minimum search; with a secondary phase its secondaries
// move; with a clock its events are seen at the clock's geocentric time.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messages/describe_failure.h"
#include "files/star_file.h"
#include "predict/observing_search.h"
#include "predict/predict_minima.h"
#include "prediction_fixture.h"

namespace dravo {
namespace {

StarTable ShippedList() {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  StarFileResult file = ReadStarFile(std::string(source ? source : "../..") + "/data/DravoLst.csv", "x");
  EXPECT_TRUE(file.ok) << DescribeStarFileError(file.error);
  return file.table;
}

TEST(ObservingSearch, WithoutExtrasItKeepsTheSearchsEventsBitForBit) {
  for (const double maxSun : {-10.0, 0.0, 90.0}) {
    SCOPED_TRACE(maxSun);
    StarTable a = ShippedList(), b = ShippedList();
    SearchInputs in = prediction_test::DefaultInputs(120);
    in.MaxSun = maxSun;
    SearchInputs same = in;
    const PredictionResult fast = PredictMinima(in, a);
    const ObservingResult plain = PredictObservable(same, b, {});
    ASSERT_TRUE(fast.ok);
    ASSERT_TRUE(plain.prediction.ok);
    ASSERT_EQ(fast.table.EventCount(), plain.prediction.table.EventCount());
    ASSERT_EQ(plain.extras.size(), fast.table.EventCount());
    for (std::size_t k = 1; k <= fast.table.EventCount(); ++k) {
      const MinimumEvent& x = fast.table.Slot(k);
      const MinimumEvent& y = plain.prediction.table.Slot(k);
      ASSERT_EQ(std::bit_cast<uint64_t>(x.JD), std::bit_cast<uint64_t>(y.JD)) << k;
      ASSERT_EQ(std::bit_cast<uint64_t>(x.Azim), std::bit_cast<uint64_t>(y.Azim)) << k;
      ASSERT_EQ(std::bit_cast<uint64_t>(x.Alt), std::bit_cast<uint64_t>(y.Alt)) << k;
      ASSERT_EQ(x.Type, y.Type);
      ASSERT_EQ(fast.table.StarName(x), plain.prediction.table.StarName(y));
    }
  }
}

// A clock that sees every minimum exactly 0.01 day later.
class LateClock final : public ElementsClock {
 public:
  double Geocentric(double t, const StarEntry&) const override { return t + 0.01; }
  double OnElementsClock(double t, const StarEntry&) const override { return t - 0.01; }
};

TEST(ObservingSearch, SecondaryPhaseAndClock) {
  StarEntry star;
  star.Name = "S";
  star.RaSexagesimal = 6;
  star.DecSexagesimal = 60;
  SearchInputs in = prediction_test::DefaultInputs(10);
  in.MinStar = -90;
  in.MaxSun = 90;
  SearchInputs probe = in;
  StarTable none;
  const double start = PredictMinima(probe, none).window.WindowStart;
  star.Epoch = start + 0.3;
  star.Period = 2;
  StarTable stars;
  stars.stars.push_back(star);

  ObservingOptions options;
  options.stars = {ObservingStar{0.3, std::nullopt, std::nullopt}};
  SearchInputs a = in;
  const ObservingResult shifted = PredictObservable(a, stars, options);
  ASSERT_TRUE(shifted.prediction.ok);
  for (std::size_t k = 0; k < shifted.extras.size(); ++k) {
    const MinimumEvent& e = shifted.prediction.table.events[k];
    const double phase = std::fmod((e.JD - star.Epoch) / star.Period + 10, 1.0);
    EXPECT_NEAR(phase, e.Type == MinimumType::Primary ? 0 : 0.3, 1e-9);
  }
  LateClock clock;
  options.clock = &clock;
  SearchInputs b = in;
  const ObservingResult late = PredictObservable(b, stars, options);
  ASSERT_EQ(late.extras.size(), shifted.extras.size());
  for (std::size_t k = 0; k < late.extras.size(); ++k) {
    EXPECT_NEAR(late.prediction.table.events[k].JD, late.extras[k].elementsTime + 0.01, 1e-9);
  }
}

}  // namespace
}  // namespace dravo
