// Parts made in threads, written in order.

#include "report/ordered_parts.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "predict/thread_run.h"

namespace dravo {
namespace {

// A part's text and whether it is ready to write, on a cache line of its
// own: the thread making it writes its length at every append, which must
// not slow the threads making its neighbours.
struct alignas(64) PartText {
  std::string text;
  bool made = false;
};

// What the threads share: the parts' texts in a ring, which is made next,
// which is written next.
struct Shared {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<PartText> texts;  // part k in texts[k % size]
  std::size_t nextToMake = 0, nextToWrite = 0;
  bool writing = false, stopped = false;
  std::exception_ptr failure;
};

// One thread's share: write the next part when it is made and no one else
// writes, else make the next part when the ring has room, else wait. A
// thread waits only while the ring is full or every part is taken; then the
// part to write next is being made or written by another, which goes on to
// write it and what follows, so no wake-up is needed but for a free slot.
void TakeTurns(Shared& s, std::size_t parts, const MakePart& make, const WritePart& write) {
  const std::size_t ring = s.texts.size();
  std::unique_lock<std::mutex> hold(s.lock);
  while (!s.stopped && s.nextToWrite < parts) {
    if (!s.writing && s.texts[s.nextToWrite % ring].made) {
      const std::size_t k = s.nextToWrite;
      s.writing = true;
      hold.unlock();
      bool going = false;
      std::exception_ptr failure;
      try {
        going = write(s.texts[k % ring].text);
      } catch (...) {
        failure = std::current_exception();
      }
      hold.lock();
      s.texts[k % ring].made = false;
      s.writing = false;
      ++s.nextToWrite;
      if (failure && !s.failure) s.failure = failure;
      if (!going) s.stopped = true;
      // A slot of the ring is free: one waiting thread can make a part. (A
      // part made needs no one woken: its maker writes it when it is next.)
      if (s.stopped) {
        s.changed.notify_all();
      } else {
        s.changed.notify_one();
      }
    } else if (s.nextToMake < parts && s.nextToMake < s.nextToWrite + ring) {
      const std::size_t k = s.nextToMake++;
      hold.unlock();
      std::string& text = s.texts[k % ring].text;
      std::exception_ptr failure;
      try {
        text.clear();
        make(k, text);
      } catch (...) {
        failure = std::current_exception();
      }
      hold.lock();
      s.texts[k % ring].made = true;
      if (failure) {
        if (!s.failure) s.failure = failure;
        s.stopped = true;
        s.changed.notify_all();
      }
    } else {
      s.changed.wait(hold);
    }
  }
  s.changed.notify_all();
}

}  // namespace

bool WriteInOrder(std::size_t parts, unsigned jobs, const MakePart& make, const WritePart& write,
                  std::size_t aheadPerThread) {
  const unsigned threads =
      static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(JobCount(jobs), parts)));
  Shared s;
  s.texts.resize(std::max<std::size_t>(1, aheadPerThread) * threads);
  RunOnThreads(threads, [&] { TakeTurns(s, parts, make, write); });
  if (s.failure) std::rethrow_exception(s.failure);
  return !s.stopped;
}

}  // namespace dravo
