// A program on a pseudo-terminal, its screen read back through libvterm.
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern "C" {
#include <vterm.h>
}

#include "tests/e2e/child_process.h"
#include "text/cp437.h"

namespace dravo::test {

namespace {

using Clock = std::chrono::steady_clock;

// ANSI colour index (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white) to the PC palette number.
constexpr std::array<int, 8> kAnsiToPalette = {0, 4, 2, 6, 1, 5, 3, 7};

// Appends one code point as one to four UTF-8 bytes: the lead byte carries the top bits and each
// following byte six more. U+2500 takes the three-byte branch and becomes E2 94 80.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// The libvterm side of a session. The program's bytes come in through Feed; property changes and
// reply bytes go back to `owner` through the two static callbacks. libvterm keeps the address of
// this object and of `callbacks`, so neither may move while `vt` lives.
struct PtySession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  PtySession* owner = nullptr;
  VTermScreenCallbacks callbacks{};

  // Keeps the owner's cursor and alternate-screen flags current; CursorVisible, AlternateScreen
  // and TerminalRestored read them from there.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->owner->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->owner->alternateScreen_ = value->boolean != 0;
    return 1;
  }
  // What the emulated terminal answers or sends from its keyboard goes to
  // the program.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<Emulator*>(user);
    self->owner->SendKeys(std::string(bytes, length));
  }

  Emulator(PtySession* session, int rows, int columns) : owner(session) {
    vt = vterm_new(rows, columns);
    if (vt == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Emulator::Output, this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    callbacks.settermprop = &Emulator::SetTermProp;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    // The reset comes after the callbacks are set, so properties it reports already reach the
    // owner.
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }

  // Callers count from 1 and libvterm from 0: Cell(2, 32) reads position {1, 31}.
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    VTermPos pos{row - 1, column - 1};
    vterm_screen_get_cell(screen, pos, &cell);
    return cell;
  }
};

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : rows_(options.rows), columns_(options.columns) {
  if (argv.empty()) throw std::invalid_argument("PtySession: no program");
  // Made before the pseudo-terminal and the child, so a failure here leaves no descriptor or
  // process behind.
  emulator_ = std::make_unique<Emulator>(this, rows_, columns_);

  // Everything the child needs is made before fork.
  std::vector<std::string> env = MakeEnvironment(options.environment);
  std::vector<char*> envp = Pointers(env);
  std::vector<char*> args = Pointers(argv);
  const std::string directory = options.workingDirectory;

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // The pseudo-terminal's modes are read before the program starts: read
  // after fork they could already be the program's own.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  startCanonical_ = CanonicalMode();
  startEcho_ = EchoOn();
  const pid_t pid = fork();
  if (pid < 0) {
    // Saved first because close may change errno. Both ends are closed by hand, since the
    // destructor does not run when a constructor throws.
    const int err = errno;
    close(slave);
    close(master_);
    throw std::runtime_error(std::string("fork: ") + std::strerror(err));
  }
  if (pid == 0) {
    close(master_);
    // login_tty starts a new session, makes the slave its controlling terminal and puts it on
    // standard input, output and error; this is what lets Ctrl-C typed on the master raise SIGINT.
    if (login_tty(slave) != 0) _exit(127);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // With the parent's copy gone, the master reports EIO once the program and its children have
  // closed theirs; Pump takes that as the end of output.
  close(slave);
  pid_ = pid;
  // Pump reads until nothing is waiting and SendKeys must notice a full buffer; on a blocking
  // descriptor both could hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // Once reaped, the pid may belong to another process, so it is neither killed nor waited for
  // again.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
}

// A write may take only part of the keys, so the loop continues from `sent`. After two seconds the
// rest is dropped without an error, and the caller's next wait is what fails.
void PtySession::SendKeys(const std::string& keys) {
  std::size_t sent = 0;
  const Clock::time_point deadline = Clock::now() + 2s;
  while (sent < keys.size() && Clock::now() < deadline) {
    const ssize_t n = write(master_, keys.data() + sent, keys.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;  // the program is gone
    } else {
      Pump(10ms);  // the program is not reading: let its output through
    }
  }
}

// Writes nothing itself: libvterm turns the key into bytes for the current keypad mode and hands
// them to Emulator::Output, which passes them to SendKeys.
void PtySession::SendKey(Key key) {
  VTermKey code = VTERM_KEY_NONE;
  switch (key) {
    case Key::Up: code = VTERM_KEY_UP; break;
    case Key::Down: code = VTERM_KEY_DOWN; break;
    case Key::Left: code = VTERM_KEY_LEFT; break;
    case Key::Right: code = VTERM_KEY_RIGHT; break;
    case Key::Home: code = VTERM_KEY_HOME; break;
    case Key::End: code = VTERM_KEY_END; break;
    case Key::Insert: code = VTERM_KEY_INS; break;
    case Key::Delete: code = VTERM_KEY_DEL; break;
    case Key::PageUp: code = VTERM_KEY_PAGEUP; break;
    case Key::PageDown: code = VTERM_KEY_PAGEDOWN; break;
    case Key::Backspace: code = VTERM_KEY_BACKSPACE; break;
    case Key::Escape: code = VTERM_KEY_ESCAPE; break;
  }
  vterm_keyboard_key(emulator_->vt, code, VTERM_MOD_NONE);
}

void PtySession::SendFunctionKey(int n) {
  vterm_keyboard_key(emulator_->vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
}

void PtySession::Feed(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  vterm_input_write(emulator_->vt, bytes, length);
}

// Waits only for the first byte, then takes everything that is ready. A poll cut short by a signal
// also returns false, so false alone does not mean the program has ended.
bool PtySession::Pump(std::chrono::milliseconds timeout) {
  if (drained_) return false;
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  bool got = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<std::size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every slave side is closed and nothing is left to read.
    if (n == 0 || (n < 0 && errno == EIO)) drained_ = true;
    break;
  }
  vterm_screen_flush_damage(emulator_->screen);
  return got;
}

// The status can be collected from the kernel only once, so it is kept in exitStatus_ and later
// calls answer from exited_.
bool PtySession::Reap(bool wait) {
  if (exited_) return true;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  if (done == pid_) {
    exited_ = true;
    exitStatus_ = StatusOf(status);
  }
  return exited_;
}

// Looks before it reads, so text already on the screen returns at once, even with a zero timeout.
bool PtySession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (ScreenContains(text)) return true;
    if (drained_ || Clock::now() >= deadline) return false;
    // The program has ended, but its last output may have come after the empty Pump: take what is
    // left and look once more.
    if (!Pump(20ms) && Reap(false)) {
      while (Pump(0ms)) {
      }
      return ScreenContains(text);
    }
  }
}

