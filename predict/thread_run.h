#pragma once

// Work spread over threads, done with fewer when the system will not start
// as many (a process limit, no memory for a thread's stack): the result is
// the same, only slower.

#include <cstddef>
#include <functional>

namespace dravo {

// Told when fewer threads could be started than were asked for.
using ThreadShortfallHandler = void (*)(unsigned asked, unsigned started);
// The handler for the whole program (null: nothing told). Set once, before
// any work starts.
void SetThreadShortfallHandler(ThreadShortfallHandler handler);

// The number of threads `jobs` asks for: jobs itself, or for 0 one per core
// of the machine (1 when the machine does not say).
unsigned JobCount(unsigned jobs);

// Runs `task` on `threads` threads at once, the calling thread among them;
// a thread the system refuses (std::system_error) is done without, so the
// task runs on as many as started, one (the caller) at least. `task` must
// share its work among however many run it. An exception thrown by `task`
// in any thread (std::bad_alloc) is thrown again here once every thread
// has ended.
void RunOnThreads(unsigned threads, const std::function<void()>& task);

// Runs part(k) once for each k in 0..parts-1, on up to `threads` threads
// (RunOnThreads), the parts taken in turn.
void RunParts(std::size_t parts, unsigned threads, const std::function<void(std::size_t)>& part);

// The pages of `bytes` bytes of fresh storage at `storage` first touched
// (a byte of each set to 0) on up to `threads` threads: a vector then made
// in it on one thread takes no page fault there (one every 4 KiB, which on
// a table of hundreds of megabytes costs more than writing it).
void TouchPages(void* storage, std::size_t bytes, unsigned threads);

// The pages wholly inside [storage, storage + bytes) given back to the
// system on up to `threads` threads before the storage is freed (what they
// held is dropped: read again, they are zeros). Freeing a large block
// unmaps it page by page on the freeing thread alone while the others
// wait; given back first, it is unmapped at once. Blocks under 16 MiB are
// left to the freeing.
void ReleasePages(void* storage, std::size_t bytes, unsigned threads);

}  // namespace dravo
