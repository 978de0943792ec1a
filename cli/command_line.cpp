#include "cli/command_line.h"

#include <cstdio>

namespace dravo {

bool WantsCommandLine(int argc, char** /*argv*/) { return argc > 1; }

int RunCommandLine(int /*argc*/, char** argv) {
  std::fprintf(stderr, "%s: takes no arguments\n", argv[0]);
  return 64;
}

}  // namespace dravo
