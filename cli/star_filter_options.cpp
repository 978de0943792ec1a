/*
 * Registers four star filters on a command line, turns their typed texts into numbers and type
 * names, and reports what they did. Parsing the command line only stores each text, and the values
 * are checked afterwards in one pass, so that a refusal can quote the text as typed. An option
 * that was not given leaves its filter untouched. The pass ends at the first refusal, when filters
 * accepted before it are already written. The report comes last, once the run holds its counts.
 */
#include "cli/star_filter_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "messages/filter_messages.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// The magnitudes an option takes: as the catalogue reader reads them.
constexpr double kBrightestOption = -2, kFaintestOption = 30;
constexpr double kDeepestOption = 10;

// A plain decimal ("8", "13.5", "-1"), nothing after it.
std::optional<double> Decimal(const std::string& text) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The whole text must be used up: "8m" stops at the "m" and "1e1" at the "e", so both are
  // refused. The finite test is needed because from_chars also reads "inf" and "nan".
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "EA,EB, ew": the types, blanks around each dropped; none empty.
std::optional<std::vector<std::string>> TypeList(const std::string& text) {
  std::vector<std::string> types;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t first = item.find_first_not_of(' ');
    const std::size_t last = item.find_last_not_of(' ');
    // An item of blanks alone refuses the whole list, so "", "EA,,EB" and "EA," all fail.
    if (first == std::string::npos) return std::nullopt;
    item = item.substr(first, last - first + 1);
    for (char c : item) {
      // The cast keeps bytes from 0x80 up, as in UTF-8, from counting as negative and so as
      // control characters.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    types.push_back(item);
    if (comma == std::string::npos) return types;
    start = comma + 1;
  }
}

}  // namespace

void AddStarFilterOptions(CLI::App& command, StarFilterTexts& t) {
  const auto text = [&command](const char* name, const char* form, std::optional<std::string>& target,
                               const char* what) {
    // The stored callback writes through the reference while the command line is parsed, so the
    // StarFilterTexts must outlive the parse.
    command.add_option_function<std::string>(name, [&target](const std::string& v) { target = v; }, what)
        ->option_text(form);
  };
  text("--brightest", "MAG", t.brightest,
       "with a catalogue: leave out stars brighter than\nMAG at maximum (they saturate)");
  text("--faintest", "MAG", t.faintest,
       "leave out stars fainter than MAG at minimum\n(too faint to measure)");
  text("--min-depth", "MAG", t.minDepth, "leave out eclipses shallower than MAG");
  text("--type", "TYPES", t.types,
       "only stars of these types, e.g. EA,EB (any\ncase; EA takes EA/SD); stars lacking a value\n"
       "a filter needs are kept and counted");
}

std::optional<OptionRefusal> CheckStarFilterOptions(const StarFilterTexts& t, PredictOptions& o) {
  const auto magnitude = [](const std::optional<std::string>& text, const char* option,
                            std::optional<double>& out) -> std::optional<OptionRefusal> {
    if (!text) return std::nullopt;
    const std::optional<double> v = Decimal(*text);
    // Both limits are themselves accepted: -2 and 30 pass, 30.1 does not.
    if (!v || *v < kBrightestOption || *v > kFaintestOption) {
      return OptionRefusal{option, *text, OptionForm::Magnitude};
    }
    out = *v;
    return std::nullopt;
  };
  if (auto r = magnitude(t.brightest, "--brightest", o.filters.brightest)) return r;
  if (auto r = magnitude(t.faintest, "--faintest", o.filters.faintest)) return r;
  // Nothing brighter than 14 and nothing fainter than 8 leaves no star.
  if (o.filters.brightest && o.filters.faintest && *o.filters.brightest > *o.filters.faintest) {
    // Equal limits pass; 14 with 8 is refused under --brightest, whose text is quoted.
    return OptionRefusal{"--brightest", *t.brightest, OptionForm::BrightestFainter};
  }
  if (t.minDepth) {
    const std::optional<double> v = Decimal(*t.minDepth);
    // Zero is refused, 10 is still accepted.
    if (!v || !(*v > 0) || *v > kDeepestOption) return OptionRefusal{"--min-depth", *t.minDepth, OptionForm::Depth};
    o.filters.minDepth = *v;
  }
  if (t.types) {
    const std::optional<std::vector<std::string>> types = TypeList(*t.types);
    if (!types) return OptionRefusal{"--type", *t.types, OptionForm::VarTypes};
    o.filters.types = *types;
  }
  return std::nullopt;
}

void TellStarFilters(const ObservingRun& run) {
  if (!run.filters.Any()) return;
  for (const std::string& line : DescribeStarFilters(run.filters, run.filterCounts)) {
    std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(line).c_str());
  }
}

}  // namespace dravo
