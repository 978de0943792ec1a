/*
 * Runs the status row and the Esc check of a long calculation, without a thread of its own. The
 * calculation calls Read or Update as it goes; both hand Tick a lambda that makes their text, and
 * Tick decides by the clock whether to draw and whether to read keys. Esc only sets a flag, which
 * the calculation has to ask for through Cancelled.
 */
#include "app/calculation_watch.h"

#include "app/console/console.h"
#include "report/progress_text.h"

namespace dravo {
namespace {

constexpr char kEscape = 27;
// The status row in the parameter screen's colours, one short of the last
// column so that writing it never moves the cursor to the next row.
constexpr int kStatusForeground = kBrightWhite;
constexpr int kStatusBackground = kBlue;
constexpr std::size_t kStatusWidth = kScreenColumns - 1;

}  // namespace

CalculationWatch::CalculationWatch(Console& console, int row)
    : console_(console), row_(row), start_(Clock::now()) {}

template <typename MakeText>
void CalculationWatch::Tick(MakeText makeText) {
  const Clock::time_point now = Clock::now();
  if (now - start_ < kStatusDelay) return;
  if (!drawn_ || now - lastDraw_ >= kRedrawInterval) {
    std::string text = makeText();
    // Pads or cuts to 79 columns, so a shorter text leaves no tail of a longer one.
    text.resize(kStatusWidth, ' ');
    console_.MoveCursor(row_, 1);
    console_.SetColors(kStatusForeground, kStatusBackground);
    console_.WriteText(text);
    console_.MoveCursor(row_, 1);
    lastDraw_ = now;
    drawn_ = true;
    console_.Device().Paint(console_.Screen());
  }
  if (now - lastKeys_ < kKeyInterval) return;
  lastKeys_ = now;
  // Reads the device itself: PollKey would take back the keys KeepKey queues here, and the loop
  // would not end.
  for (std::string key = console_.Device().ReadKey(false); !key.empty();
       key = console_.Device().ReadKey(false)) {
    if (key == std::string(1, kEscape)) {
      cancelled_ = true;
    } else if (!cancelled_) {
      console_.KeepKey(std::move(key));
    }
  }
}

void CalculationWatch::Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) {
  Tick([&] { return ReadingProgressText(starsRead, bytesRead, bytesTotal); });
}

void CalculationWatch::Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) {
  Tick([&] { return SearchProgressText(starsDone, starsTotal, minimaFound); });
}

// Changes the model only; the blank row shows at the next paint.
void CalculationWatch::ClearStatus() {
  if (!drawn_) return;
  console_.MoveCursor(row_, 1);
  console_.SetColors(kStatusBackground, kStatusBackground);
  console_.WriteText(std::string(kStatusWidth, ' '));
  console_.MoveCursor(row_, 1);
  drawn_ = false;
}

}  // namespace dravo
