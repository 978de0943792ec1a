// The command line's exit statuses are written once: `predict --help`, the
// manual page and the README give the same line, made from one table.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/exit_status_text.h"
#include "cli_runner.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

// The words of `text`, each once separated by a single blank, without the
// manual page's escapes.
std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST(ExitStatuses, HelpManualPageAndReadmeGiveTheOneTable) {
  const std::string line = kExitStatusText;
  ASSERT_NE(line.find("130 Ctrl-C"), std::string::npos);
  testing::TempFolder folder;
  const testing::CliRun help = testing::RunCli(folder.Path(), {"predict", "--help"});
  ASSERT_EQ(help.status, 0);
  const std::string sources[] = {
      help.out,
      testing::ReadFile(std::string(DRAVO_BINARY_DIR_PATH) + "/docs/dravonelle.1"),
      testing::ReadFile(std::string(DRAVO_SOURCE_DIR_PATH) + "/README.md"),
  };
  for (const std::string& source : sources) {
    EXPECT_NE(Words(source).find(line), std::string::npos) << source.substr(0, 200);
  }
}

}  // namespace
}  // namespace dravo
