#pragma once

#include <string>
#include <vector>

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

// The folders a star-file name is looked for in when it is relative and not
// found from the working folder, in this order: the user's data folder
// ($XDG_DATA_HOME/dravonelle, else ~/.local/share/dravonelle), then the
// installed data folder (<prefix>/share/dravonelle as built, and the one
// beside the running program's bin/ folder when it was installed under
// another prefix). Folders that cannot be named (no HOME) are left out.
std::vector<std::string> StarDataFolders();

// CheckFileForReading for a star file: a relative name that is not found
// (FileNotFound or PathNotFound) is looked for in each StarDataFolders()
// folder in turn, and the first that passes is taken (its `path` names the
// folder); when none does, the working folder's answer stands.
FileLookup CheckStarFileForReading(const std::string& name);
// The same with ResolveFileName (no test open), for the star file's reader.
FileLookup ResolveStarFileName(const std::string& name);

// The failure kind for an errno from looking up or opening a name.
// `finalComponent`: the error concerns the last component of the name
// (ENOENT is then FileNotFound, otherwise PathNotFound).
FileCheck ClassifyFileError(int systemError, bool finalComponent);

}  // namespace dravo
