#pragma once

// From an observer's timings to the fit's input: each timing matched to its
// star's current elements, brought to the elements' time scale and given
// its cycle count. No text for users.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/light_time.h"
#include "files/catalogue_file.h"
#include "files/star_file.h"
#include "files/timing_file.h"
#include "fit/ephemeris_fit.h"

namespace dravo {

// A star's current elements, as the fit starts from them.
struct CurrentElements {
  std::string name;        // UTF-8
  double raHours = 0;      // J2000 / ICRS, decimal hours
  double decDegrees = 0;   // J2000 / ICRS, decimal degrees
  double epoch = 0;        // ReducedJD of a primary minimum, on the fit's scale
  double period = 0;       // days
  double phase2 = 0.5;     // phase of the secondary minimum
  std::optional<double> durationHours;
  std::optional<double> duration2Hours;
};

// The stars of a star file (names from code page 437, packed positions
// unpacked), or of a catalogue.
std::vector<CurrentElements> CurrentElementsOf(const StarTable& stars);
std::vector<CurrentElements> CurrentElementsOf(const std::vector<CatalogueStar>& stars);

ElementsScale ElementsScaleOf(TimingScale scale);

// `time` on scale `from` as the same instant on scale `to` (ReducedJDs), for
// a star at raHours / decDegrees; NaN where the light-time routines give it.
double OnScale(double time, ElementsScale from, ElementsScale to, double raHours, double decDegrees);

// The key names are matched by: ASCII letters in lower case, each run of
// blanks as one space, no blanks around ("V471  tau" matches "V471 Tau").
std::string StarKey(std::string_view name);

enum class CycleRefusalKind {
  UnknownStar,     // no star of that name in the current elements
  FarFromMinimum,  // more than a quarter period from every minimum of its type
  NotOnScale,      // the light-time routines could not convert it
};

struct CycleRefusal {
  std::size_t timing = 0;  // index into the timings
  CycleRefusalKind kind = CycleRefusalKind::UnknownStar;
  double offsetDays = 0;   // FarFromMinimum: how far from the nearest minimum of its type
  double limitDays = 0;    // FarFromMinimum: a quarter period
};

struct AssignedCycles {
  // Per current star (same index), its timings with cycles; `source` is the
  // index of the timing in the timings given.
  std::vector<std::vector<CycleTiming>> byStar;
  std::vector<CycleRefusal> refused;  // in the order of the timings
};

// AssignCycles: every timing on `scale` (converted from its own by the
// star's position), its cycle the nearest of its type by the current
// elements: E for a primary, E + phase2 for a secondary. A timing more than
// a quarter period from that minimum is refused: its cycle count cannot be
// told. The first star of a name takes its timings.
AssignedCycles AssignCycles(const std::vector<MinimumTiming>& timings,
                            const std::vector<CurrentElements>& stars, ElementsScale scale);

}  // namespace dravo
