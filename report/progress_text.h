#pragma once

#include <cstddef>
#include <string>

namespace dravo {

// The words of a long calculation's progress, shared by the dialogue's
// status row and the command line's standard error. Each stays within 80
// columns for any count.

// A count with its thousands grouped: 4100000 is "4,100,000".
std::string GroupedCount(std::size_t count);

// "Reading the star file... 12,288 stars, 3 of 96 MB"
std::string ReadingProgressText(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal);

// "Searching... 1,234 of 4,100,000 stars, 56,789 minima found"
std::string SearchProgressText(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound);

// The search of one slice of a long window, its minima counted from the
// window's start: "Nights 31-60 of 365: 1,234 of 4,100,000 stars, 56,789
// minima" ("Night 365 of 365: ..." for a slice of one night).
struct SliceShown {
  std::size_t firstNight = 1;
  std::size_t lastNight = 1;
  std::size_t nights = 1;
  std::size_t minimaBefore = 0;
};
std::string SlicedSearchProgressText(const SliceShown& slice, std::size_t starsDone, std::size_t starsTotal,
                                     std::size_t minimaFound);

// "The Moon at each minimum... 12,288 of 96,000 minima"
std::string MoonProgressText(std::size_t done, std::size_t total);

}  // namespace dravo
