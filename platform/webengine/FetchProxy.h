// The engine's way out to the network: an HTTP proxy on 127.0.0.1 and an
// ephemeral port, through which the engine's own network process fetches
// every http, https and WebSocket address, so that its fetches keep the
// program's download rules: the size caps, the deadline and the minimum rate.
//
// Only the engine may use it: every request must carry the run's secret
// (Proxy-Authorization, Basic), made afresh for each proxy from the system's
// random source; any other gets 407 and nothing else. Connections wait for
// their request head in the acceptor (a short deadline), and take one of the
// slots, each served by a worker thread (kept for the next connection), only
// once the head carried the secret.
//
// Plain http: one request per connection (the server is asked to close and
// to send no content coding); the bytes the engine will decode count against
// the page cap when it asks for a document, else the resource cap (a coding
// sent anyway is inflated to count, and cut past the cap). A response that
// ends before its length or its last chunk, or by a reset, reaches the
// engine as a reset. https and WebSockets: a tunnel, held to the tunnel rules
// (see FetchRules). A cut connection is reset, so the engine fails the load
// instead of taking what came as the whole.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/TransferRules.h"

namespace webengine {

struct FetchRules {
  int64_t maxPage = int64_t{8} << 20;
  int64_t maxResource = int64_t{16} << 20;
  // A plain response, from the request's arrival, however steadily it comes.
  std::chrono::milliseconds deadline{std::chrono::minutes(2)};
  // Bytes a second a plain response must keep over each stretch of
  // rateWindow (0: no minimum); any request, plain or through a tunnel, must
  // have the server's first byte within rateWindow.
  int64_t minRate = net::kMinimumRate;
  std::chrono::milliseconds rateWindow{net::kRateWindow};
  // Tunnels carry many responses over one kept-alive connection, unseen: the
  // server's bytes between two sends of the engine (one response) are held
  // to maxResource, the whole tunnel to maxTunnel, and a tunnel with no bytes
  // either way for tunnelIdle is closed.
  int64_t maxTunnel = int64_t{64} << 20;
  std::chrono::milliseconds tunnelIdle{std::chrono::minutes(2)};
  // Connections served at once, and the time a connection has to send its
  // request head.
  size_t slots = 128;
  std::chrono::milliseconds headDeadline{std::chrono::seconds(10)};
  // A page may hold tunnels (https, WebSockets) open for as long as it
  // likes: they take at most tunnelSlots, those to one host at most
  // tunnelsPerHost, and requests other than documents leave documentSlots
  // free, so that a navigation always finds a slot.
  size_t tunnelSlots = 64;
  size_t tunnelsPerHost = 32;
  size_t documentSlots = 16;
  // A page that was left: what it still had open, and the fetches and
  // beacons it sends as it goes (those that arrive while it is left), end
  // within leftLimit (a tunnel once idle that long) and take at most
  // leftSlots; its WebSockets close at once.
  size_t leftSlots = 8;
  std::chrono::milliseconds leftLimit{std::chrono::seconds(2)};
  // How long after the next page came requests of the page's scripts
  // still count as the left page's, unless their sender is known to be
  // another page (Referer).
  std::chrono::milliseconds leftWindow{std::chrono::seconds(3)};
};

enum class FetchEnd : uint8_t {
  Done,
  Refused,    // a scheme, host or port the proxy does not reach
  Failed,     // the server could not be reached, or a malformed request or response
  TooLarge,   // past the cap (or announced past it)
  Overdue,    // past the deadline
  Stalled,    // below the minimum rate
  Broken,     // the server's response broke off (a reset, or an end before its length)
  Idle,       // a tunnel closed after no traffic either way
  Unauthorized,  // without the run's secret
  Busy,          // no slot free for it
  HeadTooLarge,  // the server's answer head past its limit
  ProxyLogin,    // the server answered 407 (passed on as 502, never as the proxy's own question)
};

class FetchProxy {
 public:
  // The proxy's time; a test passes its own and calls Wake() after moving it.
  using Clock = std::function<std::chrono::milliseconds()>;
  // Told on the proxy's threads when a request ends or is refused (target:
  // the address, or host:port of a tunnel).
  using EndHandler = std::function<void(const std::string& target, FetchEnd end)>;
  // The addresses of a host (may block: it runs on a thread of its own, and
  // a late answer is dropped); empty when it has none.
  using Resolver = std::function<std::vector<sockaddr_storage>(const std::string& host, int port)>;

