// The keyword tables of the time scales and the coverage rules.

#include "session/run_keywords.h"

namespace dravo {
namespace {

// Translates the elements' scale and the coverage rule to keywords and back by scanning one small
// table per enum, so both directions share the same pairs. A value absent from its table is
// written as the default word, while an unknown word read gives nullopt.
struct ElementsWord {
  ElementsScale scale;
  std::string_view keyword;
};
constexpr ElementsWord kElementsWords[] = {
    {ElementsScale::GeocentricUtc, "jd"},
    {ElementsScale::HeliocentricUtc, "hjd"},
    {ElementsScale::BarycentricTdb, "bjd"},
};

struct CoverageWord {
  CoverageMode mode;
  std::string_view keyword;
};
constexpr CoverageWord kCoverageWords[] = {
    {CoverageMode::Mid, "mid"},
    {CoverageMode::Whole, "whole"},
    {CoverageMode::Any, "any"},
};

}  // namespace

std::string_view ElementsKeyword(ElementsScale scale) {
  for (const ElementsWord& w : kElementsWords) {
    if (w.scale == scale) return w.keyword;
  }
  // Reached only by a scale the table lacks, so a new scale needs its row above or it is written
  // as "jd".
  return "jd";
}

std::optional<ElementsScale> ElementsOfKeyword(std::string_view keyword) {
  for (const ElementsWord& w : kElementsWords) {
    // The match is exact, so "HJD" or an empty text finds nothing.
    if (w.keyword == keyword) return w.scale;
  }
  return std::nullopt;
}

std::string_view CoverageKeyword(CoverageMode mode) {
  for (const CoverageWord& w : kCoverageWords) {
    if (w.mode == mode) return w.keyword;
  }
  return "mid";
}

std::optional<CoverageMode> CoverageOfKeyword(std::string_view keyword) {
  for (const CoverageWord& w : kCoverageWords) {
    if (w.keyword == keyword) return w.mode;
  }
  return std::nullopt;
}

}  // namespace dravo
