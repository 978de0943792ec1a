#pragma once

namespace dravo {

// Why reading a text file stopped. The texts a user sees are made by the
// program's message table.
enum class ReadFailure {
  CannotOpen,      // the system refused to open the file; `systemReason` says why
  InputPastEnd,    // "Input past end of file"
  Overflow,        // "Overflow": a number outside the range of a double
  ReadError,       // the system failed while reading; `systemReason` says why
  TooManyStars,    // more records than the program keeps (MachineInputLimits)
  Cancelled,       // the reader's progress hook said stop
};

}  // namespace dravo
