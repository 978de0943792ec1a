#pragma once

// The value parsers of the catalogue reader: numbers, right ascensions,
// declinations and Julian-date epochs as observers' catalogue exports write
// them. Each parser takes one field's text (surrounding blanks ignored) and
// gives the value in the program's units, or the reason it was refused.
// The words a user sees for each reason are in one table
// (CatalogueReasonText, in messages/catalogue_messages.cpp).

#include <string_view>

namespace dravo {

// Why a value or a row of a catalogue was refused.
enum class CatalogueReason {
  None,               // accepted
  Empty,              // a required value is empty
  NotANumber,         // not a decimal number (or "nan")
  NotFinite,          // "inf"
  NumberOutOfRange,   // beyond what a double holds
  BadRightAscension,  // neither a decimal nor a sexagesimal right ascension
  BadDeclination,     // neither a decimal nor a sexagesimal declination
  MinutesTooLarge,    // sexagesimal minutes of 60 or more
  SecondsTooLarge,    // sexagesimal seconds of 60 or more
  RaHoursOutOfRange,  // outside 0 h to 24 h
  RaDegreesOutOfRange,  // outside 0 to 360 degrees
  DecOutOfRange,      // outside -90 to +90 degrees
  EpochOutOfRange,    // neither a full nor a reduced Julian date
  PeriodNotPositive,  // period 0 or negative
  DurationNotPositive,   // duration 0 or negative
  DurationNotBelowPeriod,  // duration as long as the period or longer
  Phase2OutOfRange,   // secondary phase outside (0, 1)
  NameNotUtf8,        // the name is not valid UTF-8
  NameHasControl,     // the name holds a control character
  TooFewFields,       // the row has fewer fields than the header
  TooManyFields,      // the row has more (non-empty) fields than the header
  UnclosedQuote,      // a quoted field runs to the end of the file
  TextAfterQuote,     // something other than a comma or line end follows a closing quote
  FrequencyNotPositive,  // frequency 0 or negative
  BadSign,            // a sign column holding other than +, - or nothing
  BadComponent,       // not ALL, PRI, SEC, P, S, I or II
  BadTimeScale,       // not JD, HJD, BJD or BJD_TDB
  EquinoxNotJ2000,    // coordinates for another equinox than 2000
  ErrorNegative,      // an error below 0
  QuadraticTooLarge,  // |Q| beyond kMaxQuadraticPerPeriod of the period (a mass ratio?)
  BadMagnitude,       // not a number, optionally followed by its band ("10.38 V")
  MagnitudeOutOfRange,  // outside -2 to 30 mag
  MinBrighterThanMax, // the magnitude at minimum is smaller than the one at maximum
  DepthOutOfRange,    // beyond 10 mag, or a fraction of the light outside 0 to 1
  BandsDisagree,      // the value's band is not the column's
  PriorityNegative,   // a priority below 0
  RangeBesideMinimum, // a range "10.4 - 11.0" in the maximum's column beside a minimum's own
};

// How a decimal right ascension (one number, no unit letter) is read.
enum class RaDecimalUnit { Degrees, Hours };

// A decimal number: optional sign (+, - or the Unicode minus U+2212), then
// what std::from_chars reads in general format ("12", "-0.5", ".5", "1e3").
// Anything after the number, hexadecimal, NaN and infinities are refused.
// Blanks (space, tab) around it are ignored. An empty text is Empty.
CatalogueReason ParseCatalogueNumber(std::string_view text, double& value);

// A right ascension into decimal hours, 0 <= hours < 24:
//  - one number without a unit letter: in `decimalUnit` (degrees / 15, or hours);
//  - sexagesimal hours, two or three parts split by blanks, colons or the
//    letters h m s: "03 08 10.13", "03:08:10.13", "3h08m10.13s", "03 08.2";
//    a first part marked d or the degree sign is in degrees instead
//    ("47d02m31s"). Only the last part may have a fraction; minutes and
//    seconds must be below 60. A full circle (24 h, 360 degrees) is 0.
CatalogueReason ParseRightAscension(std::string_view text, RaDecimalUnit decimalUnit,
                                    double& hours);

// A declination into decimal degrees, -90 to +90: a decimal number, or two
// or three sexagesimal parts split by blanks, colons, d/m/s letters or the
// degree sign, minute and second marks ("+40 57 20.3", "-05:21:13",
// "-5d21m13s", "40°57'20\""). The sign is held apart from the magnitude, so
// "-00 30 00" is -0.5.
CatalogueReason ParseDeclination(std::string_view text, double& degrees);

// Julian dates and the ReducedJD the program keeps (JD - 2400000).
inline constexpr double kReducedJdOrigin = 2400000.0;
inline constexpr double kFullJdEnd = 2500000.0;   // AD 2132: no later epoch is accepted
inline constexpr double kReducedJdEnd = 100000.0; // same date, reduced

// An epoch into ReducedJD, told apart by size:
//  - kReducedJdOrigin <= value < kFullJdEnd: a full Julian date; 2400000 is
//    taken off so that no digit is lost (a plain decimal is reduced in its
//    text, so "2452501.8802" and "52501.8802" give the same double);
//  - -offsetDays <= value < kReducedJdEnd: relative to the column's origin,
//    i.e. ReducedJD = value + `offsetDays` (0 for JD - 2400000, 0.5 for MJD,
//    50000 for JD - 2450000; negative values before the origin); the result
//    must still be in 0..100000;
//  - anything else is EpochOutOfRange.
CatalogueReason ParseJulianEpoch(std::string_view text, double offsetDays, double& reducedJd);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// True when `text` (valid UTF-8) holds a C0 or C1 control character or DEL,
// which a terminal would act on instead of showing.
bool HasControlCharacter(std::string_view text);

}  // namespace dravo
