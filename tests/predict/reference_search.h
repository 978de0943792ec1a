/*
 * Recomputes the expected events star by star, carrying nothing from one candidate to the next.
 * ReferenceCandidates lists a star's half-cycle instants with the altitudes of star and Sun,
 * ReferenceSearch keeps those that pass both altitude limits, and ExpectIdentical compares two
 * tables position by position. Events stand in star order and, within a star, in cycle order, not
 * sorted by time across stars, so a table compared with this one must have the same order.
 */
#pragma once

// The plain search the prediction tests hold the search against: every
// candidate of every star computed by calling the astro routines directly,
// exactly as the algorithm reads, and a comparison of two event tables bit
// for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "astro/horizon.h"
#include "astro/sun.h"
#include "files/star_file.h"
#include "messages/describe_failure.h"
#include "predict/predict_minima.h"
#include "predict/search_window.h"

namespace dravo::prediction_test {

struct ReferenceCandidate {
  double t = 0;
  double azimuth = 0;
  double altitude = 0;
  double sunAltitude = 0;
  bool primary = false;
};

// Every candidate of one star, computed the plain way. `stars` must hold the
// positions of date (PredictMinima prepares them).
inline std::vector<ReferenceCandidate> ReferenceCandidates(const SearchInputs& in,
                                                    const SearchWindow& window,
                                                    const StarEntry& star) {
  std::vector<ReferenceCandidate> out;
  const long double e = star.Epoch;
  const long double p = star.Period;
  // Rounded down to a half cycle: a window starting 10.3 periods after the epoch gives floor(20.6)
  // / 2 = 10, so the first candidate can lie before the window. The small addend keeps a quotient
  // a hair under a half step from dropping to the step below.
  const float start = static_cast<float>(
      std::floor(2 * (window.WindowStart - e) / p + 0.000000001) * 0.5L);
  const float end =
      static_cast<float>(std::floor(2 * (window.WindowEnd - e) / p + 0.000000001) * 0.5L);
  for (float c = start; c <= end; c = c + 0.5f) {
    ReferenceCandidate r;
    // Formed from the epoch each time and rounded to double once, at the end; summing periods or
    // rounding earlier could change the last bits, which ExpectIdentical compares.
    r.t = static_cast<double>(e + static_cast<long double>(c) * p);
    const double s = LocalSiderealTime(r.t, in.LongitudeDegrees);
    const Horizontal h =
        EquatorialToHorizontal(in.LatitudeDegrees, s, star.RaDegreesOfDate, star.DecDegreesOfDate);
    r.azimuth = h.azimuth;
    r.altitude = 90 - h.zenithDistance;
    const double l = SunLongitude(r.t);
    const EquatorialDegrees sun = EclipticToEquatorial(l, 0);
    const Horizontal hs =
        EquatorialToHorizontal(in.LatitudeDegrees, s, sun.rightAscension, sun.declination);
    r.sunAltitude = 90 - hs.zenithDistance;
    // Whole cycles are primary, halves secondary; floor keeps this true before the epoch, where
    // -3.5 gives -3.5 + 4 = 0.5.
    r.primary = std::fabs(c - std::floor(c) + 0.000000001) < 0.1f;
    out.push_back(r);
  }
  return out;
}

inline EventTable ReferenceSearch(const SearchInputs& in, const SearchWindow& window,
                           const StarTable& stars) {
  EventTable table;
  std::vector<MinimumEvent>& events = table.events;
  for (const StarEntry& star : stars.stars) {
    const uint32_t name = table.AddName(star.Name);
    for (const ReferenceCandidate& r : ReferenceCandidates(in, window, star)) {
      // Both limits are strict: a star exactly at MinStar is left out, as is a NaN altitude.
      if (r.altitude > in.MinStar && r.sunAltitude < in.MaxSun) {
        MinimumEvent& event = events.emplace_back();
        event.JD = r.t;
        event.Star = name;
        event.Azim = r.azimuth;
        event.Alt = r.altitude;
        event.Type = r.primary ? MinimumType::Primary : MinimumType::Secondary;
      }
    }
  }
  return table;
}

// Bit for bit, zeros' signs included.
inline void ExpectIdentical(const EventTable& expectedTable, const EventTable& actualTable) {
  const std::vector<MinimumEvent>& expected = expectedTable.events;
  const std::vector<MinimumEvent>& actual = actualTable.events;
  // Checked first so that actual[k] stays in range; a failed ASSERT leaves this function, not the
  // calling test.
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const MinimumEvent& e = expected[k];
    const MinimumEvent& a = actual[k];
    const std::string& name = expectedTable.StarName(e);
    ASSERT_EQ(std::bit_cast<uint64_t>(e.JD), std::bit_cast<uint64_t>(a.JD)) << "event " << k + 1;
    ASSERT_EQ(std::bit_cast<uint64_t>(e.Azim), std::bit_cast<uint64_t>(a.Azim))
        << "event " << k + 1 << " of " << name << " at " << e.JD;
    ASSERT_EQ(std::bit_cast<uint64_t>(e.Alt), std::bit_cast<uint64_t>(a.Alt))
        << "event " << k + 1 << " of " << name << " at " << e.JD;
    // Compared as text, since event.Star is an index into its own table's names.
    ASSERT_EQ(name, actualTable.StarName(a));
    ASSERT_EQ(e.Type, a.Type);
  }
}

// The shipped star list, read from the source tree.
inline StarTable ShippedList() {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  const std::string path = std::string(source ? source : "../..") + "/data/DravoLst.csv";
  StarFileResult file = ReadStarFile(path, "DravoLst.csv");
  // EXPECT, because ASSERT needs a void function; the table is returned even after a failed read.
  EXPECT_TRUE(file.ok) << DescribeStarFileError(file.error);
  return file.table;
}

}  // namespace dravo::prediction_test
