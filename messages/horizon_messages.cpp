// The horizon file's refusals.

#include "messages/horizon_messages.h"

#include <cstdio>

#include "text/shown_text.h"

namespace dravo {
namespace {

// A degree value as typed users read it: up to six significant digits.
std::string Degrees(double value) {
  // %g drops trailing zeros, so 12.50 reads "12.5" and 120 reads "120". Six digits with sign,
  // point and exponent fit well within the 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Gives only the words after "line N: "; DescribeHorizonError puts the file and the line before
// them. The failures of the whole file are answered there and would end in the default here.
std::string LineReason(const HorizonError& e) {
  const std::string quoted = "\"" + ShownValue(e.text) + "\"";
  switch (e.failure) {
    case HorizonFailure::NotANumber:
      return quoted + " is not a number (each line: azimuth and altitude in degrees)";
    case HorizonFailure::OneNumber:
      return "azimuth " + quoted + " has no altitude after it";
    case HorizonFailure::ExtraText:
      return quoted + " follows the azimuth and the altitude (a comment line begins with # or ;)";
    case HorizonFailure::AzimuthRange:
      return "azimuth " + Degrees(e.value) + " is outside 0 to 360 degrees";
    case HorizonFailure::AltitudeRange:
      return "altitude " + Degrees(e.value) + " is outside -90 to 90 degrees";
    case HorizonFailure::OutOfOrder:
      return "azimuth " + Degrees(e.value) + " comes after " + Degrees(e.previous) +
             ": the points must go in azimuth order";
    case HorizonFailure::TooManyPoints:
      return "more than " + std::to_string(kHorizonMaxPoints) + " points";
    default:
      return "cannot be read";
  }
}

}  // namespace

std::string DescribeHorizonError(std::string_view fileName, const HorizonError& e) {
  const std::string file = "horizon file \"" + ShownValue(fileName) + "\"";
  switch (e.failure) {
    case HorizonFailure::None:
      return file + " is accepted";
    case HorizonFailure::CannotOpen:
      return file + " cannot be read: " + e.systemReason;
    case HorizonFailure::TooLarge:
      // The shift turns bytes into whole megabytes, rounding down: 1048576 bytes read as 1 MB.
      return file + " is too large (at most " + std::to_string(kHorizonMaxBytes >> 20) + " MB)";
    case HorizonFailure::NoPoints:
      return file + " holds no point (lines of azimuth and altitude in degrees)";
    // Any kind without a case above is taken to belong to one line. A new kind that concerns the
    // whole file needs its own case here, or it is shown with a line number and "cannot be read".
    default:
      return file + " line " + std::to_string(e.line) + ": " + LineReason(e);
  }
}

}  // namespace dravo
