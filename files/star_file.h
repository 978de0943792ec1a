#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/input_limits.h"
#include "files/read_failure.h"

namespace dravo {

// One star of the star data file. The first five fields come from the file;
// the rest are filled by PrepareStarPositions.
struct StarEntry {
  std::string Name;  // code page 437, as the screen and the printer show it
  // The name as written in a file saved as UTF-8, where it differs from
  // Name ("β Lyr" where Name holds "ß Lyr"); empty otherwise. Only the
  // machine formats use it.
  std::string OwnName;
  double RaSexagesimal = 0;   // HH.MMSS, equinox 2000.0
  double DecSexagesimal = 0;  // +-DD.MMSS, equinox 2000.0
  double Epoch = 0;           // ReducedJD of one primary minimum
  double Period = 0;          // days
  double RaHours = 0;         // decimal hours, 2000.0
  double DecDegrees = 0;      // decimal degrees, 2000.0
  double RaHoursOfDate = 0;   // precessed to the window's DecimalYear
  double RaDegreesOfDate = 0; // RaHoursOfDate * 15
  double DecDegreesOfDate = 0;
  // RaHours and DecDegrees were given as decimals (a catalogue with a
  // header row): the packed fields are not used.
  bool DecimalPosition = false;
};

// The stars in file order. Record k of the file (1-based, as messages count
// them) is stars[k - 1]; StarCount is stars.size(). The table grows as needed.
struct StarTable {
  std::vector<StarEntry> stars;
  // 1-based line of the file on which each record began, for messages.
  std::vector<std::size_t> recordLines;
  std::size_t StarCount() const { return stars.size(); }
};

// Where and why reading a star file failed.
struct StarFileError {
  ReadFailure failure = ReadFailure::InputPastEnd;
  std::string fileName;      // as the user named it
  std::string systemReason;  // the system's words for CannotOpen / ReadError
  int systemError = 0;       // errno for CannotOpen / ReadError (0: refused by the program)
  std::size_t record = 0;    // 1-based record being read, 0 while in the headings
  // 1-based line: the heading line being read (record 0), or the line on
  // which the failing record began.
  std::size_t line = 0;
  // The file has CR line ends and LFs standing alone as well, so some of its
  // lines were not ended where an editor shows them (set with a read failure).
  bool lineFeedsAlone = false;
  // The limit that was passed: the bytes of a file too large (EFBIG), the
  // stars of TooManyStars.
  std::size_t maxBytes = 0, maxStars = 0;
};

// What reading a long star file tells whoever waits for it, and how it is
// stopped: ReadStarBytes calls Read every kReadProgressStars records (and
// once before the first), then Cancelled; when told to stop it fails with
// ReadFailure::Cancelled.
class StarFileProgress {
 public:
  virtual ~StarFileProgress() = default;
  virtual void Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) = 0;
  virtual bool Cancelled() = 0;
};
inline constexpr std::size_t kReadProgressStars = 4096;

// The limits of every input (files/input_limits.h) hold: a file larger
// than MachineInputLimits().bytes is refused with "File too large" before
// it is read, one of more stars with TooManyStars at the first star beyond.

// Result of ReadStarFile: the table, or the error (check `ok` first).
struct StarFileResult {
  bool ok = false;
  StarTable table;
  StarFileError error;
};

// A file whose lines all end in LF alone (no CR byte at all) is read with
// LF as its line end; see WithReadableLineEnds. A file in UTF-8 is read as
// code page 437; see Utf8ToCp437IfUtf8.
//
// ReadStarFile: opens `path` (the path actually opened; `shownName` is the
// name the user knows it by, used in messages), skips two lines, reads
// records of one text item and four number items while the end-of-file test
// is false. A `path` that does not exist as spelt is resolved as
// ResolveFileName does (case-insensitive components); a folder, FIFO, socket
// or device is refused (CannotOpen) without waiting. No field is validated.
// `limits`: the input's limits, this run's unless told.
StarFileResult ReadStarFile(const std::string& path, const std::string& shownName,
                            StarFileProgress* progress = nullptr,
                            const InputLimits& limits = MachineInputLimits());

// Same rules on bytes already in memory (standard input, tests, fuzzing).
StarFileResult ReadStarBytes(std::string bytes, const std::string& shownName,
                             StarFileProgress* progress = nullptr,
                             const InputLimits& limits = MachineInputLimits());

}  // namespace dravo
