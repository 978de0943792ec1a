#pragma once

// The shell escape's process: which shell, and running it while the
// program waits, outside curses.

#include <string>

namespace dravo {

// The shell to start: $SHELL as a full path; a bare name found on PATH, as
// a login would; a relative path with a slash is not used (it would depend
// on the folder the program was started in). Empty, with `failure` set,
// when there is none.
std::string ShellPath(std::string& failure);

// RunShellProcess: the shell at `shellPath`, waited for, with the terminal
// taken back afterwards. While it runs Ctrl-C and Ctrl-\ are the shell's;
// SIGTERM and SIGHUP go on to it and, once it has ended, end the program
// (the terminal's modes from before curses restored). False with `failure`
// set when it could not start.
bool RunShellProcess(const std::string& shellPath, std::string& failure);

}  // namespace dravo
