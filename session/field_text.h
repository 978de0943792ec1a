#pragma once

// What a typed or given text means for each answer of a calculation: the
// dialogue's parameter screen and the command line's options take their
// texts through the same conversions and refuse the same texts.

#include <optional>
#include <string>

#include "session/run_parameters.h"

namespace dravo {

// The nine numbered answers, in the order the parameter screen asks them.
enum class Field { Longitude, Latitude, TimeZone, Year, Month, Day, Numdays, MaxSun, MinStar };
inline constexpr int kFieldCount = static_cast<int>(Field::MinStar) + 1;

// Why a text gives a field no number.
enum class FieldRefusal {
  NumberOverflow,   // no number, or one beyond the range of a double
  IntegerOverflow,  // a 16-bit field: the nearest integer is outside -32768..32767
};

// The text kept for `field` (the default offered next time).
std::string& FieldText(RunParameters& parameters, Field field);
const std::string& FieldText(const RunParameters& parameters, Field field);

// FieldRefusalOf: nullopt when `text` gives a number `field` can hold: the
// typed DDD.MMSS value (finite in decimal degrees too) for Longitude and
// Latitude, the nearest 16-bit integer (halves to even) for TimeZone,
// Year, Month, Day and Numdays, a finite double for MaxSun and MinStar.
std::optional<FieldRefusal> FieldRefusalOf(Field field, const std::string& text);

// SetFieldText: `text` as the answer to `field`: the field's text and number
// are set (for Longitude and Latitude the decimal degrees too). A refused
// text changes nothing and gives its refusal. The Year's two-character rule
// is the dialogue's, not applied here.
std::optional<FieldRefusal> SetFieldText(RunParameters& parameters, Field field,
                                         const std::string& text);

}  // namespace dravo
