// The machine formats as their readers take them: instants that carry,
// the nights of every listed minimum, names as written, and a star list
// that yields no star.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libical/ical.h>
#include <nlohmann/json.hpp>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "csv_fields.h"
#include "report/export_rows.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ParseCsv;
using testing::ReadFile;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;
using testing::WriteFile;

// The tests write this text as DravoLst.csv into the temporary folder they give to RunCli, and
// then pass no --stars option.
std::string ShippedList() {
  return ReadFile(SourceDir() + "/data/DravoLst.csv");
}

TEST(ExportTime, OneRoundingCarriedThroughTheCalendar) {
  // ReducedJD of 2026 December 31, 23:59:59.6 UT: the last second of the
  // year rounds up into the next.
  const double newYear = 61406.5;  // 2027 January 1, 0h UT
  // jd is a ReducedJD, so a civil day begins at .5. offset is in minutes east of UT: -420 is
  // -07:00 and 330 is +05:30.
  struct Case {
    double jd;
    int offset;
    const char* iso;
  };
  // The instants lie at least 0.1 s from a half second, while a double near 61406 resolves better
  // than a microsecond, so floating-point error cannot flip a case. The noon case: 12:00:00 less
  // 30.4 s is 11:59:29.6 UT, which rounds to 11:59:30 and reads 12:59:30 an hour east.
  const Case cases[] = {
      {newYear - 0.4 / 86400, 0, "2027-01-01T00:00:00Z"},
      {newYear - 0.6 / 86400, 0, "2026-12-31T23:59:59Z"},
      {newYear - 0.4 / 86400, -420, "2026-12-31T17:00:00-07:00"},
      {newYear - 0.4 / 86400, 330, "2027-01-01T05:30:00+05:30"},
      {newYear + 0.5 - 30.4 / 86400, 60, "2027-01-01T12:59:30+01:00"},
      // 2028 February 28, 23:59:59.7 UT: the carry finds the leap day.
      {newYear + 365 + 59 - 0.3 / 86400, 0, "2028-02-29T00:00:00Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsoText(ExportTimeOf(c.jd, c.offset), true), c.iso) << c.jd;
  }
  // The same instant in the two other forms. If either one cut the fraction off instead of
  // carrying it, it would read 16:59:59 or 23:59:59.
  EXPECT_EQ(SpreadsheetText(ExportTimeOf(newYear - 0.4 / 86400, -420)), "2026-12-31 17:00:00");
  EXPECT_EQ(IcsUtcText(ExportTimeOf(newYear - 0.4 / 86400, 0)), "20270101T000000Z");
}

// Parses what WriteJson sent to the sink and dumps it again, so brackets, commas, indentation and
// escaping must match the library's byte for byte. It needs ordered_json: the plain json type
// sorts its keys, and the second dump would then come out in another order.
TEST(ExportFormats, StreamedJsonIsTheWholeObjectDumpedAtOnce) {
  ExportData data;
  // One night gets a dark span with a beginning, the other keeps its defaults, so set and unset
  // members both pass through the writer.
  data.nights.resize(2);
  data.nights[0].darkKind = "span";
  data.nights[0].darkBeginUt = ExportTimeOf(61400.2, 0);
  ExportRow row;
  row.star = "\xCE\xB2 Lyr";
  row.moon = ExportMoon{};
  // No row gives an empty array, one row an element without a comma, three rows the commas between
  // elements.
  for (std::size_t count : {0u, 1u, 3u}) {
    for (const bool compact : {false, true}) {
      ExportRowList rows(std::vector<ExportRow>(count, row));
      StringSink sink;
      WriteJson(data, rows, sink, compact);
      const nlohmann::ordered_json whole = nlohmann::ordered_json::parse(sink.text);
      // An indent of -1 makes dump write a single line, 2 the indented form. The writer ends its
      // text with a newline that dump does not add.
      EXPECT_EQ(sink.text, whole.dump(compact ? -1 : 2) + "\n") << count;
      EXPECT_EQ(whole["events"].size(), count);
    }
  }
}

// Every date-time of a text: ISO ("T") and spreadsheet forms, and iCalendar's.
std::vector<std::string> TimesIn(const std::string& text) {
  // Static, so the pattern is compiled once for all calls. Offsets after the seconds are not
  // captured, so an ISO or spreadsheet match has 19 characters and an iCalendar one 16; the caller
  // tells them apart by that length.
  static const std::regex time(R"(\d{4}-\d\d-\d\d[T ]\d\d:\d\d:\d\d|\d{8}T\d{6}Z)");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), time); it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

