#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_lookup.h"

namespace dravo {

class Console;

// The dialogue's failure boxes: its own headlines (FILE NOT FOUND, SHELL NOT
// STARTED, ...) and the rows they take on the screen, here; the
// descriptions of the lower layers' failures come from the message table
// (messages/describe_failure.h).

// A message as it goes on the screen, in light red on black: each row is
// written by WriteLine, except the last one when `lastByWriteText` (then the
// cursor stays after it). Rows of 80 characters paint a whole row black.
struct FailureMessage {
  std::vector<std::string> rows;
  bool lastByWriteText = false;
};

// The message for a failed star-file check, by kind; nullopt for a passed
// check. OtherFailure is FILE NOT READABLE with the reason (no permission,
// not a regular file, too many symbolic links, or the system's words).
std::optional<FailureMessage> FileCheckMessage(const FileLookup& lookup);

// The shell could not be started: `failure` names it and says why.
FailureMessage ShellMessage(const std::string& failure);

// The star file could not be read as expected: `description` says what
// failed, in which file, at which record and line.
FailureMessage StarFileMessage(const std::string& description);
// A star could not be searched: `description` names the star and the reason.
FailureMessage SearchMessage(const std::string& description);
// The printer did not take the report: `failure` is the printer's reason.
FailureMessage PrinterMessage(const std::string& failure);
// The settings file could not be written: `path` as named, `reason` the
// system's words.
FailureMessage SettingsSaveMessage(const std::string& path, const std::string& reason);

// A headline and its detail on one row when they fit, else the headline
// above the detail, else broken at blanks; at most two 80-column rows (cut
// after a whole word, with "...", when longer), then "Press any key to
// continue.", each row blank-filled.
FailureMessage WrappedMessage(std::string_view headline, std::string_view detail);

// ShowFailure: light red on black, the rows, then WaitKey (the key is not
// used). Leaves the colours light red on black.
void ShowFailure(Console& console, const FailureMessage& message);

// ShowStopped: the notice that Esc stopped a calculation, on one row in the
// parameter screen's colours, then WaitKey.
void ShowStopped(Console& console);

}  // namespace dravo
