#pragma once

// The limits every input of a calculation is held to, the same whichever
// way it comes: the star file, a catalogue or standard input. Each is
// counted while it is read and refused at the first byte or star beyond,
// so that memory grows with what was read (a few bytes per byte of input,
// a hundred or so per star) and never past what the limits allow. The one
// place these values are set; the messages that quote them are made from
// them.

#include <cstddef>
#include <optional>
#include <string>

namespace dravo {

// The largest input read: 256 MiB.
inline constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;
// The most stars kept from one input.
inline constexpr std::size_t kMaxInputStars = 1'000'000;
// The fields of one CSV record that are kept; a wider record is counted,
// and its fields beyond these only looked at (a line of commas costs no
// memory per comma).
inline constexpr std::size_t kMaxCsvFieldsKept = 4096;

// The memory of the machine, bytes: its physical memory, or the limit of
// the control group the program runs in where that is lower; 0 when
// neither can be read.
std::size_t MachineMemoryBytes();

// "256 MB": a byte count in whole mebibytes as the messages write it (or
// "N bytes" when it is not a whole number of them).
std::string SizeText(std::size_t bytes);

// What reading a stream to its end gave.
struct StreamRead {
  std::optional<std::string> bytes;  // absent: too large, or the read failed
  bool tooLarge = false;             // more than the limit: reading stopped at the first byte beyond
  int systemError = 0;               // the read's errno when it failed
};

// Reads descriptor `fd` (standard input, a pipe) to its end, at most
// `maxBytes`; the string grows with what arrives, never ahead of it by
// more than a block.
StreamRead ReadStreamBounded(int fd, std::size_t maxBytes = kMaxInputBytes);

}  // namespace dravo
