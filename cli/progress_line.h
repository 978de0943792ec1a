#pragma once

#include <string>

#include "files/star_file.h"
#include "predict/search_progress.h"
#include "session/observing_run.h"

namespace dravo {

// The command line's progress: one line on standard error, shown only when
// standard error is a terminal and the calculation has run for a second,
// redrawn a few times a second and erased at the end; never in a pipe or a
// file. Ctrl-C (SIGINT) while it lives asks the calculation to stop.
class ProgressLine final : public StarFileProgress, public SearchProgress, public ExtrasProgress {
 public:
  explicit ProgressLine(bool quiet);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) override;
  void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) override;
  void MoonDone(std::size_t done, std::size_t total) override;
  bool Cancelled() override;
  // Erases the line if it was shown.
  void Erase();
  // Whether Ctrl-C came.
  static bool Interrupted();

 private:
  void Show(const std::string& text);
  bool enabled_ = false;
  bool shown_ = false;
  double started_ = 0;    // seconds on the steady clock
  double lastDrawn_ = 0;
};

}  // namespace dravo
