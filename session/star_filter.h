#pragma once

// Which stars a run keeps by what their catalogue says of them: not too
// bright at maximum for the camera, not too faint at minimum to measure,
// deep enough, of the types asked for. A star lacking the value a filter
// needs is kept, and counted, so that a list with gaps loses no star
// silently.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/star_traits.h"

namespace dravo {

struct StarFilters {
  std::optional<double> brightest;  // magnitudes: a star brighter than this at maximum goes
  std::optional<double> faintest;   // magnitudes: a star fainter than this at minimum goes
  std::optional<double> minDepth;   // magnitudes: a star whose eclipse is shallower goes
  std::vector<std::string> types;   // when any: only stars of these types (see VarTypeMatches)
  bool Any() const { return brightest || faintest || minDepth || !types.empty(); }
};

// What the filters did to the run's stars. A star is dropped by the first
// filter it fails, in the order above; the unknown counts are of kept stars
// lacking the value a filter needs.
struct FilterCounts {
  std::size_t stars = 0, kept = 0;
  std::size_t droppedBrightest = 0, droppedFaintest = 0, droppedDepth = 0, droppedType = 0;
  std::size_t unknownBrightest = 0, unknownFaintest = 0, unknownDepth = 0, unknownType = 0;
};

// Whether a variable type as written ("EA/DM", "EB:", "ew") is one of
// `wanted`, compared case-insensitively with the whole type or with its
// class: the text before the first '/', '+', ':', '|', '(' or blank (so EA
// takes "EA/SD" and "EA:", not "EB").
bool VarTypeMatches(const std::string& type, const std::vector<std::string>& wanted);

// Per star (of `starCount`; `traits` by star index, missing ones unknown),
// whether it is kept; the counts into `counts`. Brightness at maximum is the
// given one or the minimum less the depth, at minimum the given one or the
// maximum plus the depth.
std::vector<bool> StarsKept(const std::vector<StarTraits>& traits, std::size_t starCount,
                            const StarFilters& filters, FilterCounts& counts);

}  // namespace dravo
