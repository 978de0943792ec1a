// The rules by which a typed line becomes an answer.
#include "app/console/console.h"

namespace dravo {

namespace {
bool IsBlankOrTab(char ch) { return ch == ' ' || ch == '\t'; }
}  // namespace

// Leading blanks and tabs are dropped. A quoted answer runs to the next
// quote (or the line's end) with its blanks and commas; an unquoted one to
// the first comma, trailing blanks dropped. Anything but blanks after the
// answer (a comma, text after the closing quote) refuses the line.
Answer ApplyAnswerRules(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlankOrTab(line[start])) ++start;
  std::string_view rest = line.substr(start);

  std::string_view text;
  std::string_view after;
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      text = rest.substr(1);
    } else {
      text = rest.substr(1, close - 1);
      after = rest.substr(close + 1);
    }
  } else {
    const std::size_t comma = rest.find(',');
    text = rest.substr(0, comma);
    if (comma != std::string_view::npos) after = rest.substr(comma);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  for (char ch : after) {
    if (!IsBlankOrTab(ch)) return Answer{false, {}};
  }
  return Answer{true, std::string(text)};
}

}  // namespace dravo
