// The printer layer: the report as one plain-text job to the user's default
// CUPS destination.

#include "printing/cups_printer.h"

#include <cups/cups.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "text/cp437.h"

namespace dravo {
namespace {

// The job's title: the program's name.
constexpr const char* kJobTitle = "Dravonelle";
// Longest wait on the server for one Print, connection and every answer
// together: the screen shows "Printing..." meanwhile, and no more than this.
constexpr int kWholeWaitSeconds = 5;
// How often a wait for an answer looks at the clock.
constexpr double kAnswerPollSeconds = 0.25;
// How long the job is watched after its document is sent, and how often.
constexpr auto kWatchTime = std::chrono::milliseconds(3000);
constexpr auto kWatchInterval = std::chrono::milliseconds(100);

// While it lives, SIGPIPE is blocked in this thread, so that a server that
// closes the connection while the document is being written gives a write
// failure instead of ending the program; a SIGPIPE raised meanwhile is
// taken away before the old mask returns.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SigpipeBlock() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    const timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t old_;
};

// CUPS's own words for the last failure, empty when it gives none.
std::string CupsReason() {
  const char* text = cupsLastErrorString();
  return text != nullptr ? text : "";
}

// Why the server at `server` cannot be reached. libcups keeps no useful
// errno for a failed connection, so a socket path is probed here; for a host
// name CUPS's own words are used.
std::string UnreachableReason(const std::string& server) {
  if (server.empty() || server[0] != '/') return CupsReason();
  struct stat info {};
  if (stat(server.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISSOCK(info.st_mode)) return "not a socket";
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::strerror(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, server.c_str(), sizeof address.sun_path - 1);
  std::string reason = "connection failed";
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) reason = std::strerror(errno);
  close(fd);
  return reason;
}

// The end of the whole wait on the server, and whether it was reached.
struct WaitLimit {
  std::chrono::steady_clock::time_point end;
  bool reached = false;

  int MillisecondsLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  // libcups's timeout callback: keep waiting for the answer (1) until the
  // end of the whole wait, then give up (0).
  static int KeepWaiting(http_t*, void* self) {
    auto* limit = static_cast<WaitLimit*>(self);
    if (std::chrono::steady_clock::now() < limit->end) return 1;
    limit->reached = true;
    return 0;
  }
};

// A connection to the server, closed at the end of its scope.
struct Connection {
  http_t* http = nullptr;
  ~Connection() {
    if (http != nullptr) httpClose(http);
  }
};

struct Destination {
  cups_dest_t* dest = nullptr;
  ~Destination() {
    if (dest != nullptr) cupsFreeDests(1, dest);
  }
};

struct JobState {
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  std::string message;      // job-state-message
  bool printerStopped = false;
};

// The job's state, or false when the server does not say.
bool QueryJob(http_t* http, int jobId, JobState& out) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kWanted[] = {"job-state", "job-state-message", "job-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (response == nullptr) return false;
  bool known = false;
  if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
    out.state = static_cast<ipp_jstate_t>(ippGetInteger(state, 0));
    known = true;
  }
  if (ipp_attribute_t* message = ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT)) {
    const char* text = ippGetString(message, 0, nullptr);
    out.message = text != nullptr ? text : "";
  }
  if (ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(reasons); ++i) {
      const char* reason = ippGetString(reasons, i, nullptr);
      if (reason != nullptr && std::strcmp(reason, "printer-stopped") == 0) out.printerStopped = true;
    }
  }
  ippDelete(response);
  return known;
}

