#include "files/catalogue_columns.h"

#include <algorithm>
#include <array>
#include <optional>

#include "files/csv_records.h"
#include "files/photometric_bands.h"

namespace dravo {
namespace {

using F = CatalogueField;

constexpr unsigned Bit(F f) { return 1u << static_cast<unsigned>(f); }

// What a word of a column's name says about its values.
enum class Effect {
  None,
  Hours,         // right ascension in hours
  Degrees,       // right ascension in degrees
  Heliocentric,  // epochs are HJD
  Barycentric,   // epochs are BJD
  Reduced,       // epochs below 100000 are JD - 2400000
  Modified,      // epochs below 100000 are JD - 2400000.5
  HelioModified,
  BaryModified,
  DurationHours,
  Minutes,       // durations in minutes
  Days,          // durations in days
  Phase,         // durations as a fraction of the period
  Percent,       // durations in per cent of the period
  Seconds,       // errors and offsets in seconds
  PeriodChange,  // a quadratic column giving dP/dE = 2Q
  DepthFraction, DepthPercent, DepthPerThousand, DepthPerMillion,  // depths as light lost
};

// A base name, as words split by spaces, and the field it names.
struct Alias {
  std::string_view words;
  CatalogueField field;
  Effect effect;
  int rank = 0;
};
constexpr Alias kAliases[] = {
    {"name", F::Name, Effect::None, 0},
    {"star", F::Name, Effect::None, 0},
    {"star name", F::Name, Effect::None, 0},
    {"vsx name", F::Name, Effect::None, 0},
    {"id", F::Name, Effect::None, 1},
    {"designation", F::Name, Effect::None, 1},
    {"tic id", F::Name, Effect::None, 2},
    {"tic", F::Name, Effect::None, 2},
    {"source id", F::Name, Effect::None, 2},
    {"kic", F::Name, Effect::None, 2},
    {"kic id", F::Name, Effect::None, 2},
    {"kicid", F::Name, Effect::None, 2},
    {"gaia id", F::Name, Effect::None, 2},
    {"cons", F::Constellation, Effect::None},
    {"const", F::Constellation, Effect::None},
    {"constellation", F::Constellation, Effect::None},
    {"ra", F::Ra, Effect::None},
    {"raj2000", F::Ra, Effect::None},
    {"ra2000", F::Ra, Effect::None},
    {"right ascension", F::Ra, Effect::None},
    {"radeg", F::Ra, Effect::Degrees},
    {"rah", F::RaHours, Effect::None},
    {"ram", F::RaMinutes, Effect::None},
    {"ras", F::RaSeconds, Effect::None},
    {"dec", F::Dec, Effect::None},
    {"dej2000", F::Dec, Effect::None},
    {"decj2000", F::Dec, Effect::None},
    {"de2000", F::Dec, Effect::None},
    {"dec2000", F::Dec, Effect::None},
    {"de", F::Dec, Effect::None},
    {"declination", F::Dec, Effect::None},
    {"dedeg", F::Dec, Effect::None},
    {"decd", F::DecDegrees, Effect::None},
    {"ded", F::DecDegrees, Effect::None},
    {"decm", F::DecMinutes, Effect::None},
    {"dem", F::DecMinutes, Effect::None},
    {"decs", F::DecSeconds, Effect::None},
    {"des", F::DecSeconds, Effect::None},
    {"de sign", F::DecSign, Effect::None},
    {"dec sign", F::DecSign, Effect::None},
    {"epoch", F::Epoch, Effect::None},
    {"t0", F::Epoch, Effect::None},
    {"e0", F::Epoch, Effect::None},
    {"min0", F::Epoch, Effect::None},
    {"jd0", F::Epoch, Effect::None},
    {"hjd0", F::Epoch, Effect::Heliocentric},
    {"bjd0", F::Epoch, Effect::Barycentric},
    {"mjd0", F::Epoch, Effect::Modified},
    {"period", F::Period, Effect::None},
    {"p", F::Period, Effect::None},
    {"per", F::Period, Effect::None},
    {"porb", F::Period, Effect::None},
    {"frequency", F::Frequency, Effect::None},
    {"freq", F::Frequency, Effect::None},
    {"duration", F::Duration, Effect::None},
    {"d", F::Duration, Effect::None},
    {"dur", F::Duration, Effect::None},
    {"phase2", F::Phase2, Effect::None},
    {"secondary phase", F::Phase2, Effect::None},
    {"phase ii", F::Phase2, Effect::None},
    {"phase 2", F::Phase2, Effect::None},
    {"duration2", F::Duration2, Effect::None},
    {"dur2", F::Duration2, Effect::None},
    {"d2", F::Duration2, Effect::None},
    {"secondary duration", F::Duration2, Effect::None},
    {"component", F::Component, Effect::None},
    {"comp", F::Component, Effect::None},
    {"type", F::Component, Effect::None, 1},
    {"time scale", F::TimeScale, Effect::None},
    {"timescale", F::TimeScale, Effect::None},
    {"time system", F::TimeScale, Effect::None},
    {"scale", F::TimeScale, Effect::None},
    {"equinox", F::Equinox, Effect::None},
    {"eq", F::Equinox, Effect::None},
    {"e t0", F::EpochError, Effect::None},
    {"t0 err", F::EpochError, Effect::None},
    {"sigma t0", F::EpochError, Effect::None},
    {"e epoch", F::EpochError, Effect::None},
    {"epoch err", F::EpochError, Effect::None},
    {"epoch error", F::EpochError, Effect::None},
    {"sigma epoch", F::EpochError, Effect::None},
    {"e p", F::PeriodError, Effect::None},
    {"p err", F::PeriodError, Effect::None},
    {"sigma p", F::PeriodError, Effect::None},
    {"e period", F::PeriodError, Effect::None},
    {"period err", F::PeriodError, Effect::None},
    {"period error", F::PeriodError, Effect::None},
    {"sigma period", F::PeriodError, Effect::None},
    {"oc", F::Offset, Effect::None},
    {"o c", F::Offset, Effect::None},
    {"q", F::Quadratic, Effect::None},
    {"dp de", F::Quadratic, Effect::PeriodChange},
    {"e q", F::QuadraticError, Effect::None},
    {"q err", F::QuadraticError, Effect::None},
    {"sigma q", F::QuadraticError, Effect::None},
    {"e dp de", F::QuadraticError, Effect::PeriodChange},
    // An explicit maximum ("max", "vmax") is preferred to a plain magnitude
    // ("mag", "Vmag"), which lists give out of eclipse.
    {"max", F::MagMax, Effect::None, 0},
    {"maxmag", F::MagMax, Effect::None, 0},
    {"max mag", F::MagMax, Effect::None, 0},
    {"mag max", F::MagMax, Effect::None, 0},
    {"magmax", F::MagMax, Effect::None, 0},
    {"mag", F::MagMax, Effect::None, 1},
    {"magnitude", F::MagMax, Effect::None, 1},
    {"min", F::MagMin, Effect::None},
    {"minmag", F::MagMin, Effect::None},
    {"min mag", F::MagMin, Effect::None},
    {"mag min", F::MagMin, Effect::None},
    {"magmin", F::MagMin, Effect::None},
    {"depth", F::Depth, Effect::None},
    {"amp", F::Depth, Effect::None},
    {"ampl", F::Depth, Effect::None},
    {"amplitude", F::Depth, Effect::None},
    {"vartype", F::VarType, Effect::None},
    {"var type", F::VarType, Effect::None},
    {"variable type", F::VarType, Effect::None},
    {"vtype", F::VarType, Effect::None},
    {"gcvs type", F::VarType, Effect::None},
    {"vsx type", F::VarType, Effect::None},
    {"priority", F::Priority, Effect::None},
    {"prio", F::Priority, Effect::None},
};

// A word that may follow a base name, for the fields in `fields`.
struct Qualifier {
  std::string_view word;
  unsigned fields;
  Effect effect;
};
constexpr unsigned kCoordinates = Bit(F::Ra) | Bit(F::Dec);
constexpr unsigned kDurations = Bit(F::Duration) | Bit(F::Duration2);
constexpr unsigned kDays = Bit(F::Epoch) | Bit(F::Period);
// Errors and offsets: days unless their names say minutes or seconds.
constexpr unsigned kTimes = Bit(F::EpochError) | Bit(F::PeriodError) | Bit(F::Offset);
constexpr unsigned kMagnitudes = Bit(F::MagMax) | Bit(F::MagMin) | Bit(F::Depth);
constexpr Qualifier kQualifiers[] = {
    {"j2000", kCoordinates, Effect::None},
    {"icrs", kCoordinates, Effect::None},
    {"h", Bit(F::Ra), Effect::Hours},
    {"hr", Bit(F::Ra), Effect::Hours},
    {"hrs", Bit(F::Ra), Effect::Hours},
    {"hour", Bit(F::Ra), Effect::Hours},
    {"hours", Bit(F::Ra), Effect::Hours},
    {"hms", Bit(F::Ra), Effect::Hours},
    {"deg", kCoordinates, Effect::Degrees},
    {"degree", kCoordinates, Effect::Degrees},
    {"degrees", kCoordinates, Effect::Degrees},
    {"d", kCoordinates, Effect::Degrees},
    {"dms", kCoordinates, Effect::Degrees},
    {"jd", Bit(F::Epoch), Effect::None},
    {"rjd", Bit(F::Epoch), Effect::Reduced},
    {"hjd", Bit(F::Epoch), Effect::Heliocentric},
    {"bjd", Bit(F::Epoch), Effect::Barycentric},
    {"mjd", Bit(F::Epoch), Effect::Modified},
    {"hmjd", Bit(F::Epoch), Effect::HelioModified},
    {"bmjd", Bit(F::Epoch), Effect::BaryModified},
    {"tdb", Bit(F::Epoch), Effect::None},
    {"tt", Bit(F::Epoch), Effect::None},
    {"utc", Bit(F::Epoch), Effect::None},
    {"d", kDays, Effect::None},
    {"day", kDays, Effect::None},
    {"days", kDays, Effect::None},
    {"1", Bit(F::Frequency), Effect::None},
    {"c", Bit(F::Frequency), Effect::None},
    {"d", Bit(F::Frequency), Effect::None},
    {"cd", Bit(F::Frequency), Effect::None},
    {"cpd", Bit(F::Frequency), Effect::None},
    {"per", Bit(F::Frequency), Effect::None},
    {"day", Bit(F::Frequency), Effect::None},
    {"h", kDurations, Effect::DurationHours},
    {"hr", kDurations, Effect::DurationHours},
    {"hrs", kDurations, Effect::DurationHours},
    {"hour", kDurations, Effect::DurationHours},
    {"hours", kDurations, Effect::DurationHours},
    {"min", kDurations, Effect::Minutes},
    {"mins", kDurations, Effect::Minutes},
    {"minute", kDurations, Effect::Minutes},
    {"minutes", kDurations, Effect::Minutes},
    {"d", kDurations, Effect::Days},
    {"day", kDurations, Effect::Days},
    {"days", kDurations, Effect::Days},
    {"phase", kDurations, Effect::Phase},
    {"phases", kDurations, Effect::Phase},
    {"percent", kDurations, Effect::Percent},
    {"pct", kDurations, Effect::Percent},
    {"phase", Bit(F::Phase2), Effect::None},
    {"h", Bit(F::RaHours), Effect::None},
    {"deg", Bit(F::DecDegrees), Effect::None},
    {"min", Bit(F::RaMinutes), Effect::None},
    {"s", Bit(F::RaSeconds), Effect::None},
    {"d", kTimes, Effect::Days},
    {"day", kTimes, Effect::Days},
    {"days", kTimes, Effect::Days},
    {"min", kTimes, Effect::Minutes},
    {"mins", kTimes, Effect::Minutes},
    {"minute", kTimes, Effect::Minutes},
    {"minutes", kTimes, Effect::Minutes},
    {"s", kTimes, Effect::Seconds},
    {"sec", kTimes, Effect::Seconds},
    {"seconds", kTimes, Effect::Seconds},
    {"d", Bit(F::Quadratic) | Bit(F::QuadraticError), Effect::None},
    {"mag", kMagnitudes, Effect::None},
    {"mags", kMagnitudes, Effect::None},
    {"magnitude", kMagnitudes, Effect::None},
    {"magnitudes", kMagnitudes, Effect::None},
    {"frac", Bit(F::Depth), Effect::DepthFraction},
    {"fraction", Bit(F::Depth), Effect::DepthFraction},
    {"flux", Bit(F::Depth), Effect::DepthFraction},
    {"percent", Bit(F::Depth), Effect::DepthPercent},
    {"pct", Bit(F::Depth), Effect::DepthPercent},
    {"ppt", Bit(F::Depth), Effect::DepthPerThousand},
    {"ppm", Bit(F::Depth), Effect::DepthPerMillion},
};

// Adds what `effect` says to `meaning`; false when it contradicts what
// was already said ("bjd0 (HJD)").
bool Apply(ColumnMeaning& meaning, Effect effect) {
  auto set = [](auto& slot, auto value) {
    if (slot && *slot != value) return false;
    slot = value;
    return true;
  };
  auto frameIs = [&meaning](EpochTimeFrame f) {
    if (meaning.frame != EpochTimeFrame::Unstated && meaning.frame != f) return false;
    meaning.frame = f;
    return true;
  };
  auto unitIs = [&meaning](DurationUnit unit) {
    if (meaning.durationUnit != DurationUnit::Unstated && meaning.durationUnit != unit) return false;
    meaning.durationUnit = unit;
    return true;
  };
  switch (effect) {
    case Effect::None: return true;
    case Effect::Hours: return set(meaning.raUnit, RaDecimalUnit::Hours);
    case Effect::Degrees: return set(meaning.raUnit, RaDecimalUnit::Degrees);
    case Effect::Heliocentric: return frameIs(EpochTimeFrame::Heliocentric);
    case Effect::Barycentric: return frameIs(EpochTimeFrame::Barycentric);
    case Effect::Reduced: return set(meaning.epochOffset, 0.0);
    case Effect::Modified: return set(meaning.epochOffset, 0.5);
    case Effect::HelioModified:
      return frameIs(EpochTimeFrame::Heliocentric) && set(meaning.epochOffset, 0.5);
    case Effect::BaryModified:
      return frameIs(EpochTimeFrame::Barycentric) && set(meaning.epochOffset, 0.5);
    case Effect::DurationHours: return unitIs(DurationUnit::Hours);
    case Effect::Minutes: return unitIs(DurationUnit::Minutes);
    case Effect::Days: return unitIs(DurationUnit::Days);
    case Effect::Phase: return unitIs(DurationUnit::Phase);
    case Effect::Percent: return unitIs(DurationUnit::Percent);
    case Effect::Seconds: return unitIs(DurationUnit::Seconds);
    case Effect::PeriodChange: meaning.periodChange = true; return true;
    case Effect::DepthFraction: meaning.depthUnit = DepthUnit::Fraction; return true;
    case Effect::DepthPercent: meaning.depthUnit = DepthUnit::Percent; return true;
    case Effect::DepthPerThousand: meaning.depthUnit = DepthUnit::PerThousand; return true;
    case Effect::DepthPerMillion: meaning.depthUnit = DepthUnit::PerMillion; return true;
  }
  return false;
}

// The units of a catalogue service's units row ("h", "deg", "d", "%",
// "h:m:s"), as the words a column name would give; an unknown unit says
// nothing.
std::vector<std::string> UnitWords(std::string_view unit) {
  unit = TrimBlanks(unit);
  if (unit.empty() || unit.find(':') != std::string_view::npos || unit.find("--") == 0) return {};
  static constexpr std::array<std::string_view, 15> kKnown = {
      "h", "hr", "deg", "d", "day", "days", "min", "%", "1/d", "c/d", "s", "arcsec", "mag", "ppm", "ppt"};
  if (std::find(kKnown.begin(), kKnown.end(), unit) == kKnown.end()) return {};
  if (unit == "1/d" || unit == "c/d" || unit == "s" || unit == "arcsec") return {};
  return ColumnNameWords(unit);
}

bool Qualify(ColumnMeaning& meaning, const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (meaning.field == F::Epoch) {
      if (const std::optional<double> offset = ReducedJdOriginOffset(word)) {
        if (meaning.epochOffset && *meaning.epochOffset != *offset) return false;
        meaning.epochOffset = offset;
        continue;
      }
    }
    if ((kMagnitudes & Bit(meaning.field)) != 0) {
      if (const std::optional<std::string_view> band = PhotometricBand(word)) {
        if (!meaning.band.empty() && meaning.band != *band) return false;
        meaning.band = *band;
        continue;
      }
    }
    bool understood = false;
    for (const Qualifier& q : kQualifiers) {
      if (q.word == word && (q.fields & Bit(meaning.field)) != 0) {
        understood = Apply(meaning, q.effect);
        break;
      }
    }
    if (!understood) return false;
  }
  return true;
}

// "DE-", "Dec-": the sign of a declination split into columns.
bool IsSignColumn(std::string_view name, const std::vector<std::string>& words) {
  name = TrimBlanks(name);
  return name.ends_with('-') && words.size() == 1 && (words[0] == "de" || words[0] == "dec");
}

// The words of `alias`'s base name, split once for the whole run: a header
// is matched against every alias, column by column.
const std::vector<std::string>& AliasWords(const Alias& alias) {
  static const std::vector<std::vector<std::string>> kWords = [] {
    std::vector<std::vector<std::string>> words;
    for (const Alias& a : kAliases) words.push_back(ColumnNameWords(a.words));
    return words;
  }();
  return kWords[static_cast<std::size_t>(&alias - &kAliases[0])];
}

}  // namespace