TEST(ExportFormats, NoSecondOfSixtyAnywhere) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // VW Cep's minimum at ReducedJD 61412.0486068 lies 0.6 s before a minute.
  for (const char* format : {"json", "csv", "ics"}) {
    const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2027-01-05", "--nights",
                                            "7", "--secondary", "--format", format, "--duration", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> times = TimesIn(r.out);
    // Without a lower bound the loop below would pass on an output in which no time was found.
    ASSERT_GT(times.size(), 400u) << format;
    for (const std::string& t : times) {
      // In 20270106T131000Z the hour starts at 9, the minute at 11 and the second at 13; in
      // 2027-01-06T13:10:00 they start at 11, 14 and 17.
      const bool ics = t.size() == 16;
      const int hour = std::stoi(t.substr(ics ? 9 : 11, 2)), minute = std::stoi(t.substr(ics ? 11 : 14, 2));
      const int second = std::stoi(t.substr(ics ? 13 : 17, 2));
      EXPECT_TRUE(hour < 24 && minute < 60 && second < 60) << format << " " << t;
    }
    if (std::string(format) == "json") {
      bool found = false;
      const nlohmann::json json = nlohmann::json::parse(r.out);
      for (const auto& e : json["events"]) {
        // The time must come from the full instant, not from the shown digits: .0486068 of a day
        // past noon is 4199.6 s, which rounds to 13:10:00, while .04860 is 4199.04 s and would
        // give 13:09:59.
        if (e["reduced_jd_shown"] == "61412.04860" && e["star"] == "VW Cep") {
          EXPECT_EQ(e["utc"], "2027-01-06T13:10:00Z");
          found = true;
        }
      }
      EXPECT_TRUE(found);
    }
  }
}

TEST(ExportFormats, EveryListedMinimumsNightIsInTheNights) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  for (const char* nights : {"1", "3"}) {
    const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2027-01-05", "--nights",
                                            nights, "--format", "json", "--min-star", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json json = nlohmann::json::parse(r.out);
    std::set<std::string> dates;
    for (const auto& n : json["nights"]) dates.insert(n["date"].get<std::string>());
    std::set<std::string> used;
    for (const auto& e : json["events"]) {
      used.insert(e["night"].get<std::string>());
      EXPECT_EQ(dates.count(e["night"].get<std::string>()), 1u) << e["night"];
    }
    // The window ends at 20:00 on the day after the last night: minima of
    // that afternoon belong to one night more.
    EXPECT_EQ(used.size(), static_cast<std::size_t>(std::stoi(nights)) + 1) << nights;
    // Each event's night was found in the list above, so equal counts mean that the list has
    // neither a night without an event nor the same night twice.
    EXPECT_EQ(json["nights"].size(), used.size());
  }
  const CliRun csv = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2027-01-05", "--nights",
                                            "1", "--format", "csv", "--min-star", "0"});
  const auto rows = ParseCsv(csv.out);
  ASSERT_GT(rows.size(), 2u);
  // Row 0 is the heading. The fields are taken by position, so a column added before the 28th
  // moves the one checked here. With one night asked for, the rows include the extra night's
  // minima, which need their dark span too.
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k][27], "span") << rows[k][4];
}