// Watches the job for a short while: a job the printer aborts or that waits
// in a stopped queue is a failure; one that completes or is still on its way
// when the time is up is a success.
bool WatchJob(http_t* http, const std::string& printer, int jobId, const WaitLimit& limit,
              PrintFailure& failure) {
  const auto end = std::min(std::chrono::steady_clock::now() + kWatchTime, limit.end);
  JobState job;
  for (;;) {
    if (!QueryJob(http, jobId, job)) return true;  // sent; the server keeps its state to itself
    if (job.state == IPP_JSTATE_COMPLETED) return true;
    if (job.state == IPP_JSTATE_ABORTED || job.state == IPP_JSTATE_CANCELED) {
      failure.kind = job.state == IPP_JSTATE_ABORTED ? PrintFailureKind::JobAborted
                                                     : PrintFailureKind::JobCanceled;
      failure.printer = printer;
      failure.reason = job.message;
      failure.jobId = jobId;
      return false;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(kWatchInterval);
  }
  if (job.printerStopped) {
    failure.kind = PrintFailureKind::PrinterStopped;
    failure.printer = printer;
    failure.reason = job.message;
    failure.jobId = jobId;
    return false;
  }
  return true;
}

// The document into job `jobId` of `printer`: started, written and
// finished. None when the server took it, else what failed.
PrintFailureKind SendDocument(http_t* http, const std::string& printer, int jobId,
                              const std::string& document) {
  if (cupsStartDocument(http, printer.c_str(), jobId, kJobTitle, CUPS_FORMAT_TEXT,
                        /*last_document=*/1) != HTTP_STATUS_CONTINUE) {
    return PrintFailureKind::NotStarted;
  }
  if (cupsWriteRequestData(http, document.data(), document.size()) != HTTP_STATUS_CONTINUE) {
    cupsFinishDocument(http, printer.c_str());
    return PrintFailureKind::NotSent;
  }
  if (cupsFinishDocument(http, printer.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return PrintFailureKind::NotAccepted;
  }
  return PrintFailureKind::None;
}

// True, with `failure` saying so, when the whole wait of `limit` is spent:
// a failure then may be only the server's silence.
bool Silent(const WaitLimit& limit, PrintFailure& failure) {
  if (!limit.reached) return false;
  failure.kind = PrintFailureKind::NoAnswer;
  failure.reason.clear();
  failure.waitSeconds = kWholeWaitSeconds;
  return true;
}

// `connection` to `server` within what is left of `limit`, its answers
// awaited in polls of kAnswerPollSeconds that end with the limit (which
// must outlive the connection); false with `failure` saying why.
bool Connect(const std::string& server, WaitLimit& limit, Connection& connection, PrintFailure& failure) {
  connection.http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                 /*blocking=*/1, limit.MillisecondsLeft(), nullptr);
  if (connection.http == nullptr) {
    failure.kind = PrintFailureKind::NoServer;
    failure.reason = UnreachableReason(server);
    return false;
  }
  httpSetTimeout(connection.http, kAnswerPollSeconds, WaitLimit::KeepWaiting, &limit);
  return true;
}

}  // namespace

std::string CupsPrinter::Document(const std::string& text) const {
  std::string document;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + begin, end - begin);
    if (width_ > 0) {
      const auto width = static_cast<std::size_t>(width_);
      while (line.size() > width) {
        document.append(line.substr(0, width));
        document += '\n';
        line.remove_prefix(width);
      }
    }
    document.append(line);
    document += '\n';
    begin = end + 1;
  }
  return document;
}

PrintFailure CupsPrinter::Print(const std::string& text) {
  PrintFailure failure;
  const std::string document = Cp437ToUtf8(Document(text), /*keepLineEnds=*/true);
  if (document.empty()) return failure;

  SigpipeBlock sigpipeBlock;
  cupsSetServer(nullptr);  // take CUPS_SERVER / client.conf as they are now
  const std::string server = cupsServer();
  failure.server = server;

  WaitLimit limit{std::chrono::steady_clock::now() + std::chrono::seconds(kWholeWaitSeconds)};
  // Every failure from here on may be only the server's silence (Silent).
  Connection connection;
  if (!Connect(server, limit, connection, failure)) return failure;

  Destination destination;
  destination.dest = cupsGetNamedDest(connection.http,
                                      destination_.empty() ? nullptr : destination_.c_str(), nullptr);
  if (destination.dest == nullptr) {
    if (Silent(limit, failure)) return failure;
    failure.kind = PrintFailureKind::NoDefaultPrinter;
    failure.printer = destination_;
    failure.reason = CupsReason();
    return failure;
  }
  const std::string printer = destination.dest->name;
  failure.printer = printer;

  const int jobId = cupsCreateJob(connection.http, printer.c_str(), kJobTitle, 0, nullptr);
  if (jobId == 0) {
    if (Silent(limit, failure)) return failure;
    failure.kind = PrintFailureKind::JobRefused;
    failure.reason = CupsReason();
    return failure;
  }
  failure.jobId = jobId;
  const auto abandon = [&](PrintFailureKind kind) {
    failure.kind = kind;
    failure.reason = CupsReason();
    // A silent server is not asked again.
    if (!Silent(limit, failure)) cupsCancelJob2(connection.http, printer.c_str(), jobId, 0);
    return failure;
  };
  const PrintFailureKind sent = SendDocument(connection.http, printer, jobId, document);
  if (sent != PrintFailureKind::None) return abandon(sent);
  if (WatchJob(connection.http, printer, jobId, limit, failure)) failure.kind = PrintFailureKind::None;
  return failure;
}

}  // namespace dravo
