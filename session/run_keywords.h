#pragma once

// The keywords of the elements' time scale and of the coverage rule, as the
// command line takes them and the machine formats write them: one table
// each, both ways.

#include <optional>
#include <string_view>

#include "astro/light_time.h"
#include "predict/eclipse_coverage.h"

namespace dravo {

// "jd", "hjd", "bjd".
std::string_view ElementsKeyword(ElementsScale scale);
// The scale of a keyword in lower case; nullopt for any other text.
std::optional<ElementsScale> ElementsOfKeyword(std::string_view keyword);

// "mid", "whole", "any".
std::string_view CoverageKeyword(CoverageMode mode);
std::optional<CoverageMode> CoverageOfKeyword(std::string_view keyword);

}  // namespace dravo
