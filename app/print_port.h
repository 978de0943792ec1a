#pragma once

#include <string>

#include "predict/cups_printer.h"
#include "predict/listing.h"

namespace dravo {

// Where the printed report goes. The program sets the line width once at
// start; Print sends one whole report.
class PrintPort {
 public:
  virtual ~PrintPort() = default;
  // Lines of up to `width` characters are never broken.
  virtual void SetPrinterWidth(int width) = 0;
  // Prints the report of `data`; false with `failure` saying what failed
  // (the printer's own words where it gives them).
  virtual bool Print(const ListingData& data, std::string& failure) = 0;
};

// The user's default CUPS destination: the report as one plain-text job.
class CupsPrintPort final : public PrintPort {
 public:
  void SetPrinterWidth(int width) override { printer_.SetPrinterWidth(width); }
  bool Print(const ListingData& data, std::string& failure) override;

 private:
  CupsPrinter printer_;
};

}  // namespace dravo
