#pragma once

// The command line's own failure words, beside those of the layers below:
// one line each, no program name.

#include <cstddef>
#include <string>

namespace dravo {

enum class CommandFailure {
  Stopped,           // Ctrl-C before anything was written
  StarsAndCatalogue,  // --stars and --catalogue both given
  ZoneAndTimeZone,   // --zone and --time-zone both given
  StandardInputUnreadable,  // reading standard input failed
};

// "stopped (Ctrl-C); nothing was written", "--stars and --catalogue: give
// one of them", ...
std::string DescribeCommandFailure(CommandFailure failure);

// "FILE: no star in the file", `shown` being the file as the user named it.
std::string NoStarInFile(const std::string& shown);

// "cannot write WHAT: REASON", `what` a file's name or "standard output".
std::string CannotWrite(const std::string& what, const std::string& reason);

// "--output FILE is ROLE it would replace; nothing was written": the output
// names the same file as an input ("the catalogue").
std::string OutputIsInput(const std::string& shownOutput, const std::string& role);

// "the stars of FILE do not fit in the memory there is".
std::string StarsDoNotFit(const std::string& shown);

// "the search over N stars does not fit in the memory there is: ask for
// fewer nights or stars".
std::string SearchDoesNotFit(std::size_t starCount);

// "not an option or argument of dravonelle: WORDS".
std::string NotAnOption(const std::string& words);

// What a picture, page or calendar could not be made of: "the chart could
// not be drawn: WHY", "the diagram ...", "the page could not be made: WHY",
// "the calendar could not be made: WHY".
enum class MadeOutput { Chart, Diagram, Page, Calendar };
std::string CannotMake(MadeOutput what, const std::string& why);

// A chart of `count` PNG images: "the chart is N images: FIRST to LAST"
// (written beside each other), "the chart is N PNG images one after
// another; --output FILE writes them as FILE, FILE-2 and so on" (to
// standard output), and "stopped (Ctrl-C); the chart's images were written
// up to LAST".
std::string ChartImagesWritten(std::size_t count, const std::string& first, const std::string& last);
std::string ChartImagesOneAfterAnother(std::size_t count);
std::string ChartImagesStopped(const std::string& last);

}  // namespace dravo
