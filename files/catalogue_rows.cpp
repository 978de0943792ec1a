#include "files/catalogue_rows.h"

namespace dravo {
namespace {

using F = CatalogueField;

CatalogueReason NameReason(std::string_view name) {
  if (name.empty()) return CatalogueReason::Empty;
  if (!IsValidUtf8(name)) return CatalogueReason::NameNotUtf8;
  if (HasControlCharacter(name)) return CatalogueReason::NameHasControl;
  return CatalogueReason::None;
}

CatalogueReason PeriodReason(std::string_view text, double& period) {
  const CatalogueReason reason = ParseCatalogueNumber(text, period);
  if (reason == CatalogueReason::None && !(period > 0)) return CatalogueReason::PeriodNotPositive;
  return reason;
}

// An optional secondary phase: empty is 0.5.
CatalogueReason Phase2Reason(std::string_view text, double& phase2) {
  phase2 = 0.5;
  if (TrimBlanks(text).empty()) return CatalogueReason::None;
  const CatalogueReason reason = ParseCatalogueNumber(text, phase2);
  if (reason == CatalogueReason::None && !(phase2 > 0 && phase2 < 1)) {
    return CatalogueReason::Phase2OutOfRange;
  }
  return reason;
}

}  // namespace

std::optional<CatalogueProblem> CatalogueRowReader::Read(const CsvRecord& record,
                                                         CatalogueStar& star) const {
  if (record.fault != CatalogueReason::None) return RowProblem(record.fault);
  if (record.count < headerFields_) return RowProblem(CatalogueReason::TooFewFields, record.count);
  for (std::size_t i = headerFields_; i < record.count; ++i) {
    // Spreadsheets pad rows with empty fields: only text is too much.
    if (!TrimBlanks(record.fields[i]).empty()) {
      return RowProblem(CatalogueReason::TooManyFields, record.count);
    }
  }
  std::optional<CatalogueProblem> problem;
  auto check = [&](F field, CatalogueReason reason) {
    if (reason == CatalogueReason::None || problem) return reason == CatalogueReason::None;
    problem = ValueProblem(record, field, reason);
    return false;
  };
  auto text = [&](F field) { return Text(record, field); };

  const std::string_view name = TrimBlanks(text(F::Name));
  if (!check(F::Name, NameReason(name))) return problem;
  const RaDecimalUnit raUnit = Column(F::Ra).meaning.raUnit.value_or(RaDecimalUnit::Degrees);
  if (!check(F::Ra, ParseRightAscension(text(F::Ra), raUnit, star.raHours))) return problem;
  if (!check(F::Dec, ParseDeclination(text(F::Dec), star.decDegrees))) return problem;
  const double offset = Column(F::Epoch).meaning.epochOffset.value_or(0.0);
  if (!check(F::Epoch, ParseJulianEpoch(text(F::Epoch), offset, star.epoch))) return problem;
  if (!check(F::Period, PeriodReason(text(F::Period), star.period))) return problem;
  star.durationHours.reset();
  if (!check(F::Duration, ReadDuration(record, F::Duration, star.period, star.durationHours))) {
    return problem;
  }
  if (!check(F::Phase2, Phase2Reason(text(F::Phase2), star.phase2))) return problem;
  star.duration2Hours.reset();
  if (!check(F::Duration2, ReadDuration(record, F::Duration2, star.period, star.duration2Hours))) {
    return problem;
  }
  star.name.assign(name);
  star.line = record.line;
  return std::nullopt;
}

std::string_view CatalogueRowReader::Text(const CsvRecord& record, CatalogueField field) const {
  const CatalogueColumn& column = Column(field);
  return column.present ? record.Field(column.index) : std::string_view();
}

// An optional duration: empty is none; otherwise more than 0 and less than
// the period, in hours after the column's unit.
CatalogueReason CatalogueRowReader::ReadDuration(const CsvRecord& record, CatalogueField field,
                                                 double periodDays,
                                                 std::optional<double>& hours) const {
  const std::string_view text = Text(record, field);
  if (TrimBlanks(text).empty()) return CatalogueReason::None;
  double value = 0;
  const CatalogueReason reason = ParseCatalogueNumber(text, value);
  if (reason != CatalogueReason::None) return reason;
  value *= Column(field).meaning.hoursPerUnit.value_or(1.0);
  if (!(value > 0)) return CatalogueReason::DurationNotPositive;
  if (!(value < periodDays * 24.0)) return CatalogueReason::DurationNotBelowPeriod;
  hours = value;
  return CatalogueReason::None;
}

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
  problem.value = PrintableText(TrimBlanks(Text(record, field)), kShownValueCharacters);
  problem.kind = kind;
  return problem;
}

}  // namespace dravo
