// What every program under test is started with: its environment, its
// arguments as execve takes them, and its exit status read back.
#include "tests/e2e/child_process.h"

#include <sys/wait.h>

#include <cstdlib>

namespace dravo::test {

// The environment of a program under test: a small known set, so that the
// user's own settings never change what a test sees, plus the sanitizers'
// options when the tests run under them.
std::vector<std::string> MakeEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/tmp"},
      {"SHELL", "/bin/sh"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  for (const auto& [name, value] : extra) {
    if (value.empty()) {
      env.erase(name);
    } else {
      env[name] = value;
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The C strings of `strings` as execve takes them, ended by a null
// pointer; valid while `strings` is unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The exit status of a child as a shell gives it: its own, or 128 plus the
// signal that ended it; -1 for anything else.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace dravo::test
