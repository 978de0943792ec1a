#pragma once

// What every program under test is started with: its environment, its
// arguments as execve takes them, and its exit status read back. Shared
// by the pseudo-terminal session and the run without a terminal.

#include <map>
#include <string>
#include <vector>

namespace dravo::test {

// The environment of a program under test: a small known set, so that the
// user's own settings never change what a test sees, plus the sanitizers'
// options when the tests run under them. An empty value in `extra` removes
// the variable.
std::vector<std::string> MakeEnvironment(const std::map<std::string, std::string>& extra);

// The C strings of `strings` as execve takes them, ended by a null
// pointer; valid while `strings` is unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings);

// The exit status of a child as a shell gives it: its own, or 128 plus the
// signal that ended it; -1 for anything else.
int StatusOf(int waitStatus);

}  // namespace dravo::test
