#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

// How writing the output went.
enum class WriteOutcome {
  Written,
  Failed,   // `reason` holds the system's words
  Stopped,  // the stop test said stop before the output was complete
};

// WriteOutputFile: `bytes` into `path`.
//  - Symbolic links are followed to the file they name (a link to nothing
//    names the file to make); the links stay as they are.
//  - A regular file (or none) is replaced whole: a new temporary file in
//    the folder of the real path (created exclusively, written, flushed to
//    disk) is renamed over it only when complete, so the file is never
//    half-written and a failure leaves no temporary file. The new file
//    takes the owner, group and mode of the one it replaces as far as the
//    user may give them, else 0666 less the umask. SIGTERM, SIGHUP, SIGQUIT
//    and SIGPIPE while it exists remove it before the program ends. A
//    file with other hard links gets the complete temporary file copied
//    over it instead (room for it made sure of first, those signals held
//    back during the copy), so that every name of it keeps it.
//  - A device, FIFO or socket (and /dev/stdout or /proc/self/fd/N) is
//    written in place, never replaced or removed.
// `stopped` (optional) is asked between blocks and before the rename.
WriteOutcome WriteOutputFile(const std::string& path, const std::string& bytes, std::string& reason,
                             const std::function<bool()>& stopped = {});

// What writes an output's bytes into a descriptor, a block at a time,
// asking `stopped` (when set) between blocks: Written, Failed with
// `reason`, or Stopped.
using OutputWriter =
    std::function<WriteOutcome(int fd, std::string& reason, const std::function<bool()>& stopped)>;

// WriteOutputWith: WriteOutputFile with the bytes made by `writer` as they
// are written (an output larger than memory is never held whole).
WriteOutcome WriteOutputWith(const std::string& path, const OutputWriter& writer, std::string& reason,
                             const std::function<bool()>& stopped = {});

// The writer of `bytes` (which must outlive it).
OutputWriter BytesWriter(const std::string& bytes);

// Removes the temporary file being written, if there is one: for a stop
// that ends the program from elsewhere (the Ctrl-C watchdog). Safe in a
// signal handler and from any thread.
void RemoveTemporaryNow();

// WriteStandardOutput: all of `bytes` to standard output; false with
// `reason` when it cannot be written (a closed pipe, a full disk).
bool WriteStandardOutput(const std::string& bytes, std::string& reason);

// One file the run reads, by the role messages give it ("the catalogue").
struct NamedInput {
  std::string role;
  std::string path;         // empty for standard input
  bool standardInput = false;
};

// The role of the input that is the same file (same device and inode) as
// the regular file `output` names (links followed), if any. An output that
// does not exist yet, or is not a regular file, is no input's.
std::optional<std::string> InputAtOutput(const std::string& output, const std::vector<NamedInput>& inputs);

}  // namespace dravo
