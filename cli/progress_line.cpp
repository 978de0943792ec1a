// The progress line on standard error and Ctrl-C.

#include "cli/progress_line.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "report/progress_text.h"

namespace dravo {
namespace {

// Shown after this long, redrawn at most this often (seconds).
constexpr double kShowAfter = 1.0;
constexpr double kRedrawEvery = 0.25;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressLine::ProgressLine(bool quiet) : enabled_(!quiet && isatty(STDERR_FILENO) == 1), started_(Now()) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

ProgressLine::~ProgressLine() {
  Erase();
  signal(SIGINT, SIG_DFL);
}

bool ProgressLine::Interrupted() { return g_interrupted != 0; }

bool ProgressLine::Cancelled() { return g_interrupted != 0; }

void ProgressLine::Show(const std::string& text) {
  if (!enabled_) return;
  const double now = Now();
  if (now - started_ < kShowAfter || now - lastDrawn_ < kRedrawEvery) return;
  lastDrawn_ = now;
  shown_ = true;
  // Back to the line's start, the text, the rest of the line cleared.
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
}

void ProgressLine::Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) {
  Show(ReadingProgressText(starsRead, bytesRead, bytesTotal));
}

void ProgressLine::Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) {
  Show(SearchProgressText(starsDone, starsTotal, minimaFound));
}

void ProgressLine::MoonDone(std::size_t done, std::size_t total) {
  Show(MoonProgressText(done, total));
}

void ProgressLine::Erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace dravo
