// Curses' key codes in the Terminal key protocol.

#include "app/console/curses_keys.h"

#include <curses.h>

#include "app/console/terminal.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// Key codes of the Terminal protocol.
constexpr char kEnterKey = 13;
constexpr char kBackspaceKey = 8;
// Second bytes of two-byte extended keys, whose first byte is zero.
constexpr char kShiftTabScanCode = 15;
constexpr char kKeypadCentreScanCode = 76;
// Above 127, so negative where char is signed; compare it as unsigned char or with the same cast.
constexpr char kF11ScanCode = static_cast<char>(133);
constexpr char kF12ScanCode = static_cast<char>(134);

}  // namespace

// F1 to F10 run without a gap in both numberings, so an offset converts them: KEY_F(3) becomes
// kKeyF1 + 2. F11 and F12 do not continue the protocol's run and are tested apart. An empty result
// makes NcursesTerminal::ReadKey go on to the next input.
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
  // Must precede the ASCII test, which would let 127 through as itself.
  if (ch == 127 || ch == 8) return std::string(1, kBackspaceKey);
  // Control characters pass unchanged; Esc leaves here as the single byte 27 that CalculationWatch
  // looks for.
  if (ch < 128) return std::string(1, static_cast<char>(ch));
  // Typed letters beyond ASCII (é, ä, ±): their code-page-437 byte, if any.
  const int byte = UnicodeToCp437(static_cast<char32_t>(ch));
  // For é the byte is 130; a result below 128 counts as no key.
  if (byte >= 128) return std::string(1, static_cast<char>(byte));
  return {};
}

}  // namespace dravo
