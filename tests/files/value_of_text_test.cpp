// ValueOfText and RoundToInteger at their boundaries.

#include "files/value_of_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace dravo {
namespace {

// Checks how text becomes a double and how a double becomes a 16-bit integer. Tables fix the rules
// by example; random sweeps then compare the reading with std::from_chars and with a second
// spelling of the same number. For ValueOfText an empty optional means overflow: text without
// digits gives 0, and so does a number too small for a double. Values are compared exactly, with
// no tolerance. The seeds are fixed, so a failing text comes back on the next run.
constexpr std::optional<double> kOverflow = std::nullopt;

TEST(ValueOfText, Decimal) {
  struct Case {
    std::string text;
    std::optional<double> value;
    const char* why;
  };
  // At most 18 significant digits count, from the first nonzero one. Of the 20 digits in
  // 12345678901234567890 the last two are cut but keep their place, which gives 123456789012345678
  // * 100. An exponent too long for any integer must still act as huge and not wrap round, or
  // 1e99999999999999999999 could come out finite.
  const Case cases[] = {
      {"", 0, "the empty text"},
      {"abc", 0, "no digits"},
      {"-", 0, "a sign alone"},
      {".", 0, "a point alone"},
      {"E5", 0, "an exponent without digits before it"},
      {"122.50515", 122.50515, "plain decimal, correctly rounded"},
      {"0.1", 0.1, "correctly rounded"},
      {"1 2 3", 123, "blanks between digits are skipped"},
      {" \t1\r\n2 ", 12, "tab, CR and LF are blanks too"},
      {"- 5", -5, "blank after the sign"},
      {".05", 0.05, "no digit before the point"},
      {"+.5", 0.5, "plus sign"},
      {"-8.5D0", -8.5, "D exponent"},
      {"2d3", 2000, "lower-case d"},
      {"2E-3", 0.002, "negative exponent"},
      {"1e+3", 1000, "signed exponent"},
      {"1e", 1, "exponent letter with no digits"},
      {"1e-", 1, "exponent sign with no digits"},
      {"12abc", 12, "stops at the first misfit"},
      {"1.2.3", 1.2, "a second point is a misfit"},
      {"1e5e3", 1e5, "a second exponent is a misfit"},
      {"7,5", 7, "a comma is a misfit"},
      {"\"12\"", 0, "a quote first is a misfit"},
      {"00000000000000000000001", 1, "leading zeros are not significant"},
      {"0.000000000000000000001234", 1.234e-21, "nor zeros after the point"},
      {"9007199254740993.001", 9007199254740992.0,
       "19 digits: the 19th is cut, leaving the exact tie 2^53+1, which goes to even"},
      {"9007199254740993.01", 9007199254740994.0, "18 digits: just above the tie"},
      {"12345678901234567890", 12345678901234567800.0, "cut digits before the point keep their place"},
      {"1.7976931348623157e308", DBL_MAX, "the largest double"},
      {"1.8e308", kOverflow, "just beyond the largest double"},
      {"-1e400", kOverflow, "beyond the range, negative"},
      {"1e400", kOverflow, "beyond the range"},
      {"1e99999999999999999999", kOverflow, "an exponent beyond any integer"},
      {"1e-400", 0, "too small: 0, not a failure"},
      {"1e-99999999999999999999", 0, "too small, exponent beyond any integer"},
      {"4.9406564584124654e-324", 4.9406564584124654e-324, "the smallest subnormal"},
      {"0e99999", 0, "zero with a huge exponent is zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SCOPED_TRACE("text: " + c.text);
    const std::optional<double> got = ValueOfText(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.value) << std::hexfloat << *got;
    }
  }
}

TEST(ValueOfText, ZeroIsPositive) {
  for (const char* text : {"-0", "-0.000", "-1e-400", "-abc"}) {
    SCOPED_TRACE(text);
    const std::optional<double> got = ValueOfText(text);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 0);
    // The sign bit has to be tested by itself, because -0 == 0 holds and the line above would
    // accept either.
    EXPECT_FALSE(std::signbit(*got));
  }
}

