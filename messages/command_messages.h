#pragma once

// The command line's own failure words, beside those of the layers below:
// one line each, no program name.

#include <string>

namespace dravo {

enum class CommandFailure {
  Stopped,           // Ctrl-C before anything was written
  StarsAndCatalogue,  // --stars and --catalogue both given
  ZoneAndTimeZone,   // --zone and --time-zone both given
};

// "stopped (Ctrl-C); nothing was written", "--stars and --catalogue: give
// one of them", ...
std::string DescribeCommandFailure(CommandFailure failure);

// "FILE: no star in the file", `shown` being the file as the user named it.
std::string NoStarInFile(const std::string& shown);

// "cannot write WHAT: REASON", `what` a file's name or "standard output".
std::string CannotWrite(const std::string& what, const std::string& reason);

}  // namespace dravo
