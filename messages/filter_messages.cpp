/*
 * Words the outcome of the star filters for the user, as one line or two. A local table holds, for
 * each filter, whether it was given, its option text and its two counts. One pass over the table
 * gathers the dropped parts and the parts for stars lacking a value, and these lists are then
 * joined into the lines. The options therefore appear in table order.
 */
#include "messages/filter_messages.h"

#include <charconv>

namespace dravo {
namespace {

// Without a format, std::to_chars gives the shortest text that reads back as the same double, so
// 8.0 becomes "8" and 13.5 stays "13.5". It writes no terminating zero, hence the string is built
// from the two pointers.
std::string Number(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Stars(std::size_t count) { return std::to_string(count) + (count == 1 ? " star" : " stars"); }

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

}  // namespace

std::vector<std::string> DescribeStarFilters(const StarFilters& f, const FilterCounts& c) {
  struct Filter {
    bool given;
    std::string option;
    std::size_t dropped, unknown;
    const char* lacking;
  };
  // Every row builds its option text, even for a filter not given, so each optional must be tested
  // before it is read.
  const Filter filters[] = {
      {f.brightest.has_value(), "--brightest " + (f.brightest ? Number(*f.brightest) : ""), c.droppedBrightest,
       c.unknownBrightest, "no brightness at maximum (--brightest)"},
      {f.faintest.has_value(), "--faintest " + (f.faintest ? Number(*f.faintest) : ""), c.droppedFaintest,
       c.unknownFaintest, "no brightness at minimum (--faintest)"},
      {f.minDepth.has_value(), "--min-depth " + (f.minDepth ? Number(*f.minDepth) : ""), c.droppedDepth,
       c.unknownDepth, "no depth (--min-depth)"},
      {!f.types.empty(), "--type " + Joined(f.types, ","), c.droppedType, c.unknownType, "no type (--type)"},
  };
  std::vector<std::string> dropped, lacking;
  for (const Filter& filter : filters) {
    if (!filter.given) continue;
    dropped.push_back(filter.option + " dropped " + std::to_string(filter.dropped));
    if (filter.unknown > 0) {
      // Only the first part carries the word: counts of 1 and 2 give "1 star with ..., 2 with
      // ...".
      lacking.push_back((lacking.empty() ? Stars(filter.unknown) : std::to_string(filter.unknown)) + " with " +
                        filter.lacking);
    }
  }
  std::vector<std::string> lines;
  lines.push_back("stars filtered: " + std::to_string(c.kept) + " of " + std::to_string(c.stars) + " kept (" +
                  Joined(dropped, ", ") + ")");
  if (!lacking.empty()) lines.push_back("kept for want of a value: " + Joined(lacking, ", "));
  return lines;
}

}  // namespace dravo
