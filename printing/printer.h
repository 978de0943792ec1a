#pragma once

#include <string>

namespace dravo {

// Why a report was not printed. The words a user reads are made from these
// facts by the program's message table.
enum class PrintFailureKind {
  None,
  NoServer,          // no server answers at `server`; `reason` says why
  NoAnswer,          // the server took the connection but did not answer in `waitSeconds`
  NoDefaultPrinter,  // the server names no default destination
  JobRefused,        // the printer refused to create the job
  NotStarted,        // the document could not be started
  NotSent,           // the document could not be written
  NotAccepted,       // the server did not accept the finished document
  JobAborted,        // the printer aborted the job at once
  JobCanceled,       // the job was canceled at once
  PrinterStopped,    // the queue is stopped; the job waits in it
  Other,             // any other printer: `reason` is its own whole message
};

struct PrintFailure {
  PrintFailureKind kind = PrintFailureKind::None;
  std::string server;   // the server asked
  std::string printer;  // the destination's name, once known
  std::string reason;   // the server's own words, empty when it gave none
  int jobId = 0;        // the job, once created
  int waitSeconds = 0;  // for NoAnswer: how long the server was waited for
};

// The report's printed lines, up to this many characters, are never broken.
inline constexpr int kPrinterWidth = 175;

// What the report is printed on: whole code-page-437 texts with "\n" line
// ends, one job each.
class Printer {
 public:
  virtual ~Printer() = default;
  // Lines of up to `width` characters are never broken; a longer line is
  // broken after every `width` characters. 0 or less breaks nothing.
  virtual void SetPrinterWidth(int width) = 0;
  // Prints `text` as one job. Empty text sends nothing and succeeds.
  // Returns the failure, kind None on success.
  virtual PrintFailure Print(const std::string& text) = 0;
};

}  // namespace dravo
