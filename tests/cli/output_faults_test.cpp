// --output on the real program, against what is not a plain file of its
// own: devices, FIFOs, sockets, links, other owners, the inputs, signals.
// Every special file is made in a temporary folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::FolderEntries;
using testing::ReadFile;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;

std::string ShippedList() {
  return ReadFile(SourceDir() + "/data/DravoLst.csv");
}

// The fixed date makes two runs give the same report, which the byte comparisons rely on;
// --no-settings keeps a settings file from changing it.
const std::vector<std::string> kReport = {"predict", "--no-settings", "--date", "2026-12-22"};

std::vector<std::string> ReportTo(const std::string& output) {
  std::vector<std::string> args = kReport;
  args.insert(args.end(), {"--output", output});
  return args;
}

// The report as standard output gives it, for comparing.
std::string ExpectedReport(const TempFolder& folder) {
  const CliRun run = RunCli(folder.Path(), kReport);
  EXPECT_EQ(run.status, 0) << run.err;
  // Keeps an empty or cut-off report from becoming the reference, since two empty outputs would
  // compare equal.
  EXPECT_GT(run.out.size(), 1000u);
  return run.out;
}

// Everything a reader of `fd` gets until the writer closes.
std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  // read gives 0 once the last writer has closed and -1 on an error; both end the loop. A
  // descriptor of -1 from a failed accept thus yields an empty string, which the caller's
  // comparison reports. The function closes the descriptor it was given.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

TEST(OutputFile, DevicesFifosAndSocketsAreWrittenInPlaceNeverReplaced) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  const std::string report = ExpectedReport(folder);

  // A FIFO: its reader gets the report; it stays a FIFO.
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::future<std::string> fromFifo = std::async(std::launch::async, [&] {
    const int fd = open((folder / "pipe").c_str(), O_RDONLY);
    return fd < 0 ? std::string("open failed") : ReadToEnd(fd);
  });
  EXPECT_EQ(RunCli(folder.Path(), ReportTo("pipe")).status, 0);
  EXPECT_EQ(fromFifo.get(), report);

  // A socket that listens: the connection gets the report.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder / "sock";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());  // the zeroed rest ends it
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::future<std::string> fromSocket = std::async(std::launch::async, [&] { return ReadToEnd(accept(listener, nullptr, nullptr)); });
  EXPECT_EQ(RunCli(folder.Path(), ReportTo("sock")).status, 0);
  EXPECT_EQ(fromSocket.get(), report);
  close(listener);

  // The null device of our own (root only may make one).
  if (mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const CliRun run = RunCli(folder.Path(), ReportTo("null"));
    EXPECT_EQ(run.status, 0) << run.err;
  }

  struct stat st {};
  ASSERT_EQ(stat((folder / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(stat(socketPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  if (stat((folder / "null").c_str(), &st) == 0) {
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // Nothing else was left in the folder (no temporary file, no new file).
  std::vector<std::string> expected = {"DravoLst.csv", "pipe", "sock"};
  if (access((folder / "null").c_str(), F_OK) == 0) expected.insert(expected.begin() + 1, "null");
  EXPECT_EQ(FolderEntries(folder.Path()), expected);
}

TEST(OutputFile, StandardOutputByNameAndLongNames) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  const std::string report = ExpectedReport(folder);
  for (const std::string name : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
    const CliRun run = RunCli(folder.Path(), ReportTo(name));
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out, report) << name;
  }
  // Also shows that "-" was not taken as the name of a file to create.
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"DravoLst.csv"});

  // A name as long as the file system takes: the temporary name is shortened.
  const std::string longName(250, 'n');
  // Common Linux file systems allow 255 bytes in a name. With 250 used, a temporary name made by
  // putting a dot in front and a suffix behind would not fit unless shortened.
  ASSERT_EQ(RunCli(folder.Path(), ReportTo(longName)).status, 0);
  EXPECT_EQ(ReadFile(folder / longName), report);
  ASSERT_EQ(RunCli(folder.Path(), ReportTo(longName)).status, 0);  // and replaced
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"DravoLst.csv", longName}));
}

