#pragma once

// A "server" that takes every connection and never answers: a Unix socket
// that listens (the kernel completes the connections) and is never read.
// CUPS_SERVER pointed at Path() gives a print server that hangs.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace dravo::testing {

class SilentServer {
 public:
  // `folder` must exist; the socket is made in it.
  explicit SilentServer(const std::string& folder) : path_(folder + "/silent-cups.sock") {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listening_ = fd_ >= 0 && path_.size() < sizeof address.sun_path &&
                 bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0;
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool Listening() const { return listening_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool listening_ = false;
};

}  // namespace dravo::testing
