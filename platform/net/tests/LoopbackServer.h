// A small HTTP server on 127.0.0.1 and an ephemeral port, run on a thread of
// its own for the life of a test fixture. Its routes cover what the readers
// must tell apart: bodies with and without a length, error statuses, a
// server that stalls (until released, at most 10 s), a body cut short, a
// body without end, a huge announced length, redirects, basic
// authentication, and bodies a test chooses. Where httplib has TLS (Debian's
// package has), it also serves https with a certificate for 127.0.0.1 and
// "localhost" from the test authority kTestAuthority.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

// Deterministic content: n bytes from position `from` of an endless pattern.
inline std::string Pattern(size_t n, size_t from = 0) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + ((from + i) * 7 + (from + i) / 251) % 26);
  return s;
}

inline std::string Base64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<uint8_t>(in[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? abc[v & 63] : '=';
  }
  return out;
}

class LoopbackServer {
 public:
  static constexpr const char* kUser = "anna";
  static constexpr const char* kPassword = "p@ss:w/rd";

  LoopbackServer() : svr_(std::make_unique<httplib::Server>()) { Start(); }

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && defined(KV_TEST_TLS_DIR)
  static constexpr const char* kTestAuthority = KV_TEST_TLS_DIR "/ca.pem";
  struct Tls {};
  explicit LoopbackServer(Tls)
      : svr_(std::make_unique<httplib::SSLServer>(KV_TEST_TLS_DIR "/server.pem", KV_TEST_TLS_DIR "/server.key")),
        scheme_("https") {
    Start();
  }
#endif

 private:
  void Start() {
    using namespace httplib;
    httplib::Server& svr = *svr_;
    svr.Get("/file", [](const Request& rq, Response& rs) {
      rs.set_content(Pattern(Size(rq)), "application/octet-stream");
    });
    svr.Get("/chunked", [](const Request& rq, Response& rs) {
      const size_t n = Size(rq);
      rs.set_chunked_content_provider("application/octet-stream", [n](size_t offset, DataSink& sink) {
        const size_t take = std::min<size_t>(64 * 1024, n - offset);
        if (take) sink.write(Pattern(take, offset).data(), take);
        if (offset + take >= n) sink.done();
        return true;
      });
    });
    svr.Get("/status/(\\d+)", [](const Request& rq, Response& rs) {
      rs.status = std::stoi(rq.matches[1]);
      rs.set_content("error page", "text/plain");
    });
    svr.Get("/truncated", [](const Request&, Response& rs) {
      rs.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, DataSink& sink) {
        sink.write(Pattern(100).data(), 100);
        return false;  // closes the connection 900 bytes early
      });
    });
    svr.Get("/stall", [this](const Request&, Response& rs) {
      ++stalled_;
      WaitForRelease();
      rs.set_content("late", "text/plain");
    });
    svr.Get("/stall-body", [this](const Request&, Response& rs) {
      rs.set_content_provider(1000, "application/octet-stream", [this](size_t offset, size_t, DataSink& sink) {
        if (offset == 0) {
          sink.write(Pattern(100).data(), 100);
          return true;
        }
        ++stalled_;
        WaitForRelease();
        return false;
      });
    });
    // Chunks until the client goes away (at most 1 GiB).
    svr.Get("/endless", [](const Request&, Response& rs) {
      rs.set_chunked_content_provider("application/octet-stream", [](size_t offset, DataSink& sink) {
        if (offset >= (size_t{1} << 30)) return false;
        return sink.write(Pattern(64 * 1024, offset).data(), 64 * 1024);
      });
    });
    // Announces ?size= bytes (any size) and sends them as long as the client reads.
    svr.Get("/announced", [](const Request& rq, Response& rs) {
      const size_t n = rq.has_param("size") ? std::stoull(rq.get_param_value("size")) : 0;
      rs.set_content_provider(n, "application/octet-stream", [n](size_t offset, size_t, DataSink& sink) {
        const size_t take = std::min<size_t>(64 * 1024, n - offset);
        return offset < (size_t{1} << 30) && sink.write(Pattern(take, offset).data(), take);
      });
    });
    svr.Get("/redirect", [](const Request&, Response& rs) { rs.set_redirect("/file?size=321"); });
    svr.Get("/loop", [](const Request&, Response& rs) { rs.set_redirect("/loop"); });
    svr.Get("/to-local", [](const Request&, Response& rs) { rs.set_redirect("file:///etc/hostname"); });
    svr.Get("/auth", [](const Request& rq, Response& rs) {
      if (rq.get_header_value("Authorization") != "Basic " + Base64(std::string(kUser) + ":" + kPassword)) {
        rs.status = 401;
        rs.set_header("WWW-Authenticate", "Basic realm=\"test\"");
        return;
      }
      rs.set_content("secret", "text/plain");
    });
    svr.Get("/served/(.+)", [this](const Request& rq, Response& rs) {
      std::lock_guard<std::mutex> l(m_);
      const auto it = served_.find(rq.matches[1]);
      if (it == served_.end()) {
        rs.status = 404;
        return;
      }
      rs.set_content(it->second.first, it->second.second);
    });
    svr.Get("/redirect-to", [](const Request& rq, Response& rs) { rs.set_redirect(rq.get_param_value("to")); });
    // A Location header on a response that is no redirect (?status=, default 200).
    svr.Get("/located", [](const Request& rq, Response& rs) {
      rs.status = rq.has_param("status") ? std::stoi(rq.get_param_value("status")) : 200;
      rs.set_header("Location", rq.get_param_value("to"));
      rs.set_content(Pattern(500), "application/octet-stream");
    });
    port_ = svr.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_->listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so wait for it.
    while (!svr.is_running()) std::this_thread::yield();
  }

 public:
  ~LoopbackServer() {
    Release();
    svr_->stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

  // Serves `body` as /served/<name> from now on.
  void Serve(const std::string& name, std::string body, std::string type = "application/octet-stream") {
    std::lock_guard<std::mutex> l(m_);
    served_[name] = {std::move(body), std::move(type)};
  }

  // Handlers that have started to stall.
  int stalled() const { return stalled_; }
  void Release() {
    {
      std::lock_guard<std::mutex> l(m_);
      released_ = true;
    }
    cv_.notify_all();
  }

 private:
  static size_t Size(const httplib::Request& rq) {
    return rq.has_param("size") ? std::min<size_t>(std::stoul(rq.get_param_value("size")), 300u << 20) : 0;
  }
  void WaitForRelease() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, std::chrono::seconds(10), [this] { return released_; });
  }

  std::unique_ptr<httplib::Server> svr_;
  std::string scheme_ = "http";
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> stalled_{0};
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  std::map<std::string, std::pair<std::string, std::string>> served_;  // body, type
};

// A socket listening on 127.0.0.1 at a port the system picks (in *port);
// -1 when none could be made.
inline int ListenOnLoopback(int backlog, int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

}  // namespace nettest
