#pragma once

// The limits every input of a calculation is held to, the same whichever
// way it comes: the star file, a catalogue or standard input. Each is
// counted while it is read and refused at the first byte or star beyond,
// so that memory grows with what was read and never past what the limits
// allow. The limits follow the memory the program may use (its budget):
// an input's text may take an eighth of it, and its stars a quarter at
// kBytesPerInputStar each, so that the text, the stars made from it and
// the search after them fit together. The one place these values are set;
// the messages that quote them are made from them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dravo {

// The fields of one CSV record that are kept; a wider record is counted,
// and its fields beyond these only looked at (a line of commas costs no
// memory per comma).
inline constexpr std::size_t kMaxCsvFieldsKept = 4096;

// The memory one star of an input takes at the most through a calculation,
// bytes: its entry with its name (some 200), a catalogue's row on the way
// to it (some 250), its extras for the search (some 120), its name again in
// the table of events and its line number, with room for the allocator.
inline constexpr std::size_t kBytesPerInputStar = 1024;

// Never fewer than these, however small the budget: the shipped list and
// the tests' files always fit.
inline constexpr std::size_t kFewestInputBytes = std::size_t{4} << 20;  // 4 MiB
inline constexpr std::size_t kFewestInputStars = 10'000;

// The environment variable that sets the memory budget below the machine's
// (the tests' small limits): bytes, or a whole number of K, M or G
// (binary: 1024, 1024^2, 1024^3), as in "512M". Any other text is ignored.
inline constexpr const char* kMemoryVariable = "DRAVO_MEMORY";

// The memory of the machine, bytes: its physical memory, or the limit of
// the control group the program runs in where that is lower; 0 when
// neither can be read.
std::size_t MachineMemoryBytes();

// "512M" and the like as DRAVO_MEMORY reads it: bytes, or nullopt for a
// text of no such form (or 0).
std::optional<std::size_t> ParseMemorySize(std::string_view text);

// The memory the program may use, bytes: the machine's (MachineMemoryBytes),
// or less where the address space is limited (RLIMIT_AS, as `ulimit -v` and
// `prlimit --as` set it) or DRAVO_MEMORY says less; the lowest of them, 0
// when none is known. Worked out once.
std::size_t MemoryBudgetBytes();

// The limits of every input for a budget of `budgetBytes` (0: unknown, the
// limits of a budget of 8 GiB).
struct InputLimits {
  std::size_t bytes = 0;  // the largest input read
  std::size_t stars = 0;  // the most stars kept from one input
};
InputLimits InputLimitsFor(std::size_t budgetBytes);

// The limits of this run: InputLimitsFor(MemoryBudgetBytes()).
InputLimits MachineInputLimits();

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
// `maxBytes` (0: this run's input limit); the string grows with what
// arrives, never ahead of it by more than a block.
StreamRead ReadStreamBounded(int fd, std::size_t maxBytes = 0);

}  // namespace dravo
