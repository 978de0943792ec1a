// Fuzz target: ValueOfText and RoundToInteger.
//
// Invariants checked, each one a stated rule of the reading:
// - a value, when there is one, is finite (outside the double range is
//   "Overflow", never an infinity);
// - blanks (space, tab, LF, CR) anywhere do not change the result;
// - letters count without regard to case;
// - a "-" before a text that starts with a digit negates the value;
// - RoundToInteger is within one half of its argument, halves go to the even
//   neighbour, every finite value from -32768 to 32767 has a result, and no
//   non-finite value has one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "files/value_of_text.h"

namespace {

bool SameValue(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

void CheckRounding(double x) {
  const std::optional<int16_t> r = dravo::RoundToInteger(x);
  if (!std::isfinite(x)) {
    if (r) std::abort();
    return;
  }
  if (x >= -32768.0 && x <= 32767.0 && !r) std::abort();
  if (!r) return;
  const double distance = std::fabs(static_cast<double>(*r) - x);
  if (distance > 0.5) std::abort();
  if (distance == 0.5 && (*r % 2) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> value = dravo::ValueOfText(text);
  if (value && !std::isfinite(*value)) std::abort();

  std::string unblanked;
  std::string upper;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') unblanked.push_back(c);
    upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (!SameValue(dravo::ValueOfText(unblanked), value)) std::abort();
  if (!SameValue(dravo::ValueOfText(upper), value)) std::abort();

  if (!unblanked.empty() && unblanked[0] >= '0' && unblanked[0] <= '9') {
    const std::optional<double> negated = dravo::ValueOfText("-" + unblanked);
    if (negated.has_value() != value.has_value()) std::abort();
    if (value && *negated != -*value) std::abort();
  }

  if (value) CheckRounding(*value);
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);  // any bit pattern: NaN, infinities, subnormals
    CheckRounding(raw);
  }
  return 0;
}
