// Threads started as far as the system allows, exceptions carried home.

#include "predict/thread_run.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace dravo {
namespace {

// Runs one task on the calling thread and on as many others as start, and holds the first
// exception until all have joined. RunParts adds a shared counter from which those threads draw
// their indexes.
std::atomic<ThreadShortfallHandler> g_shortfall{nullptr};

}  // namespace

void SetThreadShortfallHandler(ThreadShortfallHandler handler) { g_shortfall = handler; }

void RunOnThreads(unsigned threads, const std::function<void()>& task) {
  std::mutex failedLock;
  std::exception_ptr failed;
  // An exception leaving a std::thread's function would end the program, so it is caught here;
  // later ones are dropped.
  const auto guarded = [&] {
    try {
      task();
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failedLock);
      if (!failed) failed = std::current_exception();
    }
  };
  std::vector<std::thread> started;
  try {
    // The caller counts as one thread; the test keeps 0 - 1 from wrapping round.
    started.reserve(threads > 1 ? threads - 1 : 0);
    for (unsigned k = 1; k < threads; ++k) started.emplace_back(guarded);
  } catch (const std::system_error&) {
    // Fewer threads, the same work.
  } catch (const std::bad_alloc&) {
  }
  const auto running = static_cast<unsigned>(started.size() + 1);
  if (threads > 1 && running < threads) {
    if (const ThreadShortfallHandler told = g_shortfall.load()) told(threads, running);
  }
  // Guarded here too: an exception passing the joins would destroy joinable threads, which calls
  // std::terminate.
  guarded();
  for (std::thread& thread : started) thread.join();
  if (failed) std::rethrow_exception(failed);
}

void RunParts(std::size_t parts, unsigned threads, const std::function<void(std::size_t)>& part) {
  std::atomic<std::size_t> next{0};
  RunOnThreads(threads, [&] {
    // With 3 parts on 2 threads the counter ends at 5, each thread drawing one index too many to
    // stop. A throwing part ends only its own thread's loop.
    for (std::size_t k; (k = next.fetch_add(1)) < parts;) part(k);
  });
}

unsigned JobCount(unsigned jobs) {
  if (jobs != 0) return jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace dravo
