/*
 * Decides which header column supplies each catalogue field, and in what unit, before rows are
 * turned into stars. Column names, or the caller's map, first give a list of candidates per field;
 * the lists are then narrowed by rank and by preferring whole values to parts. Where names leave a
 * question open, one pass over the rows gathers counts that settle it, after which the rows are
 * rewound. Every step edits the same candidate lists, so their order matters, and the first step
 * to report an error ends the work. Columns are referred to by their index in the header
 * throughout.
 */
#include "files/catalogue_layout.h"

#include <algorithm>
#include <vector>

#include "files/csv_records.h"

namespace dravo {
namespace {

using F = CatalogueField;
using Candidates = std::array<std::vector<CatalogueColumn>, kCatalogueFieldCount>;

// The enumerator's value is the array index, so the fields must number from 0 without gaps, below
// kCatalogueFieldCount.
constexpr std::size_t At(F field) { return static_cast<std::size_t>(field); }

// Eclipses last from about 1 to 50 per cent of the period; a duration
// column whose name gives no unit is read in the unit that alone puts its
// values there.
constexpr double kShortestEclipse = 0.01;
// Both bounds are inclusive. A value read as hours is 24 times smaller a fraction than the same
// value read as days, so the two readings overlap where value / period lies between 0.24 and 0.5,
// and such a row decides nothing.
constexpr double kLongestEclipse = 0.5;

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through
// untouched.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

CatalogueError ErrorOf(CatalogueFailure failure, std::string column = {}) {
  CatalogueError error;
  error.failure = failure;
  error.column = std::move(column);
  return error;
}

// Each header column lands in at most one field's list, and the lists keep header order. Several
// columns may compete for a field here; the later steps choose or refuse.
Candidates CandidatesOf(const CatalogueHeader& header) {
  Candidates candidates;
  for (std::size_t i = 0; i < header.names.size(); ++i) {
    // The row of units may be absent or shorter than the names; a column beyond its end has an
    // empty unit.
    const std::string_view unit = i < header.units.size() ? header.units[i] : std::string_view();
    const std::optional<ColumnMeaning> meaning = CatalogueColumnMeaning(header.names[i], unit);
    if (!meaning) continue;  // an extra column
    CatalogueColumn column;
    column.present = true;
    column.index = i;
    column.written = PrintableText(header.names[i], kShownValueCharacters);
    column.meaning = *meaning;
    candidates[At(meaning->field)].push_back(column);
  }
  return candidates;
}

// The fields a map entry of `parts` columns gives, or empty.
std::vector<F> PartsOf(F field, std::size_t parts) {
  // The order of the result matches the order in which the map lists its columns, since ApplyMap
  // pairs the two by position. Only a four-part declination starts with a sign column:
  // de-+ded+dem+des.
  switch (field) {
    case F::Name:
      return parts == 1 ? std::vector<F>{F::Name} : std::vector<F>{F::Name, F::Constellation};
    case F::Ra:
      if (parts == 1) return {F::Ra};
      return parts == 2 ? std::vector<F>{F::RaHours, F::RaMinutes}
                        : std::vector<F>{F::RaHours, F::RaMinutes, F::RaSeconds};
    case F::Dec:
      if (parts == 1) return {F::Dec};
      if (parts == 2) return {F::DecDegrees, F::DecMinutes};
      return parts == 3 ? std::vector<F>{F::DecDegrees, F::DecMinutes, F::DecSeconds}
                        : std::vector<F>{F::DecSign, F::DecDegrees, F::DecMinutes, F::DecSeconds};
    default:
      return {field};
  }
}

// The fields a meaning of the map stands for, all of which it replaces.
std::vector<F> FamilyOf(F field) {
  // Period and frequency form one family because PickSingles drops frequency whenever a period
  // column exists. Without this, a map naming a frequency would lose to a period column found by
  // name.
  switch (field) {
    case F::Name: return {F::Name, F::Constellation};
    case F::Ra: return {F::Ra, F::RaHours, F::RaMinutes, F::RaSeconds};
    case F::Dec: return {F::Dec, F::DecSign, F::DecDegrees, F::DecMinutes, F::DecSeconds};
    case F::Period:
    case F::Frequency: return {F::Period, F::Frequency};
    default: return {field};
  }
}

// Replaces what the names found with what the map says, leaving fields the map does not mention
// alone. Entries are applied in order, so a later entry of the same family clears what an earlier
// one set.
std::optional<CatalogueError> ApplyMap(const CatalogueHeader& header, const CatalogueColumnMap& map,
                                       Candidates& candidates) {
  for (const ColumnMapEntry& entry : map) {
    for (F f : FamilyOf(entry.field)) candidates[At(f)].clear();
    if (entry.none) continue;
    const std::vector<F> parts = PartsOf(entry.field, entry.columns.size());
    for (std::size_t p = 0; p < parts.size() && p < entry.columns.size(); ++p) {
      const std::string wanted = Lower(TrimBlanks(entry.columns[p]));
      // Letter case is ignored, but otherwise the whole name must match, not its words as in the
      // search by name. The first of several equal names is taken.
      std::size_t i = 0;
      while (i < header.names.size() && Lower(header.names[i]) != wanted) ++i;
      if (i == header.names.size()) {
        return ErrorOf(CatalogueFailure::MapColumnMissing,
                       PrintableText(entry.columns[p], kShownValueCharacters));
      }
      CatalogueColumn column;
      column.present = true;
      column.index = i;
      column.written = PrintableText(header.names[i], kShownValueCharacters);
      column.choice = ColumnChoice::ByMap;
      // The name's own reading survives only if it gives the same field and the map adds no words.
      // Otherwise the meaning starts plain, so that in duration=d:days the unit comes from the map
      // alone.
      const std::optional<ColumnMeaning> named = CatalogueColumnMeaning(header.names[i]);
      column.meaning = named && named->field == parts[p] && entry.unitWords.empty()
                           ? *named
                           : MeaningOfField(parts[p]);
      // Rank 0 marks an explicit choice: a mapped component column is then never reinterpreted as
      // a type of variability because of its values.
      column.meaning.rank = 0;
      if (!QualifyColumnMeaning(column.meaning, entry.unitWords)) {
        return ErrorOf(CatalogueFailure::MapColumnMissing, column.written);
      }
      candidates[At(parts[p])] = {column};
    }
  }
  return std::nullopt;
}

// What the rows' values say, for the choices names leave open.
struct Survey {
  // Starts true and turns false for good at the first other value, so it stays true for a column
  // with no values at all; read it together with anyValue.
  std::vector<bool> allEquinox;      // per epoch candidate: 1950 or 2000 on every row
  std::vector<bool> anyValue;        // per epoch candidate: some row has a value
  bool componentsFit = true;         // the "type" column holds only components
  std::array<std::size_t, 2> daysRows{};   // Duration, Duration2: rows only days fit
  std::array<std::size_t, 2> hoursRows{};  // and rows only hours fit
  // Also counts rows that fit both units or neither, so it can exceed daysRows plus hoursRows.
  std::array<std::size_t, 2> valueRows{};  // rows with a value
};

// The row's period in days, or 0 when it cannot be read; a frequency of 0.5 per day gives 2. An
// unreadable period does not fall back on a frequency. A period is returned unchecked for sign, so
// the caller must test that it is positive.
double PeriodOfRow(const CsvRecord& record, const Candidates& c) {
  double value = 0;
  if (!c[At(F::Period)].empty()) {
    if (ParseCatalogueNumber(record.Field(c[At(F::Period)][0].index), value) == CatalogueReason::None) {
      return value;
    }
  } else if (!c[At(F::Frequency)].empty()) {
    if (ParseCatalogueNumber(record.Field(c[At(F::Frequency)][0].index), value) ==
            CatalogueReason::None &&
        value > 0) {
      return 1 / value;
    }
  }
  return 0;
}

void SurveyRow(const CsvRecord& record, const Candidates& c, Survey& s) {
  const std::vector<CatalogueColumn>& epochs = c[At(F::Epoch)];
  for (std::size_t k = 0; k < epochs.size(); ++k) {
    std::string_view text = TrimBlanks(record.Field(epochs[k].index));
    if (text.empty()) continue;
    // "J2000", "B1950.0": an equinox by its letter too.
    if (text.front() == 'J' || text.front() == 'B' || text.front() == 'j' || text.front() == 'b') {
      text.remove_prefix(1);
    }
    double value = 0;
    const bool equinox = ParseCatalogueNumber(text, value) == CatalogueReason::None &&
                         (value == 1950 || value == 2000);
    s.anyValue[k] = true;
    s.allEquinox[k] = s.allEquinox[k] && equinox;
  }
  const std::vector<CatalogueColumn>& components = c[At(F::Component)];
  // One unknown word disqualifies the whole column, while an empty field counts as ALL and does
  // not.
  if (!components.empty() && !ComponentOfText(record.Field(components[0].index))) {
    s.componentsFit = false;
  }
  const double period = PeriodOfRow(record, c);
  const F durations[] = {F::Duration, F::Duration2};
  for (std::size_t d = 0; d < 2; ++d) {
    const std::vector<CatalogueColumn>& column = c[At(durations[d])];
    if (column.empty() || column[0].meaning.durationUnit != DurationUnit::Unstated) continue;
    double value = 0;
    // A duration can be judged only against a period, so a row lacking either casts no vote.
    if (!(period > 0) || ParseCatalogueNumber(record.Field(column[0].index), value) != CatalogueReason::None ||
        !(value > 0)) {
      continue;
    }
    ++s.valueRows[d];
    // With a period of 2 days, a value of 3 is 1.5 periods as days but 0.0625 as hours, so only
    // hours fit. A value of 0.1 gives 0.05 and about 0.002, so only days fit. A value of 0.6 gives
    // 0.3 and 0.0125, which both fit, and neither count grows.
    const double asDays = value / period;
    const double asHours = asDays / 24;
    const bool days = asDays >= kShortestEclipse && asDays <= kLongestEclipse;
    const bool hours = asHours >= kShortestEclipse && asHours <= kLongestEclipse;
    if (days && !hours) ++s.daysRows[d];
    if (hours && !days) ++s.hoursRows[d];
  }
}

Survey SurveyRows(const Candidates& c, CatalogueRowSource& rows) {
  Survey s;
  // One entry per epoch candidate, in the same order: the candidate list must not change between
  // here and PickEpoch.
  s.allEquinox.assign(c[At(F::Epoch)].size(), true);
  s.anyValue.assign(c[At(F::Epoch)].size(), false);
  CsvRecord record;
  while (rows.Next(record)) {
    // Broken rows are left out so that misplaced fields cannot sway the choice of a column or
    // unit.
    if (record.Blank() || record.fault != CatalogueReason::None) continue;
    SurveyRow(record, c, s);
  }
  // The rows must be back at their start, since the caller reads them again to make the stars.
  rows.Rewind();
  return s;
}

// Saves a pass over the rows when the header settles everything. It must cover each question that
// later steps answer from the survey: a duration without a unit that was not surveyed would have
// no counted values and be taken as hours.
bool NeedsSurvey(const Candidates& c) {
  // An epoch may be the equinox when the name says nothing more ("epoch"),
  // or when another column also names an epoch.
  const auto& epochs = c[At(F::Epoch)];
  const bool epochOpen = std::any_of(epochs.begin(), epochs.end(), [&epochs](const CatalogueColumn& e) {
    return e.choice != ColumnChoice::ByMap && (e.meaning.bare || epochs.size() > 1);
  });
  const auto& comp = c[At(F::Component)];
  const bool componentOpen = !comp.empty() && comp[0].meaning.rank > 0;
  bool durationOpen = false;
  for (F f : {F::Duration, F::Duration2}) {
    const auto& d = c[At(f)];
    durationOpen = durationOpen || (!d.empty() && d[0].meaning.durationUnit == DurationUnit::Unstated);
  }
  return epochOpen || componentOpen || durationOpen;
}

}  // namespace
}  // namespace dravo

