// The command line's own failure words.

#include "messages/command_messages.h"

namespace dravo {

// Stopped promises that nothing was written, so it fits only before the first output. Once some
// chart images are out, ChartImagesStopped is the one that tells the truth.
std::string DescribeCommandFailure(CommandFailure failure) {
  switch (failure) {
    case CommandFailure::Stopped:
      return "stopped (Ctrl-C); nothing was written";
    case CommandFailure::StarsAndCatalogue:
      return "--stars and --catalogue: give one of them";
    case CommandFailure::ZoneAndTimeZone:
      return "--zone and --time-zone: give one of them";
    case CommandFailure::StandardInputUnreadable:
      return "standard input could not be read";
  }
  // Answers for a value outside the enum; the switch has no default, so a compiler can warn about
  // a failure left without words.
  return "an unknown failure";
}

std::string NoStarInFile(const std::string& shown) { return shown + ": no star in the file"; }

std::string CannotWrite(const std::string& what, const std::string& reason) {
  return "cannot write " + what + ": " + reason;
}

// `role` must bring its own article, as in "the catalogue", because it is set straight into the
// sentence.
std::string OutputIsInput(const std::string& shownOutput, const std::string& role) {
  return "--output " + shownOutput + " is " + role + " it would replace; nothing was written";
}

std::string StarsDoNotFit(const std::string& shown) {
  return "the stars of " + shown + " do not fit in the memory there is";
}

std::string SearchDoesNotFit(std::size_t starCount) {
  return "the search over " + std::to_string(starCount) +
         " stars does not fit in the memory there is: ask for fewer nights or stars";
}

std::string NotAnOption(const std::string& words) { return "not an option or argument of dravonelle: " + words; }

// `why` is appended unchanged, so it should read as the end of a sentence. A value outside the
// enum gives `why` alone, and the cause is still told.
std::string CannotMake(MadeOutput what, const std::string& why) {
  switch (what) {
    case MadeOutput::Chart: return "the chart could not be drawn: " + why;
    case MadeOutput::Diagram: return "the diagram could not be drawn: " + why;
    case MadeOutput::Page: return "the page could not be made: " + why;
    case MadeOutput::Calendar: return "the calendar could not be made: " + why;
  }
  return why;
}

std::string ChartImagesWritten(std::size_t count, const std::string& first, const std::string& last) {
  return "the chart is " + std::to_string(count) + " images: " + first + " to " + last;
}

// The pattern FILE, FILE-2 is fixed text here and has to agree with the names the images are
// really given.
std::string ChartImagesOneAfterAnother(std::size_t count) {
  return "the chart is " + std::to_string(count) +
         " PNG images one after another; --output FILE writes them as FILE, FILE-2 and so on";
}

std::string ChartImagesStopped(const std::string& last) {
  return "stopped (Ctrl-C); the chart's images were written up to " + last;
}

}  // namespace dravo
