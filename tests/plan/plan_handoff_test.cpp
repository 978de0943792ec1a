// The plan handed to an observatory's scheduler, on the real program: the
// Ekos Scheduler list read back by libxml2 as the scheduler reads it (each
// job's name, J2000 position, sequence, start and end), one job per pick of
// the plan's JSON, the times on the site's clock, names and paths escaped;
// every list meets the schema of what the plan writes (docs/plan-esl.xsd).

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;

// Whether `list` meets docs/plan-esl.xsd, by xmllint (libxml2-utils, from
// scripts/install-deps; the check is skipped where it is missing, except
// under CI). The tool's words when it does not.
std::string SchemaComplaint(const TempFolder& folder, const std::string& list) {
  const bool have = std::system("command -v xmllint > /dev/null 2>&1") == 0;
  const char* ci = std::getenv("CI");
  if (!have && ci != nullptr && std::string(ci) == "true")
    return "xmllint is not installed (scripts/install-deps)";
  if (!have) return "";
  folder.WriteFile("checked.esl", list);
  const std::string command = "xmllint --noout --schema " +
                              SourceDir() + "/docs/plan-esl.xsd " +
                              folder.Path() + "/checked.esl > " + folder.Path() +
                              "/xmllint.txt 2>&1";
  return std::system(command.c_str()) == 0 ? "" : testing::ReadFile(folder.Path() + "/xmllint.txt");
}

// One job as the scheduler takes it from the list.
struct Job {
  std::string name, ra, dec, sequence, start, startKind, end, endKind, minAltitude;
};

std::string Text(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string out = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return out;
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return out;
}

bool Named(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::string(reinterpret_cast<const char*>(node->name)) == name;
}

xmlNode* Child(xmlNode* node, const char* name) {
  for (xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (Named(c, name)) return c;
  }
  return nullptr;
}

// The jobs of a scheduler list; fails the test when it is not one.
std::vector<Job> Jobs(const std::string& esl) {
  std::vector<Job> jobs;
  xmlDoc* doc =
      xmlReadMemory(esl.data(), static_cast<int>(esl.size()), "plan.esl", nullptr, XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr) << esl.substr(0, 400);
  if (doc == nullptr) return jobs;
  xmlNode* root = xmlDocGetRootElement(doc);
  EXPECT_TRUE(Named(root, "SchedulerList"));
  for (xmlNode* j = root->children; j != nullptr; j = j->next) {
    if (!Named(j, "Job")) continue;
    Job job;
    job.name = Text(Child(j, "Name"));
    job.ra = Text(Child(Child(j, "Coordinates"), "J2000RA"));
    job.dec = Text(Child(Child(j, "Coordinates"), "J2000DE"));
    job.sequence = Text(Child(j, "Sequence"));
    xmlNode* start = Child(Child(j, "StartupCondition"), "Condition");
    xmlNode* end = Child(Child(j, "CompletionCondition"), "Condition");
    job.start = Attribute(start, "value");
    job.startKind = Text(start);
    job.end = Attribute(end, "value");
    job.endKind = Text(end);
    xmlNode* constraint = Child(Child(j, "Constraints"), "Constraint");
    if (constraint != nullptr && Text(constraint) == "MinimumAltitude")
      job.minAltitude = Attribute(constraint, "value");
    jobs.push_back(job);
  }
  xmlFreeDoc(doc);
  return jobs;
}

