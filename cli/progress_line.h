#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "files/star_file.h"
#include "predict/search_progress.h"
#include "report/progress_text.h"
#include "session/observing_run.h"

namespace dravo {

// The command line's progress: one line on standard error, shown only when
// standard error is a terminal and the calculation has run for a second,
// redrawn a few times a second and erased at the end; never in a pipe or a
// file. Ctrl-C (SIGINT) while it lives asks the calculation to stop; a
// watchdog thread ends the program itself (removing any temporary output
// file, status 130) when the calculation has not taken the stop within
// kStopWithin, and keeps the line moving through a long stage.
class ProgressLine final : public StarFileProgress, public SearchProgress, public ExtrasProgress {
 public:
  explicit ProgressLine(bool quiet);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) override;
  void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) override;
  void MoonDone(std::size_t done, std::size_t total) override;
  void Slice(std::size_t firstNight, std::size_t lastNight, std::size_t nights, std::size_t minimaBefore) override;
  bool Cancelled() override;
  void NightsDone(std::size_t done, std::size_t total) override;
  // Another stage in its own words ("Writing minima.json...").
  void Stage(const std::string& text);
  // Erases the line if it was shown.
  void Erase();
  // Whether Ctrl-C came.
  static bool Interrupted();
  // The calculation takes the stop on itself (true), or has learnt that the
  // watchdog is ending the program (false: it must do nothing more). Also
  // called once the output is in place, so that a late Ctrl-C ends nothing.
  static bool ClaimStop();

 private:
  void Show(const std::string& text);
  void Watch();
  bool enabled_ = false;
  bool shown_ = false;
  double started_ = 0;    // seconds on the steady clock
  double lastDrawn_ = 0;
  std::mutex drawing_;    // the line is drawn by the calculation and the watchdog
  std::string lastText_;
  std::optional<SliceShown> slice_;  // set between a sliced run's searches
  std::thread watchdog_;
};

}  // namespace dravo
