// The engine's proxy on its own, driven by a raw client and, where a server
// must misbehave, a raw server: who is served, what passes, what is cut and
// when (on the test's clock), and what is refused.
#include "platform/webengine/FetchProxy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Deflated.h"
#include "LoopbackServer.h"
#include "NetFixture.h"
#include "platform/base/Growth.h"

namespace {

using webengine::FetchEnd;
using webengine::FetchProxy;
using webengine::FetchRules;
using Ms = std::chrono::milliseconds;

// What one connection to the proxy brought back.
struct Reply {
  std::string bytes;
  bool reset = false;  // ended by a reset, not an orderly close
  bool open = false;   // still open when the reading stopped
  std::string Body() const {
    const size_t end = bytes.find("\r\n\r\n");
    return end == std::string::npos ? "" : bytes.substr(end + 4);
  }
  std::string Status() const { return bytes.substr(0, bytes.find("\r\n")); }
};

class Client {
 public:
  explicit Client(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(fd_); }
  bool Send(const std::string& s) {
    return connected_ && send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
  }
  // Reads until the proxy ends the connection or `enough` holds (20 s at most).
  Reply Read(const std::function<bool(const Reply&)>& enough = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (enough && enough(reply_)) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char chunk[65536];
      const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        reply_.bytes.append(chunk, static_cast<size_t>(n));
        continue;
      }
      reply_.reset = n < 0 && errno == ECONNRESET;
      reply_.open = false;
      return reply_;
    }
    reply_.open = true;
    return reply_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  Reply reply_;
};

// A server that answers each connection by a script of its own: whatever
// bytes, and whatever end (a close, a reset, or an echo until the client goes).
class RawServer {
 public:
  using Script = std::function<void(int fd, const std::string& request)>;
  explicit RawServer(Script script) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~RawServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  std::string url(const std::string& path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> l(m_);
    return requests_;
  }
  static void Send(int fd, const std::string& s) { (void)!send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
  static void ResetClose(int fd) {
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // The request head, and a body of the length it announces.
      std::string request;
      char chunk[4096];
      size_t want = std::string::npos;
      while (request.size() < want) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, 5000) <= 0) break;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, static_cast<size_t>(n));
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos && want == std::string::npos) {
          const size_t at = request.find("Content-Length: ");
          want = end + 4 + (at != std::string::npos && at < end ? std::stoul(request.substr(at + 16)) : 0);
        }
      }
      {
        std::lock_guard<std::mutex> l(m_);
        requests_.push_back(request);
      }
      script_(fd, request);
      close(fd);
    }
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> requests_;
};

std::string Gzip(const std::string& data, int bits = 31) { return webtest::Deflated(data, bits); }

class FetchProxyTest : public ::testing::Test {
 protected:
  void Make(FetchRules rules) {
    proxy = std::make_unique<FetchProxy>(rules, [this] { return Ms(now.load()); });
    proxy->OnEnd([this](const std::string& target, FetchEnd end) {
      {
        std::lock_guard<std::mutex> l(m);
        ends.emplace_back(target, end);
      }
      told.notify_all();
    });
    ASSERT_GT(proxy->port(), 0);
  }
  static FetchRules Small() {
    FetchRules r;
    r.maxPage = 256 * 1024;
    r.maxResource = 512 * 1024;
    return r;
  }
  // The engine's credentials, as it sends them.
  std::string Credentials() const {
    return "Proxy-Authorization: Basic " + nettest::Base64(proxy->user() + ":" + proxy->secret()) + "\r\n";
  }
  std::string Get(const std::string& url, const std::string& extra = {}) const {
    return "GET " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Credentials() + extra + "\r\n";
  }
  std::string Connect(int port) const {
    return "CONNECT 127.0.0.1:" + std::to_string(port) + " HTTP/1.1\r\n" + Credentials() + "\r\n";
  }
  // A plain request sent through a tunnel to the server.
  std::string Tunnel(const std::string& path) const {
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    return Connect(server.port()) + "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
  }
  void Advance(Ms by) {
    now += by.count();
    proxy->Wake();
  }
  // How the proxy ended its last request (waits for it: it is told after the reply).
  FetchEnd End() {
    std::unique_lock<std::mutex> l(m);
    if (!told.wait_for(l, std::chrono::seconds(20), [this] { return !ends.empty(); })) return FetchEnd::Failed;
    return ends.back().second;
  }
  void Clear() {
    std::lock_guard<std::mutex> l(m);
    ends.clear();
  }

  nettest::LoopbackServer server;
  std::atomic<int64_t> now{1000};
  std::mutex m;
  std::condition_variable told;
  std::vector<std::pair<std::string, FetchEnd>> ends;
  std::unique_ptr<FetchProxy> proxy;  // told ends above, so it goes first
};