// "2026-12-23T01:42:21Z" on the clock of the zone `tz` (a TZ value),
// without an offset.
std::string OnClock(const std::string& utc, const char* tz) {
  std::tm t{};
  strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
  const std::time_t instant = timegm(&t);
  setenv("TZ", tz, 1);
  tzset();
  std::tm local{};
  localtime_r(&instant, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

struct Site {
  std::vector<std::string> args;
  const char* tz;  // the same clock as a TZ value
};

TEST(PlanHandOff, TheSchedulerListHoldsEveryPickOnTheSiteClock) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", testing::ReadFile(SourceDir() + "/data/DravoLst.csv"));
  const std::vector<Site> sites = {
      {{"--date", "2026-12-22"}, "XST7"},  // the default clock, seven hours behind UT
      // Prague across the change to summer time on 2027 March 28.
      {{"--zone", "Europe/Prague", "--longitude", "-14.25", "--latitude", "50.05", "--date",
        "2027-03-25"},
       "Europe/Prague"},
  };
  const std::string sequence = "/home/obs/R&D <eb>/minimum.esq";
  std::size_t swLac = 0;
  for (const Site& site : sites) {
    std::vector<std::string> plan = {"plan", "--no-settings", "--nights", "7", "--duration",
                                     "2.5",  "--baseline",    "20",       "-q"};
    plan.insert(plan.end(), site.args.begin(), site.args.end());
    std::vector<std::string> json = plan, esl = plan;
    json.insert(json.end(), {"--format", "json"});
    esl.insert(esl.end(), {"--format", "esl", "--sequence", sequence});
    const CliRun j = RunCli(folder.Path(), json), e = RunCli(folder.Path(), esl);
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(e.status, 0) << e.err;
    std::vector<nlohmann::json> picks;
    const nlohmann::json parsed = nlohmann::json::parse(j.out);
    for (const auto& night : parsed.at("nights")) {
      for (const auto& p : night.at("picks")) picks.push_back(p);
    }
    EXPECT_EQ(SchemaComplaint(folder, e.out), "");
    const std::vector<Job> jobs = Jobs(e.out);
    ASSERT_EQ(jobs.size(), picks.size()) << site.tz;
    ASSERT_GT(jobs.size(), 7u);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const Job& job = jobs[k];
      EXPECT_EQ(job.name, picks[k].at("star").get<std::string>());
      EXPECT_EQ(job.startKind, "At");
      EXPECT_EQ(job.endKind, "At");
      EXPECT_EQ(job.start, OnClock(picks[k].at("window_start_utc"), site.tz)) << job.name;
      EXPECT_EQ(job.end, OnClock(picks[k].at("window_end_utc"), site.tz)) << job.name;
      EXPECT_EQ(job.sequence, sequence);
      EXPECT_EQ(std::stod(job.minAltitude), 30);
      // SW Lac of the shipped list: 22h 53m 41.66s, +37 56' 18.6" (J2000).
      if (job.name == "SW Lac") {
        ++swLac;
        EXPECT_NEAR(std::stod(job.ra), 22 + 53 / 60.0 + 41.66 / 3600, 2e-6);
        EXPECT_NEAR(std::stod(job.dec), 37 + 56 / 60.0 + 18.6 / 3600, 2e-5);
      }
    }
  }
  unsetenv("TZ");
  EXPECT_GT(swLac, 0u);
}

TEST(PlanHandOff, NamesAreTheStarFilesOwnEscapedAndAPlanWithoutPicksIsAnEmptyList) {
  TempFolder folder;
  // A star with markup in its name and one beyond ASCII, high in the
  // default site's winter night; and a star never above the horizon there.
  folder.WriteFile("stars.csv",
                   "Names\r\nName, RA, Dec, Epoch, Period\r\n"
                   "Y & Z <Aur>,5.0000,50.0000,61000.1000,0.4100\r\n"
                   "\xce\xb2 Per,3.0810,40.5721,61000.3000,0.7300\r\n");
  folder.WriteFile("south.csv",
                   "South\r\nName, RA, Dec, Epoch, Period\r\n"
                   "Far South,5.0000,-80.0000,61000.1000,0.4100\r\n");
  const std::vector<std::string> run = {"plan", "--no-settings", "--date", "2026-12-22", "--nights",
                                        "3",    "--duration",    "1.5",    "-q",         "--format",
                                        "esl",  "--sequence",    "s.esq"};
  std::vector<std::string> named = run, south = run;
  named.insert(named.end(), {"--stars", "stars.csv"});
  south.insert(south.end(), {"--stars", "south.csv"});
  const CliRun e = RunCli(folder.Path(), named);
  ASSERT_EQ(e.status, 0) << e.err;
  std::size_t markup = 0, greek = 0;
  for (const Job& job : Jobs(e.out)) {
    markup += job.name == "Y & Z <Aur>";
    greek += job.name == "\xce\xb2 Per";
  }
  EXPECT_EQ(SchemaComplaint(folder, e.out), "");
  EXPECT_GT(markup, 0u) << e.out;
  EXPECT_GT(greek, 0u) << e.out;
  const CliRun none = RunCli(folder.Path(), south);
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(Jobs(none.out).empty());
  EXPECT_EQ(SchemaComplaint(folder, none.out), "");
  EXPECT_NE(none.out.find("<SchedulerList"), std::string::npos);
}

}  // namespace
}  // namespace dravo
