// Linked into every test executable: names the source tree, the build tree
// and the test fixtures through the environment (DRAVO_SOURCE_DIR,
// DRAVO_BINARY_DIR, DRAVO_TEST_DATA) before any test runs, unless the caller
// has set them already.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("DRAVO_SOURCE_DIR", DRAVO_SOURCE_DIR_PATH, 0);
    setenv("DRAVO_BINARY_DIR", DRAVO_BINARY_DIR_PATH, 0);
    setenv("DRAVO_TEST_DATA", DRAVO_SOURCE_DIR_PATH "/tests/data", 0);
  }
};

const TestEnvironment kTestEnvironment;

}  // namespace
