#pragma once

#include <string>
#include <string_view>

namespace dravo {

// Why reading a text file stopped. The texts a user sees are in one table
// (ReadFailureText).
enum class ReadFailure {
  CannotOpen,      // the system refused to open the file; `systemReason` says why
  InputPastEnd,    // "Input past end of file"
  Overflow,        // "Overflow": a number outside the range of a double
  ReadError,       // the system failed while reading; `systemReason` says why
};

// The fixed message of a failure kind ("Input past end of file", ...).
std::string_view ReadFailureText(ReadFailure failure);

}  // namespace dravo
