#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/star_file.h"
#include "predict/minimum_event.h"

namespace dravo {

// The inputs of the search, from RunParameters.
struct SearchInputs {
  int16_t Year = 0;  // in/out: a year below 1000 comes back as year + 1900
  int16_t Month = 1;
  int16_t Day = 1;
  int16_t TimeZone = 0;
  int16_t Numdays = 0;
  double LongitudeDegrees = 0;  // west positive
  double LatitudeDegrees = 0;
  double MaxSun = 0;
  double MinStar = 0;
};

// Why a star could not be searched.
enum class SearchFailure {
  DivisionByZero,    // Period is 0
  CycleOutOfRange,   // the single-precision cycle count cannot step (|C| >= 2^23) or is not finite
  TooManyCandidates, // the window would need more candidates than kMaxCandidatesPerStar
};

struct SearchError {
  SearchFailure failure = SearchFailure::DivisionByZero;
  std::string star;       // the star's name
  std::size_t record = 0; // 1-based record of the star file
  std::size_t line = 0;   // 1-based line of the star file where the record began (0 if unknown)
  double candidates = 0;  // for TooManyCandidates
};

// Half cycles tested for one star at the most (a period of a few seconds
// over a week, or a few minutes over decades); beyond it the search stops.
inline constexpr double kMaxCandidatesPerStar = 10'000'000;

struct PredictionResult {
  bool ok = false;
  SearchWindow window;
  EventTable table;
  SearchError error;
};

// PredictMinima: fixes the search window (20:00 local time on the start
// date, Numdays long), brings every star to the window's decimal year, and
// keeps each primary and secondary minimum with the star higher than
// MinStar and the Sun lower than MaxSun (strict). Events in star order and,
// per star, in time order. Stops at the first star that cannot be searched.
PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars);

// The number of threads `jobs` asks for: jobs itself, or for 0 one per core
// of the machine.
unsigned JobCount(unsigned jobs);

// PredictMinimaInThreads: PredictMinima with the stars split into chunks of
// consecutive stars searched in `jobs` threads (0: one per core), each with
// its own Sun grid. The events are joined in star order: the result, error
// included, is the one PredictMinima gives, bit for bit.
PredictionResult PredictMinimaInThreads(SearchInputs& inputs, StarTable& stars, unsigned jobs);

}  // namespace dravo
