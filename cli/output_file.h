#pragma once

#include <string>

namespace dravo {

// WriteOutputFile: `bytes` into `path` through a new temporary file beside
// it (created exclusively, written, flushed to disk) that is renamed over
// `path` only when complete, so `path` is never half-written and a failure
// leaves no file behind. The new file gets 0666 less the umask, or the mode
// of the file it replaces. False with `reason` (the system's words) on
// failure.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& reason);

// WriteStandardOutput: all of `bytes` to standard output; false with
// `reason` when it cannot be written (a closed pipe, a full disk).
bool WriteStandardOutput(const std::string& bytes, std::string& reason);

}  // namespace dravo
