/*
 * Turns listing data into a CUPS print job.
 */
#include "app/print_port.h"

#include "predict/printed_report.h"

namespace dravo {

bool CupsPrintPort::Print(const ListingData& data, std::string& failure) {
  PrintReport(printer_, data);
  // Only Send can set failure.
  return printer_.Send(failure);
}

}  // namespace dravo
