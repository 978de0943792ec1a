#pragma once

#include <string>

#include "predict/printed_report.h"

namespace dravo {

// A LinePrinter that collects the report and sends it as one plain-text job
// to the user's default CUPS destination (code page 437 converted to UTF-8,
// LF line ends, no page feed).
//
// Line width: lines up to PrinterWidth characters (175 unless set otherwise)
// are never broken; a longer line is broken after every PrinterWidth
// characters, as a line printer of that width would. A width of 0 or less
// breaks nothing.
//
// The server is the one libcups names (CUPS_SERVER, client.conf, or the
// local default), read afresh at every Send; the destination is the user's
// default (LPDEST / PRINTER, lpoptions, or the server's default). Every wait
// on the server is bounded (a connection attempt 10 s, each answer 15 s);
// after the document is sent, Send watches the job for up to 3 s so that a
// job that fails at once is reported.
class CupsPrinter : public LinePrinter {
 public:
  CupsPrinter();
  void SetPrinterWidth(int width) { width_ = width; }
  int PrinterWidth() const { return width_; }

  void Write(const std::string& text) override;
  void EndLine() override;

  // What Send would deliver, code page 437 with LF line ends (an unfinished
  // last line is ended).
  std::string Document() const;

  // Sends what was written as one job titled "Dravonelle". Returns true on
  // success; otherwise `failure` says what failed, in CUPS's own words where
  // it gives them. The collected text is cleared either way. Nothing written
  // sends no job and succeeds.
  bool Send(std::string& failure);

 private:
  std::string pending_;  // the current line
  std::string document_; // finished lines, code page 437, LF line ends
  int width_ = 175;
};

}  // namespace dravo
