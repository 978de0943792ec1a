#include "files/catalogue_columns.h"

#include <algorithm>
#include <array>

#include "files/csv_records.h"

namespace dravo {
namespace {

constexpr unsigned Bit(CatalogueField f) { return 1u << static_cast<unsigned>(f); }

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
  Minutes,       // durations in minutes
  Days,          // durations in days
};

// A base name, as words split by spaces, and the field it names.
struct Alias {
  std::string_view words;
  CatalogueField field;
  Effect effect;
};
constexpr std::array<Alias, 34> kAliases = {{
    {"name", CatalogueField::Name, Effect::None},
    {"star", CatalogueField::Name, Effect::None},
    {"id", CatalogueField::Name, Effect::None},
    {"star name", CatalogueField::Name, Effect::None},
    {"ra", CatalogueField::Ra, Effect::None},
    {"raj2000", CatalogueField::Ra, Effect::None},
    {"right ascension", CatalogueField::Ra, Effect::None},
    {"radeg", CatalogueField::Ra, Effect::Degrees},
    {"dec", CatalogueField::Dec, Effect::None},
    {"dej2000", CatalogueField::Dec, Effect::None},
    {"decj2000", CatalogueField::Dec, Effect::None},
    {"de", CatalogueField::Dec, Effect::None},
    {"declination", CatalogueField::Dec, Effect::None},
    {"dedeg", CatalogueField::Dec, Effect::None},
    {"epoch", CatalogueField::Epoch, Effect::None},
    {"t0", CatalogueField::Epoch, Effect::None},
    {"min0", CatalogueField::Epoch, Effect::None},
    {"jd0", CatalogueField::Epoch, Effect::None},
    {"hjd0", CatalogueField::Epoch, Effect::Heliocentric},
    {"bjd0", CatalogueField::Epoch, Effect::Barycentric},
    {"mjd0", CatalogueField::Epoch, Effect::Modified},
    {"period", CatalogueField::Period, Effect::None},
    {"p", CatalogueField::Period, Effect::None},
    {"duration", CatalogueField::Duration, Effect::None},
    {"d", CatalogueField::Duration, Effect::None},
    {"dur", CatalogueField::Duration, Effect::None},
    {"phase2", CatalogueField::Phase2, Effect::None},
    {"secondary phase", CatalogueField::Phase2, Effect::None},
    {"phase ii", CatalogueField::Phase2, Effect::None},
    {"phase 2", CatalogueField::Phase2, Effect::None},
    {"duration2", CatalogueField::Duration2, Effect::None},
    {"dur2", CatalogueField::Duration2, Effect::None},
    {"d2", CatalogueField::Duration2, Effect::None},
    {"secondary duration", CatalogueField::Duration2, Effect::None},
}};

// A word that may follow a base name, for the fields in `fields`.
struct Qualifier {
  std::string_view word;
  unsigned fields;
  Effect effect;
};
constexpr unsigned kCoordinates = Bit(CatalogueField::Ra) | Bit(CatalogueField::Dec);
constexpr unsigned kDurations = Bit(CatalogueField::Duration) | Bit(CatalogueField::Duration2);
constexpr unsigned kDays = Bit(CatalogueField::Epoch) | Bit(CatalogueField::Period);
constexpr std::array<Qualifier, 38> kQualifiers = {{
    {"j2000", kCoordinates, Effect::None},
    {"h", Bit(CatalogueField::Ra), Effect::Hours},
    {"hr", Bit(CatalogueField::Ra), Effect::Hours},
    {"hrs", Bit(CatalogueField::Ra), Effect::Hours},
    {"hour", Bit(CatalogueField::Ra), Effect::Hours},
    {"hours", Bit(CatalogueField::Ra), Effect::Hours},
    {"hms", Bit(CatalogueField::Ra), Effect::Hours},
    {"deg", kCoordinates, Effect::Degrees},
    {"degree", kCoordinates, Effect::Degrees},
    {"degrees", kCoordinates, Effect::Degrees},
    {"d", kCoordinates, Effect::Degrees},
    {"dms", kCoordinates, Effect::Degrees},
    {"jd", Bit(CatalogueField::Epoch), Effect::None},
    {"rjd", Bit(CatalogueField::Epoch), Effect::Reduced},
    {"hjd", Bit(CatalogueField::Epoch), Effect::Heliocentric},
    {"bjd", Bit(CatalogueField::Epoch), Effect::Barycentric},
    {"mjd", Bit(CatalogueField::Epoch), Effect::Modified},
    {"hmjd", Bit(CatalogueField::Epoch), Effect::HelioModified},
    {"bmjd", Bit(CatalogueField::Epoch), Effect::BaryModified},
    {"tdb", Bit(CatalogueField::Epoch), Effect::None},
    {"tt", Bit(CatalogueField::Epoch), Effect::None},
    {"utc", Bit(CatalogueField::Epoch), Effect::None},
    {"d", kDays, Effect::None},
    {"day", kDays, Effect::None},
    {"days", kDays, Effect::None},
    {"h", kDurations, Effect::None},
    {"hr", kDurations, Effect::None},
    {"hrs", kDurations, Effect::None},
    {"hour", kDurations, Effect::None},
    {"hours", kDurations, Effect::None},
    {"min", kDurations, Effect::Minutes},
    {"mins", kDurations, Effect::Minutes},
    {"minute", kDurations, Effect::Minutes},
    {"minutes", kDurations, Effect::Minutes},
    {"d", kDurations, Effect::Days},
    {"day", kDurations, Effect::Days},
    {"days", kDurations, Effect::Days},
    {"phase", Bit(CatalogueField::Phase2), Effect::None},
}};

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
    case Effect::Minutes: return set(meaning.hoursPerUnit, 1.0 / 60.0);
    case Effect::Days: return set(meaning.hoursPerUnit, 24.0);
  }
  return false;
}

}  // namespace

std::optional<ColumnMeaning> CatalogueColumnMeaning(std::string_view name) {
  const std::vector<std::string> words = ColumnNameWords(name);
  for (const Alias& alias : kAliases) {
    const std::vector<std::string> base = ColumnNameWords(alias.words);
    if (words.size() < base.size() || !std::equal(base.begin(), base.end(), words.begin())) {
      continue;
    }
    ColumnMeaning meaning;
    meaning.field = alias.field;
    bool understood = Apply(meaning, alias.effect);
    for (std::size_t i = base.size(); understood && i < words.size(); ++i) {
      const std::string& word = words[i];
      if (alias.field == CatalogueField::Epoch) {
        if (const std::optional<double> offset = ReducedJdOriginOffset(word)) {
          understood = !meaning.epochOffset || *meaning.epochOffset == *offset;
          meaning.epochOffset = offset;
          continue;
        }
      }
      understood = false;
      for (const Qualifier& q : kQualifiers) {
        if (q.word == word && (q.fields & Bit(alias.field)) != 0) {
          understood = Apply(meaning, q.effect);
          break;
        }
      }
    }
    if (understood) return meaning;
  }
  return std::nullopt;
}


std::string_view CatalogueFieldKey(CatalogueField field) {
  static constexpr std::array<std::string_view, kCatalogueFieldCount> kKeys = {
      "name", "ra", "dec", "epoch", "period", "duration", "phase2", "duration2"};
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
