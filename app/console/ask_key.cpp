// AskKey: the single-key question that takes Y, N or Enter.
#include "app/console/console.h"
#include "text/ascii.h"

namespace dravo {

std::string AskKey(Console& console) {
  for (;;) {
    const std::string key = AsciiUpper(console.WaitKey());
    if (key == "Y" || key == "N" || (!key.empty() && key[0] == kEnter)) return key;
  }
}

}  // namespace dravo