std::optional<ColumnMeaning> CatalogueColumnMeaning(std::string_view name, std::string_view unit) {
  const std::vector<std::string> words = ColumnNameWords(name);
  if (IsSignColumn(name, words)) return MeaningOfField(F::DecSign);
  if (!words.empty()) {
    if (const std::optional<BandedWord> banded = BandedMagnitudeWord(words[0])) {
      using Base = BandedWord::Base;
      ColumnMeaning meaning = MeaningOfField(banded->base == Base::Min   ? F::MagMin
                                             : banded->base == Base::Amp ? F::Depth
                                                                         : F::MagMax);
      meaning.band = banded->band;
      meaning.rank = banded->base == Base::Mag ? 1 : 0;  // "Vmag" gives way to "vmax"
      if (Qualify(meaning, words, 1) && Qualify(meaning, UnitWords(unit), 0)) return meaning;
      return std::nullopt;
    }
  }
  for (const Alias& alias : kAliases) {
    const std::vector<std::string>& base = AliasWords(alias);
    if (words.size() < base.size() || !std::equal(base.begin(), base.end(), words.begin())) {
      continue;
    }
    ColumnMeaning meaning;
    meaning.field = alias.field;
    meaning.rank = alias.rank;
    meaning.bare = words.size() == base.size() && UnitWords(unit).empty();
    if (Apply(meaning, alias.effect) && Qualify(meaning, words, base.size()) &&
        Qualify(meaning, UnitWords(unit), 0)) {
      return meaning;
    }
  }
  return std::nullopt;
}

bool QualifyColumnMeaning(ColumnMeaning& meaning, const std::vector<std::string>& words) {
  return Qualify(meaning, words, 0);
}

std::string_view CatalogueFieldKey(CatalogueField field) {
  static constexpr std::array<std::string_view, kCatalogueFieldCount> kKeys = {
      "name", "ra", "dec", "epoch", "period", "duration", "phase2", "duration2",
      "frequency", "constellation", "ra hours", "ra minutes", "ra seconds",
      "dec sign", "dec degrees", "dec minutes", "dec seconds", "component", "scale", "equinox",
      "e_t0", "e_p", "oc", "q", "e_q", "max", "min", "depth", "vartype", "priority"};
  return kKeys[static_cast<std::size_t>(field)];
}

std::vector<std::string_view> CatalogueAcceptedNames(CatalogueField field) {
  std::vector<std::string_view> names;
  for (const Alias& alias : kAliases) {
    if (alias.field == field) names.push_back(alias.words);
  }
  return names;
}

}  // namespace dravo
