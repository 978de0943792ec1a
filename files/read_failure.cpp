#include "files/read_failure.h"

namespace dravo {

std::string_view ReadFailureText(ReadFailure failure) {
  // The one table of the readers' fixed messages.
  switch (failure) {
    case ReadFailure::CannotOpen:
      return "File could not be opened";
    case ReadFailure::InputPastEnd:
      return "Input past end of file";
    case ReadFailure::Overflow:
      return "Overflow";
    case ReadFailure::ReadError:
      return "File could not be read";
  }
  return "File could not be read";
}

}  // namespace dravo
