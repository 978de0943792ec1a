// Fuzz target: the command line's option and date parsing, through the
// real entry point's parser (one CommandLine, built once and run on every
// input as RunCommandLine runs it once).
//
// The input is split at NUL bytes into the arguments after `predict`. The
// options that would reach outside the process (--output, --print, the
// settings and star files, standard input, --help) are dropped, and every
// run gets --no-settings and a star file that does not exist, so that a
// run whose options are all accepted ends at that file (status 66) and
// one with a bad option ends before it (64). Checked: only those statuses,
// and what reaches standard error is whole lines, each starting with the
// program's name, without control characters, no longer than
// kLongestLine.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

constexpr std::size_t kMostArguments = 24;
// A message quotes at most a few values of 60 characters, or CLI11's words
// cut at 400; a character written out takes up to six bytes (\u0085).
constexpr std::size_t kLongestLine = 3000;

// Options that only change the calculation's inputs, and -j / -q.
const std::set<std::string> kAllowed = {
    "--longitude", "--latitude", "--time-zone", "--zone", "--date", "--nights", "--max-sun",
    "--min-star", "--secondary", "--no-secondary", "--format", "--encoding", "--compact",
    "--jobs", "--quiet", "--elements", "--max-moon-flag", "--strict", "--duration",
    "--coverage", "-j", "-q"};

bool Allowed(const std::string& argument) {
  if (argument.empty() || argument[0] != '-') return true;  // a value
  if (argument.size() > 1 && (std::isdigit(static_cast<unsigned char>(argument[1])) != 0 || argument[1] == '.')) {
    return true;  // a negative number
  }
  return kAllowed.count(argument.substr(0, argument.find('='))) != 0;
}

// Standard error and output of one run, caught in memory.
struct Capture {
  int memory = memfd_create("fuzz_command_line", 0);
  int savedError = dup(STDERR_FILENO);
  int savedOutput = dup(STDOUT_FILENO);
};

std::string RunCaught(Capture& capture, std::vector<std::string>& arguments, int& status) {
  // One parser for every input: each run starts from the defaults.
  static dravo::CommandLine commandLine;
  if (ftruncate(capture.memory, 0) != 0 || lseek(capture.memory, 0, SEEK_SET) != 0) std::abort();
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stderr);
  std::fflush(stdout);
  dup2(capture.memory, STDERR_FILENO);
  dup2(capture.memory, STDOUT_FILENO);
  status = commandLine.Run(static_cast<int>(argv.size() - 1), argv.data());
  std::fflush(stderr);
  std::fflush(stdout);
  dup2(capture.savedError, STDERR_FILENO);
  dup2(capture.savedOutput, STDOUT_FILENO);
  const off_t size = lseek(capture.memory, 0, SEEK_END);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (size > 0 && pread(capture.memory, text.data(), text.size(), 0) != size) std::abort();
  return text;
}

void CheckMessages(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) std::abort();  // not a whole line
    const std::string line = text.substr(start, end - start);
    if (line.rfind("dravonelle: ", 0) != 0 || line.size() > kLongestLine) std::abort();
    for (const char c : line) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) std::abort();
    }
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Capture capture;
  std::vector<std::string> arguments = {"dravonelle", "predict"};
  std::size_t start = 0;
  for (std::size_t k = 0; k <= size && arguments.size() < kMostArguments; ++k) {
    if (k == size || data[k] == 0) {
      std::string argument(reinterpret_cast<const char*>(data) + start, k - start);
      if (Allowed(argument)) arguments.push_back(std::move(argument));
      start = k + 1;
    }
  }
  arguments.insert(arguments.end(), {"--no-settings", "--quiet", "--stars", "/nonexistent-dravo-fuzz/stars.csv"});
  int status = 0;
  const std::string messages = RunCaught(capture, arguments, status);
  if (status != 64 && status != 66) std::abort();
  CheckMessages(messages);
  return 0;
}