namespace dravo {
namespace {

// Of two columns for one value, one written with a leading underscore is
// the one a catalogue service computed from the other ("_RAJ2000").
void PreferAsWritten(std::vector<CatalogueColumn>& columns) {
  // A list holding only underscored names is kept whole, so a computed column still serves when it
  // is the only one.
  const bool anyPlain = std::any_of(columns.begin(), columns.end(), [](const CatalogueColumn& c) {
    return !c.written.starts_with('_');
  });
  if (!anyPlain) return;
  std::erase_if(columns, [](const CatalogueColumn& c) { return c.written.starts_with('_'); });
}

// Leaves at most one candidate per field, except for the epoch, whose candidates may need their
// values to tell them apart. It runs before the survey, which looks only at the first period,
// component and duration column.
std::optional<CatalogueError> PickSingles(Candidates& c) {
  for (auto& columns : c) PreferAsWritten(columns);
  auto& names = c[At(F::Name)];
  if (!names.empty()) {
    // The lowest rank wins. Two columns sharing it both stay, and are reported as duplicates
    // below.
    const int best = std::min_element(names.begin(), names.end(), [](const auto& a, const auto& b) {
                       return a.meaning.rank < b.meaning.rank;
                     })->meaning.rank;
    std::erase_if(names, [best](const CatalogueColumn& n) { return n.meaning.rank != best; });
  }
  // "max" or "vmax" before a plain "mag" or "Vmag".
  auto& brightest = c[At(F::MagMax)];
  const bool explicitMax = std::any_of(brightest.begin(), brightest.end(),
                                       [](const CatalogueColumn& m) { return m.meaning.rank == 0; });
  if (explicitMax) {
    std::erase_if(brightest, [](const CatalogueColumn& m) { return m.meaning.rank != 0; });
  }
  // A whole coordinate beats its parts, so a table giving both forms is not mixed from the two.
  if (!c[At(F::Ra)].empty()) {
    for (F f : {F::RaHours, F::RaMinutes, F::RaSeconds}) c[At(f)].clear();
  }
  if (!c[At(F::Dec)].empty()) {
    for (F f : {F::DecSign, F::DecDegrees, F::DecMinutes, F::DecSeconds}) c[At(f)].clear();
  }
  if (!c[At(F::Period)].empty()) c[At(F::Frequency)].clear();
  for (std::size_t f = 0; f < kCatalogueFieldCount; ++f) {
    if (f == At(F::Epoch) || c[f].size() < 2) continue;
    CatalogueError error = ErrorOf(CatalogueFailure::DuplicateColumn, c[f][0].written);
    error.otherColumn = c[f][1].written;
    error.missing = static_cast<F>(f);
    return error;
  }
  return std::nullopt;
}

// The epoch among its candidates: those holding only 1950 or 2000 are the
// equinox.
std::optional<CatalogueError> PickEpoch(Candidates& c, const Survey& s, CatalogueLayout& layout) {
  // A candidate stays an epoch if the map chose it, if it has no values, or if one value is
  // something other than 1950 or 2000. Two survivors are an error, as nothing more can separate
  // them.
  std::vector<CatalogueColumn>& epochs = c[At(F::Epoch)];
  std::vector<CatalogueColumn> kept;
  for (std::size_t k = 0; k < epochs.size(); ++k) {
    if (epochs[k].choice == ColumnChoice::ByMap || !s.anyValue[k] || !s.allEquinox[k]) {
      kept.push_back(epochs[k]);
      continue;
    }
    if (layout.equinoxColumn.empty()) layout.equinoxColumn = epochs[k].written;
    // The column goes on to serve as the equinox, unless the header already has one, so its values
    // are not lost when it stops being an epoch.
    if (c[At(F::Equinox)].empty()) {
      CatalogueColumn equinox = epochs[k];
      equinox.meaning = MeaningOfField(F::Equinox);
      equinox.choice = ColumnChoice::ByValues;
      c[At(F::Equinox)] = {equinox};
    }
  }
  // Tells a file whose epoch columns all proved to be equinoxes from one with no epoch column,
  // which CheckRequired reports as missing.
  if (kept.empty() && !layout.equinoxColumn.empty()) {
    return ErrorOf(CatalogueFailure::EpochIsEquinox, layout.equinoxColumn);
  }
  if (kept.size() > 1) {
    CatalogueError error = ErrorOf(CatalogueFailure::DuplicateColumn, kept[0].written);
    error.otherColumn = kept[1].written;
    return error;
  }
  epochs = kept;
  return std::nullopt;
}

// A duration column's unit from its values, when its name gives none.
std::optional<CatalogueError> SettleDurations(Candidates& c, const Survey& s) {
  const F durations[] = {F::Duration, F::Duration2};
  for (std::size_t d = 0; d < 2; ++d) {
    std::vector<CatalogueColumn>& column = c[At(durations[d])];
    if (column.empty() || column[0].meaning.durationUnit != DurationUnit::Unstated) continue;
    if (s.valueRows[d] == 0) {
      column[0].meaning.durationUnit = DurationUnit::Hours;  // no value to read
      continue;
    }
    // One row that only days fit is enough, provided no row fits only hours, and the other way
    // round. Contradicting rows, or none that decide, refuse the file, because a wrong guess would
    // be out by a factor of 24.
    const bool days = s.daysRows[d] > 0 && s.hoursRows[d] == 0;
    const bool hours = s.hoursRows[d] > 0 && s.daysRows[d] == 0;
    if (!days && !hours) {
      CatalogueError error = ErrorOf(CatalogueFailure::DurationUnitUnclear, column[0].written);
      error.missing = durations[d];
      error.daysRows = s.daysRows[d];
      error.hoursRows = s.hoursRows[d];
      return error;
    }
    column[0].meaning.durationUnit = days ? DurationUnit::Days : DurationUnit::Hours;
    column[0].choice = ColumnChoice::ByValues;
  }
  return std::nullopt;
}

// The required values: a name, both coordinates (whole or in parts), an
// epoch and a period (or frequency).
std::optional<CatalogueError> CheckRequired(const Candidates& c, std::size_t line) {
  // Seconds and a separate sign column are optional; degrees or hours with minutes are enough for
  // a coordinate.
  const auto has = [&c](F f) { return !c[At(f)].empty(); };
  const bool ra = has(F::Ra) || (has(F::RaHours) && has(F::RaMinutes));
  const bool dec = has(F::Dec) || (has(F::DecDegrees) && has(F::DecMinutes));
  const bool period = has(F::Period) || has(F::Frequency);
  // With none of the five present, the row is probably no header at all, so its line is reported
  // instead of one missing column.
  if (!has(F::Name) && !ra && !dec && !has(F::Epoch) && !period) {
    CatalogueError error = ErrorOf(CatalogueFailure::HeaderNotRecognised);
    error.problem.line = line;
    return error;
  }
  // The order here decides which value is named when several are missing.
  const std::pair<bool, F> required[] = {
      {has(F::Name), F::Name}, {ra, F::Ra}, {dec, F::Dec}, {has(F::Epoch), F::Epoch}, {period, F::Period}};
  for (const auto& [present, field] : required) {
    if (present) continue;
    CatalogueError error = ErrorOf(CatalogueFailure::MissingColumn);
    error.missing = field;
    return error;
  }
  return std::nullopt;
}

}  // namespace

// Expects `rows` at the first data row and leaves them there. On failure `error` is set and
// `columns` is not filled in. The map comes first so that its choices take part in the narrowing,
// and required columns are checked only once epochs proved to be equinoxes have been removed.
CatalogueLayout ResolveCatalogueLayout(const CatalogueHeader& header, const CatalogueColumnMap* map,
                                       CatalogueRowSource& rows) {
  CatalogueLayout layout;
  Candidates c = CandidatesOf(header);
  if (map != nullptr) {
    if ((layout.error = ApplyMap(header, *map, c))) return layout;
  }
  if ((layout.error = PickSingles(c))) return layout;
  const Survey s = NeedsSurvey(c) ? SurveyRows(c, rows) : Survey{};
  Survey filled = s;
  // When no survey ran, these vectors are empty; filling them with false makes PickEpoch keep
  // every candidate and keeps its indexing within bounds. After a survey the sizes already match.
  filled.allEquinox.resize(c[At(F::Epoch)].size(), false);
  filled.anyValue.resize(c[At(F::Epoch)].size(), false);
  if ((layout.error = PickEpoch(c, filled, layout))) return layout;
  // A "type" column whose values are no components gives the type of
  // variability (EA, EB, EW), unless a column of its own does.
  auto& component = c[At(F::Component)];
  // The column leaves the component field even when another column already gives the type, so its
  // words are not read as components.
  if (!component.empty() && component[0].meaning.rank > 0 && !s.componentsFit) {
    if (c[At(F::VarType)].empty()) {
      CatalogueColumn type = component[0];
      type.meaning = MeaningOfField(F::VarType);
      type.choice = ColumnChoice::ByValues;
      c[At(F::VarType)] = {type};
    }
    component.clear();
  }
  auto& names = c[At(F::Name)];
  auto& constellation = c[At(F::Constellation)];
  // A constellation found by name is joined only to a name of rank 1, the designations; beside a
  // full name it would be added to text that needs none. One named by the map stays.
  if (!constellation.empty() && constellation[0].choice != ColumnChoice::ByMap &&
      (names.empty() || names[0].meaning.rank != 1)) {
    constellation.clear();
  }
  // Comes before the durations are settled, so a missing column is reported ahead of an unclear
  // unit.
  if ((layout.error = CheckRequired(c, header.line))) return layout;
  if ((layout.error = SettleDurations(c, s))) return layout;
  // Each list now holds at most one column, so taking the first drops nothing; empty fields keep
  // their default.
  for (std::size_t f = 0; f < kCatalogueFieldCount; ++f) {
    if (!c[f].empty()) layout.columns[f] = c[f][0];
  }
  return layout;
}

// An empty text means both minima, whereas nullopt means the word is no component at all; the
// survey relies on that difference to recognise a column of variability types.
std::optional<ElementsComponent> ComponentOfText(std::string_view text) {
  const std::string lower = Lower(TrimBlanks(text));
  if (lower.empty() || lower == "all" || lower == "both" || lower == "a") return ElementsComponent::All;
  if (lower == "pri" || lower == "p" || lower == "i" || lower == "primary" || lower == "prim") {
    return ElementsComponent::Primary;
  }
  if (lower == "sec" || lower == "s" || lower == "ii" || lower == "secondary") {
    return ElementsComponent::Secondary;
  }
  return std::nullopt;
}

}  // namespace dravo
