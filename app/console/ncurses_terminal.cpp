// The user's terminal through ncursesw: paints the screen model, reads keys,
// runs the shell, and puts the terminal back on every way out.
#include "app/console/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <wchar.h>

#include "text/cp437.h"
#include "app/console/screen_model.h"
#include "app/console/terminal_type.h"

namespace dravo {

namespace {

// ---------------------------------------------------------------------------
// Leaving on a signal. The handler may run at any moment, even in the middle
// of ncurses writing an escape sequence, so it only calls write, tcsetattr
// and _exit with data prepared while curses started: the terminal modes from
// before curses and the terminfo strings that end curses' screen.

termios g_savedModes;
volatile sig_atomic_t g_haveSavedModes = 0;
volatile sig_atomic_t g_inCurses = 0;
char g_restoreBytes[512];
std::size_t g_restoreLength = 0;
// SIGWINCH writes a byte here; the key wait polls the reading end together
// with the keyboard, so a resize is never missed while it waits.
int g_resizePipe[2] = {-1, -1};

extern "C" void NoteResize(int) {
  const int savedErrno = errno;
  [[maybe_unused]] const ssize_t n = write(g_resizePipe[1], "r", 1);
  errno = savedErrno;
}

// While the shell runs: its process, and an ending signal that came
// meanwhile (passed on to it; the program ends once the shell has).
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

// The signals that end the program at once: Ctrl-C, Ctrl-\, kill, hangup.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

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

// True when the terminal has changed size since the last call.
bool ResizeNoted() {
  bool noted = false;
  char bytes[64];
  while (g_resizePipe[0] >= 0 && read(g_resizePipe[0], bytes, sizeof bytes) > 0) noted = true;
  return noted;
}

void AppendCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const std::size_t length = std::strlen(value);
  if (g_restoreLength + length > sizeof g_restoreBytes) return;
  std::memcpy(g_restoreBytes + g_restoreLength, value, length);
  g_restoreLength += length;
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

// ---------------------------------------------------------------------------
// Colours: the PC palette numbers 0..7 are black, blue, green, cyan, red,
// magenta, brown, light grey; 8..15 the same, bright. Curses numbers the
// dark colours in another order.
constexpr std::array<short, 8> kCursesColor = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kMinimumRows = kScreenRows;
constexpr int kMinimumColumns = kScreenColumns;

// Key codes of the Terminal protocol.
constexpr char kEnterKey = 13;
constexpr char kBackspaceKey = 8;
constexpr char kShiftTabScanCode = 15;
constexpr char kKeypadCentreScanCode = 76;
constexpr char kF11ScanCode = static_cast<char>(133);
constexpr char kF12ScanCode = static_cast<char>(134);

// Milliseconds a window asked to grow to 80 x 25 is given to do it.
constexpr int kResizeWaitMs = 300;

// Milliseconds to wait after Escape for the rest of a key sequence.
constexpr int kEscapeDelayMs = 50;

std::string FunctionKey(wint_t code) {
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10))) {
    return ExtendedKey(static_cast<char>(kKeyF1 + (code - KEY_F(1))));
  }
  switch (code) {
    case KEY_ENTER: return std::string(1, kEnterKey);
    case KEY_BACKSPACE: return std::string(1, kBackspaceKey);
    case KEY_DC: return ExtendedKey(kKeyDelete);
    case KEY_IC: return ExtendedKey(kKeyInsert);
    case KEY_LEFT: return ExtendedKey(kKeyLeft);
    case KEY_RIGHT: return ExtendedKey(kKeyRight);
    case KEY_UP: return ExtendedKey(kKeyUp);
    case KEY_DOWN: return ExtendedKey(kKeyDown);
    case KEY_HOME:
    case KEY_A1: return ExtendedKey(kKeyHome);
    case KEY_END:
    case KEY_LL:
    case KEY_C1: return ExtendedKey(kKeyEnd);
    case KEY_PPAGE:
    case KEY_A3: return ExtendedKey(kKeyPageUp);
    case KEY_NPAGE:
    case KEY_C3: return ExtendedKey(kKeyPageDown);
    case KEY_B2: return ExtendedKey(kKeypadCentreScanCode);
    case KEY_BTAB: return ExtendedKey(kShiftTabScanCode);
    default: break;
  }
  if (code == static_cast<wint_t>(KEY_F(11))) return ExtendedKey(kF11ScanCode);
  if (code == static_cast<wint_t>(KEY_F(12))) return ExtendedKey(kF12ScanCode);
  return {};  // mouse, resize and the rest: no key
}

