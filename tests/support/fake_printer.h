#pragma once

// A printer for tests and fuzzing: records what it was given and fails on
// request with a message of its own.

#include <string>

#include "printing/printer.h"

namespace dravo::testing {

class FakePrinter : public Printer {
 public:
  void SetPrinterWidth(int value) override { width = value; }
  PrintFailure Print(const std::string& text) override {
    ++prints;
    last = text;
    PrintFailure outcome;
    if (!works) {
      outcome.kind = PrintFailureKind::Other;
      outcome.reason = failure;
    }
    return outcome;
  }
  int width = 0;
  int prints = 0;
  std::string last;  // the last text printed
  bool works = true;
  std::string failure = "No default destination";
};

}  // namespace dravo::testing
