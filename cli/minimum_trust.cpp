/*
 * Carries the options about the trust in predicted minima from typed text to the inputs of the
 * calculation. AddTrustOptions registers them, and parsing then fills the TrustTexts.
 * CheckTrustOptions must run next, because it turns the texts into numbers in PredictOptions,
 * which is where TrustAsked and AskedTrust look. AskedTrust comes last and copies the numbers into
 * the run's inputs.
 */
#include "cli/minimum_trust.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "predict/minimum_uncertainty.h"

namespace dravo {
namespace {

constexpr double kMinutesPerDay = 1440;

// A plain decimal ("0.001", "30", "2.5"), nothing after it.
std::optional<double> Decimal(const std::string& text) {
  double value = 0;
  // from_chars ignores the locale and accepts neither leading blanks nor a plus sign. In fixed
  // format it stops at an exponent, so "1e-3" leaves characters over and is refused below.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The finite check is needed because from_chars also reads "inf" and "nan" as numbers.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// The callbacks keep references to the fields of `t`, and the flag one to `o`, so both objects
// must outlive the parsing. Values are stored as text to let CheckTrustOptions quote them as typed
// in a refusal.
void AddTrustOptions(CLI::App& predict, TrustTexts& t, PredictOptions& o) {
  const auto text = [&predict](const char* name, const char* form, std::optional<std::string>& target,
                               const char* what) {
    predict.add_option_function<std::string>(name, [&target](const std::string& v) { target = v; }, what)
        ->option_text(form);
  };
  text("--sigma-epoch", "DAYS", t.sigmaEpoch, "the epoch's error for stars without their own");
  text("--sigma-period", "DAYS", t.sigmaPeriod, "the period's error for stars without their own");
  text("--sigma-window", "K", t.sigmaWindow, "widen each eclipse by K sigmas on both sides\n[0]");
  text("--stale-minutes", "MIN", t.staleMinutes, "stale elements: sigma above this [30]");
  text("--stale-years", "YEARS", t.staleYears, "stale elements without errors: the epoch this\nfar [20]");
  predict.add_flag("--drop-stale", o.dropStale, "leave out the minima of stale elements");
  text("--baseline", "MINUTES", t.baseline, "pad each eclipse on both sides for the run\n[0]");
}

// Options are checked in a fixed order and the first bad one ends the check; values accepted
// before it have already been stored in `o`. An option that was not given leaves its field
// untouched.
std::optional<OptionRefusal> CheckTrustOptions(const TrustTexts& t, PredictOptions& o) {
  const auto check = [](const std::optional<std::string>& text, const char* option, OptionForm form, double low,
                        double high, bool lowOpen, auto assign) -> std::optional<OptionRefusal> {
    if (!text) return std::nullopt;
    const std::optional<double> v = Decimal(*text);
    // Both limits are allowed unless `lowOpen` excludes the lower one: `--sigma-window 0` passes,
    // while `--stale-minutes 0` is refused.
    if (!v || *v < low || *v > high || (lowOpen && *v == low)) return OptionRefusal{option, *text, form};
    assign(*v);
    return std::nullopt;
  };
  if (auto r = check(t.sigmaEpoch, "--sigma-epoch", OptionForm::ElementsError, 0, 1e3, false,
                     [&](double v) { o.sigmaEpochDays = v; })) {
    return r;
  }
  if (auto r = check(t.sigmaPeriod, "--sigma-period", OptionForm::ElementsError, 0, 1e3, false,
                     [&](double v) { o.sigmaPeriodDays = v; })) {
    return r;
  }
  if (auto r = check(t.sigmaWindow, "--sigma-window", OptionForm::SigmaWindow, 0, 10, false,
                     [&](double v) { o.sigmaWindow = v; })) {
    return r;
  }
  if (auto r = check(t.staleMinutes, "--stale-minutes", OptionForm::StaleMinutes, 0, 1e9, true,
                     [&](double v) { o.staleMinutes = v; })) {
    return r;
  }
  if (auto r = check(t.staleYears, "--stale-years", OptionForm::StaleYears, 0, 1e4, true,
                     [&](double v) { o.staleYears = v; })) {
    return r;
  }
  return check(t.baseline, "--baseline", OptionForm::Baseline, 0, 1440, false,
               [&](double v) { o.baselineMinutes = v; });
}

// The window and the baseline count only above zero, so typing `--sigma-window 0` does not ask for
// trust by itself. The stale limits count as soon as they hold a value.
bool TrustAsked(const PredictOptions& o) {
  return o.sigmaEpochDays || o.sigmaPeriodDays || o.sigmaWindow > 0 || o.baselineMinutes > 0 || o.staleMinutes ||
         o.staleYears || o.dropStale;
}

void AskedTrust(const PredictOptions& o, ObservingInputs& in) {
  TrustInputs& t = in.trust;
  t.asked = TrustAsked(o);
  t.sigmaEpochDays = o.sigmaEpochDays;
  t.sigmaPeriodDays = o.sigmaPeriodDays;
  t.sigmaWindow = o.sigmaWindow;
  // The calculation takes the padding in days: 30 minutes become about 0.0208.
  t.baselineDays = o.baselineMinutes / kMinutesPerDay;
  // The stale limits are overwritten only when given, so that otherwise the defaults already in
  // `t.stale` stay in force.
  if (o.staleMinutes) t.stale.sigmaMinutes = *o.staleMinutes;
  if (o.staleYears) t.stale.years = *o.staleYears;
  t.dropStale = o.dropStale;
}

}  // namespace dravo