// A star file and a catalogue in UTF-8 with names beyond code page 437.
const char* const kStarFile =
    "Names\r\nName, RA, Dec, Epoch, Period\r\n"
    "\xCE\xB2 Lyr,18.5004,33.2145,55000.9,12.94\r\n"
    "\xC5\xBDirafa \xE2\x82\xAC \xE4\xB8\xAD,18.5004,33.2145,55000.7,0.9\r\n";
// The same two stars in the catalogue's units. The star file packs sexagesimal digits: 18.5004 is
// 18h 50m 04s, or 18.83 h, and 33.2145 is 33° 21' 45", or 33.36°. Its epochs leave out 2400000
// days.
const char* const kCatalogue =
    "name,ra,dec,epoch,period\n"
    "\xCE\xB2 Lyr,18.84,33.36,2455000.9,12.94\n"
    "\xC5\xBDirafa \xE2\x82\xAC \xE4\xB8\xAD,18.84,33.36,2455000.7,0.9\n";

TEST(ExportFormats, NamesKeepTheirOwnCharacters) {
  TempFolder folder;
  WriteFile(folder / "names.csv", kStarFile);
  WriteFile(folder / "catalogue.csv", kCatalogue);
  const std::set<std::string> written = {"\xCE\xB2 Lyr", "\xC5\xBDirafa \xE2\x82\xAC \xE4\xB8\xAD"};
  for (const std::string& source : {std::string("--stars"), std::string("--catalogue")}) {
    const std::string file = source == "--stars" ? "names.csv" : "catalogue.csv";
    // Twenty nights are longer than the 12.94-day period, so the slower star has a minimum in the
    // range as well.
    const std::vector<std::string> base = {"predict", "--no-settings", "--date", "2026-07-01", "--nights",
                                           "20", "--min-star", "0", "--max-sun", "90", "--secondary",
                                           source, file};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--format", "json"});
    const CliRun json = RunCli(folder.Path(), args);
    ASSERT_EQ(json.status, 0) << json.err;
    std::set<std::string> names;
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    for (const auto& e : parsed["events"]) names.insert(e["star"].get<std::string>());
    // Comparing whole sets also catches a name that appears in a second, altered form.
    EXPECT_EQ(names, written) << source;
    for (const char* format : {"csv", "ics"}) {
      args = base;
      args.insert(args.end(), {"--format", format});
      const CliRun r = RunCli(folder.Path(), args);
      for (const std::string& name : written) EXPECT_NE(r.out.find(name), std::string::npos) << format;
    }
    // The report keeps the code page's own forms.
    const CliRun report = RunCli(folder.Path(), base);
    // Code page 437 has one code for beta and sharp s, which reads back as sharp s.
    EXPECT_NE(report.out.find("\xC3\x9F Lyr"), std::string::npos);  // sharp s, as ever
    // The three characters missing from the code page become one question mark each, not one for
    // each of their UTF-8 bytes.
    EXPECT_NE(report.out.find("?irafa ? ?"), std::string::npos);
    EXPECT_EQ(report.out.find("\xCE\xB2"), std::string::npos);
  }
}

TEST(ExportFormats, AStarListThatYieldsNoStarIsBadData) {
  TempFolder folder;
  WriteFile(folder / "refused.csv", "name,ra,dec,epoch,period\nA,1,99,2455000.5,1\nB,1,0,x,1\n");
  WriteFile(folder / "empty.csv", "Title\r\nName, RA, Dec, Epoch, Period\r\n");
  // Star A has a declination of 99, beyond the pole, and star B an epoch that is no number, so
  // both rows are skipped. Standard output must stay empty, without even a CSV heading.
  const CliRun refused = RunCli(folder.Path(), {"predict", "--no-settings", "--catalogue", "refused.csv",
                                                "--format", "csv"});
  EXPECT_EQ(refused.status, 65);
  EXPECT_NE(refused.err.find("0 stars read, 2 skipped"), std::string::npos) << refused.err;
  EXPECT_TRUE(refused.out.empty());
  const CliRun empty = RunCli(folder.Path(), {"predict", "--no-settings", "--stars", "empty.csv"});
  EXPECT_EQ(empty.status, 65);
  EXPECT_NE(empty.err.find("empty.csv: no star"), std::string::npos) << empty.err;
}

