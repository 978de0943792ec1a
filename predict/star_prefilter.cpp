// The star's altitude test in double arithmetic, and the bound that makes
// its decisions those of the exact test.
//
// The exact test of a candidate of cycle number c (the search's own
// arithmetic, extended intermediates rounded where stored):
//   t = Store(epoch + c * period)
//   l = the local sidereal time of t (SiderealClock::At, LocalSiderealTime)
//   h = Store(l * 15 - ra), z = Store(sinP + cosP * cos(Store(h / R)))
//   Low when z < L - m, High when z > L + m (L = cos(90 - MinStar), m =
//   kCosineMargin), the arc cosine otherwise. R is the horizon routines'
//   57.295779513086, sinP and cosP the star's ObjectTerms.
// The double test forms t' = epoch + c * period, the day F' = nearest(t'),
// l' = (t' - F' + 0.5) * 24 * ratio - longitude / 15 + S(F' - 0.5) with S
// the same 0h UT polynomial, H' = 15 l' - ra reduced to a = |H' - 360 n|,
// and compares a with two angles fixed per star.
//
// The bound, each step an upper bound (u = 2^-53, a rounding of a value of
// magnitude X errs by at most u X):
//  (1) z and the real sinP + cosP cos(pi h_e / 180), h_e = h (1 + e) with
//      e = (180 / pi) / R - 1, |e| < 1e-13: Store(h / R) errs by at most
//      2u |h / R| (|h| <= 360 + |ra|, so at most 2u * 13 for |ra| <= 360),
//      cos by one ulp (u), the product and sum by 2^-64 each and the store
//      by u: together below 3.3e-15, taken as E1 = 1e-14.
//  (2) t' and t: |t - (epoch + c period)| <= 2^-64 |c period| + 2^-64
//      |t| + u |t|, |t' - (epoch + c period)| <= u |c period| + u |t'|:
//      Et = 2^-51 (max |c period| + max |t|) days covers both.
//  (3) The day: with Et < 0.5, F' and the exact floor(t + 0.5) differ by at
//      most one. The formula on day F + 1 instead of F differs by
//      J = S(F + 0.5) - S(F - 0.5) - 24 ratio = kGmst1 / 36525 -
//      24 (ratio - 1) + kGmst2 (2T + 1/36525) / 36525 hours, below
//      3e-10 + 2.6e-5 (2|T| + 1) / 36525 (kDayJump below checks the first
//      term); 2J is allowed.
//  (4) Roundings of l: every value either chain forms for l is below
//      M = 47 + |longitude| / 15 + 2401 Tm hours (Tm the largest |T| of the
//      candidates, T in Julian centuries from J2000); neither chain rounds
//      more than 16 times on the way (T's error is carried by S's factor
//      2400 < M), so the two differ by at most 32 u M = 2^-48 M from the
//      formula's values, beyond (2) and (3). The reductions by 24 hours
//      (exact chain) and by 360 degrees (here) are exact or one rounding
//      of a value below N.
//  (5) Roundings of h and a: values below N = 15 (M + 24) + |ra| + 360,
//      at most 8 roundings in all: 2^-50 N.
//  (6) The hour angle then differs by at most
//      Eh = 2 (15 (24.1 Et + 2J + 2^-48 M) + 2^-50 N + (360 + |ra|) e)
//      degrees from h_e (mod 360), the 2 a factor of safety.
// With x_high = (L + m + E1 - sinP) / cosP (cosP > 0), an angle y with
// |y| < acos(x_high) has cos y > x_high, so z > L + m: High. The computed
// x is made larger by its own rounding bound before the arc cosine (whose
// result, in degrees, is made smaller by 1e-12 for its rounding), so that
// highBelow = acos(x) - 1e-12 - Eh <= acos(x_high) - Eh, and a < highBelow
// gives |h_e mod 360| < acos(x_high). Likewise x_low = (L - m - E1 - sinP)
// / cosP made smaller, lowAbove = acos(x) + 1e-12 + 2 Eh, and a > lowAbove
// gives cos h_e < x_low, so z < L - m: Low (the second Eh covers a hour
// angle just past 180, whose cosine is that of 360 minus it).
// A test runs both tests over tens of millions of random candidates, many
// of them placed within a hair of MinStar, and finds no verdict that the
// exact test contradicts.