std::string CharacterKey(wint_t ch) {
  if (ch == '\r' || ch == '\n') return std::string(1, kEnterKey);
  if (ch == 127 || ch == 8) return std::string(1, kBackspaceKey);
  if (ch < 128) return std::string(1, static_cast<char>(ch));
  // Typed letters beyond ASCII (é, ä, ±): their code-page-437 byte, if any.
  const int byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (byte >= 128) return std::string(1, static_cast<char>(byte));
  return {};
}

// "needs a terminal that can move the cursor, ...; TERM is dumb" and the
// like, for every TERM the dialogue cannot be shown on.
std::string UnsuitableTerminalText(const std::string& whatIsWrong) {
  const char* term = std::getenv("TERM");
  std::string text =
      "needs a terminal that can move the cursor, such as xterm or the Linux console; ";
  if (term == nullptr || *term == '\0') return text + "TERM is not set";
  return text + "TERM is " + term + (whatIsWrong.empty() ? "" : ", which " + whatIsWrong);
}

// The shell to start: $SHELL as a full path; a bare name found on PATH, as
// a login would; a relative path with a slash is not used (it would depend
// on the folder the program was started in). Empty, with `failure` set,
// when there is none.
std::string ShellPath(std::string& failure) {
  const char* variable = std::getenv("SHELL");
  const std::string shell = variable == nullptr || *variable == '\0' ? "/bin/sh" : variable;
  if (shell[0] == '/') return shell;
  if (shell.find('/') != std::string::npos) {
    failure = "SHELL=" + shell + " is a relative path; give the full path, e.g. /bin/sh";
    return {};
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;  // never the working folder
    const std::string candidate = folder + "/" + shell;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  failure = shell + ": not found in the folders of PATH";
  return {};
}

// Waits for the shell. After an ending signal it has 2 s to end, then it is
// killed.
void WaitForShell(pid_t child) {
  constexpr int kGraceMs = 2000;
  constexpr int kStepMs = 20;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, 0);
    if (done == child || (done < 0 && errno != EINTR)) return;
    if (g_signalDuringShell != 0) break;
  }
  for (int waited = 0; waited < kGraceMs; waited += kStepMs) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || done < 0) return;
    usleep(kStepMs * 1000);
  }
  kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

struct NcursesTerminal::State {
  std::string shellFailure;
  SCREEN* screen = nullptr;
  bool utf8 = true;
  bool tooSmall = false;
  bool finished = false;
  bool painted = false;
  ScreenModel last;               // the model as last painted, for repaints
  std::array<short, 256> pair{};  // colour pair per curses (fg, bg), 0 = none yet
  short nextPair = 1;

  attr_t Attributes(int fg, int bg, short* pairOut) {
    *pairOut = 0;
    attr_t attributes = A_NORMAL;
    if (!has_colors()) {
      if (fg >= 8) attributes |= A_BOLD;
      if (bg != kBlack) attributes |= A_REVERSE;
      return attributes;
    }
    short cursesFg = kCursesColor[fg & 7];
    short cursesBg = kCursesColor[bg & 7];
    if (COLORS >= 16) {
      if (fg >= 8) cursesFg = static_cast<short>(cursesFg + 8);
      if (bg >= 8) cursesBg = static_cast<short>(cursesBg + 8);
    } else if (fg >= 8) {
      attributes |= A_BOLD;  // bright foreground on an eight-colour terminal
    }
    const auto index = static_cast<std::size_t>(cursesFg * 16 + cursesBg);
    if (pair[index] == 0 && nextPair < COLOR_PAIRS && nextPair < 32767) {
      init_pair(nextPair, cursesFg, cursesBg);
      pair[index] = nextPair++;
    }
    *pairOut = pair[index];
    return attributes;
  }

