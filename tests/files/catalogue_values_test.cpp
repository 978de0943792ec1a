// Catalogue values one cell at a time: right ascensions and declinations
// in every form exports write them, with their ranges, and epochs full or
// reduced, read to the last bit.

#include "files/catalogue_values.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "algol_reference.h"

namespace dravo {
namespace {

TEST(CatalogueValues, RightAscensions) {
  struct Case {
    const char* text;
    RaDecimalUnit unit;
    CatalogueReason reason;
    double hours;
  };
  // The unit argument matters only for a plain decimal. Sexagesimal text without letters is read
  // as hours even when the unit is Degrees, and a leading "d" part makes it degrees even when the
  // unit is Hours: 47d02m32s is 47.0422 / 15 = 3.1361 hours. A full circle is accepted and becomes
  // 0, but anything beyond it is refused. Minutes and seconds must stay below 60, so "03 60 00" is
  // not read as 4 hours.
  const Case cases[] = {
      {"47.0422083", RaDecimalUnit::Degrees, CatalogueReason::None, 47.0422083 / 15},
      {"3.1361472", RaDecimalUnit::Hours, CatalogueReason::None, 3.1361472},
      {"03 08 10.13", RaDecimalUnit::Degrees, CatalogueReason::None, kAlgolRaHours},
      {"03:08:10.13", RaDecimalUnit::Degrees, CatalogueReason::None, kAlgolRaHours},
      {"3h08m10.13s", RaDecimalUnit::Degrees, CatalogueReason::None, kAlgolRaHours},
      {" 3h 08m 10.13s ", RaDecimalUnit::Degrees, CatalogueReason::None, kAlgolRaHours},
      {"03 08.5", RaDecimalUnit::Degrees, CatalogueReason::None, 3.0 + 8.5 / 60},
      {"47d02m32s", RaDecimalUnit::Hours, CatalogueReason::None, (47.0 + 2.0 / 60 + 32.0 / 3600) / 15},
      {"+0", RaDecimalUnit::Degrees, CatalogueReason::None, 0},
      {"359.9999", RaDecimalUnit::Degrees, CatalogueReason::None, 359.9999 / 15},
      {"23 59 59.99", RaDecimalUnit::Degrees, CatalogueReason::None, 24 - 0.01 / 3600},
      {"360", RaDecimalUnit::Degrees, CatalogueReason::None, 0},  // the circle closes: 0 h
      {"360.001", RaDecimalUnit::Degrees, CatalogueReason::RaDegreesOutOfRange, 0},
      {"-1.5", RaDecimalUnit::Degrees, CatalogueReason::RaDegreesOutOfRange, 0},
      {"24", RaDecimalUnit::Hours, CatalogueReason::None, 0},
      {"24 00 00.0", RaDecimalUnit::Degrees, CatalogueReason::None, 0},
      {"24 00 00.1", RaDecimalUnit::Degrees, CatalogueReason::RaHoursOutOfRange, 0},
      {"03 60 00", RaDecimalUnit::Degrees, CatalogueReason::MinutesTooLarge, 0},
      {"03 08 60", RaDecimalUnit::Degrees, CatalogueReason::SecondsTooLarge, 0},
      {"03.5 08 10", RaDecimalUnit::Degrees, CatalogueReason::BadRightAscension, 0},
      {"03:08:", RaDecimalUnit::Degrees, CatalogueReason::BadRightAscension, 0},
      {"3m08h", RaDecimalUnit::Degrees, CatalogueReason::BadRightAscension, 0},
      {"03 08 10 11", RaDecimalUnit::Degrees, CatalogueReason::BadRightAscension, 0},
      {"3.1.4", RaDecimalUnit::Degrees, CatalogueReason::BadRightAscension, 0},
      {"nan", RaDecimalUnit::Degrees, CatalogueReason::BadRightAscension, 0},
      {"1e400", RaDecimalUnit::Degrees, CatalogueReason::NumberOutOfRange, 0},
      {"  ", RaDecimalUnit::Degrees, CatalogueReason::Empty, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The start value lies outside the valid range, so a parser that reported success without
    // storing a result would fail the comparison below.
    double hours = -1;
    EXPECT_EQ(ParseRightAscension(c.text, c.unit, hours), c.reason);
    // The result is compared only on success. The 0 in the refused cases is a filler that nothing
    // reads.
    if (c.reason == CatalogueReason::None) {
      // The tolerance is tight enough to tell 23 59 59.99 from 24 hours, which are about 2.8e-6
      // hours apart.
      EXPECT_NEAR(hours, c.hours, kAngleTolerance);
    }
  }
}

TEST(CatalogueValues, Declinations) {
  struct Case {
    const char* text;
    CatalogueReason reason;
    double degrees;
  };
  // Both poles are included, but one arc second more, 90.00028 degrees, is refused. Hour letters
  // are not accepted for a declination. Some literals are split after their escapes because the
  // digits that follow, as in "57" or "00", would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"+40 57 20.4", CatalogueReason::None, kAlgolDec},
      {"40:57:20.4", CatalogueReason::None, kAlgolDec},
      {"40d57m20.4s", CatalogueReason::None, kAlgolDec},
      {"40\xC2\xB0" "57'20.4\"", CatalogueReason::None, kAlgolDec},
      {"-05:21:13", CatalogueReason::None, -(5 + 21.0 / 60 + 13.0 / 3600)},
      // The sign belongs to the whole angle, not to the degrees.
      {"-00 30 00", CatalogueReason::None, -0.5},
      {"\xE2\x88\x92" "00 30 00", CatalogueReason::None, -0.5},
      {"- 00 17 56.7", CatalogueReason::None, -(17.0 / 60 + 56.7 / 3600)},
      {"-12.5", CatalogueReason::None, -12.5},
      {"+90", CatalogueReason::None, 90},
      {"-90 00 00", CatalogueReason::None, -90},
      {"+95 00 00", CatalogueReason::DecOutOfRange, 0},
      {"90 00 01", CatalogueReason::DecOutOfRange, 0},
      {"-90.0001", CatalogueReason::DecOutOfRange, 0},
      {"40 61 00", CatalogueReason::MinutesTooLarge, 0},
      {"--5", CatalogueReason::BadDeclination, 0},
      {"3h00m", CatalogueReason::BadDeclination, 0},
      {"north", CatalogueReason::BadDeclination, 0},
      {"", CatalogueReason::Empty, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -1, so a result that was never stored cannot pass for a correct one.
    double degrees = -1;
    EXPECT_EQ(ParseDeclination(c.text, degrees), c.reason);
    if (c.reason == CatalogueReason::None) {
      EXPECT_NEAR(degrees, c.degrees, kAngleTolerance);
    }
  }
}

TEST(CatalogueValues, Epochs) {
  struct Case {
    const char* text;
    double offset;
    CatalogueReason reason;
    double reduced;
  };
  // The offset is added to a reduced date only: 5528.105 + 50000 and 55527.605 + 0.5 both give
  // 55528.105, while a full date ignores it. The range is checked after the addition, so 99999.9
  // with an offset of 50000 is refused, although it would pass alone. The whole cell has to be a
  // decimal number, which rules out hexadecimal and a trailing "HJD".
  const Case cases[] = {
      {"2455528.105", 0, CatalogueReason::None, kAlgolEpoch},
      {"55528.105", 0, CatalogueReason::None, kAlgolEpoch},
      {"+2455528.105", 0, CatalogueReason::None, kAlgolEpoch},
      {"2.455528105e6", 0, CatalogueReason::None, kAlgolEpoch},
      {"5528.105", 50000, CatalogueReason::None, kAlgolEpoch},   // JD - 2450000
      {"55527.605", 0.5, CatalogueReason::None, kAlgolEpoch},    // MJD
      {"2455528.105", 50000, CatalogueReason::None, kAlgolEpoch},  // full wins over the origin
      {"245552.8105", 0, CatalogueReason::EpochOutOfRange, 0},  // neither full nor reduced
      {"2600000", 0, CatalogueReason::EpochOutOfRange, 0},
      {"-5", 0, CatalogueReason::EpochOutOfRange, 0},
      {"99999.9", 50000, CatalogueReason::EpochOutOfRange, 0},
      {"inf", 0, CatalogueReason::NotFinite, 0},
      {"nan", 0, CatalogueReason::NotANumber, 0},
      {"0x1p3", 0, CatalogueReason::NotANumber, 0},
      {"55528.105 HJD", 0, CatalogueReason::NotANumber, 0},
      {"", 0, CatalogueReason::Empty, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double reduced = -1;
    EXPECT_EQ(ParseJulianEpoch(c.text, c.offset, reduced), c.reason);
    if (c.reason == CatalogueReason::None) {
      EXPECT_NEAR(reduced, c.reduced, 1e-9);
    }
  }
}

// A full Julian date and its reduced form must give the very same double:
// the last digits of a 7-digit date are what a subtraction in double loses.
TEST(CatalogueValues, FullAndReducedEpochsAgreeToTheLastBit) {
  // Mismatches are counted instead of reported one by one, so a loss of precision gives one
  // failure and not thousands.
  int mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    // The remainder is taken before the sum, so days run from 40000 to 69999. They always have
    // five digits, and putting "24" in front gives a full date within the accepted range.
    const unsigned day = 40000u + static_cast<unsigned>(i) * 7u % 30000u;
    // The product reaches about 2e10, more than 32 bits hold, hence the wider type.
    const unsigned long long fraction = 1000003ULL * static_cast<unsigned long long>(i) % 100000000ULL;
    char digits[16];
    // Padding with zeros keeps the decimal places right: for i = 1 the fraction 1000003 becomes
    // "01000003", and the texts are 40007.01000003 and 2440007.01000003.
    std::snprintf(digits, sizeof digits, "%08llu", fraction);
    const std::string reducedText = std::to_string(day) + "." + digits;
    const std::string fullText = "24" + reducedText;
    double expected = 0;
    // The reference is the double nearest to the reduced text. Near 2440007 doubles lie about
    // 4.7e-10 apart, near 40007 about 7.3e-12, so a full date that went through a double first
    // would already have lost the digits compared here.
    std::from_chars(reducedText.data(), reducedText.data() + reducedText.size(), expected);
    double reduced = 0;
    ASSERT_EQ(ParseJulianEpoch(fullText, 0, reduced), CatalogueReason::None) << fullText;
    if (reduced != expected) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace dravo
