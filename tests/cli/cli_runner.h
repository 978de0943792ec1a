#pragma once

// The one runner of the real program as a child: started with arguments in
// a folder, standard input from a file, standard output and error to files
// (or /dev/null), an optional file-size limit; waited for with a deadline,
// after which it is killed and the run says so.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace dravo::testing {

struct CliRun {
  int status = -1;       // the exit status; -1 when ended by a signal or killed
  int signal = 0;        // the signal that ended it, if one did
  bool timedOut = false; // killed at the deadline
  std::string out;
  std::string err;
};

inline std::string ProgramPath() {
  const char* dir = std::getenv("DRAVO_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/dravonelle";
}

// Longest a run may take before it is killed: far beyond any run of the
// tests (the slowest take a few seconds under the sanitizers).
inline constexpr std::chrono::seconds kRunDeadline{240};

struct ChildSetup {
  std::string input = "/dev/null";  // standard input
  bool capture = true;              // standard output and error to files, else /dev/null
  rlim_t fileLimit = 0;             // the largest file it may write (bytes), 0: no limit
};

// A started program; Wait collects it.
class Child {
 public:
  Child(const std::string& folder, const std::vector<std::string>& args, const ChildSetup& setup = {})
      : folder_(folder), capture_(setup.capture) {
    pid_ = fork();
    if (pid_ == 0) Exec(args, setup);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !done_) Wait(std::chrono::seconds(0));
  }

  pid_t Pid() const { return pid_; }
  void Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }

  // The run: waited for until `deadline`, then killed.
  CliRun Wait(std::chrono::steady_clock::duration deadline = kRunDeadline) {
    CliRun run;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      const pid_t ended = pid_ > 0 ? waitpid(pid_, &status, WNOHANG) : -1;
      if (ended == pid_ || ended < 0) break;
      if (std::chrono::steady_clock::now() >= end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        run.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done_ = true;
    if (!run.timedOut && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (!run.timedOut && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (capture_) {
      run.out = ReadFile(OutPath());
      run.err = ReadFile(ErrPath());
      unlink(OutPath().c_str());
      unlink(ErrPath().c_str());
    }
    return run;
  }

 private:
  std::string OutPath() const { return folder_ + "/.stdout"; }
  std::string ErrPath() const { return folder_ + "/.stderr"; }

  [[noreturn]] void Exec(const std::vector<std::string>& args, const ChildSetup& setup) {
    if (chdir(folder_.c_str()) != 0) _exit(127);
    const rlimit limit{setup.fileLimit, setup.fileLimit};
    if (setup.fileLimit > 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    const int in = open(setup.input.c_str(), O_RDONLY);
    const int out = capture_ ? open(OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                             : open("/dev/null", O_WRONLY);
    const int err = capture_ ? open(ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                             : open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<std::string> all = {ProgramPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }

  std::string folder_;
  bool capture_;
  pid_t pid_ = -1;
  bool done_ = false;
};

// `args` after the program name, run to its end; standard input from
// `input` (a file) or /dev/null. The child gets TZ and CUPS_SERVER as the
// test sets them.
inline CliRun RunCli(const std::string& folder, const std::vector<std::string>& args,
                     const std::string& input = "/dev/null") {
  ChildSetup setup;
  setup.input = input;
  Child child(folder, args, setup);
  return child.Wait();
}

}  // namespace dravo::testing
