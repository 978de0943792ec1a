#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/star_file.h"
#include "predict/minimum_event.h"
#include "predict/search_progress.h"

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
  TooManyMinima,     // more than kMaxKeptMinima minima in all would be kept
  Cancelled,         // the SearchProgress said stop (`star` is the one being searched)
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

// Minima kept by one search at the most, all stars together (some 72 bytes
// each, so under 300 MB, twice that while the table grows); beyond it the
// search stops rather than run the computer out of memory.
inline constexpr std::size_t kMaxKeptMinima = 4'000'000;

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
// per star, in time order. Stops at the first star that cannot be searched,
// when more than kMaxKeptMinima minima would be kept, and when `progress`
// (optional) says it is cancelled.
PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars,
                               SearchProgress* progress = nullptr);

}  // namespace dravo
