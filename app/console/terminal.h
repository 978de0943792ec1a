#pragma once

#include <string>

namespace dravo {

class ScreenModel;

// Today's local date.
struct CalendarDate {
  int year = 2000;
  int month = 1;
  int day = 1;
};

// What a Console needs from the device it runs on. Key texts: ordinary keys
// are one byte (Enter is 13, Backspace 8, Escape 27); extended keys are two
// bytes, a 0 then the PC scan code (kKeyLeft, ...).
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Show the model on the device.
  virtual void Paint(const ScreenModel& screen) = 0;
  // The next key; when `wait` is false and no key is waiting, the empty text.
  virtual std::string ReadKey(bool wait) = 0;
  // Hand the device to the user's command shell and return when it ends;
  // false when the shell could not be started.
  virtual bool RunShell() = 0;
  // After RunShell returned false: the shell's path and why it did not
  // start ("/bin/nosh: No such file or directory").
  virtual std::string ShellFailure() const { return {}; }
  virtual CalendarDate Today() = 0;
};

// The key text of Enter is this one byte.
inline constexpr char kEnter = 13;

// PC scan codes of the extended keys (second byte after a 0).
inline constexpr char kKeyF1 = 59;   // F1..F10 are 59..68
inline constexpr char kKeyHome = 71;
inline constexpr char kKeyUp = 72;
inline constexpr char kKeyPageUp = 73;
inline constexpr char kKeyLeft = 75;
inline constexpr char kKeyRight = 77;
inline constexpr char kKeyEnd = 79;
inline constexpr char kKeyDown = 80;
inline constexpr char kKeyPageDown = 81;
inline constexpr char kKeyInsert = 82;
inline constexpr char kKeyDelete = 83;

inline std::string ExtendedKey(char scanCode) { return std::string{'\0', scanCode}; }

}  // namespace dravo
