#pragma once

// Leaving on a signal, for the terminal painter and its shell escape. The
// handlers may run at any moment, even in the middle of ncurses writing an
// escape sequence, so they only call write, tcsetattr and _exit with data
// prepared while curses started: the terminal modes from before curses and
// the terminfo strings that end curses' screen.

#include <signal.h>
#include <termios.h>

#include <array>

namespace dravo {

extern termios g_savedModes;
extern volatile sig_atomic_t g_haveSavedModes;
extern volatile sig_atomic_t g_inCurses;
// SIGWINCH writes a byte here; the key wait polls the reading end together
// with the keyboard, so a resize is never missed while it waits.
extern int g_resizePipe[2];
// While the shell runs: its process, and an ending signal that came
// meanwhile (passed on to it; the program ends once the shell has).
extern volatile sig_atomic_t g_shellChild;
extern volatile sig_atomic_t g_signalDuringShell;

// The signals that end the program at once: Ctrl-C, Ctrl-\, kill, hangup.
inline constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Restores the terminal if curses holds it and ends with 128 + the signal
// (130 for Ctrl-C).
extern "C" [[noreturn]] void LeaveOnSignal(int signalNumber);
// Passes an ending signal on to the shell while it runs.
extern "C" void PassToShell(int signalNumber);

// The ending signals' handler and the resize pipe, before curses starts.
void InstallSignalHandlers();
// True when the terminal has changed size since the last call.
bool ResizeNoted();
// What endwin sends, ready for the signal handler (curses must have started).
void PrepareRestoreBytes();

}  // namespace dravo
