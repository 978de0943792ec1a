#pragma once

#include <string>

#include <utility>

#include "printing/printer.h"

namespace dravo {

// The user's default CUPS destination (or a named one): the text as one
// plain-text job titled "Dravonelle" (code page 437 converted to UTF-8, LF
// line ends, no page feed).
//
// The server is the one libcups names (CUPS_SERVER, client.conf, or the
// local default), read afresh at every Print; the destination is the named
// one, else the user's default (LPDEST / PRINTER, lpoptions, or the
// server's default). The whole of Print waits on the server for 5 s at the
// most (connection and answers together): a server that takes the
// connection and never answers is told as such (NoAnswer). After the
// document is sent, Print watches the job, within the same 5 s and for up
// to 3 s, so that a job that fails at once is reported.
class CupsPrinter final : public Printer {
 public:
  CupsPrinter() = default;
  explicit CupsPrinter(std::string destination) : destination_(std::move(destination)) {}
  void SetPrinterWidth(int width) override { width_ = width; }
  int PrinterWidth() const { return width_; }

  // What Print would deliver for `text`: code page 437, the long lines
  // broken at the width, LF line ends (an unfinished last line is ended).
  std::string Document(const std::string& text) const;

  PrintFailure Print(const std::string& text) override;

 private:
  std::string destination_;  // empty: the default
  int width_ = 175;
};

}  // namespace dravo
