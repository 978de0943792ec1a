// The command line's own failure words.

#include "messages/command_messages.h"

namespace dravo {

// Each text is complete in itself, without a program name or line end, so the caller adds both.
std::string DescribeCommandFailure(CommandFailure failure) {
  switch (failure) {
    case CommandFailure::Stopped:
      return "stopped (Ctrl-C); nothing was written";
    case CommandFailure::StarsAndCatalogue:
      return "--stars and --catalogue: give one of them";
    case CommandFailure::ZoneAndTimeZone:
      return "--zone and --time-zone: give one of them";
  }
  // Reached only by a value outside the enum; leaving out a default lets a compiler warn about a
  // new failure without words.
  return "an unknown failure";
}

std::string NoStarInFile(const std::string& shown) { return shown + ": no star in the file"; }

std::string CannotWrite(const std::string& what, const std::string& reason) {
  return "cannot write " + what + ": " + reason;
}

}  // namespace dravo