  explicit FetchProxy(FetchRules rules, Clock clock = {});
  ~FetchProxy();
  FetchProxy(const FetchProxy&) = delete;
  FetchProxy& operator=(const FetchProxy&) = delete;

  // 0 when no port could be had.
  int port() const { return port_; }
  // The credentials the engine presents (never to be logged or shown).
  const std::string& user() const { return user_; }
  const std::string& secret() const { return secret_; }
  // Why the proxy stopped serving, "" while it serves.
  std::string failure() const;
  void OnEnd(EndHandler handler);
  // Before the first request only: lookups through `resolve` instead of the
  // system's.
  void SetResolver(Resolver resolve);
  // Makes every connection look at the clock again.
  void Wake();
  // Whether the server at host:port last asked for its Basic login in
  // UTF-8 (seen on plain http only; a tunnel's answers are not read).
  bool LoginInUtf8(const std::string& host, int port) const;
  // Takes one of the logins the server at host:port asked for in answer to
  // a page's own request (a navigation; seen on plain http only): false
  // when none is left. A new page drops those not taken.
  bool TakeDocumentLogin(const std::string& host, int port);
  // A navigation to this https address was let go: its tunnel is the
  // document's (a navigation always finds a slot), once, within 10 s.
  void ExpectDocument(const std::string& url);
  // The page's navigation began: what is open now belongs to the page
  // being left, should the navigation come to a new page.
  void PageLeaving();
  // The new page (its address) came in place of the one shown.
  void PageLeft(const std::string& newPage);
  // The navigation ended without a new page: the page shown stays.
  void PageStayed();

  struct Connection;
  struct Waiting;

 private:
  class Acceptor;
  void Accept();
  // Hands a connection whose head came to a slot, or answers it.
  void Admit(Waiting& w);
  // Whether a slot is free for it (under m_).
  bool HasRoom(const Connection& c) const;
  // Marks an admitted request as a navigation's tunnel or as the left
  // page's (under m_).
  void Place(Connection& c, bool connect);
  // Whether a request coming now is the left page's (under m_).
  bool OfLeftPage(const Connection& c, std::chrono::milliseconds now) const;
  // A worker's loop: the queued connections, one after the other.
  void Work();
  void Serve(const std::shared_ptr<Connection>& c);
  void Ended(const std::string& target, FetchEnd end);
  void Fail(const std::string& why);

  FetchRules rules_;
  Clock clock_;
  Resolver resolve_;
  std::string user_, secret_;
  std::string expected_;  // the Proxy-Authorization credentials, base64
  int listener_ = -1;
  int wake_ = -1;  // ends the acceptor's wait
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex m_;
  std::vector<std::shared_ptr<Connection>> connections_;  // queued or served
  std::deque<std::shared_ptr<Connection>> queue_;
  std::condition_variable work_;
  std::vector<std::thread> workers_;  // at most one a slot, kept until the end
  size_t idle_ = 0;                   // workers waiting for a connection
  std::string failure_;
  EndHandler onEnd_;
  // The page's navigations (under m_): connections are numbered as they
  // are admitted; those before leavingFrom_ are the left page's.
  uint64_t admitted_ = 0, leavingFrom_ = 0;
  bool leaving_ = false;
  std::optional<std::chrono::milliseconds> leftAt_;
  std::string newPage_, oldPage_;
  std::set<std::string> utf8Logins_;  // host:port
  std::map<std::string, int> documentLogins_;  // host:port, logins asked of a page's own request
  std::map<std::string, std::chrono::milliseconds> documents_;  // host:port, until when expected
  std::thread acceptor_;
};

}  // namespace webengine
