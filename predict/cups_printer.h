#pragma once

#include <string>

#include "predict/printed_report.h"

namespace dravo {

// A LinePrinter that collects the report and sends it as one plain-text job
// to the user's default CUPS destination (code page 437 converted to UTF-8).
// Its line width is 175 characters: lines up to that are never broken.
class CupsPrinter : public LinePrinter {
 public:
  CupsPrinter();
  void SetPrinterWidth(int width) { width_ = width; }
  int PrinterWidth() const { return width_; }

  void Write(const std::string& text) override;
  void EndLine() override;

  // Sends what was written as one job titled "Dravonelle". Returns true on
  // success; otherwise `failure` says what failed, in CUPS's own words where
  // it gives them. The collected text is cleared either way.
  bool Send(std::string& failure);

 private:
  std::string pending_;  // the current line
  std::string document_; // finished lines, code page 437, LF line ends
  int width_ = 175;
};

}  // namespace dravo
