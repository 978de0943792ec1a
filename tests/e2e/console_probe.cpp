// A small program on the real terminal backend, for the end-to-end tests of
// the console: typed answers, key codes, the shell and the final screen.
//
// It asks for a line again and again: "S" runs the shell, "K" shows the codes
// of the keys pressed (until "q"), "Q" writes the goodbye line and finishes;
// anything else is shown back as ANSWER=[...].
#include <cstdio>
#include <string>

#include "app/console/console.h"
#include "app/console/ncurses_terminal.h"

int main() {
  dravo::NcursesTerminal terminal;
  dravo::Console console(terminal);
  console.SetColors(dravo::kLightGrey, dravo::kBlue);
  console.ClearScreen();
  console.WriteLine("PROBE READY");
  for (;;) {
    const std::string answer = console.ReadAnswer();
    if (answer == "S") {
      console.WriteLine(console.RunShell() ? "SHELL OK" : "SHELL FAILED");
    } else if (answer == "K") {
      std::string codes = "KEYS";
      for (std::string key = console.WaitKey(); key != "q"; key = console.WaitKey()) {
        codes += ' ';
        for (std::size_t i = 0; i < key.size(); ++i) {
          codes += (i > 0 ? ";" : "") + std::to_string(static_cast<unsigned char>(key[i]));
        }
      }
      console.WriteLine(codes);
    } else if (answer == "Q") {
      console.WriteLine("Bye for now!!  Click the X to close the window.");
      terminal.Finish(console.Screen());
      return 0;
    } else {
      console.WriteLine("ANSWER=[" + answer + "]");
    }
  }
}