TEST(ValueOfText, HexadecimalAndOctal) {
  struct Case {
    std::string text;
    std::optional<double> value;
    const char* why;
  };
  // The cases near the limit have 256 hexadecimal digits, 1024 bits. Thirteen F and the top bit of
  // the next digit fill the 53 bits of a double. In B (1011) the rest is 011, less than half, and
  // is dropped; in C (1100) it is 100, an exact tie, and as the 53 bits are all ones the even
  // neighbour is 2^1024, an overflow. In octal each digit is three bits, so a 1 with 341 zeros is
  // 2^1023.
  const Case cases[] = {
      {"&HFF", 255, "hexadecimal"},
      {"&hff", 255, "letters in either case"},
      {"& H 1 0", 16, "blanks skipped here too"},
      {"&HFFFF", 65535, "a plain non-negative integer, not 16-bit -1"},
      {"&H00000000000000000000001", 1, "leading zeros"},
      {"&HFFFFFFFFFFFFF800", 18446744073709549568.0, "64 bits, exact"},
      {"&H1G", 1, "stops at a misfit"},
      {"&H", 0, "no digits"},
      {"&H-1", 0, "no sign in hexadecimal"},
      {"&O17", 15, "octal with O"},
      {"&17", 15, "octal with the ampersand alone"},
      {"&O78", 7, "8 is a misfit"},
      {"&9", 0, "no octal digit"},
      {"&", 0, "the ampersand alone"},
      {"1" + std::string(255, '0'), 1e255, "(decimal, for contrast)"},
      {"&H1" + std::string(255, '0'), std::ldexp(1.0, 1020), "16^255 = 2^1020 is finite"},
      {"&H" + std::string(256, 'F'), kOverflow, "2^1024 - 1 rounds beyond the largest double"},
      {"&HFFFFFFFFFFFFF8" + std::string(242, '0'), DBL_MAX, "the largest double, exact"},
      {"&HFFFFFFFFFFFFFB" + std::string(242, '0'), DBL_MAX, "below the tie: the largest double"},
      {"&HFFFFFFFFFFFFFC" + std::string(242, '0'), kOverflow, "the tie rounds beyond it"},
      {"&H1" + std::string(256, '0'), kOverflow, "257 digits"},
      {"&O1" + std::string(341, '0'), std::ldexp(1.0, 1023), "8^341 = 2^1023"},
      {"&O2" + std::string(341, '0'), kOverflow, "2^1024"},
      {"&O1" + std::string(400, '0'), kOverflow, "far too many digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::optional<double> got = ValueOfText(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.value) << std::hexfloat << *got;
    }
  }
}

// Every decimal of up to 18 digits converts to the nearest double: random
// mantissas and exponents against the library's correctly rounded reading.
TEST(ValueOfText, NearestDoubleSweep) {
  // The standard fixes the engine's sequence, and % is used in place of a library distribution,
  // whose results may differ, so each platform tests the same texts.
  std::mt19937_64 random(4711);
  for (int i = 0; i < 200000; ++i) {
    // From 1 to 18 digits: a 19th would be cut, and the result could then differ from from_chars.
    const int digits = 1 + static_cast<int>(random() % 18);
    std::string mantissa;
    for (int k = 0; k < digits; ++k) mantissa += static_cast<char>('0' + random() % 10);
    // Exponents run from -40 to 39, so a value stays below 1e57 and neither overflows nor
    // vanishes; a missing result is therefore an error.
    const int exponent = static_cast<int>(random() % 80) - 40;
    const std::string text = mantissa + "e" + std::to_string(exponent);
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const std::optional<double> got = ValueOfText(text);
    ASSERT_TRUE(got) << text;
    ASSERT_EQ(*got, expected) << text;
  }
}

