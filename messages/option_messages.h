#pragma once

// The words of an option refused by the command line.

#include <string>
#include <string_view>

#include "session/option_refusal.h"

namespace dravo {

// "--latitude 95: use DD.MMSS, degrees north from -90 to 90 (south
// negative), minutes and seconds below 60, e.g. 50.0512": one line, no
// program name.
std::string DescribeOptionRefusal(const OptionRefusal& refusal);

// The accepted form alone: "use DD.MMSS, degrees north from -90 to 90 ...".
std::string_view OptionFormText(OptionForm form);

}  // namespace dravo
