// The calendar a calendar store (khal) keeps of the iCalendar output: a
// year imported, the minima of updated elements replaced, and the plan's
// picks under predict's own UIDs. scripts/install-deps installs it; a test
// whose client is missing is skipped, except under CI.

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "client_tools.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using client_test::PythonHas;
using client_test::Shell;
using client_test::ShellRun;
using client_test::ShippedList;
using client_test::Year;
using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;
using testing::WriteFile;

// One calendar event as a store must keep it.
struct Event {
  std::string summary;
  long long start = 0, end = 0;  // Unix seconds
};

std::map<std::string, Event> EventsByUid(const std::string& ics) {
  std::map<std::string, Event> out;
  icalcomponent* calendar = icalparser_parse_string(ics.c_str());
  if (calendar == nullptr) return out;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e != nullptr;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    out[icalcomponent_get_uid(e)] = {icalcomponent_get_summary(e), icaltime_as_timet(icalcomponent_get_dtstart(e)),
                                     icaltime_as_timet(icalcomponent_get_dtend(e))};
  }
  icalcomponent_free(calendar);
  return out;
}

// A khal calendar: its configuration and its store, in memory where the
// system has a memory file system (the store writes every event to disk,
// some ten times slower), else in `folder`.
class Khal {
 public:
  explicit Khal(const TempFolder& folder) {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/dravo-khal-XXXXXX"
                                                                     : folder / "khal-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    if (folder_.empty()) folder_ = folder.Path();
    Shell("mkdir -p " + folder_ + "/store " + folder_ + "/data");
    WriteFile(folder_ + "/khal.conf",
              "[calendars]\n[[minima]]\npath = " + folder_ + "/store\ntype = calendar\n"
              "[locale]\ntimeformat = %H:%M:%S\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
              "datetimeformat = %Y-%m-%d %H:%M:%S\nlongdatetimeformat = %Y-%m-%d %H:%M:%S\n"
              "default_timezone = UTC\nlocal_timezone = UTC\n");
  }
  ShellRun Run(const std::string& arguments) const {
    return Shell("XDG_DATA_HOME=" + folder_ + "/data XDG_CONFIG_HOME=" + folder_ + " khal -c " + folder_ +
                 "/khal.conf " + arguments);
  }
  ShellRun Import(const std::string& file) const { return Run("import --batch -a minima " + file); }
  // The UIDs of every event the store holds in the year, each once.
  std::set<std::string> Uids() const {
    const ShellRun listed = Run("list --format '{uid}' --day-format '' 2026-12-25 420d");
    std::set<std::string> out;
    for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1) {
      if (end > at) out.insert(listed.out.substr(at, end - at));
    }
    return out;
  }
  std::size_t Stored() const { return testing::FolderEntries(folder_ + "/store").size(); }
  ~Khal() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Khal(const Khal&) = delete;
  Khal& operator=(const Khal&) = delete;

 private:
  std::string folder_;
};


TEST(Clients, KhalImportsAYearAndReplacesItAfterHeliocentricElements) {
  REQUIRE_TOOL("khal", true);
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  ASSERT_EQ(RunCli(folder.Path(), Year({"--format", "ics", "-o", "jd.ics"})).status, 0);
  // Heliocentric elements for the first two months (a store takes some
  // 200 events a second).
  std::vector<std::string> months = Year({"--format", "ics", "--elements", "hjd", "-o", "hjd.ics"});
  months[5] = "60";
  ASSERT_EQ(RunCli(folder.Path(), months).status, 0);
  const auto jd = EventsByUid(ReadFile(folder / "jd.ics")), hjd = EventsByUid(ReadFile(folder / "hjd.ics"));
  ASSERT_GT(jd.size(), 3000u);

  const Khal khal(folder);
  const ShellRun first = khal.Import(folder / "jd.ics");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out, "");  // not one complaint
  EXPECT_EQ(khal.Stored(), jd.size());
  std::set<std::string> expected;
  for (const auto& [uid, e] : jd) expected.insert(uid);
  EXPECT_EQ(khal.Uids(), expected);

  // Every event has its end: two hours centred on the minimum.
  for (const auto& [uid, e] : jd) ASSERT_EQ(e.end - e.start, 7200) << uid;

  // The same minima from heliocentric elements keep their UIDs: the store
  // replaces them. Only minima that the light time moves across a limit
  // come or go.
  const ShellRun second = khal.Import(folder / "hjd.ics");
  ASSERT_EQ(second.status, 0) << second.out;
  std::size_t kept = 0;
  for (const auto& [uid, e] : hjd) {
    if (jd.count(uid) == 0) {
      expected.insert(uid);
      continue;
    }
    ++kept;
    EXPECT_LE(std::llabs(jd.at(uid).start - e.start), 8 * 60 + 31) << uid;
  }
  EXPECT_GT(kept, hjd.size() * 98 / 100);
  // No minimum under two names: a new UID is never within the light time of
  // an old one of the same star and type.
  std::multimap<std::string, long long> startsOf;  // the year's events by summary
  for (const auto& [uid, e] : jd) startsOf.emplace(e.summary, e.start);
  for (const auto& [uid, e] : hjd) {
    if (jd.count(uid) != 0) continue;
    for (auto [at, end] = startsOf.equal_range(e.summary); at != end; ++at) {
      EXPECT_GE(std::llabs(at->second - e.start), 600) << uid;
    }
  }
  EXPECT_EQ(khal.Stored(), expected.size());
  EXPECT_EQ(khal.Uids(), expected);
}

