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
  OtherFailure,   // anything else (no permission, ...)
};

// Result of resolving and test-opening a file name.
struct FileLookup {
  FileCheck check = FileCheck::OtherFailure;
  std::string path;          // the path to open when check == Passed
  std::string systemReason;  // strerror text where the system gave one
};

// ResolveFileName: finds the file a typed name means. Each component of the
// path is looked up exactly first; when the exact name does not exist, a
// directory entry that matches it case-insensitively (ASCII letters) is used;
// when several entries match and none exactly, the lookup fails with
// AmbiguousCase. Relative names start at the current working directory.
// The file is opened for reading and closed again (nothing is read).
FileLookup CheckFileForReading(const std::string& name);

}  // namespace dravo
