// Fuzz target: standard input as the command line reads it: the stream
// read to its end under a limit, then the star file or catalogue reader.
//
// The first two bytes give the limit (1 to 65535 bytes, 0 for the run's own
// input limit); the rest is what
// arrives on a pipe. Checked: a stream within the limit comes back whole
// and exact, one byte beyond is refused as too large, never both; what
// was read goes through the star file reader and the catalogue reader (the
// two things `--stars -` and `--catalogue -` do) with the limits applied
// to star counts, each giving a table or a message that names the input.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/catalogue_file.h"
#include "files/input_limits.h"
#include "files/star_file.h"
#include "messages/describe_failure.h"
#include "messages/catalogue_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kPipeRoom = 60000;  // below the pipe's buffer: no writer thread needed
  if (size < 2 || size - 2 > kPipeRoom) return 0;
  const std::size_t limit = data[0] | std::size_t{data[1]} << 8;
  const std::string sent(reinterpret_cast<const char*>(data) + 2, size - 2);
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  if (!sent.empty() && write(ends[1], sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) std::abort();
  close(ends[1]);
  const dravo::StreamRead read = dravo::ReadStreamBounded(ends[0], limit);
  close(ends[0]);
  const std::size_t effective = limit == 0 ? dravo::MachineInputLimits().bytes : limit;
  if (read.tooLarge != (sent.size() > effective)) std::abort();
  if (read.tooLarge == read.bytes.has_value()) std::abort();
  if (!read.bytes) return 0;
  if (*read.bytes != sent) std::abort();

  const dravo::StarFileResult stars = dravo::ReadStarBytes(*read.bytes, "standard input");
  if (!stars.ok && dravo::DescribeStarFileError(stars.error).find("standard input") == std::string::npos) {
    std::abort();
  }
  if (stars.ok && stars.table.StarCount() > dravo::MachineInputLimits().stars) std::abort();

  dravo::CatalogueOptions options;
  options.maxStars = 1 + (limit & 7);
  const dravo::CatalogueResult catalogue = dravo::ReadCatalogueBytes(*read.bytes, options);
  if (catalogue.ok && catalogue.stars.size() > options.maxStars) std::abort();
  if (!catalogue.ok &&
      dravo::DescribeCatalogueError("standard input", catalogue.error).find("standard input") == std::string::npos) {
    std::abort();
  }
  return 0;
}
