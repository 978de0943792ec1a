/*
 * Words the refusal of a command-line option by looking up the form its value should have. The
 * accepted forms stand in one constant table, which OptionFormText searches by the refusal's form.
 * DescribeOptionRefusal puts the option and the value as typed before the text found.
 */
#include "messages/option_messages.h"

#include <array>
#include <string_view>

#include "text/shown_text.h"

namespace dravo {
namespace {

// The accepted form of each, as the refusal says it.
struct FormText {
  OptionForm form;
  std::string_view text;
};
// The size must be kept equal to the number of rows: one row too many does not compile, but one
// too few leaves a last entry with a zero form and an empty text. The limits in these texts are
// words only, so a limit changed where the values are checked has to be changed here too.
constexpr std::array<FormText, 24> kFormTexts = {{
    {OptionForm::Longitude,
     "use DDD.MMSS, degrees west of Greenwich from -180 to 180 (east negative), minutes and "
     "seconds below 60, e.g. 122.30 or -14.2530"},
    {OptionForm::Latitude,
     "use DD.MMSS, degrees north from -90 to 90 (south negative), minutes and seconds below 60, "
     "e.g. 50.0512"},
    {OptionForm::TimeZone, "use hours behind UT, from -24 to 24 (e.g. 7, -1, -5.5)"},
    {OptionForm::Date, "use YYYY-MM-DD, a day of the calendar (e.g. 2026-12-22)"},
    {OptionForm::Nights, "use a whole number of nights from 1 to 3660"},
    {OptionForm::Altitude, "use degrees above the horizon from -90 to 90 (e.g. -10)"},
    {OptionForm::Format, "use report, csv, json, ics, svg, pdf, png or html"},
    {OptionForm::Encoding, "use utf-8 or cp437"},
    {OptionForm::Elements, "use jd, hjd or bjd"},
    {OptionForm::Coverage, "use mid, whole or any"},
    {OptionForm::Jobs, "use a whole number of threads from 0 (every core) to 1024"},
    {OptionForm::Duration, "use hours, more than 0 and less than 240 (e.g. 2.5)"},
    {OptionForm::FitFormat, "use report, csv, svg, pdf or png"},
    {OptionForm::Clip, "use a number of errors from 0 (every timing kept) to 1000, e.g. 4"},
    {OptionForm::ElementsError, "use days, 0 or more (e.g. 0.001)"},
    {OptionForm::SigmaWindow, "use a number of sigmas from 0 to 10 (e.g. 2)"},
    {OptionForm::StaleMinutes, "use minutes, more than 0 (e.g. 30)"},
    {OptionForm::StaleYears, "use years, more than 0 (e.g. 20)"},
    {OptionForm::Baseline, "use minutes from 0 to 1440 (e.g. 45)"},
    {OptionForm::Magnitude, "use magnitudes from -2 to 30 (e.g. 8 or 13.5)"},
    {OptionForm::Depth, "use magnitudes, more than 0 and at most 10 (e.g. 0.3)"},
    {OptionForm::VarTypes, "use types of variability split by commas (e.g. EA,EB)"},
    {OptionForm::BrightestFainter,
     "use a magnitude no larger than --faintest's (nothing brighter than it and nothing fainter than "
     "--faintest leaves no star)"},
    {OptionForm::Columns,
     "use MEANING=COLUMN[+COLUMN][:UNIT],... (e.g. name=id+cons,epoch=e0_hjd,duration=d:days; "
     "meanings name, ra, dec, epoch, period, frequency, duration, phase2, duration2, component, "
     "scale, equinox, max, min, depth, vartype, priority, each once; COLUMN none ignores one)"},
}};

}  // namespace

// Takes the first row whose form matches, so the order of the rows does not matter but a second
// row for the same form would never be shown. The view returned points at a string literal and
// stays valid for the whole run.
std::string_view OptionFormText(OptionForm form) {
  for (const FormText& f : kFormTexts) {
    if (f.form == form) return f.text;
  }
  // Reached by a form that has no row in the table, so the user still gets a whole sentence.
  return "use another value";
}

// For option "--nights" and value "0" the line is "--nights 0: use a whole number of nights from 1
// to 3660". The option goes in as it stands; only the value passes through ShownValue.
std::string DescribeOptionRefusal(const OptionRefusal& refusal) {
  const std::string_view form = OptionFormText(refusal.form);
  // The value as typed, nothing in it acting on the terminal, cut when long.
  return refusal.option + " " + ShownValue(refusal.value) + ": " + std::string(form);
}

}  // namespace dravo
