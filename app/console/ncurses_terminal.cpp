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
#include "app/console/curses_keys.h"
#include "app/console/screen_model.h"
#include "app/console/shell_process.h"
#include "app/console/terminal_signals.h"
#include "app/console/terminal_type.h"

namespace dravo {

namespace {

// ---------------------------------------------------------------------------
// Colours: the PC palette numbers 0..7 are black, blue, green, cyan, red,
// magenta, brown, light grey; 8..15 the same, bright. Curses numbers the
// dark colours in another order.
constexpr std::array<short, 8> kCursesColor = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kMinimumRows = kScreenRows;
constexpr int kMinimumColumns = kScreenColumns;

// Milliseconds a window asked to grow to 80 x 25 is given to do it.
constexpr int kResizeWaitMs = 300;

// Milliseconds to wait after Escape for the rest of a key sequence.
constexpr int kEscapeDelayMs = 50;

// "needs a terminal that can move the cursor, ...; TERM is dumb" and the
// like, for every TERM the dialogue cannot be shown on.
std::string UnsuitableTerminalText(const std::string& whatIsWrong) {
  const char* term = std::getenv("TERM");
  std::string text =
      "needs a terminal that can move the cursor, such as xterm or the Linux console; ";
  if (term == nullptr || *term == '\0') return text + "TERM is not set";
  return text + "TERM is " + term + (whatIsWrong.empty() ? "" : ", which " + whatIsWrong);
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

  def_prog_mode();
  endwin();
  g_inCurses = 0;
  std::fputs("Type exit to return to Dravonelle.\n", stdout);
  std::fflush(stdout);

  const bool started = RunShellProcess(shellPath, state_->shellFailure);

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
