// The network guard's pieces below its gate: one served connection, the
// exchange that carries its request (lookup, connect, the response's
// framing, the rules' clock) and the two-way relay of tunnels. Shared by
// the guard's files only.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/FetchProxy.h"
#include "platform/webengine/HttpHead.h"

namespace webengine {

namespace fetch {

using Ms = std::chrono::milliseconds;

inline constexpr size_t kMaxHead = 64 * 1024;
inline constexpr size_t kBuffer = 64 * 1024;

// Makes an eventfd readable; empties it.
void Poke(int fd);
void Drain(int fd);
// Closed with a reset, so the engine sees a broken response, not an end.
void Reset(int fd);
bool SendAll(int fd, std::string_view s);
// The system's addresses of a host ("localhost" and names under it are
// this machine's whatever the resolver says).
std::vector<sockaddr_storage> SystemLookup(const std::string& host, int port);
bool IsWebSocket(const http::Head& head);
bool AsksUtf8Login(const http::Head& head);

}  // namespace fetch

struct FetchProxy::Connection {
  int client = -1;
  int server = -1;
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  http::Head head;
  std::string rest;  // what came behind the head
  bool document = false;
  std::string tunnelHost;  // of a tunnel or WebSocket, "" for other requests
  bool script = false;     // a script's fetch or beacon (no picture, style or frame)
  uint64_t number = 0;     // in the order admitted
  bool wayOut = false;     // sent by a page as it was left
  // When its page was left (the proxy's clock, ms), -1 while it is shown.
  std::atomic<int64_t> leftAt{-1};
  std::optional<fetch::Ms> LeftAt() const {
    const int64_t at = leftAt.load();
    return at < 0 ? std::nullopt : std::optional<fetch::Ms>(fetch::Ms(at));
  }

  ~Connection() {
    for (int fd : {client, server, wake})
      if (fd >= 0) close(fd);
  }
  void Wake() const { fetch::Poke(wake); }
};

namespace fetch {

// One request's traffic and the rules it is held to.
class Exchange {
 public:
  Exchange(FetchProxy::Connection& c, const FetchRules& rules, const FetchProxy::Clock& clock,
           const std::atomic<bool>& stopping)
      : c_(c), rules_(rules), clock_(clock), stopping_(stopping), start_(clock()) {}

  // The addresses of `host`, looked up within the rules.
  std::optional<FetchEnd> Resolve(const FetchProxy::Resolver& resolve, const std::string& host, int port,
                                  std::vector<sockaddr_storage>* out);
  // Connects to the first address that answers, each in turn.
  std::optional<FetchEnd> Connect(const std::vector<sockaddr_storage>& addresses);
  // Relays a plain request and its response. upgrade: the request asks for
  // a WebSocket, and a 101 answer turns the connection into a tunnel.
  FetchEnd Response(std::string toServer, bool headRequest, bool upgrade, int64_t cap);
  // The server asked for a proxy login (passed on as a gateway's error).
  bool ProxyLogin() const { return proxyLogin_; }
  // Called with a 401's head, before the engine sees it: whether the
  // server asked for a Basic login in UTF-8. The engine asks for the login
  // as soon as it has the head, so what it sends must be known by then.
  std::function<void(bool utf8)> onLoginAsked;
  // Relays a tunnel both ways.
  FetchEnd Tunnel(std::string toServer);

 private:
  enum class Body : uint8_t { Head, Framed, Done };
  // The bytes on their way and which sides have ended.
  struct Pump {
    std::string toServer, toClient;
    bool serverEnded = false, clientEnded = false, serverShut = false;
  };

  void BecomeTunnel();
  FetchEnd Relay(std::string toServer);
  // One round of the relay after the poll: the engine's bytes, then what
  // can be sent either way, then the server's.
  std::optional<FetchEnd> Step(Pump& p, const pollfd (&fds)[3], bool readServer);
  std::optional<FetchEnd> FromEngine(Pump& p, Ms now);
  std::optional<FetchEnd> ServerBytes(Pump& p, Ms now);
  // The server's bytes of a plain response: its heads, then its body.
  std::optional<FetchEnd> FromServer(std::string_view data, std::string* toClient);
  // The answer that takes the connection over as a WebSocket.
  std::optional<FetchEnd> Upgraded(const http::Head& h, const std::string& rest, std::string* toClient);
  // The final answer's head, as the engine gets it, and what came behind it.
  std::optional<FetchEnd> FinalHead(http::Head& h, int status, const std::string& rest, std::string* toClient);
  std::optional<FetchEnd> BodyBytes(std::string_view data, std::string* toClient);
  // Waits for one descriptor within the rules (and until `until`, after
  // which it answers Failed). serverSide: the engine waits for the server.
  std::optional<FetchEnd> Wait(int fd, short events, bool serverSide, std::optional<Ms> until = {});
  std::optional<FetchEnd> Check();
  // Until the next moment a rule could cut (at most a second).
  int Timeout() const;

  FetchProxy::Connection& c_;
  const FetchRules& rules_;
  const FetchProxy::Clock& clock_;
  const std::atomic<bool>& stopping_;
  const Ms start_;
  FetchEnd end_ = FetchEnd::Done;
  // A plain response.
  bool headRequest_ = false, upgrade_ = false, proxyLogin_ = false;
  int64_t cap_ = 0;
  Body body_ = Body::Head;
  std::string head_;
  http::Framing framing_;
  http::ChunkedReader chunks_;
  std::unique_ptr<http::DecodedCounter> counter_;
  int64_t bytes_ = 0;  // of the body as sent
  int64_t windowBytes_ = 0;
  std::optional<Ms> windowStart_;
  // A tunnel.
  bool tunnel_ = false;
  Ms lastTraffic_{};
  int64_t burst_ = 0;  // from the server since the engine last sent
  int64_t total_ = 0;
  // Since when the engine has waited for the server's first byte.
  std::optional<Ms> pendingSince_;
};

}  // namespace fetch

}  // namespace webengine
