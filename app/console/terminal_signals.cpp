// The signal handlers of the terminal painter and the bytes that give the
// terminal back.

#include "app/console/terminal_signals.h"

#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dravo {
namespace {

char g_restoreBytes[512];
std::size_t g_restoreLength = 0;

void AppendCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const std::size_t length = std::strlen(value);
  if (g_restoreLength + length > sizeof g_restoreBytes) return;
  std::memcpy(g_restoreBytes + g_restoreLength, value, length);
  g_restoreLength += length;
}

}  // namespace

termios g_savedModes;
volatile sig_atomic_t g_haveSavedModes = 0;
volatile sig_atomic_t g_inCurses = 0;
int g_resizePipe[2] = {-1, -1};

extern "C" void NoteResize(int) {
  const int savedErrno = errno;
  [[maybe_unused]] const ssize_t n = write(g_resizePipe[1], "r", 1);
  errno = savedErrno;
}

volatile sig_atomic_t g_shellChild = 0;
volatile sig_atomic_t g_signalDuringShell = 0;

extern "C" void PassToShell(int signalNumber) {
  const int savedErrno = errno;
  g_signalDuringShell = signalNumber;
  if (g_shellChild > 0) kill(static_cast<pid_t>(g_shellChild), signalNumber);
  errno = savedErrno;
}

extern "C" void LeaveOnSignal(int signalNumber) {
  if (g_inCurses != 0) {
    std::size_t written = 0;
    while (written < g_restoreLength) {
      const ssize_t n = write(STDOUT_FILENO, g_restoreBytes + written, g_restoreLength - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    if (g_haveSavedModes != 0) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
  }
  _exit(128 + signalNumber);  // 130 for Ctrl-C
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = LeaveOnSignal;
  sigfillset(&action.sa_mask);  // one handler at a time
  for (int signalNumber : kEndingSignals) sigaction(signalNumber, &action, nullptr);

  if (g_resizePipe[0] < 0 && pipe(g_resizePipe) == 0) {
    for (int fd : g_resizePipe) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  struct sigaction resize {};
  resize.sa_handler = NoteResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
}

bool ResizeNoted() {
  bool noted = false;
  char bytes[64];
  while (g_resizePipe[0] >= 0 && read(g_resizePipe[0], bytes, sizeof bytes) > 0) noted = true;
  return noted;
}

// What endwin sends, ready for the signal handler: CAN first (it cancels an
// escape sequence that ncurses may have been half-way through), then normal
// attributes, keypad off, a visible cursor and the normal screen.
void PrepareRestoreBytes() {
  g_restoreLength = 0;
  g_restoreBytes[g_restoreLength++] = '\x18';
  AppendCapability("sgr0");
  AppendCapability("rmkx");
  AppendCapability("cnorm");
  const std::size_t beforeScreen = g_restoreLength;
  AppendCapability("rmcup");
  const bool leftAlternateScreen = g_restoreLength != beforeScreen;
  // Some terminals restore the cursor saved on entering the alternate
  // screen when leaving it, visibility included: show it once more.
  if (leftAlternateScreen) AppendCapability("cnorm");
  if (!leftAlternateScreen && g_restoreLength + 2 <= sizeof g_restoreBytes) {
    // No alternate screen: at least start the shell's prompt on a new line.
    g_restoreBytes[g_restoreLength++] = '\r';
    g_restoreBytes[g_restoreLength++] = '\n';
  }
}

}  // namespace dravo
