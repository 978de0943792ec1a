// The conversions of the answers' texts to their numbers.

#include "session/field_text.h"

#include <cmath>
#include <cstdint>

#include "astro/sexagesimal.h"
#include "files/value_of_text.h"

namespace dravo {
namespace {

// Selects which members of FieldNumbers and Converted are in use; Convert and Store must both
// handle each kind.
enum class Conversion {
  Sexagesimal,  // DDD.MMSS number and its decimal degrees
  Integer,      // 16-bit signed integer, halves to even
  Real,         // double, degrees
};

// Ties a field to its members of RunParameters through pointers to members. Those a conversion
// does not use are null, so Store may follow only the ones its conversion names.
struct FieldNumbers {
  Conversion conversion;
  std::string RunParameters::*text;
  double RunParameters::*real;     // Sexagesimal: the typed number; Real: the value
  double RunParameters::*degrees;  // Sexagesimal only
  int16_t RunParameters::*integer; // Integer only
};

// In the order of Field.
const FieldNumbers kFields[] = {
    {Conversion::Sexagesimal, &RunParameters::LongitudeText, &RunParameters::Longitude,
     &RunParameters::LongitudeDegrees, nullptr},
    {Conversion::Sexagesimal, &RunParameters::LatitudeText, &RunParameters::Latitude,
     &RunParameters::LatitudeDegrees, nullptr},
    {Conversion::Integer, &RunParameters::TimeZoneText, nullptr, nullptr, &RunParameters::TimeZone},
    {Conversion::Integer, &RunParameters::YearText, nullptr, nullptr, &RunParameters::Year},
    {Conversion::Integer, &RunParameters::MonthText, nullptr, nullptr, &RunParameters::Month},
    {Conversion::Integer, &RunParameters::DayText, nullptr, nullptr, &RunParameters::Day},
    {Conversion::Integer, &RunParameters::NumdaysText, nullptr, nullptr, &RunParameters::Numdays},
    {Conversion::Real, &RunParameters::MaxSunText, &RunParameters::MaxSun, nullptr, nullptr},
    {Conversion::Real, &RunParameters::MinStarText, &RunParameters::MinStar, nullptr, nullptr},
};
// Checks the number of rows only. A row out of the order of Field would still compile and send an
// answer to the wrong member.
static_assert(std::size(kFields) == kFieldCount);

const FieldNumbers& NumbersOf(Field field) { return kFields[static_cast<int>(field)]; }

// The numbers one text gives a field, or its refusal.
struct Converted {
  // When set, the numbers below stay 0 and must not be stored.
  std::optional<FieldRefusal> refusal;
  double real = 0;
  double degrees = 0;
  int16_t integer = 0;
};

// Works on the text alone and touches no parameters. FieldRefusalOf and SetFieldText both go
// through it, so a text that passes the check is also accepted when set.
Converted Convert(const FieldNumbers& form, const std::string& text) {
  Converted out;
  const std::optional<double> value = ValueOfText(text);
  if (!value) {
    out.refusal = FieldRefusal::NumberOverflow;
    return out;
  }
  switch (form.conversion) {
    case Conversion::Sexagesimal: {
      double packed = *value;  // handed back unchanged by DmsToDecimal
      double decimal = 0, whole = 0, minutes = 0, seconds = 0;
      DmsToDecimal(packed, decimal, whole, minutes, seconds);
      // A typed number can be finite while its decimal degrees are not, so the converted value is
      // tested as well.
      if (!std::isfinite(decimal)) {
        out.refusal = FieldRefusal::NumberOverflow;
        return out;
      }
      // Both forms are kept: the typed number for display, the decimal degrees for calculation.
      out.real = *value;
      out.degrees = decimal;
      break;
    }
    case Conversion::Integer: {
      // Rounding comes before the range test: 2.5 gives 2, 3.5 gives 4, and 32767.4 still fits as
      // 32767, while 32768 is refused.
      const std::optional<int16_t> rounded = RoundToInteger(*value);
      if (!rounded) {
        out.refusal = FieldRefusal::IntegerOverflow;
        return out;
      }
      out.integer = *rounded;
      break;
    }
    case Conversion::Real:
      out.real = *value;
      break;
  }
  return out;
}

// Expects a value that Convert did not refuse, made with the same form. The text is not written
// here; SetFieldText does that.
void Store(const FieldNumbers& form, const Converted& value, RunParameters& parameters) {
  switch (form.conversion) {
    case Conversion::Sexagesimal:
      parameters.*form.real = value.real;
      parameters.*form.degrees = value.degrees;
      break;
    case Conversion::Integer:
      parameters.*form.integer = value.integer;
      break;
    case Conversion::Real:
      parameters.*form.real = value.real;
      break;
  }
}

}  // namespace

// The reference leads straight into `parameters`. Writing through it changes the text but not the
// number, so an answer that must keep both in step goes through SetFieldText.
std::string& FieldText(RunParameters& parameters, Field field) {
  return parameters.*NumbersOf(field).text;
}

const std::string& FieldText(const RunParameters& parameters, Field field) {
  return parameters.*NumbersOf(field).text;
}

// Runs the whole conversion and keeps only the refusal, so a text can be tested before there are
// parameters to change.
std::optional<FieldRefusal> FieldRefusalOf(Field field, const std::string& text) {
  return Convert(NumbersOf(field), text).refusal;
}

std::optional<FieldRefusal> SetFieldText(RunParameters& parameters, Field field,
                                         const std::string& text) {
  const FieldNumbers& form = NumbersOf(field);
  const Converted value = Convert(form, text);
  // Leaving before the first write keeps the old text and the old number together when the new
  // text is refused.
  if (value.refusal) return value.refusal;
  parameters.*form.text = text;
  Store(form, value, parameters);
  return std::nullopt;
}

}  // namespace dravo
