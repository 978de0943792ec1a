#pragma once

#include <string>

namespace dravo {

// How opening a user-named file for reading turned out.
enum class FileCheck {
  Passed,
  DiskNotReady,   // the medium is not there or not answering (EIO, ENXIO, ENODEV, ENOMEDIUM, ...)
  PathNotFound,   // a folder part is missing or is not a folder (ENOENT on a parent, ENOTDIR)
  BadFileName,    // a name the system refuses (ENAMETOOLONG, EINVAL, EILSEQ, empty name)
  FileNotFound,   // the file is missing in an existing folder
  IsAFolder,      // the name is a folder, not a file
  AmbiguousCase,  // several names differ from it only in case, none matches exactly
  OtherFailure,   // anything else (no permission, a FIFO, socket or device, ...)
};

// Result of resolving and test-opening a file name.
struct FileLookup {
  FileCheck check = FileCheck::OtherFailure;
  std::string path;          // the path to open when check == Passed
  // The system's words where it gave some (strerror); "Not a regular file"
  // for a FIFO, socket or device; for AmbiguousCase the names that match,
  // e.g. "stars.csv, STARS.csv".
  std::string systemReason;
  int systemError = 0;  // the errno behind a failure, 0 where the refusal is the program's own
};

// Names are bytes as the system takes them (UTF-8 on disk); the dialogue
// converts its code-page-437 text before it asks.
//
// ResolveFileName: finds the entry a typed name means, without opening it.
// The exact name always wins; otherwise each component of the path is looked
// up exactly first, and when the exact name does not exist, a directory entry
// that matches it case-insensitively (ASCII letters only) is used; when
// several entries match and none exactly, the lookup fails with
// AmbiguousCase. Relative names start at the current working directory and
// stay relative in `path`. Passed means the entry exists (of any kind).
FileLookup ResolveFileName(const std::string& name);

// CheckFileForReading: ResolveFileName, then the file is opened for reading
// and closed again at once (nothing is read). The open never waits: it is
// non-blocking, and a name that is not a regular file is refused before it
// is opened: a folder with IsAFolder, a FIFO, socket or device with
// OtherFailure ("Not a regular file").
FileLookup CheckFileForReading(const std::string& name);

// The failure kind for an errno from looking up or opening a name.
// `finalComponent`: the error concerns the last component of the name
// (ENOENT is then FileNotFound, otherwise PathNotFound).
FileCheck ClassifyFileError(int systemError, bool finalComponent);

}  // namespace dravo