TEST_F(FetchProxyTest, PassesResponsesWholeAndCutsThemAtTheirCap) {
  Make(Small());
  struct Case {
    const char* name;
    bool tunnel;
    std::string path, accept;
    FetchEnd end;
    size_t bodyAtMost;
  };
  const std::string html = "Accept: text/html,application/xhtml+xml\r\n";
  const Case cases[] = {
      {"a resource passes", false, "/file?size=300000", "", FetchEnd::Done, 300000},
      {"an endless resource", false, "/endless", "", FetchEnd::TooLarge, 512 * 1024 + 65536},
      {"an endless page, at the page cap", false, "/endless", html, FetchEnd::TooLarge, 256 * 1024 + 65536},
      {"a page in chunks passes", false, "/chunked?size=200000", html, FetchEnd::Done, 250000},
      {"an announced size past the cap", false, "/announced?size=9000000000", "", FetchEnd::TooLarge, 0},
      {"a tunnel passes", true, "/file?size=300000", "", FetchEnd::Done, 300000},
      {"an endless tunnel", true, "/endless", "", FetchEnd::TooLarge, 512 * 1024 + 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(c.tunnel ? Tunnel(c.path) : Get(server.url(c.path), c.accept)));
    const Reply r = client.Read();
    EXPECT_FALSE(r.open);
    EXPECT_EQ(End(), c.end);
    std::string body = r.Body();
    if (c.tunnel) body = body.substr(body.find("\r\n\r\n") + 4);  // past the tunnel's own answer
    EXPECT_LE(body.size(), c.bodyAtMost);
    if (c.end == FetchEnd::Done) {
      EXPECT_FALSE(r.reset);
      if (c.path.rfind("/file", 0) == 0) EXPECT_EQ(body, nettest::Pattern(300000));
    } else {
      EXPECT_TRUE(r.reset) << "a cut response must not look complete";
    }
  }
}

TEST_F(FetchProxyTest, CutsSlowAndSilentServersOnItsClock) {
  struct Case {
    const char* name;
    bool tunnel;
    const char* path;
    int64_t minRate;
    Ms advance;
    FetchEnd end;
  };
  const Case cases[] = {
      // 100 bytes, then nothing: below 2048 a second over a window.
      {"a drip, at the minimum rate", false, "/stall-body", 2048, Ms(10000), FetchEnd::Stalled},
      {"a drip without a minimum, at the deadline", false, "/stall-body", 0, Ms(30000), FetchEnd::Overdue},
      {"a server that never answers", false, "/stall", 2048, Ms(10000), FetchEnd::Stalled},
      {"a tunnel whose server never answers", true, "/stall", 2048, Ms(10000), FetchEnd::Stalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchRules rules = Small();
    rules.minRate = c.minRate;
    rules.rateWindow = Ms(10000);
    rules.deadline = Ms(30000);
    Make(rules);
    Clear();
    const int stalledBefore = server.stalled();
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(c.tunnel ? Tunnel(c.path) : Get(server.url(c.path))));
    // Once the server holds back, the test's time passes.
    client.Read([&](const Reply&) { return server.stalled() > stalledBefore; });
    Advance(c.advance);
    const Reply r = client.Read();
    EXPECT_FALSE(r.open);
    EXPECT_TRUE(r.reset);
    EXPECT_EQ(End(), c.end);
    proxy.reset();
  }
}

// A tunnel carries a page and its resources over one kept-alive connection:
// it is held to each response, not to their sum, and may idle between them.
TEST_F(FetchProxyTest, ATunnelCarriesManyResponsesUnderItsOwnRules) {
  FetchRules rules = Small();
  rules.rateWindow = Ms(10000);
  rules.deadline = Ms(30000);
  rules.tunnelIdle = Ms(60000);
  Make(rules);
  Client client(proxy->port());
  ASSERT_TRUE(client.Send(Connect(server.port())));
  size_t expected =
      client.Read([](const Reply& r) { return r.bytes.find("\r\n\r\n") != std::string::npos; }).bytes.size();
  const std::string get = "GET /file?size=300000 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < 4; ++i) {  // 1.2 MB in all, past the resource cap
    ASSERT_TRUE(client.Send(get));
    const size_t had = expected;
    const Reply r = client.Read([&](const Reply& r) {
      const size_t head = r.bytes.find("\r\n\r\n", had);
      return head != std::string::npos && r.bytes.size() >= head + 4 + 300000;
    });
    ASSERT_TRUE(r.open) << i;
    expected = r.bytes.size();
    // Past the deadline of a plain response, and idle for less than the idle time.
    Advance(Ms(20000));
  }
  // Idle too long: closed in order, not reset.
  Advance(Ms(60000));
  const Reply r = client.Read();
  EXPECT_FALSE(r.open);
  EXPECT_FALSE(r.reset);
  EXPECT_EQ(End(), FetchEnd::Idle);
}

