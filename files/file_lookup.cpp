/*
 * Finds the file a typed name means and tests that it can be opened, answering with a FileLookup
 * that carries either a usable path or the kind and words of the failure. ResolveFileName tries
 * the name as typed, then walks it component by component, accepting a difference in ASCII case;
 * CheckFileForReading adds checks of the file's kind and a test open. The star-file versions run
 * one of these from the working folder and then below the folders StarDataFolders lists. A pass
 * describes the moment of the check, so a caller's later open can still fail.
 */
#include "files/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/ascii.h"

namespace dravo {
namespace {

constexpr const char* kNotRegular = "Not a regular file";

bool SameIgnoringCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (n != a.size()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

FileLookup Failed(FileCheck check, std::string reason) {
  FileLookup result;
  result.check = check;
  result.systemReason = std::move(reason);
  return result;
}

FileLookup FailedWithErrno(int err, bool finalComponent) {
  FileLookup result = Failed(ClassifyFileError(err, finalComponent), std::strerror(err));
  result.systemError = err;
  return result;
}

// Empty pieces are dropped, so "/data//x/" gives "data" and "x"; the caller has to put back the
// leading and the closing slash.
std::vector<std::string> SplitComponents(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (slash > start) parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Entries of `folder` that equal `component` apart from ASCII case.
// Returns false when the folder cannot be listed.
bool CaseVariants(const std::string& folder, const std::string& component,
                  std::vector<std::string>& found) {
  // The first component of a relative name comes with an empty folder, which means the working
  // folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(component, entry->d_name)) found.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

}  // namespace

FileCheck ClassifyFileError(int systemError, bool finalComponent) {
  switch (systemError) {
    case ENOENT:
      return finalComponent ? FileCheck::FileNotFound : FileCheck::PathNotFound;
    case ENOTDIR:
      // Something that is not a folder was used as one, so the fault lies in the path even when
      // the last component was being looked up.
      return FileCheck::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return FileCheck::BadFileName;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:  // a network or FUSE mount whose server is gone
      return FileCheck::DiskNotReady;
    case EISDIR:
      return FileCheck::IsAFolder;
    default:
      return FileCheck::OtherFailure;
  }
}

FileLookup ResolveFileName(const std::string& name) {
  if (name.empty()) return Failed(FileCheck::BadFileName, "Empty file name");
  // c_str() would end at the NUL, and a shorter name would be looked up instead.
  if (name.find('\0') != std::string::npos) return FailedWithErrno(EINVAL, true);

  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    FileLookup found;
    found.check = FileCheck::Passed;
    found.path = name;
    return found;
  }
  // Only a missing entry can be cured by another spelling; other errors, such as EACCES, are
  // reported at once.
  if (errno != ENOENT) return FailedWithErrno(errno, true);

  // Walk the components, taking a case variant where the exact one is missing.
  const std::vector<std::string> parts = SplitComponents(name);
  // `prefix` is the part already resolved, in the spelling found on disk and with a closing slash.
  // For "Data/Stars.csv" where the disk holds "data/stars.csv", it goes from empty to "data/", and
  // `candidate` ends as "data/stars.csv".
  std::string prefix = name[0] == '/' ? "/" : "";
  std::string candidate = prefix;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    candidate = prefix + part;
    // The dot names have no case to vary, so they are appended untested; the stat after the loop
    // covers them.
    if (part != "." && part != ".." && ::stat(candidate.c_str(), &st) != 0) {
      const int err = errno;
      if (err != ENOENT) return FailedWithErrno(err, last);
      std::vector<std::string> variants;
      // A folder that cannot be listed counts as one without a match, so the answer is a missing
      // file or path, not the listing's own error.
      if (!CaseVariants(prefix, part, variants) || variants.empty()) {
        return FailedWithErrno(ENOENT, last);
      }
      if (variants.size() > 1) {
        // readdir promises no order; sorting keeps the message the same from run to run.
        std::sort(variants.begin(), variants.end());
        std::string names;
        for (const std::string& v : variants) names += (names.empty() ? "" : ", ") + v;
        return Failed(FileCheck::AmbiguousCase, names);
      }
      candidate = prefix + variants.front();
    }
    prefix = candidate + "/";
  }
  // Splitting lost the closing slash. With it back, the stat below fails with ENOTDIR when the
  // entry is a regular file.
  if (name.back() == '/') candidate += '/';  // the name asks for a folder

  // A listed entry need not lead anywhere: a symbolic link to nothing appears in its folder and
  // matches its own name, yet stat gives ENOENT.
  if (::stat(candidate.c_str(), &st) != 0) return FailedWithErrno(errno, true);
  FileLookup found;
  found.check = FileCheck::Passed;
  found.path = candidate;
  return found;
}

FileLookup CheckFileForReading(const std::string& name) {
  FileLookup lookup = ResolveFileName(name);
  if (lookup.check != FileCheck::Passed) return lookup;

  // Writes the refusal into `lookup`. It is applied twice, to the entry before the open and to the
  // opened descriptor.
  auto refuseKind = [&](const struct stat& st) -> bool {
    if (S_ISDIR(st.st_mode)) {
      lookup.check = FileCheck::IsAFolder;
      lookup.systemReason = std::strerror(EISDIR);
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      lookup.check = FileCheck::OtherFailure;
      lookup.systemReason = kNotRegular;
      return true;
    }
    return false;
  };

  // Look before opening, so that no FIFO or device is ever opened.
  struct stat st {};
  if (::stat(lookup.path.c_str(), &st) != 0) return FailedWithErrno(errno, true);
  if (refuseKind(st)) return lookup;

  // Should a FIFO take the file's place after the look, O_NONBLOCK keeps the open from waiting for
  // a writer; O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(lookup.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FailedWithErrno(errno, true);
  const bool statted = ::fstat(fd, &st) == 0;
  // Saved now because close() may change errno.
  const int err = errno;
  ::close(fd);
  if (!statted) return FailedWithErrno(err, true);
  if (refuseKind(st)) return lookup;  // replaced between the look and the open
  lookup.systemReason.clear();
  return lookup;
}

namespace {

// Where the shipped list was installed, as configured at build time.
#ifdef DRAVO_INSTALLED_DATA_DIR
constexpr const char* kInstalledDataFolder = DRAVO_INSTALLED_DATA_DIR;
#else
constexpr const char* kInstalledDataFolder = "";
#endif
// The same below the installation prefix, for a program installed under
// another prefix than the one it was built for (<prefix>/bin/dravonelle).
#ifdef DRAVO_DATA_DIR_IN_PREFIX
constexpr const char* kDataFolderInPrefix = DRAVO_DATA_DIR_IN_PREFIX;
#else
constexpr const char* kDataFolderInPrefix = "";
#endif
// Starts with a slash because it is appended straight to a base folder.
constexpr const char* kDataFolderName = "/dravonelle";

// <prefix>/<share>/dravonelle for the prefix the running program sits in.
std::string DataFolderBesideProgram() {
  if (*kDataFolderInPrefix == '\0') return "";
  char exe[4096];
  // readlink writes no terminating NUL, so the returned length is what bounds the string.
  const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return "";
  std::string path(exe, static_cast<std::size_t>(length));
  for (int up = 0; up < 2; ++up) {  // the program's name, then bin/
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    path.resize(slash);
  }
  // A program at /opt/bin/dravonelle leaves "/opt" in `path`, so the result is the configured
  // folder below /opt.
  return path + "/" + kDataFolderInPrefix;
}

bool NotFound(FileCheck check) { return check == FileCheck::FileNotFound || check == FileCheck::PathNotFound; }

FileLookup LookInStarDataFolders(const std::string& name, FileLookup (*look)(const std::string&)) {
  FileLookup here = look(name);
  // Other outcomes than a missing file or path end the search: a folder or an ambiguous name found
  // here is reported, not passed over for a file elsewhere.
  if (!NotFound(here.check) || name.empty() || name[0] == '/') return here;
  for (const std::string& folder : StarDataFolders()) {
    FileLookup there = look(folder + "/" + name);
    // Failures below a data folder are dropped, even an AmbiguousCase, and the next folder is
    // tried.
    if (there.check == FileCheck::Passed) return there;
  }
  return here;
}

}  // namespace

std::vector<std::string> StarDataFolders() {
  std::vector<std::string> folders;
  auto add = [&](const std::string& folder) {
    // The first mention keeps its place, so a folder reached by two routes is searched once. Paths
    // are compared as text, and two spellings of one folder both stay.
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  };
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is passed over in favour of HOME, so the user's data folder does not
  // shift with the working folder.
  if (dataHome != nullptr && dataHome[0] == '/') {
    add(std::string(dataHome) + kDataFolderName);
  } else if (home != nullptr && home[0] == '/') {
    add(std::string(home) + "/.local/share" + kDataFolderName);
  }
  add(kInstalledDataFolder);
  add(DataFolderBesideProgram());
  return folders;
}

FileLookup CheckStarFileForReading(const std::string& name) {
  return LookInStarDataFolders(name, CheckFileForReading);
}

FileLookup ResolveStarFileName(const std::string& name) { return LookInStarDataFolders(name, ResolveFileName); }

}  // namespace dravo
