// The printer layer: line width, and real jobs through a private cupsd.

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/console/cp437.h"
#include "listing_fixture.h"
#include "predict/cups_printer.h"
#include "predict/printed_report.h"
#include "tests/support/cups_sandbox.h"

namespace dravo {
namespace {

using listing_test::ExampleNight;
using listing_test::ExampleParameters;

// Sets an environment variable for one scope and restores the old value.
class ScopedEnv {
 public:
  // The object keeps the pointer, not a copy of the name, so the name must outlive it; the string
  // literals passed here do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may overwrite or free the text getenv points
    // to. A variable that was not set leaves old_ empty, which is a different case from one set to
    // an empty string.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CupsPrinter, LinesUpToTheWidthAreNeverBroken) {
  CupsPrinter printer;
  EXPECT_EQ(printer.PrinterWidth(), 175);
  // The width counts across calls: pieces of 100, 13 and 62 columns fill one line exactly, so no
  // break may come before EndLine.
  printer.Write(std::string(100, 'a'));
  printer.WriteBlanks(13);
  printer.Write(std::string(62, 'b'));  // 175 in all
  printer.EndLine();
  printer.EndLine();
  // One column too many: the first 175 stay on the line and the last c moves to the next.
  printer.Write(std::string(176, 'c'));
  printer.EndLine();
  // No EndLine follows, yet Document closes the line with a newline of its own.
  printer.Write("unfinished");
  EXPECT_EQ(printer.Document(), std::string(100, 'a') + std::string(13, ' ') + std::string(62, 'b') + "\n" + "\n" +
                                    std::string(175, 'c') + "\n" + "c\n" + "unfinished\n");
  printer.SetPrinterWidth(0);  // no width: nothing broken
  printer.Write(std::string(400, 'd'));
  printer.EndLine();
  EXPECT_NE(printer.Document().find(std::string(400, 'd') + "\n"), std::string::npos);
}

TEST(CupsPrinter, NoServerGivesAClearMessage) {
  // A leading slash makes CUPS take the server name as a local socket path. The folder is absent,
  // so connecting fails with ENOENT, whose text ends the expected message.
  const std::string missing = "/tmp/dravo-no-such-folder/cups.sock";
  ScopedEnv server("CUPS_SERVER", missing);
  CupsPrinter printer;
  PrintReport(printer, ListingData{ExampleParameters(), ExampleNight(), 1});
  std::string failure;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(printer.Send(failure));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(failure, "Printing failed: no CUPS server answers at " + missing + " (No such file or directory).");
  EXPECT_EQ(printer.Document(), "");  // cleared either way
}

// The job's title and format as the server holds them.
std::string JobTitleAndFormat(const std::string& server) {
  http_t* http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (http == nullptr) return "no connection";
  cups_job_t* jobs = nullptr;
  // A null name asks for every queue and the 0 for every user's jobs; finished jobs are listed
  // too, since the raw job may be done by now. A failed call returns -1, which falls under "no
  // job".
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::string out = count > 0 ? std::string(jobs[count - 1].title) + " " + jobs[count - 1].format : "no job";
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return out;
}

TEST(CupsPrinter, ReportReachesARawQueueByteForByte) {
  testing::CupsSandbox sandbox;
  if (!sandbox.Start()) GTEST_SKIP() << sandbox.Why();
  ScopedEnv server("CUPS_SERVER", sandbox.ServerPath());

  RunParameters p = ExampleParameters();
  p.FileName = "\x82TOILES.csv";  // code page 437 e-acute: UTF-8 C3 A9 on the spool
  const EventTable table = ExampleNight();
  const ListingData data{p, table, 1};
  CupsPrinter printer;
  PrintReport(printer, data);
  std::string failure;
  ASSERT_TRUE(printer.Send(failure)) << failure << "\n" << sandbox.Log();
  EXPECT_EQ(failure, "");

  const std::optional<std::string> bytes = sandbox.ReceivedBytes(std::chrono::seconds(20));
  ASSERT_TRUE(bytes.has_value()) << "nothing reached the listener\n" << sandbox.Log();
  const std::string expected = Cp437ToUtf8(ReportText(data), true);
  EXPECT_EQ(*bytes, expected);
  EXPECT_NE(bytes->find("Star data file:  \xC3\xA9TOILES.csv\n"), std::string::npos);
  EXPECT_EQ(bytes->back(), '\n');
  EXPECT_EQ(JobTitleAndFormat(sandbox.ServerPath()), "Dravonelle text/plain");

  // A queue that refuses jobs: CUPS's own reason is passed on.
  ASSERT_TRUE(sandbox.Command("cupsreject", {testing::CupsSandbox::kQueueName})) << sandbox.Why();
  // Send empties the document, so each further attempt prints the report again.
  PrintReport(printer, data);
  EXPECT_FALSE(printer.Send(failure));
  EXPECT_NE(failure.find("Printing failed: printer \"dravo_test\" refused the job ("), std::string::npos) << failure;
  EXPECT_NE(failure.find("not accepting jobs"), std::string::npos) << failure;

  // A default destination that does not exist.
  {
    // LPDEST names the default destination for CUPS clients. The inner scope restores it before
    // the sandbox stops.
    ScopedEnv destination("LPDEST", "no_such_queue");
    PrintReport(printer, data);
    EXPECT_FALSE(printer.Send(failure));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(failure.rfind("Printing failed: no default printer is set on the CUPS server at " +
                                sandbox.ServerPath(), 0),
              0u)
        << failure;
  }
  sandbox.Stop();
}

}  // namespace
}  // namespace dravo