  void Glyph(const Cell& cell, cchar_t* out) {
    short pairNumber = 0;
    attr_t attributes = Attributes(cell.fg, cell.bg, &pairNumber);
    wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
    if (!utf8 && (text[0] >= 128 || text[0] < 32)) {
      // A terminal without UTF-8: line drawing from its own character set,
      // a question mark for the rest.
      const cchar_t* line = nullptr;
      switch (cell.ch) {
        case 201: line = WACS_D_ULCORNER; break;
        case 187: line = WACS_D_URCORNER; break;
        case 200: line = WACS_D_LLCORNER; break;
        case 188: line = WACS_D_LRCORNER; break;
        case 205: line = WACS_D_HLINE; break;
        case 186: line = WACS_D_VLINE; break;
        case 241: line = WACS_PLMINUS; break;
        default: break;
      }
      if (line != nullptr) {
        wchar_t lineText[CCHARW_MAX + 1] = {};
        attr_t lineAttributes = A_NORMAL;
        short linePair = 0;
        getcchar(line, lineText, &lineAttributes, &linePair, nullptr);
        setcchar(out, lineText, lineAttributes | attributes, pairNumber, nullptr);
        return;
      }
      text[0] = L'?';
    } else if (wcwidth(text[0]) != 1) {
      text[0] = L'?';  // a glyph this terminal would draw two columns wide
    }
    setcchar(out, text, attributes, pairNumber, nullptr);
  }

  void ShowTooSmall() {
    int rows = 0, columns = 0;
    getmaxyx(stdscr, rows, columns);
    attrset(A_NORMAL);
    bkgdset(' ');
    erase();
    char message[160];
    std::snprintf(message, sizeof message,
                  "Dravonelle needs a terminal of at least %d columns and %d rows; this one is "
                  "%dx%d. Make the window larger to go on.",
                  kMinimumColumns, kMinimumRows, columns, rows);
    // Broken between words at the terminal's width.
    const std::string text = message;
    std::size_t start = 0;
    int row = 0;
    const auto width = static_cast<std::size_t>(columns > 0 ? columns : 1);
    while (start < text.size() && row < rows) {
      std::size_t end = std::min(text.size(), start + width);
      if (end < text.size()) {
        const std::size_t blank = text.rfind(' ', end);
        if (blank != std::string::npos && blank > start) end = blank;
      }
      mvaddnstr(row++, 0, text.c_str() + start, static_cast<int>(end - start));
      start = end;
      while (start < text.size() && text[start] == ' ') ++start;
    }
    curs_set(0);
    refresh();
  }

  // A window smaller than the screen (80 x 24 is a common default) is asked
  // once to grow, with the xterm window-size request most emulators
  // honour, and given a moment to do it; a terminal that does not is told
  // to be made larger, as before.
  void AskForFullSize() {
    int rows = 0, columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows >= kMinimumRows && columns >= kMinimumColumns) return;
    char request[32];
    const int length = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", std::max(rows, kMinimumRows),
                                     std::max(columns, kMinimumColumns));
    std::fflush(stdout);
    if (write(STDOUT_FILENO, request, static_cast<std::size_t>(length)) != length) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResizeWaitMs);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd watch{g_resizePipe[0], POLLIN, 0};
      if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
      if (!ResizeNoted()) continue;
      winsize size{};
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) continue;
      resizeterm(size.ws_row, size.ws_col);
      if (size.ws_row >= kMinimumRows && size.ws_col >= kMinimumColumns) return;
    }
  }

  // Takes the terminal's new size, if it changed, and repaints everything.
  void FollowResize() {
    if (!ResizeNoted()) return;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    Draw();
  }

  // Paints `last`, or the size message when the terminal is too small.
  void Draw() {
    int rows = 0, columns = 0;
    getmaxyx(stdscr, rows, columns);
    tooSmall = rows < kMinimumRows || columns < kMinimumColumns;
    if (tooSmall) {
      ShowTooSmall();
      return;
    }
    if (!painted) return;
    std::array<cchar_t, kScreenColumns + 1> line{};
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        Glyph(last.At(row, column), &line[static_cast<std::size_t>(column - 1)]);
      }
      // Writes the row without moving the cursor, so the bottom-right cell
      // never scrolls the terminal.
      mvadd_wchnstr(row - 1, 0, line.data(), kScreenColumns);
    }
    int cursorRow = last.CursorRow();
    int cursorColumn = last.CursorColumn();
    if (cursorColumn > kScreenColumns) {  // waiting after column 80
      if (cursorRow < kScreenRows) {
        ++cursorRow;
        cursorColumn = 1;
      } else {
        cursorColumn = kScreenColumns;
      }
    }
    move(cursorRow - 1, cursorColumn - 1);
    curs_set(last.CursorVisible() ? 1 : 0);
    refresh();
  }
};

bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

NcursesTerminal::NcursesTerminal() : state_(std::make_unique<State>()) {
  // Only the character set comes from the environment: every number on the
  // screen and on paper is written the same whatever the user's locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  state_->utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  switch (CheckTerminalType()) {
    case TerminalType::kUsable: break;
    case TerminalType::kUnset: throw TerminalUnsuitable(UnsuitableTerminalText(""));
    case TerminalType::kUnknown: throw TerminalUnsuitable(UnsuitableTerminalText("this system does not know"));
    case TerminalType::kCannotAddress: throw TerminalUnsuitable(UnsuitableTerminalText(""));
  }

  if (tcgetattr(STDIN_FILENO, &g_savedModes) == 0) g_haveSavedModes = 1;
  // Before curses starts, so that curses leaves these signals to us.
  InstallSignalHandlers();

  state_->screen = newterm(nullptr, stdout, stdin);
  if (state_->screen == nullptr) {
    throw TerminalUnsuitable(UnsuitableTerminalText("this system does not know"));
  }
  set_term(state_->screen);
  PrepareRestoreBytes();
  g_inCurses = 1;
  cbreak();  // keys one at a time; Ctrl-C still raises SIGINT
  noecho();
  nonl();    // Enter arrives as CR
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors()) start_color();
  curs_set(0);
  erase();
  state_->AskForFullSize();
  state_->Draw();
}

NcursesTerminal::~NcursesTerminal() {
  if (g_inCurses != 0) {
    endwin();
    g_inCurses = 0;
  }
  if (state_->screen != nullptr) delscreen(state_->screen);
}

void NcursesTerminal::Paint(const ScreenModel& screen) {
  if (state_->finished) return;
  state_->last = screen;
  state_->painted = true;
  state_->FollowResize();
  state_->Draw();
}

