// The engine's proxy on its own, driven by a raw client: what passes, what is
// cut and when (on the test's clock), and what is refused.
#include "platform/webengine/FetchProxy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "NetFixture.h"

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
  std::string Get(const std::string& url, const std::string& extra = {}) const {
    return "GET " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
  }
  // A plain request sent through a tunnel to the server.
  std::string Tunnel(const std::string& path) const {
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    return "CONNECT " + host + " HTTP/1.1\r\n\r\nGET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
  }
  void Advance(Ms by) {
    now += by.count();
    proxy->Wake();
  }
  // How the proxy ended its one request (waits for it: it is told after the reply).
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
      // A tunnel may idle; only the deadline ends it.
      {"a drip through a tunnel, at the deadline", true, "/stall-body", 2048, Ms(30000), FetchEnd::Overdue},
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

TEST_F(FetchProxyTest, RefusesWhatTheEngineHasNoBusinessReaching) {
  Make(Small());
  const std::string self = "127.0.0.1:" + std::to_string(proxy->port());
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  const Case cases[] = {
      {"another scheme", Get("ftp://127.0.0.1/x"), "HTTP/1.1 403"},
      {"a relative target", Get("/etc/passwd"), "HTTP/1.1 403"},
      {"a mail port", Get("http://127.0.0.1:25/"), "HTTP/1.1 403"},
      {"a tunnel to a mail port", "CONNECT 127.0.0.1:25 HTTP/1.1\r\n\r\n", "HTTP/1.1 403"},
      {"the proxy itself", Get("http://" + self + "/"), "HTTP/1.1 403"},
      {"a tunnel to the proxy itself", "CONNECT " + self + " HTTP/1.1\r\n\r\n", "HTTP/1.1 403"},
      {"a malformed request", "GARBAGE\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(proxy->port());
    ASSERT_TRUE(client.Send(c.request));
    const Reply r = client.Read();
    EXPECT_EQ(r.Status().substr(0, 12), c.status);
  }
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

// Another user's process on this machine gets nothing.
TEST_F(FetchProxyTest, OnlyThisUsersProcessesAreServed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  Make(Small());
  const std::string request = Get(server.url("/file?size=10"));
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    Client client(proxy->port());
    client.Send(request);
    _exit(client.Read().bytes.empty() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Client client(proxy->port());
  ASSERT_TRUE(client.Send(request));
  EXPECT_EQ(client.Read().Body(), nettest::Pattern(10));
}

}  // namespace
