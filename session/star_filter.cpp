/*
 * Judges each star against four filters and turns the verdicts into a keep flag and running
 * counts. StarsKept asks Within about the three magnitude limits and VarTypeMatches about the
 * type. One failure drops a star, even when other values are unknown; unknowns alone never do.
 */
#include "session/star_filter.h"

#include <algorithm>

namespace dravo {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// How a star fares with one filter.
enum class Verdict { Passes, Fails, Unknown };

// An unset limit passes even a missing value, so unknowns arise only for filters in use. A value
// equal to the limit passes in either direction.
Verdict Within(const std::optional<double>& value, const std::optional<double>& limit, bool above) {
  if (!limit) return Verdict::Passes;
  if (!value) return Verdict::Unknown;
  return (above ? *value >= *limit : *value <= *limit) ? Verdict::Passes : Verdict::Fails;
}

}  // namespace

bool VarTypeMatches(const std::string& type, const std::vector<std::string>& wanted) {
  const std::string whole = Lower(type);
  // With no separator the class is the whole text. A wanted "EA" takes "EA/DM", but a wanted
  // "EA/DM" takes neither "EA" nor "EA/SD".
  const std::string kind = whole.substr(0, whole.find_first_of("/+:|( "));
  return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
    const std::string lower = Lower(w);
    return lower == whole || lower == kind;
  });
}

std::vector<bool> StarsKept(const std::vector<StarTraits>& traits, std::size_t starCount,
                            const StarFilters& f, FilterCounts& counts) {
  counts = FilterCounts{};
  counts.stars = starCount;
  std::vector<bool> kept(starCount, true);
  const StarTraits none;
  for (std::size_t s = 0; s < starCount; ++s) {
    const StarTraits& t = s < traits.size() ? traits[s] : none;
    Verdict type = Verdict::Passes;
    if (!f.types.empty()) {
      type = t.varType.empty() ? Verdict::Unknown
                               : VarTypeMatches(t.varType, f.types) ? Verdict::Passes : Verdict::Fails;
    }
    // The three arrays share one index, so their order must stay the same; it also decides which
    // filter is charged when several fail.
    const Verdict verdicts[] = {Within(t.BrightestMag(), f.brightest, true),
                                Within(t.FaintestMag(), f.faintest, false),
                                Within(t.depthMag, f.minDepth, true), type};
    std::size_t* dropped[] = {&counts.droppedBrightest, &counts.droppedFaintest, &counts.droppedDepth,
                              &counts.droppedType};
    std::size_t* unknown[] = {&counts.unknownBrightest, &counts.unknownFaintest, &counts.unknownDepth,
                              &counts.unknownType};
    const auto fails = std::find(std::begin(verdicts), std::end(verdicts), Verdict::Fails);
    if (fails != std::end(verdicts)) {
      ++*dropped[fails - std::begin(verdicts)];
      kept[s] = false;
      continue;
    }
    // Reached only by kept stars. One star can add to several unknown counts, so their sum may
    // exceed the kept count.
    for (std::size_t k = 0; k < 4; ++k) {
      if (verdicts[k] == Verdict::Unknown) ++*unknown[k];
    }
    ++counts.kept;
  }
  return kept;
}

}  // namespace dravo
