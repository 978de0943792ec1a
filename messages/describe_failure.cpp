// The descriptions of the lower layers' failures: every reason a user may
// read about a star file, a star or the printer, in one place.

#include "messages/describe_failure.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace dravo {
namespace {

struct FailureText {
  SearchFailure failure;
  std::string_view reason;
};

// Every reason a user may read, in one place.
constexpr FailureText kFailureTexts[] = {
    {SearchFailure::DivisionByZero, "Division by zero - its period is 0."},
    {SearchFailure::CycleOutOfRange,
     "Cycle count out of range - its epoch is too many periods away."},
    {SearchFailure::TooManyCandidates, "Too many minima to test - its period is too short."},
    {SearchFailure::Cancelled, "Stopped before this star was done."},
};

// 10000000 as "10,000,000".
std::string CountText(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

std::string_view ReasonOf(SearchFailure failure) {
  for (const FailureText& text : kFailureTexts) {
    if (text.failure == failure) return text.reason;
  }
  return "Cannot be searched.";
}

// A number as the star file would hold it: the fewest digits that give it
// back, never an exponent.
std::string FileNumber(double value) {
  char text[400];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (end.ec != std::errc()) return "?";
  return std::string(text, end.ptr);
}

// A full Julian date as the file should hold it (JD - 2400000), worked on
// the digits as written, so that no rounding adds digits: "2455528.105"
// gives "55528.105". Empty when the whole part is too long to work on.
std::string ReducedJulianDate(const std::string& fullDate) {
  const std::size_t point = fullDate.find('.');
  const std::string whole = fullDate.substr(0, point);
  if (whole.empty() || whole.size() > 18) return "";
  const long long reduced = std::atoll(whole.c_str()) - static_cast<long long>(kFullJulianDateEpoch);
  return std::to_string(reduced) + (point == std::string::npos ? "" : fullDate.substr(point));
}

// The reason of a failure that names the value refused.
std::string ReasonWithValue(const SearchError& error) {
  const std::string value = FileNumber(error.value);
  if (error.failure == SearchFailure::NegativePeriod) {
    return "Negative period - its period " + value + " must be greater than 0.";
  }
  std::string text = "its epoch " + value + " is a full Julian date";
  const std::string reduced = ReducedJulianDate(value);
  if (!reduced.empty()) text += "; write JD - 2400000: " + reduced;
  return text + ".";
}

// A text cut to at most `room` characters, "..." marking the cut.
std::string Shortened(const std::string& text, std::size_t room) {
  if (text.size() <= room) return text;
  return text.substr(0, room - 3) + "...";
}

// Words of our own where the server gave none.
std::string OrElse(const std::string& reason, const char* fallback) {
  return reason.empty() ? fallback : reason;
}

}  // namespace

std::string_view FieldRefusalText(FieldRefusal refusal) {
  return refusal == FieldRefusal::IntegerOverflow ? kIntegerOverflowText : kNumberOverflowText;
}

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
    case ReadFailure::TooManyStars:
      return "More stars than the program keeps";
    case ReadFailure::Cancelled:
      return "Stopped before the end of the file";
  }
  return "File could not be read";
}

std::string DescribeStarFileError(const StarFileError& error) {
  const std::string file = "Star file \"" + error.fileName + "\"";
  std::string reason = error.systemReason;
  if (error.failure == ReadFailure::CannotOpen && error.systemError == ENOENT) {
    reason = "File not found";
  }
  if (reason.empty()) reason = std::string(ReadFailureText(error.failure));
  if (error.failure == ReadFailure::CannotOpen && error.systemError == EFBIG) {
    reason += " (at most " + SizeText(error.maxBytes != 0 ? error.maxBytes : MachineInputLimits().bytes) + ")";
  }

  switch (error.failure) {
    case ReadFailure::CannotOpen:
      return file + " cannot be opened: " + reason;
    case ReadFailure::ReadError:
      return file + " could not be read: " + reason;
    case ReadFailure::InputPastEnd:
    case ReadFailure::Overflow:
    case ReadFailure::TooManyStars:
    case ReadFailure::Cancelled:
      break;
  }
  std::string text(ReadFailureText(error.failure));
  if (error.failure == ReadFailure::TooManyStars && error.maxStars != 0) {
    text = "More than " + CountText(error.maxStars) + " stars";
  }
  if (error.lineFeedsAlone) {
    // The likely cause when lines were not ended where the editor shows them.
    text += "; some lines end in LF alone: save it with CR LF line ends";
  }
  if (error.record == 0) {
    return file + ", heading line " + std::to_string(error.line) + ": " + text;
  }
  return file + ", record " + std::to_string(error.record) + " (line " +
         std::to_string(error.line) + "): " + text;
}

