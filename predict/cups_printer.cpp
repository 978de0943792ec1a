// The printer layer: the report as one plain-text job to the user's default
// CUPS destination.

#include "predict/cups_printer.h"

#include <cups/cups.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/console/cp437.h"

namespace dravo {
namespace {

// The job's title: the program's name.
constexpr const char* kJobTitle = "Dravonelle";
// Longest wait for the connection to the server, in milliseconds.
constexpr int kConnectMilliseconds = 10000;
// Longest wait for any one answer of the server, in seconds.
constexpr double kAnswerSeconds = 15.0;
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

// CUPS's own words for the last failure, or `fallback` when it gives none.
std::string CupsReason(const std::string& fallback = "no reason given") {
  const char* text = cupsLastErrorString();
  if (text != nullptr && *text != '\0') return text;
  return fallback;
}

// Why the server at `server` cannot be reached. libcups keeps no useful
// errno for a failed connection, so a socket path is probed here; for a host
// name CUPS's own words are used.
std::string UnreachableReason(const std::string& server) {
  if (server.empty() || server[0] != '/') return CupsReason("connection failed");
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
bool WatchJob(http_t* http, const std::string& printer, int jobId, std::string& failure) {
  const auto end = std::chrono::steady_clock::now() + kWatchTime;
  JobState job;
  for (;;) {
    if (!QueryJob(http, jobId, job)) return true;  // sent; the server keeps its state to itself
    if (job.state == IPP_JSTATE_COMPLETED) return true;
    if (job.state == IPP_JSTATE_ABORTED || job.state == IPP_JSTATE_CANCELED) {
      failure = "Printing failed: the job on printer \"" + printer + "\" was " +
                (job.state == IPP_JSTATE_ABORTED ? "aborted" : "canceled") +
                (job.message.empty() ? std::string(".") : " (" + job.message + ").");
      return false;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(kWatchInterval);
  }
  if (job.printerStopped) {
    failure = "Printing failed: printer \"" + printer + "\" is stopped" +
              (job.message.empty() ? std::string("") : " (" + job.message + ")") +
              "; the report waits in its queue as job " + std::to_string(jobId) + ".";
    return false;
  }
  return true;
}

}  // namespace

CupsPrinter::CupsPrinter() = default;

void CupsPrinter::Write(const std::string& text) { pending_ += text; }

void CupsPrinter::EndLine() {
  std::string line;
  line.swap(pending_);
  if (width_ > 0) {
    const auto width = static_cast<std::size_t>(width_);
    while (line.size() > width) {
      document_.append(line, 0, width);
      document_ += '\n';
      line.erase(0, width);
    }
  }
  document_ += line;
  document_ += '\n';
}

std::string CupsPrinter::Document() const {
  if (pending_.empty()) return document_;
  CupsPrinter copy = *this;
  copy.EndLine();
  return copy.document_;
}

bool CupsPrinter::Send(std::string& failure) {
  const std::string document = Cp437ToUtf8(Document(), /*keepLineEnds=*/true);
  document_.clear();
  pending_.clear();
  failure.clear();
  if (document.empty()) return true;

  SigpipeBlock sigpipeBlock;
  cupsSetServer(nullptr);  // take CUPS_SERVER / client.conf as they are now
  const std::string server = cupsServer();

  Connection connection;
  connection.http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                 /*blocking=*/1, kConnectMilliseconds, nullptr);
  if (connection.http == nullptr) {
    failure = "Printing failed: no CUPS server answers at " + server + " (" + UnreachableReason(server) + ").";
    return false;
  }
  httpSetTimeout(connection.http, kAnswerSeconds, nullptr, nullptr);

  Destination destination;
  destination.dest = cupsGetNamedDest(connection.http, nullptr, nullptr);
  if (destination.dest == nullptr) {
    failure = "Printing failed: no default printer is set on the CUPS server at " + server + " (" +
              CupsReason("none named") + ").";
    return false;
  }
  const std::string printer = destination.dest->name;

  const int jobId = cupsCreateJob(connection.http, printer.c_str(), kJobTitle, 0, nullptr);
  if (jobId == 0) {
    failure = "Printing failed: printer \"" + printer + "\" refused the job (" + CupsReason() + ").";
    return false;
  }
  const auto abandon = [&](const std::string& what) {
    failure = "Printing failed: " + what + " for printer \"" + printer + "\" (" + CupsReason() + ").";
    cupsCancelJob2(connection.http, printer.c_str(), jobId, 0);
    return false;
  };
  if (cupsStartDocument(connection.http, printer.c_str(), jobId, kJobTitle, CUPS_FORMAT_TEXT,
                        /*last_document=*/1) != HTTP_STATUS_CONTINUE) {
    return abandon("the report could not be started");
  }
  if (cupsWriteRequestData(connection.http, document.data(), document.size()) != HTTP_STATUS_CONTINUE) {
    cupsFinishDocument(connection.http, printer.c_str());
    return abandon("the report could not be sent");
  }
  if (cupsFinishDocument(connection.http, printer.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return abandon("the report was not accepted");
  }
  return WatchJob(connection.http, printer, jobId, failure);
}

}  // namespace dravo
