#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "files/star_file.h"
#include "predict/minimum_event.h"
#include "predict/search_progress.h"
#include "predict/thread_run.h"  // JobCount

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
  // When finite, the ReducedJD of the window start, used instead of 20:00
  // at TimeZone hours behind UT (a zone with daylight saving or a
  // fractional offset); TimeZone is then not used by the search.
  double WindowStart = std::numeric_limits<double>::quiet_NaN();
  // The most minima kept in all; 0: MachineKeptMinima() (the observers'
  // search: MachineObservingKeptMinima()).
  std::size_t MaxKeptMinima = 0;
  // A slice of the window searched alone: only the minima at or after
  // KeepFrom and before KeepTo (ReducedJDs) are kept, each exactly as the
  // search of the whole window keeps it (the window, the stars' positions
  // and every check of a star's cycles stay the whole window's), so that
  // slices that cover the window keep between them the whole window's
  // minima, each once. The whole window by default. The plain search only
  // (PredictMinima, PredictMinimaInThreads).
  double KeepFrom = -std::numeric_limits<double>::infinity();
  double KeepTo = std::numeric_limits<double>::infinity();
  // A later slice: the stars hold their positions of date already, and the
  // table of events is left without the star names (the caller keeps them
  // from the first slice).
  bool LaterSlice = false;
};

// Why a star could not be searched.
enum class SearchFailure {
  DivisionByZero,    // Period is 0
  NegativePeriod,    // Period below 0: no minimum would ever be found
  FullJulianDate,    // Epoch at or beyond 2400000: a full Julian date where JD - 2400000 belongs
  CycleOutOfRange,   // the single-precision cycle count cannot step (|C| >= 2^23) or is not finite
  TooManyCandidates, // the window would need more candidates than kMaxCandidatesPerStar
  TooManyMinima,     // more minima in all would be kept than the limit (SearchError::limit)
  Cancelled,         // the SearchProgress said stop (`star` is the one being searched)
};

struct SearchError {
  SearchFailure failure = SearchFailure::DivisionByZero;
  std::string star;       // the star's name
  std::size_t record = 0; // 1-based record of the star file
  std::size_t line = 0;   // 1-based line of the star file where the record began (0 if unknown)
  double candidates = 0;  // for TooManyCandidates
  double value = 0;       // the period (NegativePeriod) or the epoch (FullJulianDate) refused
  std::size_t limit = 0;  // for TooManyMinima: the kept minima's limit
};

// Epochs are reduced Julian dates, JD - 2400000; one at or beyond this is a
// full Julian date (the listing would be 2400000 days off, or seem 0.6 days
// off through the cycle's rounding).
inline constexpr double kFullJulianDateEpoch = 2'400'000;

// Half cycles tested for one star at the most: ten million, what a period
// of about a tenth of a second needs over a week, or one of about two
// minutes over twenty years; beyond it the search stops.
inline constexpr double kMaxCandidatesPerStar = 10'000'000;

// The minima one calculation keeps follow the memory the program may use
// (MemoryBudgetBytes, files/input_limits.h): at the most as many as fit in
// half of it at kBytesPerKeptMinimum each, the bytes one
// takes through the calculation at the most (8 while the stars are
// searched, in a list that may take twice that while it grows; 48 in the
// event table, made once at its size, and twice that while the sort copies
// a large one (or one in threads); the sort's 40 in keys (twice, for the
// radix sort's passes), order and slots; room for the local times), and never fewer than kFewestKeptMinima nor more than the
// sort counts (31 bits). Beyond it the search stops rather than run the
// computer out of memory.
inline constexpr std::size_t kBytesPerKeptMinimum = 200;
inline constexpr std::size_t kFewestKeptMinima = 10'000'000;
inline constexpr std::size_t kMostKeptMinima = 0x7fff'ffff;

// MachineKeptMinima: that limit on this machine (worked out once).
std::size_t MachineKeptMinima();

// The observers' search keeps more with each minimum: its geocentric
// instant (32 bytes, twice that while its list grows) and the event's
// extras (152, the eclipse's coverage inside; more only for an eclipse
// broken into several stretches), on top of the plain search's 200.
// MachineObservingKeptMinima: the limit at that many bytes each, as
// MachineKeptMinima's.
inline constexpr std::size_t kBytesPerObservingMinimum = 416;
std::size_t MachineObservingKeptMinima();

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
// when more minima would be kept than the limit, and when `progress`
// (optional) says it is cancelled.
PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars,
                               SearchProgress* progress = nullptr);


// PredictMinimaInThreads: PredictMinima with the stars split into chunks of
// consecutive stars searched in `jobs` threads (0: one per core), each with
// its own Sun grid. The events are joined in star order: the result, error
// included, is the one PredictMinima gives, bit for bit.
// `progress`, when given, is called on the calling thread between the chunks
// it searches itself (stars done in all chunks, minima kept so far); when it
// says stop, no further chunk is begun and the result is Cancelled.
PredictionResult PredictMinimaInThreads(SearchInputs& inputs, StarTable& stars, unsigned jobs,
                                        SearchProgress* progress = nullptr);

}  // namespace dravo
