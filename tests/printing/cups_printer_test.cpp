// The printer layer: line width, and real jobs through a private cupsd.

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "messages/describe_failure.h"
#include "listing_fixture.h"
#include "printing/cups_printer.h"
#include "report/printed_report.h"
#include "text/cp437.h"
#include "tests/support/cups_sandbox.h"
#include "tests/support/silent_server.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using listing_test::ExampleNight;
using listing_test::ExampleParameters;

// Sets an environment variable for one scope and restores the old value.
class ScopedEnv {
 public:
  // Only the pointer `name` is kept, so the text it points to must outlive this object; the
  // callers here pass string literals. The value is copied by setenv and may be a temporary.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because changing the environment
    // can invalidate the pointer getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // An empty `old_` means the variable was not set at all, which differs from being set to an
  // empty text, so it is removed again instead of being set to "".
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
  const std::string text = std::string(100, 'a') + std::string(13, ' ') + std::string(62, 'b') +  // 175 in all
                           "\n\n" + std::string(176, 'c') + "\n" + "unfinished";
  // The 175-character line passes whole, inner spaces included, and the empty line stays. The 176
  // c's become 175 and a line with the one left over, and the unfinished last line gains its
  // newline.
  EXPECT_EQ(printer.Document(text), std::string(100, 'a') + std::string(13, ' ') + std::string(62, 'b') + "\n" +
                                        "\n" + std::string(175, 'c') + "\n" + "c\n" + "unfinished\n");
  printer.SetPrinterWidth(0);  // no width: nothing broken
  EXPECT_EQ(printer.Document(std::string(400, 'd') + "\n"), std::string(400, 'd') + "\n");
}

TEST(CupsPrinter, NoServerGivesAClearMessage) {
  // CUPS takes a server name that starts with a slash as a local socket path. The folder does not
  // exist, so connecting fails with ENOENT, whose system text ends the expected message.
  const std::string missing = "/tmp/dravo-no-such-folder/cups.sock";
  ScopedEnv server("CUPS_SERVER", missing);
  CupsPrinter printer;
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  const PrintFailure failure = printer.Print(ReportText(ReportData{p, table, 1}));
  EXPECT_EQ(failure.kind, PrintFailureKind::NoServer);
  EXPECT_EQ(DescribePrintFailure(failure),
            "Printing failed: no CUPS server answers at " + missing + " (No such file or directory).");
  // The missing server is still set here, so None shows that empty text is settled without a
  // connection failure being reported.
  EXPECT_EQ(printer.Print("").kind, PrintFailureKind::None);  // nothing to print sends nothing
}

// A server that takes the connection and never answers: told as such, and
// within the few seconds Print waits in all, not blamed on the printer.
TEST(CupsPrinter, ServerThatNeverAnswersIsToldWithinSeconds) {
  // Declared before the server whose socket lies in it: destruction runs in reverse, so the server
  // goes before its folder.
  testing::TempFolder dir;
  testing::SilentServer silent(dir.Path());
  ASSERT_TRUE(silent.Listening()) << silent.Path();
  ScopedEnv server("CUPS_SERVER", silent.Path());
  CupsPrinter printer;
  const auto start = std::chrono::steady_clock::now();
  const PrintFailure failure = printer.Print("one line\n");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(failure.kind, PrintFailureKind::NoAnswer);
  EXPECT_EQ(DescribePrintFailure(failure),
            "Printing failed: no answer from the CUPS server at " + silent.Path() + " within 5 seconds.");
  // The message promises 5 seconds. The lower bound shows that Print really waited instead of
  // failing at once; the upper one leaves 3 seconds of slack for a busy machine.
  EXPECT_GE(waited, std::chrono::seconds(4));
  EXPECT_LT(waited, std::chrono::seconds(8));
}

// The job's title and format as the server holds them.
std::string JobTitleAndFormat(const std::string& server) {
  // A connection of its own, blocking and with a 5000 ms limit, so the answer comes from the
  // server and not from anything the printer object remembers.
  http_t* http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (http == nullptr) return "no connection";
  cups_job_t* jobs = nullptr;
  // All jobs are asked for, finished ones included, since a short raw job may be complete before
  // this query. A failed query gives a count of -1 and ends as "no job", like an empty list.
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::string out = count > 0 ? std::string(jobs[count - 1].title) + " " + jobs[count - 1].format : "no job";
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return out;
}

TEST(CupsPrinter, ReportReachesARawQueueByteForByte) {
  testing::CupsSandbox sandbox;
  if (!sandbox.Start()) DRAVO_SKIP_UNLESS_REQUIRED(sandbox.Why());
  ScopedEnv server("CUPS_SERVER", sandbox.ServerPath());

  ReportParameters p = ExampleParameters();
  // The T is not a hex digit, so the escape ends at 82; a digit or a letter from A to F in its
  // place would be read as part of it.
  p.FileName = "\x82TOILES.csv";  // code page 437 e-acute: UTF-8 C3 A9 on the spool
  const EventTable table = ExampleNight();
  const ReportData data{p, table, 1};
  CupsPrinter printer;
  const std::string report = ReportText(data);
  PrintFailure printed = printer.Print(report);
  ASSERT_EQ(printed.kind, PrintFailureKind::None) << DescribePrintFailure(printed) << "\n" << sandbox.Log();

  // The server accepts a job first and delivers it afterwards, so Print can return before the
  // bytes arrive; hence the wait.
  const std::optional<std::string> bytes = sandbox.ReceivedBytes(std::chrono::seconds(20));
  ASSERT_TRUE(bytes.has_value()) << "nothing reached the listener\n" << sandbox.Log();
  // The expected text does not go through Document, so equality also shows that no line of this
  // report was broken on the way.
  const std::string expected = Cp437ToUtf8(ReportText(data), true);
  EXPECT_EQ(*bytes, expected);
  EXPECT_NE(bytes->find("Star data file:  \xC3\xA9TOILES.csv\n"), std::string::npos);
  EXPECT_EQ(bytes->back(), '\n');
  EXPECT_EQ(JobTitleAndFormat(sandbox.ServerPath()), "Dravonelle text/plain");

  // A queue that refuses jobs: CUPS's own reason is passed on.
  ASSERT_TRUE(sandbox.Command("cupsreject", {testing::CupsSandbox::kQueueName})) << sandbox.Why();
  std::string failure = DescribePrintFailure(printer.Print(report));
  // Only the fixed start and a fragment of the reason are compared, as the words inside the
  // parentheses come from CUPS.
  EXPECT_NE(failure.find("Printing failed: printer \"dravo_test\" refused the job ("), std::string::npos) << failure;
  EXPECT_NE(failure.find("not accepting jobs"), std::string::npos) << failure;

  // A default destination that does not exist.
  {
    // LPDEST takes precedence over the server's default printer. The sandbox queue still refuses
    // jobs here, so getting this message and not the refusal shows that the variable took effect.
    ScopedEnv destination("LPDEST", "no_such_queue");
    failure = DescribePrintFailure(printer.Print(report));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // whatever follows the server path is left open.
    EXPECT_EQ(failure.rfind("Printing failed: no default printer is set on the CUPS server at " +
                                sandbox.ServerPath(), 0),
              0u)
        << failure;
  }
  sandbox.Stop();
}

}  // namespace
}  // namespace dravo
