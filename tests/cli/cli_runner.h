#pragma once

// Runs the real program with arguments in a folder and collects its exit
// status, standard output and standard error.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace dravo::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ProgramPath() {
  const char* dir = std::getenv("DRAVO_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/dravonelle";
}

// `args` after the program name; standard input from `input` (a file) or
// /dev/null. The child gets TZ and CUPS_SERVER as the test sets them.
inline CliRun RunCli(const std::string& folder, const std::vector<std::string>& args,
                     const std::string& input = "/dev/null") {
  const std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
  CliRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return run;
}

}  // namespace dravo::testing
