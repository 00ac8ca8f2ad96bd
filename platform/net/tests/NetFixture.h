// A fresh window system on the virtual clock per test, and a pump that runs
// the loop until a condition holds (bounded in real time, since the server
// answers in real time).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Reader.h"
#include "platform/win/WindowSystem.h"

namespace nettest {

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override { win::ResetWindowSystem(true); }
  void TearDown() override { win::ResetWindowSystem(true); }

  static bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds realLimit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + realLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!win::DoEvents()) win::WaitForWork();
    }
    return true;
  }
};

// A loopback port where nobody listens and nobody else can: a socket bound
// to it that never listens, so a connection to it is refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  // 0 when no port could be had.
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// What one read reported.
struct ReadLog {
  std::vector<net::ReadState> progress;
  std::optional<net::ReadState> complete;
  int afterComplete = 0;  // notifications that came after the completion

  net::ReadEvents events() {
    net::ReadEvents e;
    e.progress = [this](const net::ReadState& s) {
      if (complete) ++afterComplete;
      progress.push_back(s);
    };
    e.complete = [this](const net::ReadState& s) {
      if (complete) ++afterComplete;
      complete = s;
    };
    return e;
  }
};

}  // namespace nettest
