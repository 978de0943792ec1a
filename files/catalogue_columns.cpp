/*
 * Works out from a catalogue column's name, and its unit if there is one, which field the column
 * holds and how its values are to be read. The name is split into words; a leading base name picks
 * the field, and the words after it, then those of the unit, are added one by one to a
 * ColumnMeaning. Every word must fit the field, and one that contradicts an earlier word on unit,
 * frame, offset or band makes the attempt fail. The base names and qualifying words come from
 * tables, which are searched in order, so the order of their entries matters.
 */
#include "files/catalogue_columns.h"

#include <algorithm>
#include <array>
#include <optional>

#include "files/catalogue_column_names.h"
#include "files/csv_records.h"
#include "files/photometric_bands.h"

namespace dravo {
namespace {

using F = CatalogueField;
using Effect = ColumnWordEffect;

// Adds what `effect` says to `meaning`; false when it contradicts what
// was already said ("bjd0 (HJD)").
bool Apply(ColumnMeaning& meaning, Effect effect) {
  // Fills an empty slot, or accepts the same value again: hours said by both the name and the unit
  // agree, hours and then degrees do not.
  auto set = [](auto& slot, auto value) {
    if (slot && *slot != value) return false;
    slot = value;
    return true;
  };
  // Here Unstated plays the part of the empty slot, as it does for duration units below.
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
    // The offset is the number of days added to a short epoch: a modified date of 51544 becomes
    // 51544.5, while a reduced one gets 0 and stays as it is.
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
  // Reached only by a value that is none of the enumerators; it counts as not understood.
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
  // An unknown unit must give no words: Qualify would fail on a word it does not know, and the
  // column would be lost for its unit alone. The comparison minds the case of letters.
  if (std::find(kKnown.begin(), kKnown.end(), unit) == kKnown.end()) return {};
  if (unit == "1/d" || unit == "c/d" || unit == "s" || unit == "arcsec") return {};
  return ColumnNameWords(unit);
}

// Adds the words from index `from` on to `meaning`, whose field must already be set, since it
// decides which words fit. With no words left it succeeds. On false, the words before the failing
// one may already have been applied.
bool Qualify(ColumnMeaning& meaning, const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (meaning.field == F::Epoch) {
      if (const std::optional<double> offset = ReducedJdOriginOffset(word)) {
        // An origin number may repeat an offset that a base name or an earlier word gave, but not
        // change it.
        if (meaning.epochOffset && *meaning.epochOffset != *offset) return false;
        meaning.epochOffset = offset;
        continue;
      }
    }
    if ((kMagnitudeFields & CatalogueFieldBit(meaning.field)) != 0) {
      // Bands are tried before the table of qualifiers, so a word that could be either is taken as
      // a band here.
      if (const std::optional<std::string_view> band = PhotometricBand(word)) {
        if (!meaning.band.empty() && meaning.band != *band) return false;
        meaning.band = *band;
        continue;
      }
    }
    bool understood = false;
    for (const ColumnQualifier& q : CatalogueColumnQualifiers()) {
      if (q.word == word && (q.fields & CatalogueFieldBit(meaning.field)) != 0) {
        understood = Apply(meaning, q.effect);
        // The first entry that fits decides, even when Apply finds a contradiction; later entries
        // for the same word are not tried.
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
  // The minus sign is looked for in the name as written, because the words compared here are just
  // "de" or "dec".
  return name.ends_with('-') && words.size() == 1 && (words[0] == "de" || words[0] == "dec");
}

// The words of `alias`'s base name, split once for the whole run: a header
// is matched against every alias, column by column.
const std::vector<std::string>& AliasWords(const ColumnAlias& alias) {
  static const std::vector<std::vector<std::string>> kWords = [] {
    std::vector<std::vector<std::string>> words;
    for (const ColumnAlias& a : CatalogueColumnAliases()) words.push_back(ColumnNameWords(a.words));
    return words;
  }();
  // The index is the distance from the start of the table, so `alias` must be a reference into
  // that table; a copy would give a meaningless index.
  return kWords[static_cast<std::size_t>(&alias - CatalogueColumnAliases().data())];
}

}  // namespace

// Tries the sign column first, then a first word that joins band and magnitude, then the table of
// base names. A banded first word settles the matter: if its other words do not fit, the table is
// not tried.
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
  for (const ColumnAlias& alias : CatalogueColumnAliases()) {
    const std::vector<std::string>& base = AliasWords(alias);
    // The base name must match the first words in full. An alias that matches but whose remaining
    // words do not fit is passed over too, and the next one is tried.
    if (words.size() < base.size() || !std::equal(base.begin(), base.end(), words.begin())) {
      continue;
    }
    // Made anew for each alias, so that nothing stays behind from one that failed halfway.
    ColumnMeaning meaning;
    meaning.field = alias.field;
    meaning.rank = alias.rank;
    // A unit that gives no words leaves the column bare: "ra" with the unit "h:m:s" still counts
    // as the base name alone.
    meaning.bare = words.size() == base.size() && UnitWords(unit).empty();
    // The alias speaks first, so for "bjd0 (HJD)" the later word meets a barycentric frame already
    // set and fails.
    if (Apply(meaning, alias.effect) && Qualify(meaning, words, base.size()) &&
        Qualify(meaning, UnitWords(unit), 0)) {
      return meaning;
    }
  }
  return std::nullopt;
}

// The words start at 0 because they hold no base name: the field was chosen by the caller. After
// false, `meaning` may be partly changed and should not be used.
bool QualifyColumnMeaning(ColumnMeaning& meaning, const std::vector<std::string>& words) {
  return Qualify(meaning, words, 0);
}

std::string_view CatalogueFieldKey(CatalogueField field) {
  // The keys stand in the order of the CatalogueField enumerators, which index them: Offset is 22
  // and gives "oc". A field added in the middle needs its key at the same place.
  static constexpr std::array<std::string_view, kCatalogueFieldCount> kKeys = {
      "name", "ra", "dec", "epoch", "period", "duration", "phase2", "duration2",
      "frequency", "constellation", "ra hours", "ra minutes", "ra seconds",
      "dec sign", "dec degrees", "dec minutes", "dec seconds", "component", "scale", "equinox",
      "e_t0", "e_p", "oc", "q", "e_q", "max", "min", "depth", "vartype", "priority"};
  return kKeys[static_cast<std::size_t>(field)];
}

// The views point into the alias table's text, not into copies. Names known only through
// BandedMagnitudeWord are not listed.
std::vector<std::string_view> CatalogueAcceptedNames(CatalogueField field) {
  std::vector<std::string_view> names;
  for (const ColumnAlias& alias : CatalogueColumnAliases()) {
    if (alias.field == field) names.push_back(alias.words);
  }
  return names;
}

}  // namespace dravo
