#pragma once

// Large tables (the events, the sort's keys) on the system's large pages
// where it offers them: a table of tens of megabytes is otherwise touched
// in four-kilobyte pages, each first touch a fault of its own.

#include <cstddef>

namespace dravo {

// AdviseLargePages: asks the system to back the whole large pages inside
// [data, data + bytes), memory not yet touched, with large pages. Only a
// hint: nothing changes where the system has none or refuses, and memory
// below two large pages is left as it is.
void AdviseLargePages(void* data, std::size_t bytes);

}  // namespace dravo
