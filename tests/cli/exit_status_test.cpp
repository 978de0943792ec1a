// The exit statuses are written once: the command line's `predict --help`,
// manual page and README line, and the dialogue's manual page section and
// README table, each made from one table.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/dialogue_exit_statuses.h"
#include "cli/exit_statuses.h"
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

// The dialogue's statuses: the README's table is the one the manual page
// is made from, row for row.
TEST(ExitStatuses, ReadmeGivesTheDialoguesTable) {
  const std::string rows = kDialogueExitStatusRows;
  ASSERT_NE(rows.find("| 130 | Ctrl-C"), std::string::npos);
  const std::string readme =
      testing::ReadFile(std::string(DRAVO_SOURCE_DIR_PATH) + "/README.md");
  EXPECT_NE(readme.find("|---|---|\n" + rows), std::string::npos) << rows;
  const std::string manual =
      testing::ReadFile(std::string(DRAVO_BINARY_DIR_PATH) + "/docs/dravonelle.1");
  EXPECT_NE(manual.find(".SH EXIT STATUS\n.TP\n.B 0\nnormal end"), std::string::npos);
  EXPECT_EQ(manual.find("@DRAVO_"), std::string::npos);
}

}  // namespace
}  // namespace dravo
