/*
 * Turns the outcomes of reading timings and fitting elements into one-line English texts, without
 * printing or keeping anything. A refused row reaches the user through DescribeTimingError, which
 * hands it to DescribeTimingProblem, which in turn takes its closing words from ReasonText.
 * ScaleText supplies the scale names to the row, cycle and mixed-scale messages, so one spelling
 * serves them all. The functions share no state and can be called in any order; the texts get no
 * program name or line break here.
 */
#include "messages/fit_messages.h"

#include <cmath>
#include <cstdio>

#include "messages/catalogue_messages.h"

namespace dravo {
namespace {

// Gives a predicate without a subject, since DescribeTimingProblem puts the row, column or quoted
// value before it. A new text must therefore read on from a name, as "is empty" does. Record and
// Value take their words from the catalogue's reasons through `detail`, and only ScaleDisagrees
// reads `named`.
std::string ReasonText(const TimingProblem& p) {
  switch (p.kind) {
    case TimingReason::None: return "is accepted";
    case TimingReason::Record:
    case TimingReason::Value: return std::string(CatalogueReasonText(p.detail));
    case TimingReason::Empty: return "is empty";
    case TimingReason::NameNotText: return "is not UTF-8 text without control characters";
    case TimingReason::NotAType: return "is not a minimum type (I or II)";
    case TimingReason::NotAScale: return "is not a time scale (JD, HJD or BJD_TDB)";
    case TimingReason::NoScale: return "is empty (and the time column's name gives no scale)";
    case TimingReason::ScaleDisagrees:
      return "disagrees with the time column's name (" + std::string(ScaleText(p.named)) + ")";
    case TimingReason::NegativeSigma: return "is not an error (0 or more)";
  }
  // Reached only by a value outside the cases above; the switch has no default, so compilers can
  // warn when a new enumerator is not handled.
  return "is not accepted";
}

}  // namespace

// The views point to string literals, so they stay valid for the whole run and callers may keep
// them.
std::string_view ScaleText(ElementsScale scale) {
  switch (scale) {
    case ElementsScale::GeocentricUtc: return "JD";
    case ElementsScale::HeliocentricUtc: return "HJD";
    case ElementsScale::BarycentricTdb: return "BJD_TDB";
  }
  return "JD";
}

std::string_view ScaleText(TimingScale scale) { return ScaleText(ElementsScaleOf(scale)); }

std::string DescribeTimingProblem(std::string_view fileName, const TimingProblem& problem) {
  std::string text(fileName);
  text += " row " + std::to_string(problem.row) + " (line " + std::to_string(problem.line) + ")";
  // A problem of the whole row has no column to name, so the reason follows the row directly.
  if (problem.column.empty()) return text + ": " + ReasonText(problem);
  text += ", column \"" + problem.column + "\"";
  // An empty value is not quoted: the reason then applies to the column, as in: column "time" is
  // empty.
  if (problem.value.empty()) return text + " " + ReasonText(problem);
  return text + ": \"" + problem.value + "\" " + ReasonText(problem);
}

// Each case reads only the fields of `error` that belong to its failure, so a new case must use
// fields the reader fills for it.
std::string DescribeTimingError(std::string_view fileName, const TimingError& error) {
  const std::string file(fileName);
  switch (error.failure) {
    case TimingFailure::None: return file + " was read";
    case TimingFailure::CannotOpen: return file + " cannot be opened: " + error.systemReason;
    case TimingFailure::TooLarge:
      // The shift divides by 1048576 and drops the remainder: a limit of 16777216 bytes would read
      // as 16 MB.
      return file + " is too large for a list of timings (more than " + std::to_string(kTimingMaxBytes >> 20) +
             " MB)";
    case TimingFailure::NoHeader: return file + " is empty: the first row must name the columns";
    case TimingFailure::BadHeader:
      return file + " line " + std::to_string(error.line) + ": the header row " +
             std::string(CatalogueReasonText(error.fault));
    case TimingFailure::NotRecognised:
      return file + " line " + std::to_string(error.line) +
             ": the first row does not name the columns (it needs star, time, type; scale or a "
             "time column named hjd, bjd or jd; sigma optional)";
    case TimingFailure::MissingColumn: return file + " has no \"" + error.column + "\" column";
    case TimingFailure::DuplicateColumn:
      return file + ": columns \"" + error.column + "\" and \"" + error.otherColumn + "\" name the same value";
    case TimingFailure::NoScale:
      return file + " gives no time scale: add a \"scale\" column (JD, HJD or BJD_TDB) or name the \"" +
             error.column + "\" column hjd, bjd or jd";
    case TimingFailure::BadRow: return DescribeTimingProblem(fileName, error.problem);
  }
  return file + " cannot be read";
}

std::string DescribeCycleRefusal(std::string_view fileName, const MinimumTiming& timing, const CycleRefusal& refusal,
                                 std::string_view starsShown, ElementsScale scale) {
  std::string text = std::string(fileName) + " row " + std::to_string(timing.row) + " (line " +
                     std::to_string(timing.line) + "): ";
  switch (refusal.kind) {
    case CycleRefusalKind::UnknownStar:
      return text + "\"" + timing.star + "\" is not a star of " + std::string(starsShown);
    case CycleRefusalKind::NotOnScale:
      return text + "the time cannot be brought to " + std::string(ScaleText(scale));
    // The braces give `numbers` a scope of its own, as a case label may not jump past an
    // initialised variable.
    case CycleRefusalKind::FarFromMinimum: {
      char numbers[160];
      // snprintf fixes four decimals, where std::to_string would give six. The offset may have
      // either sign, so its size is shown. In the header's example the limit 0.7168 d is a quarter
      // of a period of about 2.867 d, and 1.1465 d lies beyond it.
      std::snprintf(numbers, sizeof numbers,
                    "%.4f d from the nearest %s minimum, more than a quarter period (%.4f d)",
                    std::fabs(refusal.offsetDays), timing.secondary ? "secondary" : "primary", refusal.limitDays);
      return text + timing.star + " " + (timing.secondary ? "II" : "I") + " is " + numbers +
             " by the current elements: its cycle cannot be counted; refused";
    }
  }
  return text + "refused";
}

// A line has two unknowns and a parabola three, hence the 2 and 3. OneCycle is about distinct
// cycles, so many timings can still fail there; any other failure is worded as a shortage of
// timings, e.g. "1 timing; a linear fit needs 2".
std::string DescribeFitFailure(std::string_view star, FitFailure failure, std::size_t timings, bool quadratic) {
  const std::string name(star);
  if (failure == FitFailure::OneCycle) {
    return name + ": the timings fall on too few cycles for " +
           (quadratic ? "a quadratic fit (3 needed)" : "a period (2 needed)") + ", not fitted";
  }
  return name + ": " + std::to_string(timings) + (timings == 1 ? " timing; " : " timings; ") +
         (quadratic ? "a quadratic fit needs 3" : "a linear fit needs 2") + ", not fitted";
}

std::string MixedScalesNote(ElementsScale chosen) {
  // The view is copied into a std::string because operator+ does not join a string and a
  // string_view.
  return "the timings are on several time scales: the elements are fitted on " + std::string(ScaleText(chosen)) +
         " (--elements to choose)";
}

std::string NothingFittedText(std::string_view fileName) {
  return "no star could be fitted from " + std::string(fileName);
}

}  // namespace dravo