TEST(ExportFormats, EveryCalendarEventSpansAWindowAndSaysWhich) {
  TempFolder folder;
  // One star with its eclipse's duration, one without.
  WriteFile(folder / "two.csv",
            "name,ra_h,dec,epoch,period,duration\nLong,1,80,2455000.5,1.3,5.5\nShort,13,80,2455000.6,0.7,\n");
  // The span of 3 h applies only to Short, whose duration field is blank; Long keeps its own 5.5
  // h.
  const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2027-01-05", "--nights", "5",
                                          "--catalogue", "two.csv", "--format", "ics", "--event-span", "3",
                                          "--min-star", "0", "--max-sun", "90"});
  ASSERT_EQ(r.status, 0) << r.err;
  icalcomponent* calendar = icalparser_parse_string(r.out.c_str());
  ASSERT_NE(calendar, nullptr);
  std::map<std::string, int> seen;
  // libical keeps the position of this walk inside the calendar itself, so the loop body must not
  // start another walk over the same component.
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e != nullptr;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    const std::string summary = icalcomponent_get_summary(e), description = icalcomponent_get_description(e);
    const auto seconds = icaltime_as_timet(icalcomponent_get_dtend(e)) - icaltime_as_timet(icalcomponent_get_dtstart(e));
    const bool eclipse = summary.rfind("Long", 0) == 0;
    ++seen[eclipse ? "eclipse" : "span"];
    // 5.5 h is 19800 s and 3 h is 10800 s. The second of tolerance allows for start and end each
    // being rounded to a whole second.
    EXPECT_NEAR(static_cast<double>(seconds), eclipse ? 5.5 * 3600 : 3 * 3600, 1) << summary;
    EXPECT_NE(description.find(eclipse ? "The event is the eclipse, 5.50 h"
                                       : "No eclipse duration known: the event spans 3.00 h centred on the minimum"),
              std::string::npos)
        << description;
  }
  // The parsed tree belongs to the caller. The summaries and descriptions were copied into
  // strings, so nothing points into it any more.
  icalcomponent_free(calendar);
  EXPECT_GT(seen["eclipse"], 2);
  EXPECT_GT(seen["span"], 2);
}

TEST(ReportHeader, AZoneThatIsNoWholeHourSaysItselfAndMarksItsChanges) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // A failed status is reported with EXPECT because ASSERT returns without a value and would not
  // compile in a lambda that returns the text.
  const auto report = [&](std::vector<std::string> zone) {
    std::vector<std::string> args = {"predict", "--no-settings", "--date", "2026-10-22", "--nights", "5",
                                     "--longitude", "-14.25", "--latitude", "50.05"};
    args.insert(args.end(), zone.begin(), zone.end());
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  // A whole-hour fixed zone: the dialogue's header, as ever.
  EXPECT_NE(report({"--time-zone", "-1"}).find("\n     Time zone = -1   (7=PDT, 8=PST)\n"), std::string::npos);
  // The option counts hours west of UT, as 7=PDT shows, so -5.5 is printed as +05:30.
  EXPECT_NE(report({"--time-zone", "-5.5"}).find("\n     Time zone = +05:30\n"), std::string::npos);
  // Prague leaves summer time on 2026 October 25 at 01:00 UT: the line
  // stands between the last minimum before and the first after.
  const std::string prague = report({"--zone", "Europe/Prague"});
  EXPECT_NE(prague.find("\n     Time zone = Europe/Prague, CEST/CET\n"), std::string::npos) << prague;
  const std::string mark = "\n     Time zone = +01:00 (CET) from 2026-10-25 01:00:00 UT\n";
  const std::size_t at = prague.find(mark);
  ASSERT_NE(at, std::string::npos) << prague;
  EXPECT_EQ(prague.find(mark, at + 1), std::string::npos);
  // Lines of minima are recognised by their indentation and the leading 6 of the ReducedJD; the
  // zone line is indented one blank less and cannot match. The substr calls below start on the
  // last blank, which stod skips.
  const std::size_t before = prague.rfind("\n      6", at), after = prague.find("\n      6", at);
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  // 61338.5 is 2026 October 25, 0h UT, 68 days before the 61406.5 of the new year; one hour is
  // added for the change. A minimum at that very instant would belong after the line.
  const double change = 61338.5 + 1.0 / 24;
  EXPECT_LT(std::stod(prague.substr(before + 6, 11)), change);
  EXPECT_GE(std::stod(prague.substr(after + 6, 11)), change);
}