// Quiet means no bytes arriving: output that repaints the same text restarts the count too. A
// `quiet` longer than `timeout` can succeed only when the output has ended.
bool PtySession::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  Clock::time_point lastChange = Clock::now();
  while (Clock::now() < deadline) {
    if (Pump(10ms)) {
      lastChange = Clock::now();
    } else if (Clock::now() - lastChange >= quiet || drained_) {
      return true;
    }
  }
  return false;
}

// An offset in the result equals column - 1 only while the cells before it hold single-byte
// characters; a line-drawing character takes three bytes.
std::string PtySession::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    const VTermScreenCell cell = emulator_->Cell(row, column);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide character
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    // A cell holds a base character and any combining marks, ended by a zero when not full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(text, cell.chars[i]);
  }
  return text;
}

std::string PtySession::RowCp437(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    const VTermScreenCell cell = emulator_->Cell(row, column);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;
    // Only the cell's first code point is converted; combining marks are left out to keep one byte
    // per cell.
    const uint32_t cp = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    const int byte = UnicodeToCp437(static_cast<char32_t>(cp));
    text.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return text;
}

std::string PtySession::ScreenDump() const {
  std::ostringstream out;
  out << "screen (" << rows_ << "x" << columns_ << "), cursor " << CursorRow() << "," << CursorColumn() << ":\n";
  for (int row = 1; row <= rows_; ++row) {
    std::string text = RowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out << (row < 10 ? " " : "") << row << "|" << text << "\n";
  }
  return out.str();
}

// Searches row by row, so text that wraps onto the next row is not found.
bool PtySession::ScreenContains(const std::string& text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

CellColor PtySession::CellColors(int row, int column) const {
  const VTermScreenCell cell = emulator_->Cell(row, column);
  auto palette = [](const VTermColor& color, bool isDefault) {
    if (isDefault) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&color)) return -2;  // a direct RGB colour
    const int index = color.indexed.idx;
    if (index < 8) return kAnsiToPalette[static_cast<std::size_t>(index)];
    // Bright indexes reuse the table: 12 is bright blue, looked up as 4, giving 1 + 8 = 9.
    if (index < 16) return kAnsiToPalette[static_cast<std::size_t>(index - 8)] + 8;
    return -2;  // beyond the sixteen
  };
  CellColor result;
  result.bold = cell.attrs.bold != 0;
  result.fg = palette(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.bg = palette(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  // Bold yellow is index 3, palette 6, and becomes 14. The markers -1 and -2 are left alone.
  if (result.bold && result.fg >= 0 && result.fg < 8) result.fg += 8;
  // Swapped last, so the brightening from bold moves to the background along with its colour.
  if (cell.attrs.reverse) std::swap(result.fg, result.bg);
  return result;
}

int PtySession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.row + 1;
}

int PtySession::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.col + 1;
}

// Also false when the modes cannot be read.
bool PtySession::CanonicalMode() const {
  termios modes{};
  if (tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) != 0;
}

bool PtySession::EchoOn() const {
  termios modes{};
  if (tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & ECHO) != 0;
}

// Compares with the modes saved before fork. The screen and cursor flags are only as fresh as the
// last Pump, so call this after WaitExit, which drains the output.
bool PtySession::TerminalRestored() const {
  return !alternateScreen_ && cursorVisible_ && CanonicalMode() == startCanonical_ && EchoOn() == startEcho_;
}

void PtySession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator is resized before the program is signalled, so the redraw that follows lands on a
  // screen of the new size.
  vterm_set_size(emulator_->vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel signals SIGWINCH
}

void PtySession::Kill(int signalNumber) {
  if (pid_ > 0 && !exited_) kill(pid_, signalNumber);
}

bool PtySession::Running() { return !Reap(false); }

// Output is read while waiting, because a program blocked on a full terminal buffer could not
// exit. On -1 the program is left running, and the call may be repeated.
int PtySession::WaitExit(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!Reap(false)) {
    if (Clock::now() >= deadline) return -1;
    if (drained_) {
      // Pump returns at once when drained, so without this sleep the loop would spin.
      usleep(10000);  // output is over; the process has not been reaped yet
    } else {
      Pump(10ms);
    }
  }
  // A pseudo-terminal hands the slave's last output to the master side
  // asynchronously: read until the end of it (EIO) arrives, within a second.
  const Clock::time_point drainDeadline = Clock::now() + 1s;
  while (!drained_ && Clock::now() < drainDeadline) Pump(20ms);
  return exitStatus_;
}

}  // namespace dravo::test