TEST(OutputFile, LinksAreFollowedAndKeptOwnerAndModeKept) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  const std::string report = ExpectedReport(folder);
  ASSERT_EQ(mkdir((folder / "real").c_str(), 0700), 0);
  folder.WriteFile("real/old.txt", "old");
  // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replacement
  // that lost the mode would show.
  ASSERT_EQ(chmod((folder / "real/old.txt").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    // Only root may give a file away, so the owner is set and checked just in that case. The
    // numbers need not belong to existing accounts.
    ASSERT_EQ(chown((folder / "real/old.txt").c_str(), 12345, 23456), 0);
  }
  ASSERT_EQ(symlink("real/old.txt", (folder / "link").c_str()), 0);
  // link2 leads to link and that to real/old.txt, so two steps must be followed. The target of
  // dangling does not exist yet and has to be created through the link.
  ASSERT_EQ(symlink("link", (folder / "link2").c_str()), 0);
  ASSERT_EQ(symlink("real/new.txt", (folder / "dangling").c_str()), 0);

  for (const char* name : {"link2", "dangling"}) {
    const CliRun run = RunCli(folder.Path(), ReportTo(name));
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
  }
  EXPECT_EQ(ReadFile(folder / "real/old.txt"), report);
  EXPECT_EQ(ReadFile(folder / "real/new.txt"), report);
  struct stat st {};
  for (const char* link : {"link", "link2", "dangling"}) {
    // lstat describes the link itself; stat would follow it and report the target, and a link
    // replaced by a plain file would go unnoticed.
    ASSERT_EQ(lstat((folder / link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  ASSERT_EQ(stat((folder / "real/old.txt").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
  }
  // The listing is of the folder holding the targets, where a leftover temporary file would also
  // show.
  EXPECT_EQ(FolderEntries(folder / "real"), (std::vector<std::string>{"new.txt", "old.txt"}));

  // A file with another hard link: both names see the output, one inode.
  folder.WriteFile("one.txt", "old");
  ASSERT_EQ(link((folder / "one.txt").c_str(), (folder / "real/two.txt").c_str()), 0);
  ASSERT_EQ(RunCli(folder.Path(), ReportTo("one.txt")).status, 0);
  EXPECT_EQ(ReadFile(folder / "one.txt"), report);
  EXPECT_EQ(ReadFile(folder / "real/two.txt"), report);
  struct stat one {}, two {};
  ASSERT_EQ(stat((folder / "one.txt").c_str(), &one), 0);
  ASSERT_EQ(stat((folder / "real/two.txt").c_str(), &two), 0);
  // Same inode and a link count of 2 mean the file was written in place. A rename would have given
  // one.txt a new inode and left "old" in real/two.txt.
  EXPECT_EQ(one.st_ino, two.st_ino);
  EXPECT_EQ(one.st_nlink, 2u);
  EXPECT_EQ(FolderEntries(folder / "real"), (std::vector<std::string>{"new.txt", "old.txt", "two.txt"}));
}

TEST(OutputFile, AnOutputThatIsAnInputIsRefusedAndUntouched) {
  TempFolder folder;
  const std::string stars = ShippedList();
  const std::string catalogue = "name,ra,dec,epoch,period\nbet Per,47.04,40.96,2455528.105,2.867326\n";
  const std::string settings = "\"Dravo2\"\r\n\"\"\r\n\"122.50515\"\r\n\"53.45289\"\r\n\"7\"\r\n\"7\"\r\n"
                               "\"-10\"\r\n\"30\"\r\n\"DravoLst.csv\"\r\n\"N\"\r\n";
  // The output name must stay the last argument, because the failure text is built from
  // args.back(). The text in said is only searched for, so the rest of the message may change.
  struct Case {
    std::vector<std::string> args;
    std::string stdinFile;  // empty: /dev/null
    const char* said;
  };
  // The clash has to be found behind different names: a hard link, a symbolic link, another letter
  // case, the default settings file that no option names, and standard input, where "-" says
  // nothing about the file it is redirected from.
  const std::vector<Case> cases = {
      {{"predict", "--no-settings", "--stars", "DravoLst.csv", "-o", "DravoLst.csv"}, "", "the star file"},
      {{"predict", "--no-settings", "-o", "./hard.csv"}, "", "the star file"},  // a hard link to it
      {{"predict", "--no-settings", "--stars", "dravolst.csv", "-o", "DravoLst.csv"}, "", "the star file"},
      {{"predict", "--no-settings", "--catalogue", "cat.csv", "-o", "via-link"}, "", "the catalogue"},
      {{"predict", "--settings", "my.ini", "-o", "my.ini"}, "", "the settings file"},
      {{"predict", "-o", "Dravo2.ini"}, "", "the settings file"},
      {{"predict", "--no-settings", "--catalogue", "-", "-o", "cat.csv"}, "cat.csv", "the catalogue"},
      {{"predict", "--no-settings", "--stars", "-", "-o", "DravoLst.csv"}, "DravoLst.csv", "the star file"},
  };
  for (const Case& c : cases) {
    // All inputs are written afresh for each case, so one that damaged a file could not make the
    // following ones fail.
    folder.WriteFile("DravoLst.csv", stars);
    folder.WriteFile("cat.csv", catalogue);
    folder.WriteFile("my.ini", settings);
    folder.WriteFile("Dravo2.ini", settings);
    // link and symlink fail if the name exists, so both are removed first; on the first pass there
    // is nothing to remove and the result is ignored. Making the hard link anew ties it to the
    // DravoLst.csv just written.
    unlink((folder / "hard.csv").c_str());
    unlink((folder / "via-link").c_str());
    ASSERT_EQ(link((folder / "DravoLst.csv").c_str(), (folder / "hard.csv").c_str()), 0);
    ASSERT_EQ(symlink("cat.csv", (folder / "via-link").c_str()), 0);
    const CliRun run =
        RunCli(folder.Path(), c.args, c.stdinFile.empty() ? "/dev/null" : folder / c.stdinFile);
    const std::string what = c.args.back() + " (" + c.said + ")";
    // The same status as for a write that fails at the file size limit below, and unlike the 66 of
    // a missing input.
    EXPECT_EQ(run.status, 73) << what << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(ReadFile(folder / "DravoLst.csv"), stars) << what;
    EXPECT_EQ(ReadFile(folder / "cat.csv"), catalogue) << what;
    EXPECT_EQ(ReadFile(folder / "my.ini"), settings) << what;
    EXPECT_EQ(ReadFile(folder / "Dravo2.ini"), settings) << what;
  }
  EXPECT_EQ(FolderEntries(folder.Path()),
            (std::vector<std::string>{"Dravo2.ini", "DravoLst.csv", "cat.csv", "hard.csv", "my.ini", "via-link"}));
}

TEST(OutputFile, ANamedSettingsFileMustExistTheDefaultMayNot) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  ASSERT_EQ(mkdir((folder / "folder.ini").c_str(), 0700), 0);
  // The three are a missing file, a folder in place of a file, and the default name given
  // explicitly. Naming the default makes it required, while the last line of the test runs without
  // it.
  for (const char* name : {"nosuch.ini", "folder.ini", "Dravo2.ini"}) {
    const CliRun run = RunCli(folder.Path(), {"predict", "--settings", name, "--date", "2026-12-22"});
    EXPECT_EQ(run.status, 66) << name;
    EXPECT_NE(run.err.find(std::string("settings file ") + name), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(RunCli(folder.Path(), {"predict", "--date", "2026-12-22"}).status, 0);  // Dravo2.ini absent
}

// Starts the program writing a large JSON into `output` in `folder`: the
// minima (`command` predict) or their plan (plan). `fileLimit` (bytes, 0
// for none): the largest file it may write.
std::unique_ptr<testing::Child> StartLargeWrite(const std::string& folder, const std::string& output,
                                                rlim_t fileLimit = 0, const std::string& command = "predict") {
  testing::ChildSetup setup;
  setup.capture = false;
  setup.fileLimit = fileLimit;
  return std::make_unique<testing::Child>(
      folder,
      std::vector<std::string>{command, "--no-settings", "--date", "2026-12-22", "--nights", "3650", "--secondary",
                               "--format", "json", "--output", output},
      setup);
}

// Whether a hidden temporary file stands in `folder`.
bool HasTemporary(const std::string& folder) {
  for (const std::string& name : FolderEntries(folder)) {
    // rfind with position 0 tests only the start of the name. The prefix belongs to the output
    // name out.json, so a test with another name needs another prefix.
    if (name.rfind(".out.json.", 0) == 0) return true;
  }
  return false;
}

TEST(OutputFile, EndingSignalsDuringTheWriteRemoveTheTemporaryFile) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  for (const char* command : {"predict", "plan"}) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(command);
      folder.WriteFile("out.json", "old");
      const std::unique_ptr<testing::Child> child = StartLargeWrite(folder.Path(), "out.json", 0, command);
      ASSERT_GT(child->Pid(), 0);
      // Sent as soon as the temporary file appears (within 60 s).
      bool seen = false;
      for (int k = 0; k < 600000 && !seen; ++k) {
        seen = HasTemporary(folder.Path());
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (seen) child->Signal(signal);
      const testing::CliRun run = child->Wait();
      ASSERT_FALSE(run.timedOut);
      ASSERT_TRUE(seen) << "no temporary file was seen";
      // Ctrl-C is heard as a stop (130), the write being under way; the
      // others end the program.
      if (signal == SIGINT) {
        EXPECT_EQ(run.status, 130);
      }
      const bool stopped = signal == SIGINT ? run.status == 130 : run.signal == signal;
      if (stopped) {
        EXPECT_EQ(ReadFile(folder / "out.json"), "old");
      } else {
        EXPECT_EQ(run.status, 0) << run.signal;  // came after the rename
      }
      EXPECT_FALSE(HasTemporary(folder.Path())) << strsignal(signal);
    }
  }
}

TEST(OutputFile, AFileSizeLimitIsAFailureToWriteNotAnEnd) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  folder.WriteFile("out.json", "old");
  // 1 << 20 is 1,048,576 bytes. Writing past the limit raises SIGXFSZ, which by default kills the
  // process; ending with status 73 requires the program to outlive it and treat the write as
  // failed.
  const testing::CliRun run = StartLargeWrite(folder.Path(), "out.json", rlim_t{1} << 20)->Wait();
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(ReadFile(folder / "out.json"), "old");
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"DravoLst.csv", "out.json"}));
}

