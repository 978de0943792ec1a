#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/read_failure.h"

namespace dravo {

// A text file opened for sequential reading, held in memory, with the
// system's line and item rules. A 1Ah byte ends the file: it and everything
// after it are never delivered. Lines are counted from 1 for messages.
class TextReader {
 public:
  explicit TextReader(std::string bytes);

  // End-of-file test: true when no further byte can be read (physical end,
  // or the next byte is 1Ah).
  bool AtEnd() const;

  // LineReader: one whole line. CR ends it (a LF right after the CR is
  // consumed too); LF belongs to the line, as does the one CR right after a
  // LF or run of LFs; NUL bytes dropped. Fails with InputPastEnd when no byte
  // can be read.
  std::optional<std::string> ReadLine(ReadFailure& failure);

  // ItemReader, text item: quoted or unquoted, blank and comma rules.
  std::optional<std::string> ReadTextItem(ReadFailure& failure);

  // ItemReader, number item: runs to a comma, space or CR; converted by
  // ValueOfText. Fails with InputPastEnd or Overflow.
  std::optional<double> ReadNumberItem(ReadFailure& failure);

  // 1-based line number of the next byte to be read (counting CR and CR LF
  // line ends as the LineReader does).
  std::size_t LineNumber() const;

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t line_ = 1;
};

// Reads a whole file into memory. On failure returns nullopt and sets
// `systemReason` to the system's own words (strerror), e.g. "No such file or
// directory".
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& systemReason);

}  // namespace dravo
