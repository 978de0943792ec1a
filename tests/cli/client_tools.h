#pragma once

// What the client tests share: a shell to run the clients in, whether a
// client is installed (under CI its absence is a failure), and the shipped
// star list and a year's predict command to feed them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "support/source_tree.h"

namespace dravo::client_test {

using testing::ReadFile;

// The shipped star list, from the source tree.
inline std::string ShippedList() { return ReadFile(testing::SourceDir() + "/data/DravoLst.csv"); }

struct ShellRun {
  int status = -1;
  std::string out;  // standard output and standard error
};

// Runs `command` under /bin/sh, its output and error together.
inline ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

// Whether `tool` is installed; under CI its absence is a failure.
inline bool Have(const char* tool) {
  if (Shell(std::string("command -v ") + tool).status == 0) return true;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") {
    ADD_FAILURE() << tool << " is not installed: scripts/install-deps installs it";
  }
  return false;
}

#define REQUIRE_TOOL(tool, check)                                           \
  do {                                                                      \
    if (!(::dravo::client_test::Have(tool) && (check))) {                   \
      GTEST_SKIP() << (tool) << " is not installed (scripts/install-deps)"; \
    }                                                                       \
  } while (0)

// Whether the system's Python can import `module`.
inline bool PythonHas(const char* module) {
  return Shell(std::string("/usr/bin/python3 -c 'import ") + module + "'").status == 0;
}

// The arguments of a predict command over the year 2027, secondary minima
// included, with `extra` after them.
inline std::vector<std::string> Year(std::vector<std::string> extra) {
  std::vector<std::string> args = {"predict", "--no-settings", "--date", "2027-01-01", "--nights", "365",
                                   "--secondary"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace dravo::client_test
