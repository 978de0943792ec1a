#pragma once

// A private CUPS server for tests: its own cupsd, configured in a temporary
// folder and listening only on a Unix socket there, with one raw queue that
// is the server's default and whose device is a TCP listener of the test's
// own on 127.0.0.1. What the queue prints arrives, byte for byte, at that
// listener.
//
// Usage (GoogleTest):
//
//   dravo::testing::CupsSandbox sandbox;
//   if (!sandbox.Start()) DRAVO_SKIP_UNLESS_REQUIRED(sandbox.Why());
//   // Point libcups (this process, or a child program's environment) at it:
//   setenv("CUPS_SERVER", sandbox.ServerPath().c_str(), 1);
//   ... print a job to the default destination ...
//   std::optional<std::string> bytes = sandbox.ReceivedBytes(std::chrono::seconds(20));
//   ASSERT_TRUE(bytes) << sandbox.Log();
//   sandbox.Stop();  // also done by the destructor
//
// cupsd runs its jobs as the lp user and group when the test runs as root
// (cupsd refuses to run jobs as root), otherwise as the current user. The
// daemon gets SIGTERM when the thread that called Start ends (the test's
// main thread: when the test process dies), so none is left behind; the
// queue uses ErrorPolicy abort-job, so a failing job aborts instead of
// stopping the queue. DRAVO_KEEP_CUPS_SANDBOX=1 keeps the folder (logs)
// after Stop for a look.
// Every wait is bounded: start-up 15 s, each admin command 15 s, Stop 5 s.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A test that cannot start its private cupsd is skipped on a developer's
// machine, but fails where the server is required: under CI=true (or
// DRAVO_REQUIRE_CUPS=1), where a skip would let a broken printing path pass.
bool CupsSandboxRequired();
#define DRAVO_SKIP_UNLESS_REQUIRED(why)                                         \
  do {                                                                         \
    if (CupsSandboxRequired()) FAIL() << "the private CUPS server is required: " << (why); \
    GTEST_SKIP() << "no private CUPS server: " << (why);                       \
  } while (false)

namespace dravo::testing {

class CupsSandbox {
 public:
  CupsSandbox() = default;
  ~CupsSandbox();
  CupsSandbox(const CupsSandbox&) = delete;
  CupsSandbox& operator=(const CupsSandbox&) = delete;

  // Starts cupsd, the listener and the default queue. False, with Why()
  // saying what failed, when any step fails; whatever had started is stopped.
  bool Start();
  // Stops the listener and cupsd and removes the folder. Safe to repeat.
  void Stop();

  // The socket to name in CUPS_SERVER.
  const std::string& ServerPath() const { return socketPath_; }
  // The name of the default queue.
  static constexpr const char* kQueueName = "dravo_test";
  // What failed in Start.
  const std::string& Why() const { return why_; }
  // The tail of cupsd's error log and of the admin commands' output, for a
  // failing test's message.
  std::string Log() const;

  // The bytes of the next job that reached the listener (one connection,
  // read until the sender finished), waiting up to `timeout`; nullopt when
  // none arrived in time.
  std::optional<std::string> ReceivedBytes(std::chrono::milliseconds timeout);
  // Runs a CUPS client program (lpadmin, cupsreject, cupsdisable, lpstat,
  // ...) against this server, at most 15 s; false with Why() set when it
  // cannot run or ends with a non-zero status. The sandbox keeps running.
  bool Command(const std::string& program, const std::vector<std::string>& args);

  // How many connections the listener has accepted so far.
  int Connections() const { return connections_.load(); }

 private:
  bool Fail(const std::string& why);
  bool WriteConfiguration();
  bool StartDaemon();
  bool WaitForSocket();
  bool StartListener();
  void ListenLoop();

  std::string folder_;
  std::string socketPath_;
  std::string why_;
  pid_t daemon_ = -1;
  int listenFd_ = -1;
  int port_ = 0;
  std::thread listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> jobs_;
};

}  // namespace dravo::testing
