// AskKey: the single-key question that takes Y, N or Enter.
#include "app/console/console.h"

namespace dravo {

std::string AskKey(Console& console) {
  for (;;) {
    std::string key = console.WaitKey();
    for (char& ch : key) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    if (key == "Y" || key == "N" || (!key.empty() && key[0] == 13)) return key;
  }
}

}  // namespace dravo
