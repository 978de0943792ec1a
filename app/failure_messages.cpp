/*
 * Turns a failure's kind or reason into the rows of a FailureMessage, and paints such messages on
 * the console. FileCheckMessage picks fixed texts by the kind of lookup failure and hands the
 * open-ended kind to WrappedMessage, which the shell, star file, search, printer and settings
 * builders also use to fit free text into 80 columns. The builders only return rows; ShowFailure
 * writes them and then waits for a key. ShowStopped bypasses FailureMessage and writes its one
 * fixed row itself.
 */
#include "app/failure_messages.h"


#include <cerrno>

#include "app/console/console.h"
#include "text/ascii.h"

namespace dravo {
namespace {

constexpr std::size_t kRowWidth = 80;
// Limits headline and detail together; the key prompt is added after them, so a wrapped message
// has at most three rows.
constexpr std::size_t kMaxDetailRows = 2;
constexpr std::string_view kPressAnyKey = "Press any key to continue.";

// The first lines are blank-filled to the widths the users know, so that
// they paint the row black up to the end of the text.
constexpr std::string_view kDiskNotReady1 =
    "DISK NOT READY.  Either the drive door is open, or there is no disk             ";
constexpr std::string_view kDiskNotReady2 =
    "in the drive.  Fix the problem and press any key to continue.                   ";
constexpr std::string_view kPathNotFound1 =
    "PATH NOT FOUND.  The directory name was mistyped or did not exist.              ";
constexpr std::string_view kPathNotFound2 = "Press any key to continue.";
constexpr std::string_view kBadFileName1 =
    "BAD FILE NAME.  You have typed a filename using illegal characters.          ";
constexpr std::string_view kBadFileName2 = "Use A-Z, 0-9 or _.  Press any key to try again.";
constexpr std::string_view kNameTooLong = "Name too long.  ";
constexpr std::string_view kFileNotFound1 =
    "FILE NOT FOUND.  Somehow the filename was screwed up - try the directory.       ";
constexpr std::string_view kFileNotFound2 =
    "Press any key to continue.                                                      ";
// Two of our own, in the same form: a folder given as the file name, and a
// name that several files match when case is ignored.
constexpr std::string_view kNotAFile1 =
    "NOT A FILE.  The name is a folder; type the name of the star data file in it.";
constexpr std::string_view kAmbiguous1 =
    "AMBIGUOUS NAME.  Several files differ from this name only in upper/lower case.";
constexpr std::string_view kAmbiguousAdvice = "Rename all but one of them.  ";
constexpr std::string_view kAmbiguousShortAdvice = "Rename all but one.  ";

// 79 characters: written from column 1, the notice stays on one 80-column row.
constexpr std::string_view kStopped =
    "CALCULATION STOPPED.  Nothing was listed; every answer is kept.  Press any key.";

constexpr std::string_view kNotReadableHeadline = "FILE NOT READABLE.";
constexpr std::string_view kShellHeadline = "SHELL NOT STARTED.";

constexpr std::string_view kStarFileHeadline = "STAR FILE NOT READ.";
constexpr std::string_view kSearchHeadline = "STAR NOT SEARCHED.";
constexpr std::string_view kPrinterHeadline = "NOT PRINTED.";
constexpr std::string_view kSettingsHeadline = "SETTINGS NOT SAVED.";

// Only fills up: a text longer than 80 characters comes back uncut, so callers must fit it first.
std::string Padded(std::string_view text) {
  std::string row(text);
  if (row.size() < kRowWidth) row.append(kRowWidth - row.size(), ' ');
  return row;
}

// The second row names the matching files (the lookup lists them) when they
// fit beside the advice.
FailureMessage AmbiguousMessage(const std::string& matches) {
  const std::string tail = std::string(kAmbiguousAdvice) + std::string(kPressAnyKey);
  std::string second = tail;
  if (!matches.empty()) {
    // The fixed parts take 57 characters (7 before the names, 3 after them, 21 of advice, 26 of
    // key prompt), so names of up to 23 printable characters are shown. A longer list is dropped
    // whole rather than cut, and the row keeps the longer advice alone.
    const std::string named = "Found: " + PrintableText(matches) + ".  " + std::string(kAmbiguousShortAdvice) +
                              std::string(kPressAnyKey);
    if (named.size() <= kRowWidth) second = named;
  }
  return {{Padded(kAmbiguous1), Padded(second)}, false};
}

// Breaks `text` at blanks into rows of at most 80 characters; a word longer
// than a row is cut.
std::vector<std::string> WordRows(std::string_view text) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    // The 1 is the joining blank: a row of 75 and a word of 5 need 81, so the word moves to the
    // next row. Two blanks in a row give an empty word here, which keeps the double blank after a
    // headline.
    const std::size_t need = row.empty() ? word.size() : row.size() + 1 + word.size();
    if (need <= kRowWidth) {
      if (!row.empty()) row += ' ';
      row += word;
      i = end + 1;
    } else if (row.empty()) {
      // Reached only with a word of more than 80 characters, so adding 80 to `i` stays inside the
      // word and its remainder is handled as a word of its own.
      row = word.substr(0, kRowWidth);
      rows.push_back(row);
      row.clear();
      i += kRowWidth;
    } else {
      // `i` stays where it is: the same word is tried again on the empty row, where it either fits
      // or is cut.
      rows.push_back(row);
      row.clear();
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

// Why a name that exists cannot be read, in a sentence.
std::string NotReadableReason(const FileLookup& lookup) {
  switch (lookup.systemError) {
    case EACCES:
    case EPERM:
      return "No permission to read it.";
    case ELOOP:
      return "Too many symbolic links on the way to it.";
    case 0:
      // With error number 0 the lookup's text is the only clue, so this comparison depends on its
      // exact wording; other texts go to the return below.
      if (lookup.systemReason == "Not a regular file") {
        return "It is not a regular file (a FIFO, socket or device).";
      }
      break;
    default:
      break;
  }
  return lookup.systemReason.empty() ? "The system refused it." : lookup.systemReason + ".";
}

}  // namespace

std::optional<FailureMessage> FileCheckMessage(const FileLookup& lookup) {
  switch (lookup.check) {
    case FileCheck::DiskNotReady:
      return FailureMessage{{std::string(kDiskNotReady1), std::string(kDiskNotReady2)}, true};
    case FileCheck::PathNotFound:
      return FailureMessage{{std::string(kPathNotFound1), std::string(kPathNotFound2)}, true};
    case FileCheck::BadFileName:
      // The extra sentence brings the second row to 63 characters, still within one row.
      if (lookup.systemError == ENAMETOOLONG) {
        return FailureMessage{{std::string(kBadFileName1), std::string(kNameTooLong) + std::string(kBadFileName2)},
                              true};
      }
      return FailureMessage{{std::string(kBadFileName1), std::string(kBadFileName2)}, true};
    case FileCheck::FileNotFound:
      return FailureMessage{{std::string(kFileNotFound1), std::string(kFileNotFound2)}, false};
    case FileCheck::IsAFolder:
      return FailureMessage{{Padded(kNotAFile1), Padded(kPressAnyKey)}, false};
    case FileCheck::AmbiguousCase:
      // For this kind `systemReason` holds the matching file names, not a reason.
      return AmbiguousMessage(lookup.systemReason);
    case FileCheck::OtherFailure:
      // The reason has no fixed length, so this kind needs the wrapping that the fixed texts do
      // without.
      return WrappedMessage(kNotReadableHeadline, NotReadableReason(lookup));
    case FileCheck::Passed:
      break;
  }
  return std::nullopt;
}

// Both parts go through PrintableText before they are measured, so the widths tested are those of
// the text shown. An empty detail leaves the headline without trailing blanks until the row is
// padded.
FailureMessage WrappedMessage(std::string_view headline, std::string_view detail) {
  const std::string head = PrintableText(headline);
  const std::string rest = PrintableText(detail);
  std::string text = head;
  if (!rest.empty()) text += "  " + rest;
  // One row when it fits; else the headline above a detail that fits a row;
  // else broken at blanks.
  std::vector<std::string> rows;
  // With "SHELL NOT STARTED." (18 characters) and two blanks, a detail of up to 60 shares the row;
  // one of 61 to 80 gets the row below.
  if (text.size() <= kRowWidth) {
    rows = {text};
  } else if (head.size() <= kRowWidth && rest.size() <= kRowWidth) {
    rows = {head, rest};
  } else {
    rows = WordRows(text);
  }
  if (rows.size() > kMaxDetailRows) {
    // Cut after the last whole word that leaves room for the "...".
    rows.resize(kMaxDetailRows);
    std::string& last = rows.back();
    // The dots need 3 columns, so at most 77 characters may stay. The search starts at index 77
    // because a blank there leaves exactly 77 before it; without a usable blank the word itself is
    // cut at 77.
    if (last.size() > kRowWidth - 3) {
      const std::size_t blank = last.rfind(' ', kRowWidth - 3);
      last.resize(blank != std::string::npos && blank > 0 ? blank : kRowWidth - 3);
    }
    // Added even when the second row was short enough to keep whole, since the rows dropped after
    // it held more text.
    last += "...";
  }
  FailureMessage message;
  for (const std::string& row : rows) message.rows.push_back(Padded(row));
  message.rows.push_back(Padded(kPressAnyKey));
  return message;
}

FailureMessage ShellMessage(const std::string& failure) {
  return WrappedMessage(kShellHeadline, failure.empty() ? "The shell could not be started." : failure);
}

FailureMessage StarFileMessage(const std::string& description) {
  return WrappedMessage(kStarFileHeadline, description);
}

FailureMessage SearchMessage(const std::string& description) {
  return WrappedMessage(kSearchHeadline, description);
}

FailureMessage PrinterMessage(const std::string& failure) {
  return WrappedMessage(kPrinterHeadline, failure.empty() ? "The printer did not take the report." : failure);
}

FailureMessage SettingsSaveMessage(const std::string& path, const std::string& reason) {
  // Path "a.cfg" with reason "Disk full" gives "a.cfg could not be written: Disk full."; the final
  // stop is added here, so `reason` should come without one.
  std::string detail = path + " could not be written";
  detail += reason.empty() ? "." : ": " + reason + ".";
  return WrappedMessage(kSettingsHeadline, detail);
}

void ShowFailure(Console& console, const FailureMessage& message) {
  console.SetColors(kLightRed, kBlack);
  for (std::size_t i = 0; i < message.rows.size(); ++i) {
    const bool last = i + 1 == message.rows.size();
    // A line end after the last row would move the cursor down, and on the bottom row scroll the
    // screen, before the key is awaited.
    if (last && message.lastByWriteText) {
      console.WriteText(message.rows[i]);
    } else {
      console.WriteLine(message.rows[i]);
    }
  }
  console.WaitKey();
}

void ShowStopped(Console& console) {
  console.SetColors(kYellow, kBlue);
  console.WriteText(kStopped);
  console.WaitKey();
}

}  // namespace dravo
