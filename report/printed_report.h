#pragma once

#include <cstddef>
#include <string>

#include "report/ordered_parts.h"
#include "report/report_data.h"

namespace dravo {

// What the report is written to, line by line: code-page-437 text.
class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  virtual void Write(const std::string& text) = 0;
  virtual void WriteBlanks(int count) { Write(std::string(static_cast<std::size_t>(count), ' ')); }
  virtual void EndLine() = 0;
};

// PrintReport: the report with the five-blank margin, no colours, no
// paging, every event even when Numdays is 1, no page feed.
void PrintReport(LinePrinter& printer, const ReportData& data);

// The report's text, code page 437, with "\n" line ends (what a LinePrinter
// collecting the lines would hold): what goes to the printer.
std::string ReportText(const ReportData& data);

// WriteReportText: the same text given to `write` in parts of `partSlots`
// slots each, made on up to `jobs` threads and written in order; each part
// in UTF-8 (Cp437ToUtf8, line ends kept) when `utf8`. False when `write`
// stopped it.
// Slots per part by default: some 40 kilobytes of text; up to 16 parts per
// thread wait in memory (some ten megabytes on 15 threads), so that a
// thread held up for a time slice does not hold up the others.
inline constexpr std::size_t kReportPartSlots = 512;
inline constexpr std::size_t kReportPartsAhead = 16;
bool WriteReportText(const ReportData& data, unsigned jobs, bool utf8, const WritePart& write,
                     std::size_t partSlots = kReportPartSlots);

}  // namespace dravo