std::string DescribeSearchError(const SearchError& error, const std::string& fileName) {
  // Two screen rows at the most: the name and the file name are cut when long.
  constexpr std::size_t kNameRoom = 24;
  constexpr std::size_t kFileRoom = 24;
  std::string text = "Star \"" + Shortened(error.star, kNameRoom) + "\" (record " +
                     std::to_string(error.record);
  if (error.line != 0) {
    text += ", line " + std::to_string(error.line) + " of ";
  } else {
    text += " of ";
  }
  text += Shortened(fileName, kFileRoom) + "): ";
  if (error.failure == SearchFailure::NegativePeriod || error.failure == SearchFailure::FullJulianDate) {
    return text + ReasonWithValue(error);
  }
  if (error.failure == SearchFailure::TooManyMinima) {
    return text + "Over " + CountText(error.limit) + " minima in all - ask for fewer nights or stars.";
  }
  text += ReasonOf(error.failure);
  if (error.failure == SearchFailure::TooManyCandidates && error.candidates > 0) {
    char count[64];
    std::snprintf(count, sizeof count, " (%.0f, at most %.0f)", error.candidates,
                  kMaxCandidatesPerStar);
    // Before the closing full stop.
    text.insert(text.size() - 1, count);
  }
  return text;
}

std::string DescribePrintFailure(const PrintFailure& f) {
  const std::string printer = "printer \"" + f.printer + "\"";
  const auto step = [&](const char* what) {
    return std::string("Printing failed: ") + what + " for " + printer + " (" +
           OrElse(f.reason, "no reason given") + ").";
  };
  switch (f.kind) {
    case PrintFailureKind::None:
      return "";
    case PrintFailureKind::NoServer:
      return "Printing failed: no CUPS server answers at " + f.server + " (" +
             OrElse(f.reason, "connection failed") + ").";
    case PrintFailureKind::NoAnswer:
      return "Printing failed: no answer from the CUPS server at " + f.server + " within " +
             std::to_string(f.waitSeconds) + " seconds.";
    case PrintFailureKind::NoDefaultPrinter:
      if (!f.printer.empty()) {
        return "Printing failed: " + printer + " is not known to the CUPS server at " + f.server +
               " (" + OrElse(f.reason, "not found") + ").";
      }
      return "Printing failed: no default printer is set on the CUPS server at " + f.server + " (" +
             OrElse(f.reason, "none named") + ").";
    case PrintFailureKind::JobRefused:
      return "Printing failed: " + printer + " refused the job (" + OrElse(f.reason, "no reason given") +
             ").";
    case PrintFailureKind::NotStarted:
      return step("the report could not be started");
    case PrintFailureKind::NotSent:
      return step("the report could not be sent");
    case PrintFailureKind::NotAccepted:
      return step("the report was not accepted");
    case PrintFailureKind::JobAborted:
    case PrintFailureKind::JobCanceled:
      return "Printing failed: the job on " + printer + " was " +
             (f.kind == PrintFailureKind::JobAborted ? "aborted" : "canceled") +
             (f.reason.empty() ? std::string(".") : " (" + f.reason + ").");
    case PrintFailureKind::Other:
      return OrElse(f.reason, "Printing failed.");
    case PrintFailureKind::PrinterStopped:
      return "Printing failed: " + printer + " is stopped" +
             (f.reason.empty() ? std::string("") : " (" + f.reason + ")") +
             "; the report waits in its queue as job " + std::to_string(f.jobId) + ".";
  }
  return "Printing failed.";
}

}  // namespace dravo
