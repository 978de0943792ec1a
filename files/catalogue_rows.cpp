/*
 * Turns one record of a catalogue into a star, or into a problem that names the refused column and
 * shows its value. Read checks the record's shape and the name, then runs position, elements and
 * extras in that order, stopping at the first refusal. The order matters: durations given as a
 * phase and the limit on the quadratic term need the period that the elements set. The helpers
 * pass back a reason, their callers pair it with a field, and Read alone builds the problem. A
 * column the layout did not find reads as empty text, which optional values take as not given.
 */
#include "files/catalogue_rows.h"

#include <cmath>

namespace dravo {
namespace {

using F = CatalogueField;

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes stay as
// they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Expects a trimmed name, since a name of blanks alone would not count as empty here.
CatalogueReason NameReason(std::string_view name) {
  if (name.empty()) return CatalogueReason::Empty;
  if (!IsValidUtf8(name)) return CatalogueReason::NameNotUtf8;
  if (HasControlCharacter(name)) return CatalogueReason::NameHasControl;
  return CatalogueReason::None;
}

// A parse failure keeps its own reason; `notPositive` is for a number that was read but is 0 or
// less. The negated test would also refuse a NaN.
CatalogueReason PositiveReason(std::string_view text, double& value, CatalogueReason notPositive) {
  const CatalogueReason reason = ParseCatalogueNumber(text, value);
  if (reason == CatalogueReason::None && !(value > 0)) return notPositive;
  return reason;
}

// An optional secondary phase: empty is 0.5.
CatalogueReason Phase2Reason(std::string_view text, double& phase2) {
  // Set before any return, so a blank field or a missing column leaves 0.5. A given phase must lie
  // strictly between 0 and 1, as both ends are the primary eclipse itself.
  phase2 = 0.5;
  if (TrimBlanks(text).empty()) return CatalogueReason::None;
  const CatalogueReason reason = ParseCatalogueNumber(text, phase2);
  if (reason == CatalogueReason::None && !(phase2 > 0 && phase2 < 1)) {
    return CatalogueReason::Phase2OutOfRange;
  }
  return reason;
}

// An empty text is accepted as Unstated, while an unknown word refuses the row, so a scale is
// never guessed. `scale` is set even then, which clears what an earlier row left in a reused star.
CatalogueReason TimeScaleReason(std::string_view text, RowTimeScale& scale) {
  const std::string lower = Lower(TrimBlanks(text));
  scale = RowTimeScale::Unstated;
  if (lower.empty()) return CatalogueReason::None;
  if (lower == "jd" || lower == "jd_utc" || lower == "utc") {
    scale = RowTimeScale::Geocentric;
  } else if (lower == "hjd" || lower == "hjd_utc") {
    scale = RowTimeScale::Heliocentric;
  } else if (lower == "bjd" || lower == "bjd_tdb") {
    scale = RowTimeScale::Barycentric;
  } else {
    return CatalogueReason::BadTimeScale;
  }
  return CatalogueReason::None;
}

// Only checks, and converts nothing: "2000", "2000.0" and "J2000" pass, "1950" and "J2015.5" are
// refused. A leading B is refused whatever year follows.
CatalogueReason EquinoxReason(std::string_view text) {
  std::string_view value = TrimBlanks(text);
  if (value.empty()) return CatalogueReason::None;
  if (value.front() == 'B' || value.front() == 'b') return CatalogueReason::EquinoxNotJ2000;  // Besselian
  if (value.front() == 'J' || value.front() == 'j') value.remove_prefix(1);
  double year = 0;
  if (ParseCatalogueNumber(value, year) != CatalogueReason::None) return CatalogueReason::NotANumber;
  return year == 2000 ? CatalogueReason::None : CatalogueReason::EquinoxNotJ2000;
}

// A part of a split angle: a number; its text as given.
CatalogueReason PartReason(std::string_view text) {
  double value = 0;
  return ParseCatalogueNumber(text, value);
}

}  // namespace

// On a refusal `star` may be partly overwritten, so the caller must not use it; its name and line
// are written only on success.
std::optional<CatalogueProblem> CatalogueRowReader::Read(const CsvRecord& record,
                                                         CatalogueStar& star) const {
  if (record.fault != CatalogueReason::None) return RowProblem(record.fault);
  // A short row is refused whole; otherwise its missing last columns would pass for optional
  // values left empty.
  if (record.Total() < headerFields_) return RowProblem(CatalogueReason::TooFewFields, record.Total());
  // Spreadsheets pad rows with empty fields: only text is too much.
  bool tooMany = record.textBeyondKept && headerFields_ < kMaxCsvFieldsKept;
  // Looks only at the fields past the header's. Under a header of three, "a,b,c,," passes and
  // "a,b,c,,x" is refused.
  for (std::size_t i = headerFields_; i < record.count && !tooMany; ++i) {
    tooMany = !TrimBlanks(record.fields[i]).empty();
  }
  if (tooMany) return RowProblem(CatalogueReason::TooManyFields, record.Total());
  const std::string_view name = TrimBlanks(Text(record, F::Name));
  if (const CatalogueReason reason = NameReason(name); reason != CatalogueReason::None) {
    return ValueProblem(record, F::Name, reason);
  }
  // ReadExtras must stay after ReadElements, because it uses star.period.
  std::optional<Refusal> refusal = ReadPosition(record, star);
  if (!refusal) refusal = ReadElements(record, star);
  if (!refusal) refusal = ReadExtras(record, star);
  if (refusal) return ValueProblem(record, refusal->field, refusal->reason);
  star.name.assign(name);
  const std::string_view constellation = TrimBlanks(Text(record, F::Constellation));
  // The constellation is joined to the name, "RZ" and "Cas" giving "RZ Cas". One that is not valid
  // text is left out and does not refuse the row, unlike the name itself.
  if (!constellation.empty() && IsValidUtf8(constellation) && !HasControlCharacter(constellation)) {
    star.name += ' ';
    star.name += constellation;
  }
  star.line = record.line;
  return std::nullopt;
}

// Right ascension and declination are settled separately, so one may be a single column and the
// other split. A single column wins over split ones.
std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadPosition(const CsvRecord& record,
                                                                            CatalogueStar& star) const {
  if (Has(F::Ra)) {
    // A column that states no unit is read as degrees.
    const RaDecimalUnit unit = Column(F::Ra).meaning.raUnit.value_or(RaDecimalUnit::Degrees);
    const CatalogueReason reason = ParseRightAscension(Text(record, F::Ra), unit, star.raHours);
    if (reason != CatalogueReason::None) return Refusal{F::Ra, reason};
  } else if (std::optional<Refusal> refusal = ReadSplitRa(record, star.raHours)) {
    return refusal;
  }
  if (Has(F::Dec)) {
    const CatalogueReason reason = ParseDeclination(Text(record, F::Dec), star.decDegrees);
    if (reason != CatalogueReason::None) return Refusal{F::Dec, reason};
  } else if (std::optional<Refusal> refusal = ReadSplitDec(record, star.decDegrees)) {
    return refusal;
  }
  if (Has(F::Equinox)) {
    const CatalogueReason reason = EquinoxReason(Text(record, F::Equinox));
    if (reason != CatalogueReason::None) return Refusal{F::Equinox, reason};
  }
  return std::nullopt;
}

// RAh, RAm and RAs (which may be absent or empty) as one sexagesimal text.
std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadSplitRa(const CsvRecord& record,
                                                                           double& hours) const {
  // Each part is first checked alone, so that a bad one is named by its own column. The joined
  // text, such as "5 12 30.5", then goes through the same parser as a single column, which applies
  // the ranges.
  std::string joined;
  for (F part : {F::RaHours, F::RaMinutes, F::RaSeconds}) {
    const std::string_view text = TrimBlanks(Text(record, part));
    // Only the seconds may be missing; the angle then ends at the minutes.
    if (part == F::RaSeconds && text.empty()) break;
    const CatalogueReason reason = PartReason(text);
    if (reason != CatalogueReason::None) return Refusal{part, reason};
    if (!joined.empty()) joined += ' ';
    joined.append(text);
  }
  const CatalogueReason reason = ParseRightAscension(joined, RaDecimalUnit::Hours, hours);
  if (reason == CatalogueReason::None) return std::nullopt;
  // The parser saw one text, so its reason is traced back to a part; whatever concerns neither
  // minutes nor seconds is put on the hours.
  if (reason == CatalogueReason::MinutesTooLarge) return Refusal{F::RaMinutes, reason};
  if (reason == CatalogueReason::SecondsTooLarge) return Refusal{F::RaSeconds, reason};
  return Refusal{F::RaHours, reason};
}

// DE-, DEd, DEm and DEs: the sign in its own column or on the degrees
// ("-0" and "-00" are south of the equator).
std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadSplitDec(const CsvRecord& record,
                                                                            double& degrees) const {
  const std::string_view sign = TrimBlanks(Text(record, F::DecSign));
  // The three bytes are the UTF-8 minus sign (U+2212), accepted beside the ASCII '-'.
  if (!sign.empty() && sign != "+" && sign != "-" && sign != "\xE2\x88\x92") {
    return Refusal{F::DecSign, CatalogueReason::BadSign};
  }
  // South is kept as a flag because a number cannot carry it when the degrees are 0: sign "-",
  // degrees "00" and minutes "30" must become "-00 30", half a degree south.
  bool south = !sign.empty() && sign != "+";
  std::string joined;
  for (F part : {F::DecDegrees, F::DecMinutes, F::DecSeconds}) {
    std::string_view text = TrimBlanks(Text(record, part));
    if (part == F::DecSeconds && text.empty()) break;
    const CatalogueReason reason = PartReason(text);
    if (reason != CatalogueReason::None) return Refusal{part, reason};
    if (part == F::DecDegrees) {
      if (text.starts_with('-') || text.starts_with("\xE2\x88\x92")) south = true;
      // Strips the signs from the degrees, so that the joined text gets at most one, added at the
      // end. With "-" in the sign column and "-5" as degrees the result starts with "-5", not
      // "--5".
      while (!text.empty()) {
        if (text.starts_with("\xE2\x88\x92")) {
          text.remove_prefix(3);
        } else if (text.front() == '-' || text.front() == '+') {
          text.remove_prefix(1);
        } else {
          break;
        }
      }
    } else if (text.starts_with('-')) {
      // The sign belongs to the whole angle, so a minus on the minutes or seconds is refused.
      return Refusal{part, CatalogueReason::BadDeclination};
    }
    if (!joined.empty()) joined += ' ';
    joined.append(text);
  }
  if (south) joined.insert(joined.begin(), '-');
  const CatalogueReason reason = ParseDeclination(joined, degrees);
  if (reason == CatalogueReason::None) return std::nullopt;
  // As for the right ascension, the reason goes back to the part it concerns, and to the degrees
  // otherwise.
  if (reason == CatalogueReason::MinutesTooLarge) return Refusal{F::DecMinutes, reason};
  if (reason == CatalogueReason::SecondsTooLarge) return Refusal{F::DecSeconds, reason};
  return Refusal{F::DecDegrees, reason};
}

std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadElements(const CsvRecord& record,
                                                                            CatalogueStar& star) const {
  // The offset comes from the column's meaning and is 0 when none is stated.
  const double offset = Column(F::Epoch).meaning.epochOffset.value_or(0.0);
  CatalogueReason reason = ParseJulianEpoch(Text(record, F::Epoch), offset, star.epoch);
  if (reason != CatalogueReason::None) return Refusal{F::Epoch, reason};
  reason = TimeScaleReason(Text(record, F::TimeScale), star.scale);
  if (reason != CatalogueReason::None) return Refusal{F::TimeScale, reason};
  // The period's column wins; a frequency is read only without one. If neither column exists, the
  // refusal names the frequency.
  if (Has(F::Period)) {
    reason = PositiveReason(Text(record, F::Period), star.period, CatalogueReason::PeriodNotPositive);
    if (reason != CatalogueReason::None) return Refusal{F::Period, reason};
  } else {
    double frequency = 0;
    reason = PositiveReason(Text(record, F::Frequency), frequency, CatalogueReason::FrequencyNotPositive);
    if (reason != CatalogueReason::None) return Refusal{F::Frequency, reason};
    // Cycles per day into days: 0.5 gives a period of 2. The check above keeps a zero from being
    // divided by.
    star.period = 1 / frequency;
  }
  return std::nullopt;
}

std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadExtras(const CsvRecord& record,
                                                                          CatalogueStar& star) const {
  // ReadDuration writes only a duration it accepts, so without this reset a reused star would keep
  // the one of an earlier row. The same holds for the second duration below.
  star.durationHours.reset();
  CatalogueReason reason = ReadDuration(record, F::Duration, star.period, star.durationHours);
  if (reason != CatalogueReason::None) return Refusal{F::Duration, reason};
  reason = Phase2Reason(Text(record, F::Phase2), star.phase2);
  if (reason != CatalogueReason::None) return Refusal{F::Phase2, reason};
  star.duration2Hours.reset();
  reason = ReadDuration(record, F::Duration2, star.period, star.duration2Hours);
  if (reason != CatalogueReason::None) return Refusal{F::Duration2, reason};
  star.component = ElementsComponent::All;
  // Without a component column the elements stand for all; with one, a text that is not understood
  // refuses the row.
  if (Has(F::Component)) {
    const std::optional<ElementsComponent> component = ComponentOfText(Text(record, F::Component));
    if (!component) return Refusal{F::Component, CatalogueReason::BadComponent};
    star.component = *component;
  }
  if (std::optional<Refusal> refusal = ReadCorrections(record, star)) return refusal;
  // Defined in catalogue_traits.cpp; it clears the traits itself before filling them.
  return ReadTraits(record, star.traits);
}

// An optional time in days after the column's unit; empty is 0.
CatalogueReason CatalogueRowReader::ReadDays(const CsvRecord& record, Field field, double& days) const {
  days = 0;
  const std::string_view text = Text(record, field);
  if (TrimBlanks(text).empty()) return CatalogueReason::None;
  const CatalogueReason reason = ParseCatalogueNumber(text, days);
  if (reason != CatalogueReason::None) return reason;
  const ColumnMeaning& m = Column(field).meaning;
  // 14.4 minutes become 0.01 day.
  if (m.durationUnit == DurationUnit::Minutes) days /= 1440;
  if (m.durationUnit == DurationUnit::Seconds) days /= 86400;
  // The period's change per cycle is twice the coefficient of the squared cycle count, and the
  // coefficient is what is kept.
  if (m.periodChange) days /= 2;
  return CatalogueReason::None;
}

// The errors, the O - C offset and the quadratic term, where given.
std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadCorrections(const CsvRecord& record,
                                                                               CatalogueStar& star) const {
  struct Error {
    Field field;
    std::optional<double>* out;
  };
  // The three errors share one rule: a negative one refuses the row, and an empty or zero one
  // leaves the star without an error, not with an error of 0.
  for (const Error& e : {Error{F::EpochError, &star.epochErrorDays}, Error{F::PeriodError, &star.periodErrorDays},
                         Error{F::QuadraticError, &star.quadraticErrorDays}}) {
    double days = 0;
    CatalogueReason reason = ReadDays(record, e.field, days);
    if (reason == CatalogueReason::None && days < 0) reason = CatalogueReason::ErrorNegative;
    if (reason != CatalogueReason::None) return Refusal{e.field, reason};
    e.out->reset();
    if (days > 0) *e.out = days;
  }
  // Unlike an error, the offset may be negative, and an empty one is stored as 0.
  CatalogueReason reason = ReadDays(record, F::Offset, star.offsetDays);
  if (reason != CatalogueReason::None) return Refusal{F::Offset, reason};
  reason = ReadDays(record, F::Quadratic, star.quadratic);
  // The limit grows with the star's period, which must be set by now. The size is compared because
  // the term may have either sign.
  if (reason == CatalogueReason::None && !(std::fabs(star.quadratic) <= kMaxQuadraticPerPeriod * star.period)) {
    reason = CatalogueReason::QuadraticTooLarge;
  }
  if (reason != CatalogueReason::None) return Refusal{F::Quadratic, reason};
  return std::nullopt;
}

// Empty for an absent column, so optional fields can be read without asking Has first.
std::string_view CatalogueRowReader::Text(const CsvRecord& record, CatalogueField field) const {
  const CatalogueColumn& column = Column(field);
  return column.present ? record.Field(column.index) : std::string_view();
}

// An optional duration: empty or 0 is none; otherwise more than 0 and less
// than the period, in hours after the column's unit.
CatalogueReason CatalogueRowReader::ReadDuration(const CsvRecord& record, CatalogueField field,
                                                 double periodDays,
                                                 std::optional<double>& hours) const {
  // `hours` is left untouched unless a duration is accepted, so the caller must clear it first.
  const std::string_view text = Text(record, field);
  if (TrimBlanks(text).empty()) return CatalogueReason::None;
  double value = 0;
  const CatalogueReason reason = ParseCatalogueNumber(text, value);
  if (reason != CatalogueReason::None) return reason;
  if (value == 0) return CatalogueReason::None;  // unknown, as lists write it
  // An unstated unit counts as hours. Phase and percent are shares of the period: with a period of
  // 2 days, a phase of 0.1 and 10 percent both give 4.8 hours.
  switch (Column(field).meaning.durationUnit) {
    case DurationUnit::Unstated:
    case DurationUnit::Hours: break;
    case DurationUnit::Minutes: value /= 60; break;
    case DurationUnit::Days: value *= 24; break;
    case DurationUnit::Phase: value *= periodDays * 24; break;
    case DurationUnit::Percent: value *= periodDays * 24 / 100; break;
    case DurationUnit::Seconds: value /= 3600; break;
  }
  if (!(value > 0)) return CatalogueReason::DurationNotPositive;
  // Checked after the conversion, so the limit is the same for every unit: with a period of 2
  // days, 48 hours and a phase of 1 are both refused.
  if (!(value < periodDays * 24.0)) return CatalogueReason::DurationNotBelowPeriod;
  hours = value;
  return CatalogueReason::None;
}

// The field counts are filled only for the two kinds that concern them. No column is named, since
// the fault is the row's.
CatalogueProblem CatalogueRowReader::RowProblem(CatalogueReason kind, std::size_t fields) const {
  CatalogueProblem problem;
  problem.kind = kind;
  if (kind == CatalogueReason::TooFewFields || kind == CatalogueReason::TooManyFields) {
    problem.fields = fields;
    problem.headerFields = headerFields_;
  }
  return problem;
}

CatalogueProblem CatalogueRowReader::ValueProblem(const CsvRecord& record, CatalogueField field,
                                                  CatalogueReason kind) const {
  CatalogueProblem problem;
  problem.column = Column(field).written;
  // The value comes from the file and may hold anything, so it is made printable and cut to
  // kShownValueCharacters before it is shown.
  problem.value = PrintableText(TrimBlanks(Text(record, field)), kShownValueCharacters);
  problem.kind = kind;
  return problem;
}

}  // namespace dravo
