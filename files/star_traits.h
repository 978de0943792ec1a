#pragma once

// What a catalogue may say of a star beyond its elements: how bright it is
// at maximum and at minimum light (magnitudes, in a named band), how deep
// its primary eclipse is, its type of variability, and the observer's own
// priority for it. Every value is optional; a star file has none of them.

#include <optional>
#include <string>

namespace dravo {

// Where a star's depth comes from: a depth or amplitude column, or the
// magnitude at minimum less the one at maximum (both given, in one band).
enum class DepthSource { None, Column, MinMinusMax };

struct StarTraits {
  std::optional<double> magMax;   // magnitude at maximum light (the brighter, smaller number)
  std::optional<double> magMin;   // magnitude at (primary) minimum
  std::string bandMax, bandMin;   // "V", "G", "Kp"; empty when neither column nor value names one
  std::optional<double> depthMag;  // depth of the primary eclipse, magnitudes, > 0
  DepthSource depthSource = DepthSource::None;
  std::string varType;             // as written: "EA", "EB/KE", "EW:"; empty when unknown
  std::optional<double> priority;  // the observer's weight, >= 0; absent: 1

  bool Any() const { return magMax || magMin || depthMag || !varType.empty() || priority; }

  // The brightness at maximum, given or from the minimum less the depth.
  std::optional<double> BrightestMag() const {
    if (magMax) return magMax;
    if (magMin && depthMag) return *magMin - *depthMag;
    return std::nullopt;
  }
  // The brightness at minimum, given or from the maximum plus the depth.
  std::optional<double> FaintestMag() const {
    if (magMin) return magMin;
    if (magMax && depthMag) return *magMax + *depthMag;
    return std::nullopt;
  }
  double PriorityOr1() const { return priority.value_or(1.0); }
};

// "column", "min-max", or "" without a depth.
inline const char* DepthSourceText(DepthSource source) {
  switch (source) {
    case DepthSource::Column: return "column";
    case DepthSource::MinMinusMax: return "min-max";
    case DepthSource::None: break;
  }
  return "";
}

}  // namespace dravo
