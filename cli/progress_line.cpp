// The progress line on standard error, Ctrl-C and its watchdog.

#include "cli/progress_line.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <system_error>

#include "files/output_file.h"
#include "report/progress_text.h"

namespace dravo {
namespace {

// Shown after this long, redrawn at most this often (seconds).
constexpr double kShowAfter = 1.0;
constexpr double kRedrawEvery = 0.25;
// A stop not taken by the calculation within this long is done by the
// watchdog (milliseconds); and a line not redrawn for this long is redrawn
// by it with the time the stage has taken.
constexpr int kStopWithinMs = 150;
constexpr int kWatchEveryMs = 500;

volatile std::sig_atomic_t g_interrupted = 0;
std::atomic<bool> g_stopClaimed{false};
// The watchdog's wake-up: the signal handler writes a byte, so does the end
// of the progress line.
int g_wake[2] = {-1, -1};

extern "C" void OnInterrupt(int) {
  g_interrupted = 1;
  if (g_wake[1] >= 0) {
    const char byte = 'i';
    (void)!write(g_wake[1], &byte, 1);
  }
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits for a byte on the wake-up pipe for `ms` milliseconds; false on time out.
bool WokenWithin(int ms) {
  pollfd wake{g_wake[0], POLLIN, 0};
  if (poll(&wake, 1, ms) <= 0) return false;
  char byte = 0;
  (void)!read(g_wake[0], &byte, 1);
  return true;
}

}  // namespace

ProgressLine::ProgressLine(bool quiet) : enabled_(!quiet && isatty(STDERR_FILENO) == 1), started_(Now()) {
  if (g_wake[0] < 0 && pipe(g_wake) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  if (g_wake[0] >= 0) {
    // The watchdog takes no signal: they all go to the calculation's thread,
    // which holds them back while it makes or installs a temporary file (a
    // signal taken by another thread in that moment would leave it behind).
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
      watchdog_ = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
      // No watchdog: the stop is heard where the calculation looks for it.
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
}

ProgressLine::~ProgressLine() {
  if (watchdog_.joinable()) {
    ClaimStop();
    const char byte = 'e';
    (void)!write(g_wake[1], &byte, 1);
    watchdog_.join();
  }
  Erase();
  signal(SIGINT, SIG_DFL);
}

void ProgressLine::Watch() {
  for (;;) {
    const bool woken = WokenWithin(kWatchEveryMs);
    if (g_stopClaimed.load()) return;
    if (woken && g_interrupted != 0) {
      // The calculation has this long to take the stop itself.
      if (WokenWithin(kStopWithinMs) && g_stopClaimed.load()) return;
      if (g_stopClaimed.exchange(true)) return;
      RemoveTemporaryNow();
      static const char kStopped[] = "\r\033[Kdravonelle: stopped (Ctrl-C); nothing was written\n";
      static const char kStoppedPlain[] = "dravonelle: stopped (Ctrl-C); nothing was written\n";
      if (enabled_) {
        (void)!write(STDERR_FILENO, kStopped, sizeof kStopped - 1);
      } else {
        (void)!write(STDERR_FILENO, kStoppedPlain, sizeof kStoppedPlain - 1);
      }
      _exit(130);
    }
    // A long stage that says nothing more: the line shows its time.
    const std::lock_guard<std::mutex> hold(drawing_);
    const double now = Now();
    if (enabled_ && !lastText_.empty() && now - started_ >= kShowAfter &&
        now - lastDrawn_ >= kWatchEveryMs / 1000.0) {
      std::fprintf(stderr, "\r%s (%d s)\033[K", lastText_.c_str(), static_cast<int>(now - started_));
      std::fflush(stderr);
      lastDrawn_ = now;
      shown_ = true;
    }
  }
}

bool ProgressLine::Interrupted() { return g_interrupted != 0; }

bool ProgressLine::Cancelled() { return g_interrupted != 0; }

bool ProgressLine::ClaimStop() { return !g_stopClaimed.exchange(true); }

void ProgressLine::Show(const std::string& text) {
  if (!enabled_) return;
  const std::lock_guard<std::mutex> hold(drawing_);
  lastText_ = text;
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
  Show(slice_ ? SlicedSearchProgressText(*slice_, starsDone, starsTotal, minimaFound)
              : SearchProgressText(starsDone, starsTotal, minimaFound));
}

void ProgressLine::Slice(std::size_t firstNight, std::size_t lastNight, std::size_t nights,
                         std::size_t minimaBefore) {
  slice_ = SliceShown{firstNight, lastNight, nights, minimaBefore};
}

void ProgressLine::MoonDone(std::size_t done, std::size_t total) {
  Show(MoonProgressText(done, total));
}

void ProgressLine::NightsDone(std::size_t done, std::size_t total) {
  Show("The nights' dark hours... " + GroupedCount(done) + " of " + GroupedCount(total) + " nights");
}

void ProgressLine::Stage(const std::string& text) { Show(text); }

void ProgressLine::Erase() {
  const std::lock_guard<std::mutex> hold(drawing_);
  lastText_.clear();  // nothing for the watchdog to draw again
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace dravo