// Plain spellings (sign, leading zeros, digits with a point anywhere, up to
// 24 digits, so that some are cut) read bit for bit as the same text with
// blanks, which takes the full reading, and as the library's correctly
// rounded reading where no digit is cut.
TEST(ValueOfText, PlainSpellingsAsWithBlanks) {
  std::mt19937_64 random(1861);
  const char* const signs[] = {"", "-", "+"};
  for (int i = 0; i < 200000; ++i) {
    std::string digits(random() % 4, '0');
    const std::size_t count = 1 + random() % 24;
    for (std::size_t k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
    // Two more values than digits: 0 to size place the point, from before the first digit to after
    // the last, and size + 1 leaves it out.
    const std::size_t point = random() % (digits.size() + 2);
    if (point <= digits.size()) digits.insert(point, ".");
    const std::string text = signs[random() % 3] + digits;
    SCOPED_TRACE(text);
    const std::optional<double> got = ValueOfText(text);
    const std::optional<double> blanked = ValueOfText(" " + text + " ");
    ASSERT_TRUE(got && blanked);
    // Comparing bits also tells -0 from +0, which == would not.
    ASSERT_EQ(std::bit_cast<uint64_t>(*got), std::bit_cast<uint64_t>(*blanked));
    const std::size_t first = digits.find_first_not_of("0.");
    // Counts from the first nonzero digit to the end, less a point on the way. "0120.5" has 6 - 1
    // - 1 = 4; in ".0012" the point comes earlier and is not subtracted, so 5 - 3 = 2. Trailing
    // zeros count too.
    const std::size_t significant =
        first == std::string::npos ? 0 : digits.size() - first - (digits.find('.', first) != std::string::npos);
    if (significant <= 18) {
      double expected = 0;
      // from_chars accepts a minus sign but no plus, so the plus is removed first.
      const std::string plain = text[0] == '+' ? text.substr(1) : text;
      std::from_chars(plain.data(), plain.data() + plain.size(), expected);
      ASSERT_EQ(*got, expected + 0.0);  // a zero is +0
    }
  }
}

// Never a crash, never a hang, whatever the bytes: random texts drawn from
// the characters that matter, plus long runs.
TEST(ValueOfText, AnyTextGivesAResult) {
  const std::string alphabet = "0123456789+-.eEdDhHoO&\t\r\n xyzF\"\x1a";
  std::mt19937 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::optional<double> got = ValueOfText(text);
    if (got) {
      EXPECT_TRUE(std::isfinite(*got)) << text;
    }
  }
  // Long runs test the digit counts: a million nines overflow, while a million zeros must not push
  // out the 1 after them in octal.
  EXPECT_FALSE(ValueOfText(std::string(1'000'000, '9')));
  EXPECT_EQ(ValueOfText("0." + std::string(1'000'000, '0') + "1"), 0.0);
  EXPECT_EQ(ValueOfText("&O" + std::string(1'000'000, '0') + "1"), 1.0);
}

TEST(RoundToInteger, HalvesToEvenAndRange) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    std::optional<int16_t> value;
    const char* why;
  };
  // The range applies to the rounded value: 32767.4 fits as 32767, 32767.5 goes to 32768 and does
  // not, and -32768.5 fits because its even neighbour is -32768. For 0.49999999999999994, adding a
  // half and taking the floor would give 1, since the sum itself rounds to 1. NaN compares false
  // with everything, so a check that only looks for values outside the range would let it through.
  const Case cases[] = {
      {7.5, 8, "half to even, up"},
      {8.5, 8, "half to even, down"},
      {-2.5, -2, "negative half to even"},
      {-3.5, -4, "negative half to even, away"},
      {-0.5, 0, "minus a half"},
      {2.4, 2, "below the half"},
      {2.6, 3, "above the half"},
      {0.49999999999999994, 0, "just below a half"},
      {-7.0, -7, "an integer"},
      {32767.4, 32767, "top of the range"},
      {32767.5, std::nullopt, "rounds to 32768"},
      {-32768.5, -32768, "rounds to the even -32768"},
      {-32768.500000000004, std::nullopt, "rounds to -32769"},
      {1e300, std::nullopt, "far out"},
      {kNaN, std::nullopt, "not a number"},
      {kInf, std::nullopt, "infinity"},
      {-kInf, std::nullopt, "minus infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RoundToInteger(c.x), c.value) << c.x;
  }
}

}  // namespace
}  // namespace dravo