// Ctrl-C at points all through long runs (the search, the Moon, the
// nights from the year 1000, the light-time clock, the export or the plan
// being made and written): every one ends 130 with the old file intact and
// nothing left beside it.
TEST(OutputFile, CtrlCIsHeardInEveryStage) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ShippedList());
  // The first on two threads (its nights then come at the last Ctrl-C), the
  // later runs on one, secondaries and low stars too, so that each lasts
  // some seconds and the last Ctrl-C still comes while it works.
  const std::vector<std::vector<std::string>> runs = {
      {"predict", "--date", "1000-01-01", "--nights", "3650", "-j", "2", "--format", "json"},
      {"predict", "--date", "2026-12-22", "--nights", "3650", "--elements", "hjd", "-j", "1", "--secondary",
       "--min-star", "0", "--format", "csv"},
      {"predict", "--date", "2026-12-22", "--nights", "3650", "-j", "1", "--secondary", "--min-star", "0",
       "--format", "ics"},
      {"plan", "--date", "2026-12-22", "--nights", "3650", "--duration", "2", "-j", "1", "--secondary",
       "--min-star", "0", "--format", "json"},
      {"plan", "--date", "2026-12-22", "--nights", "3650", "-j", "1", "--secondary", "--min-star", "0",
       "--format", "esl", "--sequence", "s.esq"},
  };
  for (const std::vector<std::string>& run : runs) {
    for (const int milliseconds : {200, 1000, 2500}) {
      folder.WriteFile("out.json", "old");
      const pid_t pid = fork();
      if (pid == 0) {
        if (chdir(folder.Path().c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<std::string> all = {testing::ProgramPath(), run[0], "--no-settings", "-o", "out.json"};
        all.insert(all.end(), run.begin() + 1, run.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
      }
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      kill(pid, SIGINT);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      const std::string what =
          run[0] + " " + run[2] + " " + run.back() + " after " + std::to_string(milliseconds) + " ms";
      // 130; or, when it came before the program listens for it (a slow
      // start), the signal's own end: stopped either way, never finished.
      const bool stopped = (WIFEXITED(status) && WEXITSTATUS(status) == 130) ||
                           (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
      EXPECT_TRUE(stopped) << what << ": " << status;
      EXPECT_EQ(ReadFile(folder / "out.json"), "old") << what;
      EXPECT_FALSE(HasTemporary(folder.Path())) << what;
    }
  }
}

}  // namespace
}  // namespace dravo
