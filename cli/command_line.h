#pragma once

namespace dravo {

// Whether the arguments ask for the command-line mode (any argument at all).
bool WantsCommandLine(int argc, char** argv);

// RunCommandLine: the command-line mode; returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace dravo