std::string NcursesTerminal::ReadKey(bool wait) {
  if (state_->finished) return {};
  // Keys are taken without blocking in curses; the waiting is done in poll,
  // on the keyboard and the resize pipe together.
  timeout(0);
  int idle = 0;  // keyboard ready yet no key: bytes that make no key yet
  for (;;) {
    state_->FollowResize();
    wint_t code = 0;
    const int kind = get_wch(&code);
    if (kind == ERR) {
      if (!wait) return {};
      pollfd watch[2] = {{STDIN_FILENO, POLLIN, 0}, {g_resizePipe[0], POLLIN, 0}};
      if (poll(watch, 2, -1) < 0 && errno != EINTR) LeaveOnSignal(SIGHUP);
      // A keyboard that is gone (the terminal closed) ends the program as a
      // hangup does.
      if ((watch[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) LeaveOnSignal(SIGHUP);
      if ((watch[0].revents & POLLIN) != 0 && ++idle > 100) {
        usleep(10000);  // never spin on input that does not make a key
      }
      continue;
    }
    idle = 0;
    std::string key;
    if (kind == KEY_CODE_YES) {
      if (code == static_cast<wint_t>(KEY_RESIZE)) {
        state_->Draw();
        continue;
      }
      key = FunctionKey(code);
    } else {
      key = CharacterKey(code);
    }
    // Keys typed while the screen cannot be shown whole are dropped.
    if (!key.empty() && !state_->tooSmall) return key;
  }
}

std::string NcursesTerminal::ShellFailure() const { return state_->shellFailure; }

bool NcursesTerminal::RunShell() {
  state_->shellFailure.clear();
  const std::string shellPath = ShellPath(state_->shellFailure);
  if (shellPath.empty()) return false;
  const char* shell = shellPath.c_str();

  def_prog_mode();
  endwin();
  g_inCurses = 0;
  std::fputs("Type exit to return to Dravonelle.\n", stdout);
  std::fflush(stdout);

  // The shell, not this program, answers Ctrl-C and Ctrl-\ while it runs.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInterrupt {}, oldQuit {};
  sigaction(SIGINT, &ignore, &oldInterrupt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  // SIGTERM and SIGHUP go on to the shell; this program ends after it.
  struct sigaction pass {};
  pass.sa_handler = PassToShell;
  sigfillset(&pass.sa_mask);
  struct sigaction oldTerminate {}, oldHangup {};
  g_signalDuringShell = 0;
  sigaction(SIGTERM, &pass, &oldTerminate);
  sigaction(SIGHUP, &pass, &oldHangup);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it unseen.
  int report[2] = {-1, -1};
  bool started = false;
  if (pipe(report) == 0) {
    fcntl(report[0], F_SETFD, FD_CLOEXEC);
    fcntl(report[1], F_SETFD, FD_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
      struct sigaction standard {};
      standard.sa_handler = SIG_DFL;
      sigemptyset(&standard.sa_mask);
      for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGTTOU, SIGTTIN}) {
        sigaction(signalNumber, &standard, nullptr);
      }
      close(report[0]);
      execl(shell, shell, static_cast<char*>(nullptr));
      const int error = errno;
      [[maybe_unused]] const ssize_t n = write(report[1], &error, sizeof error);
      _exit(127);
    }
    close(report[1]);
    if (child > 0) {
      g_shellChild = child;
      if (g_signalDuringShell != 0) kill(child, g_signalDuringShell);  // came before it was known
      int error = 0;
      ssize_t got = 0;
      do {
        got = read(report[0], &error, sizeof error);
      } while (got < 0 && errno == EINTR);
      started = got == 0;
      if (!started) state_->shellFailure = shellPath + ": " + std::strerror(error);
      WaitForShell(child);
      g_shellChild = 0;
    } else {
      state_->shellFailure = shellPath + ": " + std::strerror(errno);
    }
    close(report[0]);
  }

  sigaction(SIGINT, &oldInterrupt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigaction(SIGTERM, &oldTerminate, nullptr);
  sigaction(SIGHUP, &oldHangup, nullptr);

  // Take the terminal back in case the shell left another process group in
  // the foreground.
  sigset_t blockTtou, previous;
  sigemptyset(&blockTtou);
  sigaddset(&blockTtou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &blockTtou, &previous);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);

  if (g_signalDuringShell != 0) {
    // The shell has ended; the terminal gets its modes from before the
    // program back, and the program ends as that signal asks.
    if (g_haveSavedModes != 0) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
    _exit(128 + g_signalDuringShell);
  }

  reset_prog_mode();
  g_inCurses = 1;
  clearok(curscr, TRUE);
  refresh();
  state_->Draw();
  return started;
}

CalendarDate NcursesTerminal::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void NcursesTerminal::Finish(const ScreenModel& screen) {
  if (state_->finished) return;
  state_->finished = true;
  if (g_inCurses != 0) {
    endwin();
    g_inCurses = 0;
  }
  // Leaving the alternate screen may bring back the cursor saved on
  // entering it, hidden state included, on some terminals.
  if (char* show = tigetstr(const_cast<char*>("cnorm")); show != nullptr && show != reinterpret_cast<char*>(-1)) {
    std::fputs(show, stdout);
  }
  // The screen's rows from the first written one to the cursor's, as plain
  // text on the normal screen, where they stay after the program ends.
  int last = screen.CursorRow();
  if (screen.CursorColumn() == 1) --last;  // the cursor's row holds nothing yet
  auto text = [&](int row) {
    std::string line = screen.RowText(row);
    const std::size_t end = line.find_last_not_of(' ');
    line.erase(end == std::string::npos ? 0 : end + 1);
    if (state_->utf8) return Cp437ToUtf8(line);
    for (char& ch : line) {
      if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) >= 127) ch = '?';
    }
    return line;
  };
  while (last >= 1 && text(last).empty()) --last;
  int first = 1;
  while (first <= last && text(first).empty()) ++first;
  for (int row = first; row <= last; ++row) {
    std::fputs(text(row).c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

}  // namespace dravo
