// A program run without a terminal, its output and error captured, and
// where the program under test is.
#include "tests/e2e/pty_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/e2e/child_process.h"

namespace dravo::test {

namespace {

using Clock = std::chrono::steady_clock;

// Reads `outFd` into result.out and `errFd` into result.err until both are
// closed by the child, then closes them; false when `deadline` came first.
bool ReadUntilClosed(int outFd, int errFd, Clock::time_point deadline, PlainRun& result) {
  // Both pipes are polled together, so a child that fills one of them while the other stays quiet
  // still gets read and can go on.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool timedOut = false;
  while (open > 0) {
    // Worked out anew each round, so steady output cannot stretch the deadline; less than a whole
    // millisecond left counts as passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A finished pipe has fd -1, which poll ignores. A hang-up also sets revents, and the read
      // below then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  return !timedOut;
}

}  // namespace

PlainRun RunWithoutTerminal(std::vector<std::string> argv, const std::string& input,
                            const std::string& workingDirectory, std::chrono::milliseconds timeout) {
  PlainRun result;
  std::vector<std::string> env = MakeEnvironment({});
  std::vector<char*> envp = Pointers(env);
  std::vector<char*> args = Pointers(argv);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();  // no controlling terminal either
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The dup2 copies stay open. A leftover in[1] would keep the child's own standard input from
    // ever reaching its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While the parent held out[1] or err[1], ReadUntilClosed would see no end of file and would run
  // to the deadline.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a child that has already closed its input then fails with EPIPE instead of ending
  // the test process.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    [[maybe_unused]] const ssize_t n = write(in[1], input.data(), input.size());
  }
  // Closing the write end gives the child end of file after `input`, or at once when it is empty.
  close(in[1]);

  const bool timedOut = !ReadUntilClosed(out[0], err[0], Clock::now() + timeout, result);
  // Killed before waitpid, which has no deadline of its own.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = timedOut ? -1 : StatusOf(status);
  return result;
}

std::string DravonelleBinary() {
  const char* dir = std::getenv("DRAVO_BINARY_DIR");
  return std::string(dir != nullptr ? dir : DRAVO_DEFAULT_BINARY_DIR) + "/dravonelle";
}


}  // namespace dravo::test
