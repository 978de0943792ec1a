#pragma once

#include <memory>

namespace dravo {

// Whether the arguments ask for the command-line mode (any argument at all).
bool WantsCommandLine(int argc, char** argv);

// RunCommandLine: the command-line mode; returns the exit status.
int RunCommandLine(int argc, char** argv);

// The command line's parser, built once and run on any number of argument
// lists, each from the defaults as RunCommandLine would: building it takes
// most of the time of a run that stops at a bad option.
class CommandLine {
 public:
  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int Run(int argc, char** argv);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace dravo
