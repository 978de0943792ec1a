#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "files/star_file.h"
#include "predict/search_progress.h"

namespace dravo {

class Console;

// Watches a calculation that runs on the dialogue's own thread: once it has
// taken longer than kStatusDelay, a status row at `row` (the row below the
// last parameter row) says what is happening and how far, redrawn a few
// times a second, and the keyboard is looked at between stars and now and
// then inside a long one, so that Esc stops it. Other keys typed meanwhile
// are kept for the questions that follow. A quick calculation draws nothing
// and reads no key.
class CalculationWatch final : public StarFileProgress, public SearchProgress {
 public:
  static constexpr std::chrono::milliseconds kStatusDelay{500};
  static constexpr std::chrono::milliseconds kRedrawInterval{250};
  static constexpr std::chrono::milliseconds kKeyInterval{50};

  CalculationWatch(Console& console, int row);

  // StarFileProgress
  void Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) override;
  // SearchProgress
  void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) override;
  bool Cancelled() override { return cancelled_; }

  // Blanks the status row if it was drawn (the cursor goes back to its
  // start, where the next message is written).
  void ClearStatus();

 private:
  using Clock = std::chrono::steady_clock;
  // Draws `text` when due and looks at the keys; `text` is made only then.
  template <typename MakeText>
  void Tick(MakeText makeText);

  Console& console_;
  int row_;
  Clock::time_point start_;
  Clock::time_point lastDraw_{};
  Clock::time_point lastKeys_{};
  bool drawn_ = false;
  bool cancelled_ = false;
};

}  // namespace dravo
