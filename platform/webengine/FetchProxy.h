// The engine's way out to the network: an HTTP proxy on 127.0.0.1 and an
// ephemeral port, through which the engine's own network process fetches
// every http and https address, so that its fetches keep the program's
// download rules: the size caps, the deadline and the minimum rate. Each
// client connection is served on a thread of its own (name lookups and
// connects block), never on the window's thread.
//
// Plain http: one request per connection (the server is asked to close);
// the response counts against the page cap when the engine asks for a
// document, else against the resource cap. https: a CONNECT tunnel, whose
// bytes from the server count as one response against the resource cap;
// its contents are not seen, so a tunnel is cut at the deadline, or when the
// engine has sent and the server sends nothing for a whole rate window.
// A cut connection is reset, so the engine fails the load instead of taking
// what came as the whole.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webengine {

struct FetchRules {
  int64_t maxPage = int64_t{8} << 20;
  int64_t maxResource = int64_t{16} << 20;
  // From the request's arrival, however steadily the bytes come.
  std::chrono::milliseconds deadline{std::chrono::minutes(2)};
  // Bytes a second the server must keep over each stretch of rateWindow
  // (0: no minimum).
  int64_t minRate = 2048;
  std::chrono::milliseconds rateWindow{std::chrono::seconds(60)};
};

enum class FetchEnd : uint8_t {
  Done,
  Refused,   // a scheme, host or port the proxy does not reach
  Failed,    // the server could not be reached, or a malformed request
  TooLarge,  // past the cap (or announced past it)
  Overdue,   // past the deadline
  Stalled,   // below the minimum rate
};

class FetchProxy {
 public:
  // The proxy's time; a test passes its own and calls Wake() after moving it.
  using Clock = std::function<std::chrono::milliseconds()>;
  // Told on a connection's thread when a request ends (target: the address,
  // or host:port of a tunnel).
  using EndHandler = std::function<void(const std::string& target, FetchEnd end)>;

  // Serves loopback connections of processes of this program's user.
  explicit FetchProxy(FetchRules rules, Clock clock = {});
  ~FetchProxy();
  FetchProxy(const FetchProxy&) = delete;
  FetchProxy& operator=(const FetchProxy&) = delete;

  // 0 when no port could be had.
  int port() const { return port_; }
  void OnEnd(EndHandler handler);
  // Makes every connection look at the clock again.
  void Wake();

  struct Connection;

 private:
  void Accept();
  void Serve(const std::shared_ptr<Connection>& c);
  void Ended(const std::string& target, FetchEnd end);

  FetchRules rules_;
  Clock clock_;
  int listener_ = -1;
  int wake_ = -1;  // ends the acceptor's wait
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex m_;
  std::vector<std::shared_ptr<Connection>> connections_;
  EndHandler onEnd_;
  std::thread acceptor_;
};

}  // namespace webengine
