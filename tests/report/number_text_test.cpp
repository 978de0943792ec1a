// The number-to-text rules: NumberText, PrintedNumber, FormattedNumber.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "report/number_text.h"

namespace dravo {
namespace {

// Pins the text forms of numbers by comparing whole strings, so blanks and sign characters count
// as much as digits. Most rules sit in tables of a value, its expected text and the reason, and
// the loop hands the reason to SCOPED_TRACE so that a failing row names itself. The double and
// fixed-field tables share one row type; the float table has its own, because the argument's type
// selects the rule under test. A random sweep complements the fixed rows with a round trip through
// strtod.
struct DoubleCase {
  double value;
  const char* text;
  const char* why;
};

TEST(NumberTextDouble, SixteenDigitsNoLeadingZeroExponentD) {
  // What decides between the fixed and the exponent form is how many decimals the digits need, not
  // the size of the value alone. 0.001 needs three and stays fixed, while 0.01234567890123456 is
  // larger but has its last digit at the seventeenth decimal and so takes the exponent.
  const DoubleCase cases[] = {
      {51234.76543217812, " 51234.76543217812", "sixteen digits in full"},
      {0.05, " .05", "no 0 before the point"},
      {37, " 37", "a whole value has no point"},
      {-8.5, "-8.5", "minus as the sign character"},
      {1.5e-20, " 1.5D-20", "exponent form, two-digit exponent"},
      {0, " 0", "zero is the single digit 0"},
      {-0.0, " 0", "negative zero is not negative"},
      {122.50515, " 122.50515", "the default longitude"},
      {0.1, " .1", "the binary error is below the sixteenth digit"},
      {1.0 / 3.0, " .3333333333333333", "cut at sixteen digits"},
      {2.0 / 3.0, " .6666666666666666", "nearest, 0.66666666666666663"},
      {1e15, " 1000000000000000", "sixteen integer digits stay fixed"},
      {1e16, " 1D+16", "seventeen integer digits need the exponent"},
      {-1.5e100, "-1.5D+100", "three-digit exponent"},
      {1e-16, " .0000000000000001", "|e| = 16 still fixed"},
      {1e-17, " 1D-17", "|e| = 17 needs the exponent"},
      {0.01234567890123456, " 1.234567890123456D-02", "last digit at 10^-17"},
      {0.001, " .001", "zeros after the point"},
      {1234567890123456.5, " 1234567890123456", "a tie goes to the even neighbour"},
      {1234567890123457.5, " 1234567890123458", "a tie goes to the even neighbour (up)"},
      {-51234.5, "-51234.5", "one decimal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(NumberText(c.value), c.text) << "value %.17g = " << c.value;
  }
}

// Over many magnitudes the text reads back as the 16-digit decimal of the
// value, never starts with a 0 and never holds more than 16 digits.
TEST(NumberTextDouble, SweepReadsBackAsTheSixteenDigitDecimal) {
  // The fixed seed repeats the engine's sequence, so a failing value comes up again on the next
  // run with the same standard library.
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-25, 25);
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    std::string text = NumberText(value);
    SCOPED_TRACE(text);
    ASSERT_TRUE(text[0] == ' ' || text[0] == '-');
    if (text != " 0") {
      ASSERT_NE(text[1], '0');
    }
    int digits = 0;
    // The loop changes the text in place, because strtod does not read D as an exponent mark: "
    // 1.5D-20" becomes " 1.5e-20" with two digits counted. Stopping there keeps the exponent's
    // digits out of the count.
    for (char& ch : text) {
      if (ch == 'D') {
        ch = 'e';
        break;
      }
      if (ch >= '0' && ch <= '9') ++digits;
    }
    ASSERT_LE(digits, 16);
    char sixteen[64];
    std::snprintf(sixteen, sizeof sixteen, "%.15e", value);
    // %.15e writes one digit before the point and fifteen after it, sixteen in all. Both texts go
    // through strtod, so the comparison can be exact.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(sixteen, nullptr)) << sixteen;
  }
}

TEST(NumberTextFloat, SevenDigitsAfterSixteenExponentE) {
  const struct {
    // This must stay a float: widened to double, 0.1f would show its binary error as
    // .1000000014901161 instead of .1.
    float value;
    const char* text;
    const char* why;
  } cases[] = {
      {0.1f, " .1", "0.100000001490116 rounds to .1"},
      {13.0f, " 13", "a whole second"},
      {60.0f, " 60", "second 60"},
      {9.0f, " 9", "one digit"},
      {1.5e-20f, " 1.5E-20", "exponent form with E"},
      {3.14159265f, " 3.141593", "seven digits"},
      {1234567.0f, " 1234567", "seven integer digits stay fixed"},
      {1e7f, " 1E+07", "eight integer digits need the exponent"},
      {1234568.5f, " 1234569", "half away from zero, not to even"},
      {-2.5f, "-2.5", "negative"},
      {0.0f, " 0", "zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

TEST(NumberTextInteger, SignCharacterThenDigits) {
  EXPECT_EQ(NumberText(7LL), " 7");
  EXPECT_EQ(NumberText(0LL), " 0");
  EXPECT_EQ(NumberText(-10LL), "-10");
  EXPECT_EQ(NumberText(32767LL), " 32767");
  // The magnitude of this value is one more than long long can hold, so simply negating it before
  // writing the digits would overflow.
  EXPECT_EQ(NumberText(std::numeric_limits<long long>::min()), "-9223372036854775808");
  EXPECT_EQ(PrintedNumber(7LL), " 7 ");
  EXPECT_EQ(PrintedNumber(122.50515), " 122.50515 ");
}

TEST(NumberTextDouble, NonFiniteValuesGiveShortWords) {
  EXPECT_EQ(NumberText(std::numeric_limits<double>::quiet_NaN()), " NaN");
  EXPECT_EQ(NumberText(-std::numeric_limits<double>::infinity()), "-Inf");
  EXPECT_EQ(FormattedNumber(std::numeric_limits<double>::infinity()), "%Inf");
}

TEST(FormattedNumber, FieldOfSixWithPercentForms) {
  // A result longer than six characters is written in full behind a percent sign. The sign counts
  // as a position: 12345678 still fits the eight allowed before the point, but -12345678 needs
  // nine and changes to the exponent form.
  const DoubleCase cases[] = {
      {-10, " -10.0", "minus right before the digits"},
      {30, "  30.0", "the default star elevation"},
      {-10.05, " -10.1", "the 16-digit -10.05, half away from zero"},
      {0.5, "   0.5", "a 0 before the point"},
      {-0.04, "  -0.0", "negative value rounding to zero keeps its minus"},
      {1234.56, "1234.6", "four integer digits fill the field"},
      {-1234.5, "%-1234.5", "sign and digits need five positions"},
      {12345, "%12345.0", "five integer digits"},
      {0.35, "   0.4", "rounded from the decimal .35, not from 0.34999999999999998"},
      {0.05, "   0.1", "half away from zero"},
      {0.04, "   0.0", "rounds to zero"},
      {0, "   0.0", "zero"},
      {9999.95, "%10000.0", "rounding carries into a fifth digit"},
      {12345678, "%12345678.0", "eight positions are still written in full"},
      {-12345678, "%-1.2345678D+07", "nine positions: exponent form"},
      {123456789, "%1.23456789D+08", "nine digits: exponent form"},
      {1e300, "%1D+300", "huge value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FormattedNumber(c.value), c.text) << "value " << c.value;
  }
}

}  // namespace
}  // namespace dravo