// The peak resident memory of the program run with `args` in `folder`, in
// KiB, and its exit status.
struct Peak {
  long kib = 0;
  // Stays -1 when the fork or the wait fails or a signal ends the program, so no expected exit
  // status can match by accident.
  int status = -1;
};
// Runs the program in a child of its own and collects it with wait4, which reports the usage of
// that one child. RUSAGE_CHILDREN would give the largest peak among all children so far and hide a
// smaller later run.
Peak PeakOf(const std::string& folder, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its buffered output a second time.
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> all = {testing::ProgramPath()};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer into the strings of `all`, which must not change from here on; execv
    // needs the null pointer at the end.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv has failed, since on success it does not return.
    _exit(127);
  }
  Peak peak;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
    peak.status = WEXITSTATUS(status);
    peak.kib = usage.ru_maxrss;
  }
  return peak;
}

TEST(ExportFormats, WritingAnExportTakesOnlyAFewMegabytesBeyondTheCalculation) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory for a while: measured in the plain build";
#endif
  TempFolder folder;
  // A thousand circumpolar stars of short period, every minimum listed:
  // some 60,000 rows, over ten megabytes in every format.
  std::string catalogue = "name,ra_h,dec,epoch,period\n";
  for (int k = 0; k < 1000; ++k) {
    // Periods run from 0.25 to 0.39 days. At about 0.32 days, ten nights hold some 31 primary
    // minima a star, and the secondary ones double that, hence some 60,000 rows.
    catalogue += "S" + std::to_string(k) + "," + std::to_string(k % 24 + 0.37 * (k % 7)) + "," +
                 std::to_string(55 + k % 30) + "," + std::to_string(2455000 + (k % 97) / 97.0) + "," +
                 std::to_string(0.25 + (k % 113) / 800.0) + "\n";
  }
  WriteFile(folder / "many.csv", catalogue);
  const auto run = [&](const char* format, const std::string& output) {
    return PeakOf(folder.Path(), {"predict", "--no-settings", "--date", "2027-01-01", "--nights", "10",
                                  "--min-star", "0", "--max-sun", "90", "--secondary", "--catalogue",
                                  "many.csv", "--quiet", "--format", format, "-o", output});
  };
  // The calculation alone: an output folder that does not exist stops the
  // run after the calculation, before the first byte is made.
  const Peak calculation = run("csv", "missing/out.csv");
  // An ASSERT, because a run that ended for another reason would give a baseline that does not
  // contain the calculation.
  ASSERT_EQ(calculation.status, 73);
  for (const char* format : {"csv", "json", "ics"}) {
    const std::string output = std::string("out.") + format;
    const Peak written = run(format, output);
    ASSERT_EQ(written.status, 0) << format;
    // Gives the limit below its force: a writer that held the whole text, over 10 MiB, before
    // writing it would exceed the 6 MiB allowed beyond the baseline.
    EXPECT_GT(testing::ReadFile(folder / output).size(), 10u << 20) << format;
    EXPECT_LT(written.kib - calculation.kib, 6 * 1024) << format << ": " << written.kib << " KiB against "
                                                      << calculation.kib;
  }
}

}  // namespace
}  // namespace dravo
