/*
 * Turns the raw counts of a long calculation into one-line texts, grouping each number through
 * GroupedCount; no state is kept, so the calls are independent of each other.
 */
#include "report/progress_text.h"

namespace dravo {

std::string GroupedCount(std::size_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so an insertion leaves the digits still to be grouped in place: 4100000
  // becomes 4100,000 and then 4,100,000. Stopping at 3 keeps 100 without a leading comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string ReadingProgressText(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) {
  constexpr std::size_t kMegabyte = std::size_t{1} << 20;
  std::string text = "Reading the star file... " + GroupedCount(starsRead) +
                     (starsRead == 1 ? " star" : " stars");
  if (bytesTotal >= kMegabyte) {
    // The part read rounds down and the total rounds up: 1.5 of 2.5 megabytes shows as 1 of 3 MB.
    text += ", " + GroupedCount(bytesRead / kMegabyte) + " of " +
            GroupedCount((bytesTotal + kMegabyte - 1) / kMegabyte) + " MB";
  }
  return text;
}

std::string SearchProgressText(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) {
  return "Searching... " + GroupedCount(starsDone) + " of " + GroupedCount(starsTotal) +
         (starsTotal == 1 ? " star, " : " stars, ") + GroupedCount(minimaFound) +
         (minimaFound == 1 ? " minimum found" : " minima found");
}

std::string SlicedSearchProgressText(const SliceShown& slice, std::size_t starsDone, std::size_t starsTotal,
                                     std::size_t minimaFound) {
  // The count passed in covers this slice alone: 40 minima before it and 2 found give 42.
  const std::size_t minima = slice.minimaBefore + minimaFound;
  const std::string nights = slice.firstNight == slice.lastNight
                                 ? "Night " + GroupedCount(slice.firstNight)
                                 : "Nights " + GroupedCount(slice.firstNight) + "-" + GroupedCount(slice.lastNight);
  return nights + " of " + GroupedCount(slice.nights) + ": " + GroupedCount(starsDone) + " of " +
         GroupedCount(starsTotal) + (starsTotal == 1 ? " star, " : " stars, ") + GroupedCount(minima) +
         (minima == 1 ? " minimum" : " minima");
}

std::string MoonProgressText(std::size_t done, std::size_t total) {
  return "The Moon at each minimum... " + GroupedCount(done) + " of " + GroupedCount(total) + " minima";
}

}  // namespace dravo
