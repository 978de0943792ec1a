#pragma once

// Where the tests find the source tree (the shipped star list, the schemas):
// as the environment names it, else the tree these tests were built from.

#include <cstdlib>
#include <string>

namespace dravo::testing {

inline std::string SourceDir() {
  const char* dir = std::getenv("DRAVO_SOURCE_DIR");
  return dir != nullptr ? dir : DRAVO_SOURCE_DIR_PATH;
}

}  // namespace dravo::testing
