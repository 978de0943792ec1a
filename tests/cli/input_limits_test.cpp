// The inputs' limits on every path, the program under address-space
// limits, and the messages that quote what the user gave: on the real
// program.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "files/input_limits.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizers reserve terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through the macro tested above. The call
// stands in a nested #if because a preprocessor without __has_feature could not parse it on the
// #elif line itself.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string ShippedList() {
  return ReadFile(SourceDir() + "/data/DravoLst.csv");
}

// What the program is run under: an address-space limit (prlimit --as),
// a process limit (prlimit --nproc: as root, which it does not bind, the
// program then runs as nobody), standard input from a file.
struct Limits {
  rlim_t addressBytes = 0;  // 0: none
  rlim_t processes = 0;     // 0: none
  std::string input = "/dev/null";
};

// The program under `limits`: its exit status (-1 when a signal ended it),
// standard output and standard error.
CliRun RunLimited(const std::string& folder, const std::vector<std::string>& args, const Limits& limits) {
  // Files, not pipes, take the output, so the parent can simply wait: a child that writes a lot
  // never blocks on a full pipe. Both are removed again before the return, so a later listing of
  // the folder shows only what the test and the program put there.
  const std::string errPath = folder + "/.stderr", outPath = folder + "/.stdout";
  const pid_t pid = fork();
  if (pid == 0) {
    // All three files are opened before the chdir and before the user changes: a relative input
    // path is taken from the test's own directory, and the rights needed are the test's, not
    // nobody's.
    const int in = open(limits.input.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its buffered output a second time. A failed setup thus shows as status 127, which
    // no test here accepts.
    if (chdir(folder.c_str()) != 0 || in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Soft and hard limit are the same, so a program without privileges cannot raise its own limit
    // again.
    const rlimit address{limits.addressBytes, limits.addressBytes};
    const rlimit processes{limits.processes, limits.processes};
    if (limits.addressBytes != 0 && setrlimit(RLIMIT_AS, &address) != 0) _exit(127);
    if (limits.processes != 0) {
      if (setrlimit(RLIMIT_NPROC, &processes) != 0) _exit(127);
      // The group goes first: once the user is no longer root, the process has lost the right to
      // change its group.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(127);
    }
    std::vector<std::string> all = {testing::ProgramPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only after the last insert, since growing the vector would move the
    // strings they point into. execv wants the array ended by a null pointer, and returns only
    // when it failed.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  CliRun run;
  int status = 0;
  // When fork fails or a signal ends the child, status keeps the value a fresh CliRun has.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return run;
}

// The program's memory budget set by DRAVO_MEMORY while one lives.
class MemoryBudget {
 public:
  // Set in the test process itself, for the programs it starts to inherit; the 1 replaces a value
  // that is already there.
  explicit MemoryBudget(const char* size) { setenv(kMemoryVariable, size, 1); }
  ~MemoryBudget() { unsetenv(kMemoryVariable); }
  // No copies: the end of a copy would unset the variable while the first object still lives.
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;
};

// A folder anyone may write in, for a program run as nobody.
void OpenToAll(const TempFolder& folder) { ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0); }

TEST(InputLimits, EveryPathRefusesTheFirstByteBeyondTheLimit) {
  // A budget of 64 MiB: inputs of 8 MiB at the most.
  const MemoryBudget budget("64M");
  // 64 MiB is 67,108,864 bytes and the limit 8,388,608, an eighth of it. The assertion below pins
  // the number because the expected messages spell out 8 MB.
  const std::size_t limit = InputLimitsFor(std::size_t{64} << 20).bytes;
  ASSERT_EQ(limit, std::size_t{8} << 20);
  TempFolder folder;
  // A sparse file one byte over the limit, read as a file and as standard input.
  const std::string big = folder / "big.csv";
  // If open fails, close(-1) fails as well, so the one assertion covers both calls.
  ASSERT_EQ(close(open(big.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(limit) + 1), 0);
  struct Case {
    std::vector<std::string> args;
    bool fromStandardInput;
    const char* said;
  };
  const std::vector<Case> cases = {
      {{"predict", "--no-settings", "--stars", "big.csv"}, false, "File too large (at most 8 MB)"},
      {{"predict", "--no-settings", "--catalogue", "big.csv"}, false, "too large for a catalogue (more than 8 MB)"},
      {{"predict", "--no-settings", "--stars", "-"}, true, "standard input is too large (more than 8 MB)"},
      {{"predict", "--no-settings", "--catalogue", "-"}, true, "standard input is too large (more than 8 MB)"},
  };
  for (const Case& c : cases) {
    // The big file is standard input only in the cases that name \"-\"; the others find it by name
    // in the folder. Status 65 is EX_DATAERR of sysexits.h.
    const CliRun run = RunCli(folder.Path(), c.args, c.fromStandardInput ? big : "/dev/null");
    EXPECT_EQ(run.status, 65) << c.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Exactly at the limit is read (and then refused for what it holds).
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(limit)), 0);
  // The file holds nothing but zero bytes, so the run may well fail for its content. Only the
  // absence of the size message is checked, not the status.
  const CliRun atLimit = RunCli(folder.Path(), {"predict", "--no-settings", "--stars", "-"}, big);
  EXPECT_EQ(atLimit.err.find("too large"), std::string::npos) << atLimit.err;
}

// The limit follows an address-space limit as well (prlimit --as): 1 GiB,
// inputs of 128 MiB at the most.
TEST(InputLimits, TheLimitFollowsTheAddressSpace) {
  if (kSanitized) GTEST_SKIP() << "address-space limits and the sanitizers do not mix";
  TempFolder folder;
  const std::string big = folder / "big.csv";
  ASSERT_EQ(close(open(big.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
  // 134,217,729 bytes, one more than an eighth of the 1 GiB given below. No MemoryBudget is set
  // here, so the address-space limit has to bring the number about.
  ASSERT_EQ(truncate(big.c_str(), (off_t{128} << 20) + 1), 0);
  const CliRun run = RunLimited(folder.Path(), {"predict", "--no-settings", "--catalogue", "big.csv"},
                                {rlim_t{1} << 30, 0, "/dev/null"});
  EXPECT_EQ(run.status, 65) << run.err;
  EXPECT_NE(run.err.find("too large for a catalogue (more than 128 MB)"), std::string::npos) << run.err;
}

TEST(InputLimits, ACatalogueKeepsAtMostTheStarLimit) {
  // A budget of 64 MiB: 16,384 stars at the most.
  const MemoryBudget budget("64M");
  ASSERT_EQ(InputLimitsFor(std::size_t{64} << 20).stars, 16384u);
  TempFolder folder;
  const std::string row = "V,47.04,40.96,2455528.105,2.867326\n";
  std::string catalogue = "name,ra,dec,epoch,period\n";
  for (std::size_t k = 0; k <= 16384; ++k) catalogue += row;
  folder.WriteFile("many.csv", catalogue);
  const std::vector<std::string> args = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "1"};
  for (const bool fromStandardInput : {false, true}) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--catalogue", fromStandardInput ? "-" : "many.csv"});
    const CliRun run = RunCli(folder.Path(), a, fromStandardInput ? folder / "many.csv" : "/dev/null");
    EXPECT_EQ(run.status, 65) << run.err;
    EXPECT_NE(run.err.find("row 16385 (line 16386): more than 16,384 stars"), std::string::npos) << run.err;
  }
  // One star fewer is read.
  catalogue.resize(catalogue.size() - row.size());
  // Cutting one row's length off the end leaves exactly 16,384 rows, the most that is accepted.
  folder.WriteFile("many.csv", catalogue);
  std::vector<std::string> a = args;
  a.insert(a.end(), {"--catalogue", "many.csv", "--format", "csv", "-o", "out.csv"});
  const CliRun all = RunCli(folder.Path(), a);
  EXPECT_EQ(all.status, 0) << all.err;
}

TEST(InputLimits, ALineOfCommasCostsNoMemoryPerComma) {
  if (kSanitized) GTEST_SKIP() << "address-space limits and the sanitizers do not mix";
  TempFolder folder;
  // 128 MiB of commas in one row: a field each, only counted.
  std::string bytes = "name,ra,dec,epoch,period\nbet Per,47.04,40.96,2455528.105,2.867326\n";
  // That makes more than 134 million fields. At even 32 bytes kept for each they would need 4 GiB,
  // far beyond the 1200 MiB allowed, so the run succeeds only if fields are not stored one by one.
  bytes += std::string(std::size_t{128} << 20, ',') + "x\n";
  folder.WriteFile("commas.csv", bytes);
  // clear alone keeps the capacity. The forked child carries the test's memory under the same
  // address-space limit until execv replaces it, so the big buffer is given back first.
  bytes.clear();
  bytes.shrink_to_fit();
  // The file is read into memory once (128 MiB) and looked at in place;
  // 1.2 GB of address space lets in inputs of 150 MB.
  const CliRun run = RunLimited(folder.Path(),
                                {"predict", "--no-settings", "--date", "2026-12-22", "--catalogue", "commas.csv"},
                                {rlim_t{1200} << 20, 0, "/dev/null"});
  // A row with too many fields is skipped, not fatal: the good row before it still counts and the
  // status stays 0.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("row 2 (line 3): has more fields than the header"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 star read, 1 skipped"), std::string::npos) << run.err;
}

TEST(Resources, ThreadsThatCannotStartAreDoneWithout) {
  TempFolder folder;
  OpenToAll(folder);
  folder.WriteFile("DravoLst.csv", ShippedList());
  // The program may run as nobody here, so the star list must be readable by everyone.
  ASSERT_EQ(chmod((folder / "DravoLst.csv").c_str(), 0644), 0);
  const std::vector<std::string> args = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "200",
                                         "--format", "csv", "--jobs", "8"};
  // One job starts from the same list and dates without a limit, and gives the bytes that the
  // limited run must repeat.
  const CliRun alone = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2026-12-22", "--nights",
                                              "200", "--format", "csv", "--jobs", "1"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  // RLIMIT_NPROC counts threads as well as processes, over the whole user, so eight jobs cannot
  // all get a thread under a limit of 3.
  const CliRun limited = RunLimited(folder.Path(), args, {0, 3, "/dev/null"});
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_NE(limited.err.find("threads asked for could be started; going on with"), std::string::npos) << limited.err;
  EXPECT_EQ(limited.out, alone.out);  // the same minima, in the same order
}

TEST(Resources, MemoryThatRunsOutEndsWithOneLine) {
  if (kSanitized) GTEST_SKIP() << "address-space limits and the sanitizers do not mix";
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  // 64 MiB of commas after a header, on standard input.
  std::string commas = "name,ra,dec,epoch,period\n";
  commas += std::string(std::size_t{64} << 20, ',');
  folder.WriteFile("commas.csv", commas);
  commas.clear();
  commas.shrink_to_fit();
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  const std::vector<Case> cases = {
      {{"--nights", "3650", "--format", "json", "-o", "out.json"}, "/dev/null"},
      {{"--nights", "3650", "--format", "ics", "-o", "out.json"}, "/dev/null"},
      {{"--catalogue", "-", "-o", "out.json"}, folder / "commas.csv"},
      {{"--stars", "-", "-o", "out.json"}, folder / "commas.csv"},
  };
  int memoryFailures = 0;  // the limits must be felt, not only survived
  for (const rlim_t megabytes : {rlim_t{200}, rlim_t{300}, rlim_t{400}}) {
    for (const Case& c : cases) {
      std::vector<std::string> args = {"predict", "--no-settings", "--quiet", "--date", "2026-12-22"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      // An earlier round may have succeeded and left its output; without this the check that a
      // failed run wrote nothing would find the old file.
      unlink((folder / "out.json").c_str());
      const CliRun run = RunLimited(folder.Path(), args, {megabytes << 20, 0, c.input});
      const std::string what = std::to_string(megabytes) + " MB, " + c.args[0];
      ASSERT_NE(run.status, -1) << what << ": ended by a signal";
      // A limit may be wide enough for a case, so success is allowed. Everything below holds for
      // failed runs only.
      if (run.status == 0) continue;
      // An input can be refused for its size before memory runs out: an eighth of even 400 MiB is
      // 50 MiB, less than the 64 MiB of commas. Hence 65 beside 1.
      EXPECT_TRUE(run.status == 1 || run.status == 65) << what << ": " << run.status << " " << run.err;
      // One line says why (a line before it may tell of fewer threads).
      const std::size_t lines = static_cast<std::size_t>(std::count(run.err.begin(), run.err.end(), '\n'));
      const bool fewerThreads = run.err.find("threads asked for") != std::string::npos;
      EXPECT_EQ(lines, fewerThreads ? 2u : 1u) << what << ": " << run.err;
      EXPECT_EQ(access((folder / "out.json").c_str(), F_OK), -1) << what << ": an output was written";
      if (run.err.find("memory") != std::string::npos) ++memoryFailures;
      // Catches temporary files too, not just out.json. It relies on RunLimited having removed its
      // own two capture files.
      EXPECT_EQ(testing::FolderEntries(folder.Path()), (std::vector<std::string>{"DravoLst.csv", "commas.csv"}))
          << what;
    }
  }
  EXPECT_GT(memoryFailures, 0);
}

TEST(InputLimits, MessagesShowControlsEscapedAndLongValuesCut) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  const std::string longValue(100040, '9');
  struct Case {
    std::vector<std::string> args;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {{"--zone", "Europe/\x1b[31mRed\n"}, "--zone Europe/\\e[31mRed\\n:"},
      {{"--longitude", longValue}, "--longitude 999999999999999999999999999999999999999999999999999999999999... "
                                   "(100040 characters): "},
      {{"--date", "\x1b]0;owned\x07"}, "--date \\e]0;owned\\x07: use YYYY-MM-DD"},
      {{"--jobs", "\x1b[2J"}, "\\e[2J"},
      {{"--stars", "no\rsuch\x9b.csv"}, "no\\rsuch\\x9b.csv"},
      {{"--settings", "\xc2\x9b" "31m.ini"}, "settings file \\u009b31m.ini cannot be read"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"predict"};
    // Each case brings its own option, so the usual date, or --no-settings, is left out where it
    // would repeat or contradict it.
    if (c.args[0] != "--date") args.insert(args.end(), {"--date", "2026-12-22"});
    if (c.args[0] != "--settings") args.push_back("--no-settings");
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(folder.Path(), args);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err.substr(0, 300);
    for (const char ch : run.err) {
      // Where char is signed, bytes from 0x80 up are negative and would wrongly count as below
      // 0x20.
      const auto u = static_cast<unsigned char>(ch);
      EXPECT_TRUE(u >= 0x20 || ch == '\n') << "a control byte " << static_cast<int>(u) << " in " << c.args[0];
    }
    EXPECT_EQ(run.err.find("\xc2\x9b"), std::string::npos);
    EXPECT_LT(run.err.size(), 1000u) << c.args[0];
  }
}

TEST(ShownValue, WritesOutControlsAndCutsWithTheLength) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Algol", "Algol"},
      {"a\tb\r\n\x1b[0m\x7f", "a\\tb\\r\\n\\e[0m\\x7f"},
      {"bet Per \xce\xb2", "bet Per \xce\xb2"},       // UTF-8 kept
      {"\xff\xc0\x80 \xed\xa0\x80", "\\xff\\xc0\\x80 \\xed\\xa0\\x80"},  // not UTF-8: bytes
      {"\xc2\x85 \xc2\x9b", "\\u0085 \\u009b"},     // C1 controls
      {std::string(61, 'x'), std::string(60, 'x') + "... (61 characters)"},
      {std::string(60, 'x'), std::string(60, 'x')},
  };
  // The cut begins past 60 characters: 61 become 60 and the length, 60 stay whole. C0 80 (an
  // overlong form) and ED A0 80 (a surrogate) look like UTF-8 but are not valid, so they come out
  // byte by byte.
  for (const auto& c : cases) EXPECT_EQ(ShownValue(c.text), c.shown);
  // ShownMessage escapes as well but does not cut: all 100 letters stay.
  EXPECT_EQ(ShownMessage(std::string(100, 'y') + "\n"), std::string(100, 'y') + "\\n");
}

TEST(Dates, NightsPastTheYear9999AreRefusedUpFront) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  for (const char* format : {"report", "ics", "json"}) {
    // From 1 December, 31 nights reach 31 December 9999; the 32nd would begin in the year 10000.
    // Status 64 is EX_USAGE of sysexits.h, and the message must not come from the calendar
    // library.
    const CliRun past = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "9999-12-01", "--nights", "32",
                                               "--format", format});
    EXPECT_EQ(past.status, 64) << format;
    EXPECT_NE(past.err.find("run past the year 9999"), std::string::npos) << past.err;
    EXPECT_EQ(past.err.find("libical"), std::string::npos);
    const CliRun last = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "9999-12-01", "--nights", "31",
                                               "--format", format});
    EXPECT_EQ(last.err.find("run past the year 9999"), std::string::npos) << last.err;
  }
}

}  // namespace
}  // namespace dravo