#include "predict/star_prefilter.h"

#include <cmath>
#include <cstring>

#include "astro/sidereal_time.h"

namespace dravo {
namespace {

// The day-to-day step of the 0h UT polynomial's linear term against the
// ratio of sidereal to solar time (hours; the J of (3) at T = 0).
constexpr double kDayJump = sidereal::kGmst1 / sidereal::kDaysPerCentury -
                            24 * (sidereal::kSiderealPerSolar - 1);
static_assert(kDayJump < 3e-10 && kDayJump > -3e-10);

constexpr double kUnit = 0x1p-53;
constexpr double kE1 = 1e-14;
constexpr double kLegacyRadian = 1e-13;  // bound on |e| of (1)
constexpr double kArcCosSlack = 1e-12;   // degrees
constexpr double kDegreesPerRadian = 57.29577951308232;

// Beyond these the bound is not needed (no star or site has them): the
// test is left to the exact arithmetic.
constexpr double kMaxTime = 1e7;          // days, |t|
constexpr double kMaxDegrees = 1e4;       // |longitude|, |ra|
constexpr double kMaxCyclePeriod = 1e9;   // days, |c period|

// Nearest integer of |x| < 2^51 in the default rounding: two additions
// that the compiler keeps (no reassociation is allowed) and vectorises.
constexpr double kRound = 0x1.8p52;
inline double Nearest(double x) { return (x + kRound) - kRound; }

}  // namespace

StarPrefilter PrefilterOf(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit,
                          double longitude, double raDegrees, double epoch, double period,
                          double firstCycle, double lastCycle) {
  StarPrefilter p;
  const auto sinP = static_cast<double>(terms.sinProduct);
  const auto cosP = static_cast<double>(terms.cosProduct);
  const double cyclePeriod = std::fmax(std::fabs(firstCycle), std::fabs(lastCycle)) * period;
  const double maxTime =
      std::fmax(std::fabs(epoch + firstCycle * period), std::fabs(epoch + lastCycle * period)) + 1;
  if (!limit.usable || !(cosP > 0) || !std::isfinite(sinP) || !std::isfinite(cosP) ||
      !(period > 0) || !(std::fabs(longitude) <= kMaxDegrees) ||
      !(std::fabs(raDegrees) <= kMaxDegrees) || !(maxTime <= kMaxTime) ||
      !(cyclePeriod <= kMaxCyclePeriod)) {
    return p;
  }
  const double ra = std::fabs(raDegrees);
  const double centuries = (maxTime + sidereal::kJ2000) / sidereal::kDaysPerCentury + 1;
  const double timeError = 4 * kUnit * (cyclePeriod + maxTime);
  const double dayJump = 3e-10 + 2.6e-5 * (2 * centuries + 1) / sidereal::kDaysPerCentury;
  const double hours = 47 + std::fabs(longitude) / 15 + 2401 * centuries;
  const double degrees = 15 * (hours + 24) + ra + 360;
  const double angleError =
      2 * (15 * (24.1 * timeError + 2 * dayJump + 32 * kUnit * hours) + 8 * kUnit * degrees +
           (360 + ra) * kLegacyRadian);

  // The cosines of the hour angle at the two edges, each moved outward by
  // its rounding: the numerator (four roundings below 3) and the division.
  const double xHigh = (limit.cosine + horizon::kCosineMargin + kE1 - sinP) / cosP;
  const double xLow = (limit.cosine - horizon::kCosineMargin - kE1 - sinP) / cosP;
  const double xHighUp = xHigh + (1e-14 / cosP + 4 * kUnit * std::fabs(xHigh));
  const double xLowDown = xLow - (1e-14 / cosP + 4 * kUnit * std::fabs(xLow));

  const double inf = HUGE_VAL;
  if (xHighUp >= 1) {
    p.highBelow = -inf;  // never surely high
  } else if (xHighUp <= -1) {
    p.highBelow = inf;  // high at every hour angle
  } else {
    p.highBelow = std::acos(xHighUp) * kDegreesPerRadian - kArcCosSlack - angleError;
  }
  if (xLowDown > 1) {
    p.lowAbove = -inf;  // low at every hour angle
  } else if (xLowDown <= -1) {
    p.lowAbove = inf;  // never surely low
  } else {
    p.lowAbove = std::acos(xLowDown) * kDegreesPerRadian + kArcCosSlack + 2 * angleError;
  }
  p.usable = true;
  p.epoch = epoch;
  p.period = period;
  p.raDegrees = raDegrees;
  p.longitudeHours = longitude / 15;
  return p;
}

StarPrefilter OverWindows(StarPrefilter star, double windowDays) {
  // The sidereal rate, 360.9856473662862 degrees per UT day, taken a
  // little high; the slack far above the steps and roundings it holds.
  constexpr double kDegreesPerDay = 360.98565;
  constexpr double kSlackDegrees = 4e-6;
  constexpr double kLongestWindow = 10;  // days
  if (!(windowDays >= 0 && windowDays <= kLongestWindow)) return {};
  const double degrees = windowDays / 2 * kDegreesPerDay + kSlackDegrees;
  star.highBelow -= degrees;
  star.lowAbove += degrees;
  return star;
}

namespace {

// Candidates whose verdicts one pass of the loop below forms: a fixed
// count, so that the vectorised loop needs no remainder, and small, so that
// a star of few candidates computes few more than it has.
constexpr std::size_t kChunk = 64;

// The verdicts of kChunk candidates of cycle numbers firstCycle,
// firstCycle + 0.5, ...: a loop of fixed length without branches, which the
// compiler vectorises; built for several instruction sets, the one the
// processor has chosen when the program starts. Every operation is an
// IEEE double operation rounded to nearest (no contraction into fused
// multiply-adds is allowed), so each set gives the same verdicts.
#ifdef DRAVO_TARGET_CLONES
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void PrefilterBlock(const StarPrefilter& star, double firstCycle, uint8_t* verdicts) {
  using sidereal::kDaysPerCentury;
  using sidereal::kGmst0;
  using sidereal::kGmst1;
  using sidereal::kGmst2;
  using sidereal::kJ2000;
  const double epoch = star.epoch;
  const double period = star.period;
  const double ra = star.raDegrees;
  const double longitudeHours = star.longitudeHours;
  const double highBelow = star.highBelow;
  const double lowAbove = star.lowAbove;
  constexpr double perCentury = 1 / kDaysPerCentury;
  for (int k = 0; k < static_cast<int>(kChunk); ++k) {
    const double cycle = firstCycle + 0.5 * static_cast<double>(k);
    const double t = epoch + cycle * period;
    const double day = Nearest(t);
    const double d0 = day - 0.5;
    const double centuries = (d0 - kJ2000) * perCentury;
    const double s0 = (centuries * kGmst1 + kGmst0) + (centuries * kGmst2) * centuries;
    const double u = (t - d0) * 24;
    const double l = (u * sidereal::kSiderealPerSolar - longitudeHours) + s0;
    const double h = l * 15 - ra;
    const double a = std::fabs(h - 360 * Nearest(h * (1.0 / 360)));
    verdicts[k] = static_cast<uint8_t>(2 - static_cast<int>(a < highBelow) -
                                       2 * static_cast<int>(a > lowAbove));
  }
}

}  // namespace

void PrefilterCandidates(const StarPrefilter& star, double firstCycle, std::size_t count,
                         StarVerdict* out) {
  auto* verdicts = reinterpret_cast<uint8_t*>(out);
  std::size_t done = 0;
  for (; count - done >= kChunk; done += kChunk) {
    PrefilterBlock(star, firstCycle + 0.5 * static_cast<double>(done), verdicts + done);
  }
  if (done < count) {
    uint8_t rest[kChunk];
    PrefilterBlock(star, firstCycle + 0.5 * static_cast<double>(done), rest);
    std::memcpy(verdicts + done, rest, count - done);
  }
}

}  // namespace dravo