TEST(Clients, KhalReplacesTheMinimaOfUpdatedElements) {
  REQUIRE_TOOL("khal", true);
  TempFolder folder;
  // The same three stars; the update gives each a later epoch (some 1500
  // days of whole cycles on), its minima a tenth of a period later and a
  // period a little longer, as new elements do.
  const std::string head = "Three\r\nName, RA, Dec, Epoch, Period\r\n";
  WriteFile(folder / "old.csv", head + "TX Her,17.1853,41.5311,52500.2700,2.0597\r\n"
                                       "SW Lac,22.5341,37.5620,52500.3000,0.3207\r\n"
                                       "AR Boo,14.3926,46.2138,52500.4000,0.3449\r\n");
  WriteFile(folder / "new.csv", head + "TX Her,17.1853,41.5311,53999.9374,2.05970004\r\n"
                                       "SW Lac,22.5341,37.5620,54000.2458,0.32070001\r\n"
                                       "AR Boo,14.3926,46.2138,54000.4044,0.34490001\r\n");
  const auto calendar = [&](const char* stars, const char* out) {
    const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2027-05-01", "--nights", "30",
                                            "--secondary", "--min-star", "0", "--max-sun", "90", "--stars",
                                            stars, "--format", "ics", "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    return EventsByUid(ReadFile(folder / out));
  };
  const auto before = calendar("old.csv", "old.ics"), after = calendar("new.csv", "new.ics");
  ASSERT_GT(before.size(), 100u);
  std::size_t moved = 0;
  for (const auto& [uid, e] : after) {
    ASSERT_EQ(before.count(uid), 1u) << uid;
    moved += before.at(uid).start != e.start;
  }
  EXPECT_GT(moved, after.size() / 2);
  const Khal khal(folder);
  ASSERT_EQ(khal.Import(folder / "old.ics").status, 0);
  ASSERT_EQ(khal.Import(folder / "new.ics").status, 0);
  EXPECT_EQ(khal.Stored(), before.size());
}

// "2027-01-02T03:04:05Z" as Unix seconds.
long long UnixSeconds(const std::string& utc) {
  std::tm t{};
  strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
  return static_cast<long long>(timegm(&t));
}

TEST(Clients, KhalTakesThePlansPicksUnderPredictsUids) {
  REQUIRE_TOOL("khal", true);
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const std::vector<std::string> week = {"--no-settings", "--date", "2027-01-01", "--nights", "7", "--secondary",
                                         "--duration", "2.5", "--baseline", "20", "-q"};
  const auto run = [&](const char* command, const char* format, const char* out) {
    std::vector<std::string> args = {command};
    args.insert(args.end(), week.begin(), week.end());
    args.insert(args.end(), {"--format", format, "-o", out});
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(folder / out);
  };
  const std::string plan = run("plan", "ics", "plan.ics");
  const nlohmann::json json = nlohmann::json::parse(run("plan", "json", "plan.json"));
  const auto picks = EventsByUid(plan), all = EventsByUid(run("predict", "ics", "all.ics"));
  // One event per pick, over the pick's window, the score in its
  // description; each under the UID predict gives the same minimum.
  std::multiset<std::pair<long long, long long>> windows, spans;
  for (const auto& night : json.at("nights")) {
    for (const auto& p : night.at("picks")) {
      windows.insert({UnixSeconds(p.at("window_start_utc")), UnixSeconds(p.at("window_end_utc"))});
    }
  }
  for (const auto& [uid, e] : picks) {
    EXPECT_EQ(all.count(uid), 1u) << uid;
    spans.insert({e.start, e.end});
  }
  ASSERT_GT(picks.size(), 7u);
  EXPECT_EQ(spans, windows);
  const std::string unfolded = std::regex_replace(plan, std::regex("\r\n "), "");
  std::size_t scored = 0;
  for (std::size_t at = 0; (at = unfolded.find("Planned from ", at)) != std::string::npos; ++at) ++scored;
  EXPECT_EQ(scored, picks.size());
  EXPECT_NE(unfolded.find(", score 0."), std::string::npos);

  const Khal khal(folder);
  const ShellRun imported = khal.Import(folder / "plan.ics");
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(imported.out, "");
  std::set<std::string> uids;
  for (const auto& [uid, e] : picks) uids.insert(uid);
  EXPECT_EQ(khal.Uids(), uids);
  // Predict's calendar of the week then replaces the picks: no minimum twice.
  ASSERT_EQ(khal.Import(folder / "all.ics").status, 0);
  EXPECT_EQ(khal.Stored(), all.size());
}

}  // namespace
}  // namespace dravo
