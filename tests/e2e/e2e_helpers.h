#pragma once

// Steps shared by the end-to-end runs of the whole program: starting it in a
// folder of its own, answering the parameter screen, paging through the
// listing. Every wait has a deadline; the program may be built with the
// sanitizers, so the deadlines are generous.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace dravo::test {

inline constexpr std::chrono::milliseconds kStep = 20s;  // one screen to appear

// Colours of the palette the checks name.
inline constexpr int kBlackColor = 0, kBlueColor = 1, kLightGreyColor = 7, kLightCyanColor = 11,
                     kLightRedColor = 12, kYellowColor = 14, kWhiteColor = 15;

// The labels of the nine prompted fields, in the order asked.
inline const std::vector<std::string>& FieldLabels() {
  static const std::vector<std::string> labels = {
      "LONGITUDE?", "LATITUDE?", "TIME ZONE?", "YEAR?", "MONTH?",
      "DAY?", "NUMDAYS?", "MaxSun?", "MinStar?"};
  return labels;
}

inline std::string SourceFile(const std::string& relative) {
  const char* root = std::getenv("DRAVO_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") + "/" + relative;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Pumps the program's output until `done` holds or `timeout` passes.
inline bool WaitUntil(PtySession& session, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = kStep) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    session.Pump(50ms);
  }
}

// The last row (1..25) holding `text`, 0 when none does.
inline int LastRowWith(const PtySession& session, const std::string& text) {
  for (int row = 25; row >= 1; --row) {
    if (session.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// Sends `keys` and waits until the screen has changed and settled again.
inline bool SendAndSettle(PtySession& session, const std::string& keys) {
  const std::string before = session.ScreenDump();
  session.SendKeys(keys);
  const bool changed = WaitUntil(session, [&] { return session.ScreenDump() != before; });
  session.WaitForQuiet(300ms, kStep);
  return changed;
}

// Starts the program in `folder` and leaves the introduction screen.
inline std::unique_ptr<PtySession> StartPastIntro(const TempFolder& folder,
                                                  std::map<std::string, std::string> environment = {}) {
  PtyOptions options;
  options.workingDirectory = folder.Path();
  options.environment = std::move(environment);
  auto session = std::make_unique<PtySession>(std::vector<std::string>{DravonelleBinary()}, options);
  EXPECT_TRUE(session->WaitForText("Press ANY KEY to continue.", kStep)) << session->ScreenDump();
  session->WaitForQuiet(300ms, kStep);
  session->SendKeys(" ");
  EXPECT_TRUE(session->WaitForText("Press <Rtn> to accept listed value.", kStep)) << session->ScreenDump();
  return session;
}

// Answers the nine fields ("" is Enter), each once its label is shown below
// the rows already answered.
inline void AnswerFields(PtySession& session, const std::vector<std::string>& answers) {
  for (std::size_t i = 0; i < FieldLabels().size(); ++i) {
    const std::string& label = FieldLabels()[i];
    const int row = 5 + static_cast<int>(i);
    ASSERT_TRUE(WaitUntil(session, [&] { return session.RowText(row).find(label) != std::string::npos; }))
        << label << " on row " << row << "\n" << session.ScreenDump();
    session.WaitForQuiet(100ms, kStep);
    session.SendKeys((i < answers.size() ? answers[i] : std::string()) + "\r");
  }
}

// Types a file name at the file prompt (the last one on the screen).
inline void AnswerFileName(PtySession& session, const std::string& answer) {
  ASSERT_TRUE(session.WaitForText("FILENAME OF STAR DATA?", kStep)) << session.ScreenDump();
  session.WaitForQuiet(200ms, kStep);
  session.SendKeys(answer + "\r");
}

// SecMin and the confirmation, each answered with one key.
inline void AnswerSecMinAndConfirm(PtySession& session, const std::string& secMin, const std::string& confirm) {
  ASSERT_TRUE(session.WaitForText("SecMin? (Y/n)", kStep)) << session.ScreenDump();
  session.SendKeys(secMin);
  ASSERT_TRUE(session.WaitForText("ARE ALL THE DATA OK ? (Y/n)", kStep)) << session.ScreenDump();
  session.WaitForQuiet(100ms, kStep);
  session.SendKeys(confirm);
}

// Pages through the listing to "PRINT RESULTS? (Y/n)"; returns how many
// "Press any key for more data" prompts were answered, -1 on a stall. Each
// prompt is checked to be bright white on blue.
inline int PageToPrintQuestion(PtySession& session) {
  if (!session.WaitForText("Dravonelle version 2.3", 60s)) return -1;
  session.WaitForQuiet(300ms, kStep);
  int pages = 0;
  for (int guard = 0; guard < 200; ++guard) {
    if (session.ScreenContains("PRINT RESULTS? (Y/n)")) return pages;
    const int row = LastRowWith(session, "Press any key for more data");
    if (row == 0) {
      ADD_FAILURE() << "neither a paging prompt nor the print question\n" << session.ScreenDump();
      return -1;
    }
    const CellColor color = session.CellColors(row, 1);
    EXPECT_EQ(color.fg, kWhiteColor) << "paging prompt";
    EXPECT_EQ(color.bg, kBlueColor) << "paging prompt";
    ++pages;
    if (!SendAndSettle(session, " ")) return -1;
  }
  return -1;
}

// Entries of a folder, sorted, for "nothing else was left there" checks.
using dravo::testing::FolderEntries;

// What TerminalRestored looked at, for a failing check's message.
inline std::string Restoration(const PtySession& session) {
  std::ostringstream out;
  out << "alternate screen " << session.AlternateScreen() << ", cursor visible " << session.CursorVisible()
      << ", canonical " << session.CanonicalMode() << ", echo " << session.EchoOn() << "; last output: ";
  const std::string& bytes = session.Output();
  for (std::size_t i = bytes.size() > 160 ? bytes.size() - 160 : 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 27) {
      out << "\\e";
    } else if (c < 32 || c >= 127) {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    } else {
      out << bytes[i];
    }
  }
  return out.str();
}

// The settings file the program writes for these eight texts.
inline std::string SettingsBytes(const std::vector<std::string>& texts) {
  std::string bytes =
      "\"Init file for the program Dravoxx.exe. Note that you need these two lines of text.\"\r\n"
      "\"Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, SecMin\"\r\n";
  for (const std::string& text : texts) bytes += "\"" + text + "\"\r\n";
  return bytes;
}

}  // namespace dravo::test