TEST_F(FetchProxyTest, WebSocketsPassAsTunnelsUnderTheirRules) {
  Make(Small());
  RawServer echo([](int fd, const std::string& request) {
    if (request.find("Upgrade: websocket") == std::string::npos) return;
    RawServer::Send(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    char chunk[4096];
    for (;;) {
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      const std::string got(chunk, static_cast<size_t>(n));
      // "flood" asks for more than a response may carry.
      if (got == "flood")
        for (int i = 0; i < 16; ++i) RawServer::Send(fd, std::string(64 * 1024, 'f'));
      else
        RawServer::Send(fd, got);
    }
  });
  const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n";
  Client client(proxy->port());
  ASSERT_TRUE(client.Send(Get(echo.url("/echo", "ws"), upgrade)));
  Reply r = client.Read([](const Reply& r) { return r.bytes.find("\r\n\r\n") != std::string::npos; });
  EXPECT_EQ(r.Status(), "HTTP/1.1 101 Switching Protocols");
  ASSERT_TRUE(client.Send("hello"));
  r = client.Read([](const Reply& r) { return r.Body() == "hello"; });
  EXPECT_EQ(r.Body(), "hello");
  const std::string seen = echo.requests().at(0);
  EXPECT_EQ(seen.rfind("GET /echo HTTP/1.1\r\n", 0), 0u) << seen;
  EXPECT_EQ(seen.find("Proxy-Authorization"), std::string::npos) << "the secret stays with the proxy";
  ASSERT_TRUE(client.Send("flood"));
  r = client.Read();
  EXPECT_TRUE(r.reset);
  EXPECT_EQ(End(), FetchEnd::TooLarge);
}

// A response that ends before its length or its last chunk, or by a reset,
// must not look complete to the engine; one that ends as announced must.
TEST_F(FetchProxyTest, AResponseThatBreaksOffReachesTheEngineAsAReset) {
  Make(Small());
  const std::string body(1000, 'b');
  struct Case {
    const char* name;
    std::string reply;
    bool resetByServer;
    FetchEnd end;
  };
  const Case cases[] = {
      {"a length, whole", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body, false, FetchEnd::Done},
      {"a length, closed early", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body, false, FetchEnd::Broken},
      {"chunks, whole", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + body + "\r\n0\r\n\r\n", false,
       FetchEnd::Done},
      {"chunks, closed before the last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + body + "\r\n",
       false, FetchEnd::Broken},
      {"until the close, closed", "HTTP/1.1 200 OK\r\n\r\n" + body, false, FetchEnd::Done},
      {"until the close, reset", "HTTP/1.1 200 OK\r\n\r\n" + body, true, FetchEnd::Broken},
      {"a length, reset", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body, true, FetchEnd::Broken},
      {"a head cut short", "HTTP/1.1 200 OK\r\nContent-Le", false, FetchEnd::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    RawServer raw([&](int fd, const std::string&) {
      RawServer::Send(fd, c.reply);
      if (c.resetByServer) RawServer::ResetClose(fd);
    });
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(Get(raw.url("/"))));
    const Reply r = client.Read();
    // A reset may come before the proxy read the head: a failure all the same.
    if (c.resetByServer)
      EXPECT_NE(End(), FetchEnd::Done);
    else
      EXPECT_EQ(End(), c.end);
    EXPECT_EQ(r.reset, c.end != FetchEnd::Done);
    if (c.end == FetchEnd::Done) EXPECT_NE(r.bytes.find(body), std::string::npos);
  }
}

// What the engine decodes is what counts: the server is asked for no
// coding, and one sent anyway is inflated to count and cut past the cap.
TEST_F(FetchProxyTest, CompressionBombsAreCutAtWhatTheEngineWouldDecode) {
  Make(Small());
  const std::string zeros(16 << 20, '\0');  // 16 MiB in about 16 KB
  const std::string small(100000, 'x');
  struct Case {
    const char* name;
    std::string coding, body;
    bool chunked;
    FetchEnd end;
  };
  const Case cases[] = {
      {"gzip", "gzip", Gzip(zeros), false, FetchEnd::TooLarge},
      {"gzip in chunks", "gzip", Gzip(zeros), true, FetchEnd::TooLarge},
      {"deflate", "deflate", Gzip(zeros, 15), false, FetchEnd::TooLarge},
      {"gzip in gzip", "gzip, gzip", Gzip(Gzip(zeros)), false, FetchEnd::TooLarge},
      {"a small gzip passes", "gzip", Gzip(small), false, FetchEnd::Done},
      {"a coding that cannot be counted", "br", "anything", false, FetchEnd::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    RawServer raw([&](int fd, const std::string&) {
      std::string framed = "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
      if (c.chunked) {
        std::ostringstream hex;
        hex << std::hex << c.body.size();
        framed = "Transfer-Encoding: chunked\r\n\r\n" + hex.str() + "\r\n" + c.body + "\r\n0\r\n\r\n";
      }
      RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: " + c.coding + "\r\n" + framed);
    });
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(Get(raw.url("/"), "Accept-Encoding: gzip, deflate, br\r\n")));
    const Reply r = client.Read();
    EXPECT_EQ(End(), c.end);
    EXPECT_EQ(r.reset, c.end != FetchEnd::Done);
    EXPECT_LE(r.bytes.size(), 300000u);
    if (c.end == FetchEnd::Done) EXPECT_EQ(r.Body(), c.body);
    const std::string seen = raw.requests().at(0);
    EXPECT_NE(seen.find("\r\nAccept-Encoding: identity\r\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("gzip"), std::string::npos) << seen;
  }
}

TEST_F(FetchProxyTest, PassesInterimAnswersBodiesAndHeadsAsBrowsersReadThem) {
  Make(Small());
  struct Case {
    const char* name;
    std::string request;  // method and extra fields; a body behind
    std::string reply;
    FetchEnd end;
    std::vector<std::string> seen;  // in the engine's bytes, in order
  };
  const Case cases[] = {
      {"interim answers first", "GET",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       FetchEnd::Done, {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 103", "Link: </s.css>", "HTTP/1.1 200", "\r\n\r\nok"}},
      {"a POST body reaches the server", "POST", "", FetchEnd::Done, {"HTTP/1.1 200", "name=value&x=1"}},
      {"bare LF and a folded line", "GET",
       "HTTP/1.1 200 OK\nContent-Type: text/html;\n charset=utf-8\nContent-Length: 2\n\nok", FetchEnd::Done,
       {"HTTP/1.1 200 OK\r\n", "Content-Type: text/html; charset=utf-8\r\n", "\r\n\r\nok"}},
      {"a NUL in a header line", "GET", std::string("HTTP/1.1 200 OK\r\nX-A: a\0b\r\nContent-Length: 2\r\n\r\nok", 50),
       FetchEnd::Failed, {}},
      {"a head past 64 KB, sent at once", "GET",
       "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70000, 'h') + "\r\nContent-Length: 2\r\n\r\nok", FetchEnd::HeadTooLarge,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    RawServer raw([&](int fd, const std::string& request) {
      if (!c.reply.empty()) return RawServer::Send(fd, c.reply);
      const std::string body = request.substr(request.find("\r\n\r\n") + 4);
      RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    Client client(proxy->port());
    const std::string body = "name=value&x=1";
    ASSERT_TRUE(client.Send(c.request == "POST" ? "POST " + raw.url("/form") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                                      Credentials() + "Content-Length: 14\r\n\r\n" + body
                                                : Get(raw.url("/"))));
    const Reply r = client.Read();
    EXPECT_EQ(End(), c.end);
    EXPECT_EQ(r.reset, c.end != FetchEnd::Done);
    size_t at = 0;
    for (const std::string& s : c.seen) {
      at = r.bytes.find(s, at);
      ASSERT_NE(at, std::string::npos) << s << " in " << r.bytes;
    }
    if (c.end != FetchEnd::Done) EXPECT_TRUE(r.bytes.empty());
  }
}

// Only the engine, which holds the run's secret, is served; anybody else
// (another process, another user) gets 407 and nothing else, and cannot
// take the engine's slots.
TEST_F(FetchProxyTest, OnlyTheEngineIsServedAndOthersHoldNoSlot) {
  FetchRules rules = Small();
  rules.slots = 2;
  rules.documentSlots = 0;
  rules.headDeadline = Ms(5000);
  Make(rules);
  const std::string url = server.url("/file?size=10");
  const std::string wrong(proxy->secret().size(), '0');
  struct Case {
    const char* name;
    std::string credentials;
  };
  const Case cases[] = {
      {"none", ""},
      {"a wrong secret", "Proxy-Authorization: Basic " + nettest::Base64(proxy->user() + ":" + wrong) + "\r\n"},
      {"the secret short by one", "Proxy-Authorization: Basic " +
                                      nettest::Base64(proxy->user() + ":" + proxy->secret().substr(1)) + "\r\n"},
      {"another scheme", "Proxy-Authorization: Bearer " + proxy->secret() + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(proxy->port());
    ASSERT_TRUE(client.Send("GET " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.credentials + "\r\n"));
    // The answer, and nothing behind it however long one waits.
    const Reply r = client.Read([](const Reply& r) { return r.bytes.find("\r\n\r\n") != std::string::npos; });
    EXPECT_EQ(r.Status(), "HTTP/1.1 407 Proxy Authentication Required");
    EXPECT_NE(r.bytes.find("Proxy-Authenticate: Basic"), std::string::npos);
    EXPECT_EQ(End(), FetchEnd::Unauthorized);
    Advance(rules.headDeadline);
    const Reply closed = client.Read();
    EXPECT_FALSE(closed.open);
    EXPECT_EQ(closed.Body(), "");
  }

  // The engine asks again on the same connection, with the secret, once
  // told; a refused request's body is skipped.
  {
    Client engine(proxy->port());
    ASSERT_TRUE(engine.Send("POST " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nabcde"));
    engine.Read([](const Reply& r) { return r.bytes.find("\r\n\r\n") != std::string::npos; });
    ASSERT_TRUE(engine.Send(Get(url)));
    const Reply r = engine.Read();
    EXPECT_EQ(r.Status(), "HTTP/1.1 407 Proxy Authentication Required");
    EXPECT_EQ(r.bytes.substr(r.bytes.rfind("\r\n\r\n") + 4), nettest::Pattern(10));
  }

  // Others hold connections open, silent or with part of a head: no slot.
  std::vector<std::unique_ptr<Client>> others;
  for (int i = 0; i < 8; ++i) {
    others.push_back(std::make_unique<Client>(proxy->port()));
    if (i % 2) others.back()->Send("GET " + url + " HTTP/1.1\r\nHost: 127.");
  }
  // The engine's requests take the slots; the one past them is refused.
  const int stalledBefore = server.stalled();
  Client first(proxy->port()), second(proxy->port());
  ASSERT_TRUE(first.Send(Get(server.url("/stall"))));
  ASSERT_TRUE(second.Send(Get(server.url("/stall"))));
  first.Read([&](const Reply&) { return server.stalled() >= stalledBefore + 2; });
  ASSERT_EQ(server.stalled(), stalledBefore + 2);
  Client third(proxy->port());
  ASSERT_TRUE(third.Send(Get(url)));
  const Reply refused = third.Read();
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_TRUE(refused.reset);
  // Those without a head in time are closed.
  Advance(Ms(5000));
  for (auto& o : others) EXPECT_FALSE(o->Read().open);
  server.Release();
  EXPECT_EQ(first.Read().Body(), "late");
  Client fourth(proxy->port());
  ASSERT_TRUE(fourth.Send(Get(url)));
  EXPECT_EQ(fourth.Read().Body(), nettest::Pattern(10));
}

// Tunnels and WebSockets a page holds open take only their share of the
// slots, those to one host a smaller one; other requests leave a reserve:
// a navigation is served however many the page holds. A tunnel past its
// share is refused with an answer, a request with a reset; both told as busy.
TEST_F(FetchProxyTest, HeldTunnelsLeaveNavigationsASlot) {
  FetchRules rules = Small();
  rules.slots = 8;
  rules.tunnelSlots = 4;
  rules.tunnelsPerHost = 3;
  rules.documentSlots = 2;
  Make(rules);
  const std::string port = std::to_string(server.port());
  const std::string connectTo = "127.0.0.1:" + port;
  const auto established = [](const Reply& r) { return r.bytes.find("\r\n\r\n") != std::string::npos; };
  std::vector<std::unique_ptr<Client>> held;
  const auto open = [&](const std::string& request) {
    held.push_back(std::make_unique<Client>(proxy->port()));
    EXPECT_TRUE(held.back()->Send(request));
    return held.back().get();
  };
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(open(Connect(server.port()))->Read(established).Status(), "HTTP/1.1 200 Connection established");
  struct Refusal {
    const char* name;
    std::string request;
  };
  const std::string webSocket = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n";
  // A WebSocket to another host takes the last tunnel slot.
  const int stalledBefore = server.stalled();
  open(Get("ws://localhost:" + port + "/stall", webSocket))->Read([&](const Reply&) {
    return server.stalled() > stalledBefore;
  });
  ASSERT_EQ(server.stalled(), stalledBefore + 1);
  const Refusal tunnels[] = {
      {"a fourth tunnel to one host", "CONNECT " + connectTo + " HTTP/1.1\r\n" + Credentials() + "\r\n"},
      {"a fifth tunnel", "CONNECT localhost:" + port + " HTTP/1.1\r\n" + Credentials() + "\r\n"},
      {"a WebSocket past the share", Get("ws://localhost:" + port + "/stall", webSocket)},
  };
  for (const Refusal& t : tunnels) {
    SCOPED_TRACE(t.name);
    Clear();
    Client c(proxy->port());
    ASSERT_TRUE(c.Send(t.request));
    EXPECT_EQ(c.Read(established).Status(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(End(), FetchEnd::Busy);
  }
  // Other requests, up to the navigations' reserve.
  for (int i = 0; i < 2; ++i) open(Get(server.url("/stall")));
  held.back()->Read([&](const Reply&) { return server.stalled() >= stalledBefore + 3; });
  ASSERT_EQ(server.stalled(), stalledBefore + 3);
  Clear();
  Client picture(proxy->port());
  ASSERT_TRUE(picture.Send(Get(server.url("/file?size=10"))));
  const Reply refused = picture.Read();
  EXPECT_TRUE(refused.reset);
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_EQ(End(), FetchEnd::Busy);
  // Navigations, of the page and of a frame, are served.
  for (const char* dest : {"document", "iframe"}) {
    Client page(proxy->port());
    ASSERT_TRUE(page.Send(Get(server.url("/file?size=10"), std::string("Sec-Fetch-Dest: ") + dest + "\r\n")));
    EXPECT_EQ(page.Read().Body(), nettest::Pattern(10)) << dest;
  }
  server.Release();
}

// A page that is left takes its requests with it: what it held (requests,
// tunnels) ends within the short limit, the fetches and beacons it sends on
// its way out take only their small share and end as soon, and neither
// keeps the next page from its slots; while it is being left, its tunnels
// leave the next page's https document room. The next page's own document
// and requests are served untouched, as are requests whose sender is known
// to be another page.
TEST_F(FetchProxyTest, ALeftPagesRequestsEndWithItAndLeaveTheNextPageItsSlots) {
  FetchRules rules = Small();
  rules.slots = 12;
  rules.documentSlots = 2;
  rules.tunnelSlots = 2;
  rules.leftSlots = 2;
  rules.leftLimit = Ms(2000);
  rules.deadline = Ms(60000);
  rules.rateWindow = Ms(60000);
  Make(rules);
  // Tunnels go to a listener that never accepts (connected all the same),
  // keeping the server's threads for the requests.
  const int sink = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(bind(sink, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(sink, 16), 0);
  ASSERT_EQ(getsockname(sink, reinterpret_cast<sockaddr*>(&a), &length), 0);
  const int sinkPort = ntohs(a.sin_port);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{sink};
  const auto established = [](const Reply& r) { return r.bytes.find("\r\n\r\n") != std::string::npos; };
  const std::string oldPage = server.url("/alt"), newPage = server.url("/neu");
  std::vector<std::unique_ptr<Client>> clients;
  const auto open = [&](const std::string& request) {
    clients.push_back(std::make_unique<Client>(proxy->port()));
    EXPECT_TRUE(clients.back()->Send(request));
    return clients.back().get();
  };
  const auto stalledAfter = [&](Client* c, int count) {
    c->Read([&](const Reply&) { return server.stalled() >= count; });
    return server.stalled() >= count;
  };
  proxy->PageLeft(oldPage);
  // The old page: a hanging picture and both tunnels of the share.
  Client* picture = open(Get(server.url("/stall"), "Sec-Fetch-Dest: image\r\n"));
  ASSERT_TRUE(stalledAfter(picture, 1));
  Client* tunnels[2];
  for (Client*& t : tunnels) {
    t = open(Connect(sinkPort));
    ASSERT_EQ(t->Read(established).Status(), "HTTP/1.1 200 Connection established");
  }
  // A navigation to an https page was let go: its tunnel is served though
  // the share is full, once.
  proxy->ExpectDocument("https://127.0.0.1:" + std::to_string(sinkPort) + "/seite");
  Client* document = open(Connect(sinkPort));
  EXPECT_EQ(document->Read(established).Status(), "HTTP/1.1 200 Connection established");
  Client* another = open(Connect(sinkPort));
  EXPECT_EQ(another->Read(established).Status(), "HTTP/1.1 503 Service Unavailable");
  proxy->PageLeaving();
  Client* plainDocument = open(Get(server.url("/stall"), "Sec-Fetch-Dest: document\r\n"));
  ASSERT_TRUE(stalledAfter(plainDocument, 2));
  proxy->PageLeft(newPage);
  // Its way-out fetches: two in their share, the rest refused at once.
  const std::string beacon = "Sec-Fetch-Dest: empty\r\nReferer: " + oldPage + "\r\n";
  std::vector<Client*> beacons;
  for (int i = 0; i < 2; ++i) {
    beacons.push_back(open(Get(server.url("/stall"), beacon)));
    ASSERT_TRUE(stalledAfter(beacons.back(), 3 + i));
  }
  Clear();
  Client* refused = open(Get(server.url("/stall"), beacon));
  const Reply refusal = refused->Read();
  EXPECT_TRUE(refusal.reset);
  EXPECT_EQ(End(), FetchEnd::Busy);
  // The next page's own script request, named by its sender, is its own.
  Client* ownFetch = open(Get(server.url("/stall"), "Sec-Fetch-Dest: empty\r\nReferer: " + newPage + "\r\n"));
  ASSERT_TRUE(stalledAfter(ownFetch, 5));
  Client* otherSender = open(Get(server.url("/stall"), "Sec-Fetch-Dest: empty\r\nReferer: http://anderswo.example/\r\n"));
  ASSERT_TRUE(stalledAfter(otherSender, 6));
  // Past the short limit all the left page's connections are gone.
  Advance(Ms(2000));
  EXPECT_FALSE(picture->Read().open);
  for (Client* t : tunnels) EXPECT_FALSE(t->Read().open);
  for (Client* b : beacons) EXPECT_FALSE(b->Read().open);
  // The next page's are not, and its pictures are served.
  const auto stillOpen = [](Client* c) { return c->Read([](const Reply&) { return true; }).open; };
  EXPECT_TRUE(stillOpen(ownFetch));
  EXPECT_TRUE(stillOpen(otherSender));
  EXPECT_TRUE(stillOpen(plainDocument));
  EXPECT_TRUE(stillOpen(document));
  Client next(proxy->port());
  ASSERT_TRUE(next.Send(Get(server.url("/file?size=10"), "Sec-Fetch-Dest: image\r\n")));
  EXPECT_EQ(next.Read().Body(), nettest::Pattern(10));
  server.Release();
}

// A server's 407 is never the proxy's own question: the engine would answer
// it with the run's secret and ask again and again. It passes as a marked
// gateway error, once, without the question.
TEST_F(FetchProxyTest, AServersProxyLoginPassesAsAMarkedError) {
  Make(Small());
  RawServer origin([](int fd, const std::string&) {
    RawServer::Send(fd,
                    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"engine\"\r\n"
                    "X-Network-Guard: busy\r\nContent-Length: 4\r\n\r\ndeny");
  });
  Client client(proxy->port());
  ASSERT_TRUE(client.Send(Get(origin.url("/"), "Sec-Fetch-Dest: iframe\r\n")));
  const Reply r = client.Read();
  EXPECT_EQ(r.Status(), "HTTP/1.1 502 Bad Gateway");
  const std::string head = r.bytes.substr(0, r.bytes.find("\r\n\r\n"));
  EXPECT_EQ(head.find("Proxy-Authenticate"), std::string::npos) << head;
  EXPECT_NE(head.find("X-Network-Guard: proxy-login"), std::string::npos) << head;
  EXPECT_EQ(head.find("X-Network-Guard: busy"), std::string::npos) << "a server cannot forge the mark";
  EXPECT_EQ(r.Body(), "deny");
  EXPECT_FALSE(r.reset);
  EXPECT_EQ(End(), FetchEnd::ProxyLogin);
  EXPECT_EQ(origin.requests().size(), 1u);
}

// A login a server asked of a page's own request is known to the engine's
// side once each; one asked of a picture is not, and a new page drops
// those not taken.
TEST_F(FetchProxyTest, LoginsAskedOfAPagesOwnRequestAreTakenOnce) {
  Make(Small());
  RawServer origin([](int fd, const std::string&) {
    RawServer::Send(fd, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Portal\"\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const int port = std::stoi(origin.url("").substr(origin.url("").rfind(':') + 1));
  const auto ask = [&](const std::string& path, const std::string& extra) {
    Clear();
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(Get(origin.url(path), extra)));
    EXPECT_EQ(client.Read().Status(), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(End(), FetchEnd::Done);
  };
  ask("/bild.png", "Sec-Fetch-Dest: image\r\n");
  EXPECT_FALSE(proxy->TakeDocumentLogin("127.0.0.1", port));
  ask("/seite", "Sec-Fetch-Dest: document\r\n");
  ask("/seite", "Accept: text/html\r\n");
  EXPECT_FALSE(proxy->TakeDocumentLogin("127.0.0.1", port + 1)) << "another server's";
  EXPECT_TRUE(proxy->TakeDocumentLogin("127.0.0.1", port));
  EXPECT_TRUE(proxy->TakeDocumentLogin("127.0.0.1", port));
  EXPECT_FALSE(proxy->TakeDocumentLogin("127.0.0.1", port));
  ask("/seite", "Sec-Fetch-Dest: document\r\n");
  proxy->PageLeft(origin.url("/weiter"));
  EXPECT_FALSE(proxy->TakeDocumentLogin("127.0.0.1", port));
}

TEST_F(FetchProxyTest, RefusesWhatTheEngineHasNoBusinessReaching) {
  Make(Small());
  const std::string port = std::to_string(proxy->port());
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  const auto connect = [&](const std::string& host) {
    return "CONNECT " + host + " HTTP/1.1\r\n" + Credentials() + "\r\n";
  };
  std::vector<Case> cases = {
      {"another scheme", Get("ftp://127.0.0.1/x"), "HTTP/1.1 403"},
      {"a relative target", Get("/etc/passwd"), "HTTP/1.1 403"},
      {"a mail port", Get("http://127.0.0.1:25/"), "HTTP/1.1 403"},
      {"a tunnel to a mail port", connect("127.0.0.1:25"), "HTTP/1.1 403"},
      {"a name with a user", Get("http://a@127.0.0.1:" + std::to_string(server.port()) + "/"), "HTTP/1.1 403"},
      {"a malformed request", "GARBAGE\r\n" + Credentials() + "\r\n", "HTTP/1.1 400"},
  };
  // The proxy itself, however this machine is spelled.
  for (const char* self : {"127.0.0.1", "0.0.0.0", "127.1", "127.0.0.2", "2130706433", "0x7f000001",
                           "017700000001", "0", "[::1]", "[::]", "[::ffff:127.0.0.1]", "[::ffff:0.0.0.0]", "localhost",
                           "LocalHost.", "portal.localhost"}) {
    cases.push_back({self, Get(std::string("http://") + self + ":" + port + "/"), "HTTP/1.1 403"});
    cases.push_back({self, connect(std::string(self) + ":" + port), "HTTP/1.1 403"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.request);
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(c.request));
    const Reply r = client.Read();
    EXPECT_EQ(r.Status().substr(0, 12), c.status);
  }
  // Other loopback servers stay reachable: the portal's test servers live there.
  Client client(proxy->port());
  ASSERT_TRUE(client.Send(Get("http://localhost:" + std::to_string(server.port()) + "/file?size=10")));
  EXPECT_EQ(client.Read().Body(), nettest::Pattern(10));
}

TEST_F(FetchProxyTest, AnUnreachableServerIsAResetNotAnAnswer) {
  Make(Small());
  nettest::RefusingPort nobody;
  ASSERT_GT(nobody.port(), 0);
  Client client(proxy->port());
  ASSERT_TRUE(client.Send(Get(nobody.url("/"))));
  const Reply r = client.Read();
  EXPECT_TRUE(r.bytes.empty());
  EXPECT_TRUE(r.reset);
  EXPECT_EQ(End(), FetchEnd::Failed);
}

sockaddr_storage Loopback(int port) {
  sockaddr_storage s{};
  auto& a = reinterpret_cast<sockaddr_in&>(s);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return s;
}

// Every address of a name is tried; a lookup that hangs ends the request in
// time and does not hold up the proxy's end.
TEST_F(FetchProxyTest, TriesEveryAddressAndGivesUpOnAHangingLookup) {
  FetchRules rules = Small();
  rules.rateWindow = Ms(10000);
  Make(rules);
  nettest::RefusingPort nobody;
  // Shared with the lookups, which may outlive the test.
  struct Gate {
    std::mutex m;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> hanging{0};
  };
  auto gate = std::make_shared<Gate>();
  proxy->SetResolver([gate, refusing = nobody.port()](const std::string& host, int port) {
    if (host == "hangs.test") {
      ++gate->hanging;
      std::unique_lock<std::mutex> l(gate->m);
      gate->opened.wait(l, [&] { return gate->open; });
      return std::vector<sockaddr_storage>{};
    }
    // The first address refuses, the second serves.
    return std::vector<sockaddr_storage>{Loopback(refusing), Loopback(port)};
  });
  Client served(proxy->port());
  ASSERT_TRUE(served.Send(Get("http://two.test:" + std::to_string(server.port()) + "/file?size=10")));
  EXPECT_EQ(served.Read().Body(), nettest::Pattern(10));

  Clear();
  Client waiting(proxy->port());
  ASSERT_TRUE(waiting.Send(Get("http://hangs.test/")));
  waiting.Read([&](const Reply&) { return gate->hanging > 0; });
  Advance(Ms(10000));
  EXPECT_TRUE(waiting.Read().reset);
  EXPECT_EQ(End(), FetchEnd::Stalled);
  // Another lookup hangs while the proxy ends.
  Client last(proxy->port());
  ASSERT_TRUE(last.Send(Get("http://hangs.test/")));
  last.Read([&](const Reply&) { return gate->hanging > 1; });
  proxy.reset();
  {
    std::lock_guard<std::mutex> l(gate->m);
    gate->open = true;
  }
  gate->opened.notify_all();
}

// The proxy's own work for 4n connections, each a request it serves or
// refuses, is about four times that for n.
TEST_F(FetchProxyTest, ItsCostGrowsInProportionToTheConnections) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
  GTEST_SKIP() << "ThreadSanitizer's own cost of each lock grows with the threads alive";
#endif
#endif
  FetchRules rules = Small();
  rules.slots = 1024;  // all at once, none refused for want of a slot
  // Served requests (lookup, connection, relayed answer) and refused ones,
  // in turn; each size on a fresh proxy, so that what one keeps from its
  // earlier requests counts at every size.
  const double ratio = kvbase::GrowthRatio(50, [&](size_t n) {
    Make(rules);
    Clear();
    return [&, n, refused = Get("ftp://127.0.0.1/"), served = Get(server.url("/file?size=2000"))] {
      std::vector<std::unique_ptr<Client>> clients;
      for (size_t i = 0; i < n; ++i) clients.push_back(std::make_unique<Client>(proxy->port()));
      for (size_t i = 0; i < n; ++i) clients[i]->Send(i % 2 ? refused : served);
      for (size_t i = 0; i < n; ++i) {
        const Reply r = clients[i]->Read();
        EXPECT_EQ(r.Status().substr(0, 12), i % 2 ? "HTTP/1.1 403" : "HTTP/1.1 200");
        if (i % 2 == 0) EXPECT_EQ(r.Body().size(), 2000u);
      }
    };
  });
  EXPECT_LT(ratio, kvbase::kMaxGrowth);
}

}  // namespace
