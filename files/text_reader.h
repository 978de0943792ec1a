#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/read_failure.h"

namespace dravo {

// A text file opened for sequential reading, held in memory, with the
// system's line and item rules. A 1Ah byte ends the file: it and everything
// after it are never delivered. NUL bytes are dropped wherever they stand
// and are invisible to the line-end rules (CR NUL LF is a CR LF), though a
// NUL still counts as a byte for the end-of-file test.
class TextReader {
 public:
  explicit TextReader(std::string bytes);

  // End-of-file test: true when no further byte can be read (physical end,
  // or the next byte is 1Ah).
  bool AtEnd() const;

  // LineReader: one whole line. CR ends it (a LF right after the CR is
  // consumed too); LF belongs to the line, as does the one CR right after a
  // LF or run of LFs (LF CR CR: the second CR ends the line); NUL bytes
  // dropped; the end of the file also ends the line. Fails with
  // InputPastEnd when no byte can be read.
  std::optional<std::string> ReadLine(ReadFailure& failure);

  // ItemReader, text item. Spaces skipped; fails with InputPastEnd when the
  // file ends before the item begins.
  //  Quoted: every byte up to the next double quote (commas and line ends
  //  included) or the end of the file; then spaces skipped, and a comma, or
  //  a CR with a LF right after it, consumed.
  //  Unquoted: up to a comma or CR (consumed, with a LF right after the CR)
  //  or the end of the file; LFs dropped, a CR right after LFs dropped
  //  without ending the item; leading spaces and tabs and trailing spaces
  //  removed.
  std::optional<std::string> ReadTextItem(ReadFailure& failure);

  // ItemReader, number item: spaces skipped (InputPastEnd when the file ends
  // first), then the text up to a comma, space or CR, converted by
  // ValueOfText. A comma or CR (LF) terminator is consumed; after a space,
  // further spaces, then one comma or CR (LF). A LF stays in the text; a CR
  // right after LFs is dropped without ending the item. Fails with
  // InputPastEnd or Overflow.
  std::optional<double> ReadNumberItem(ReadFailure& failure);

  // 1-based line number of the next byte to be read: one more than the
  // number of CRs consumed so far as line ends (by a line, an item
  // terminator, or inside a quoted item).
  std::size_t LineNumber() const;
  // Bytes consumed so far.
  std::size_t Position() const { return pos_; }

 private:
  // Consumes the LF right after a CR that ended a line or an item (NULs in
  // between are dropped), and counts the line.
  void FinishLineEnd();
  // The item after its opening quote, up to the closing one (and the comma
  // or line end after it), and an unquoted item, trimmed.
  std::string ReadQuotedItem();
  std::string ReadUnquotedItem();

  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t line_ = 1;
  std::string numberText_;  // reused by ReadNumberItem: no allocation per item
};

// The line ends of a file as written. A file with no CR byte at all could
// never be read under the CR rule, so its LFs are taken as its line ends.
enum class LineEnds {
  kCarriageReturn,  // every LF follows a CR (or there is no LF): read as it is
  kLineFeedAlone,   // LFs and no CR at all: every LF is a line end
  kMixed,           // CRs, and LFs standing alone too: read under the CR rule
};
LineEnds LineEndsOf(std::string_view bytes);

// The bytes as the TextReader rules expect them: for kLineFeedAlone every LF
// becomes CR LF (so lines are counted and ended as the file shows them);
// any other file comes back unchanged.
std::string WithReadableLineEnds(std::string bytes);

// A file saved as UTF-8 by an editor of today, brought to the program's
// code page 437: when the whole of `bytes` is valid UTF-8 and holds at least
// one multi-byte sequence, each sequence becomes its code-page-437 byte, or
// '?' where the code page has none (or only a control glyph; Greek beta and
// mu take the sharp s and micro sign that served for them); a byte-order
// mark at the start is dropped. Any other file comes back unchanged.
std::string Utf8ToCp437IfUtf8(std::string bytes);

// Why ReadWholeFile failed: CannotOpen (the open, or the file is not a
// regular file) or ReadError, with the system's errno (0 where the refusal
// is the program's own) and words (strerror, e.g. "No such file or
// directory").
struct FileReadError {
  ReadFailure failure = ReadFailure::CannotOpen;
  int systemError = 0;
  std::string systemReason;
};

// Reads a whole regular file into memory. The open never waits: a FIFO,
// socket or device is refused ("Not a regular file"), a folder is refused
// with "Is a directory". Files above `maxBytes` (1 GiB unless told) are
// refused ("File too large", EFBIG) before anything is read.
std::optional<std::string> ReadWholeFile(const std::string& path, FileReadError& error,
                                         std::size_t maxBytes = std::size_t{1} << 30);

// Same, giving only the system's words.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& systemReason);

}  // namespace dravo
