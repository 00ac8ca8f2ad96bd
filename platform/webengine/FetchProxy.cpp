#include "platform/webengine/FetchProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <list>
#include <optional>

#include "platform/net/Scheme.h"
#include "platform/text/Strings.h"
#include "platform/webengine/HttpHead.h"

namespace webengine {

namespace {

using Ms = std::chrono::milliseconds;
using http::Head;

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kBuffer = 64 * 1024;
// Connections still sending their head; past this the oldest is dropped.
constexpr size_t kMaxWaiting = 1024;
// One address of a name may take this long to connect before the next is tried.
constexpr Ms kConnectAttempt{10000};

// Makes an eventfd readable.
void Poke(int fd) {
  const uint64_t one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) return;
}

void Drain(int fd) {
  uint64_t n = 0;
  [[maybe_unused]] const ssize_t r = read(fd, &n, sizeof n);
}

void Reset(int fd) {
  // Closed with a reset, so the engine sees a broken response, not an end.
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

bool SendAll(int fd, std::string_view s) {
  size_t at = 0;
  while (at < s.size()) {
    const ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

std::string Base64(std::string_view in) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<uint8_t>(in[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// Equal, in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool ThisMachineV4(uint32_t hostOrder) {
  const uint32_t top = hostOrder >> 24;
  return top == 127 || top == 0;  // loopback, and 0.0.0.0, which reaches this machine
}

// Any spelling of this machine: loopback, unspecified, and IPv4 ones in IPv6.
bool IsThisMachine(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ThisMachineV4(ntohl(reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr));
  if (a.ss_family != AF_INET6) return false;
  const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(a).sin6_addr;
  if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
  if (!IN6_IS_ADDR_V4MAPPED(&v6) && !IN6_IS_ADDR_V4COMPAT(&v6)) return false;
  uint32_t v4 = 0;
  std::memcpy(&v4, v6.s6_addr + 12, 4);
  return ThisMachineV4(ntohl(v4));
}

// "host:port" or "[v6]:port"; false when malformed.
bool SplitHostPort(std::string_view s, int defaultPort, std::string* host, int* port) {
  *port = defaultPort;
  std::string_view rest;
  if (!s.empty() && s[0] == '[') {
    const size_t close = s.find(']');
    if (close == std::string_view::npos) return false;
    *host = s.substr(1, close - 1);
    rest = s.substr(close + 1);
  } else {
    const size_t colon = s.find(':');
    *host = s.substr(0, colon);
    if (colon != std::string_view::npos) rest = s.substr(colon);
  }
  if (!rest.empty()) {
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6) return false;
    for (size_t i = 1; i < rest.size(); ++i)
      if (rest[i] < '0' || rest[i] > '9') return false;
    *port = std::stoi(std::string(rest.substr(1)));
  }
  return !host->empty() && *port > 0 && *port < 65536;
}

// "localhost" and names under it are this machine whatever the resolver
// says (a system without a hosts file sends them to the network), as
// browsers hold them.
bool IsLocalhostName(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::string name = text::AsciiLower(host);
  return name == "localhost" || (name.size() > 10 && name.ends_with(".localhost"));
}

std::vector<sockaddr_storage> SystemLookup(const std::string& host, int port) {
  if (IsLocalhostName(host)) {
    std::vector<sockaddr_storage> out(2);
    auto& v4 = reinterpret_cast<sockaddr_in&>(out[0]);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(out[1]);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(port));
    v6.sin6_addr = in6addr_loopback;
    return out;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::vector<sockaddr_storage> out;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return out;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage s{};
    std::memcpy(&s, a->ai_addr, a->ai_addrlen);
    out.push_back(s);
  }
  freeaddrinfo(found);
  return out;
}

socklen_t LengthOf(const sockaddr_storage& a) {
  return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

constexpr std::string_view kForbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kAuthenticate =
    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"engine\"\r\n"
    "Content-Length: 0\r\n\r\n";
// Refused for want of a slot: the engine fails the tunnel (a page's
// WebSocket sees an error) without trying again.
constexpr std::string_view kBusy = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kAuthenticateClose =
    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"engine\"\r\n"
    "Content-Length: 0\r\nConnection: close\r\n\r\n";

// A request for a page or a frame's page (the engine's navigations).
bool IsDocument(const Head& head) {
  const std::string dest = text::AsciiLower(head.Get("Sec-Fetch-Dest"));
  return dest.empty() ? text::StartsWithAsciiNoCase(head.Get("Accept"), "text/html")
                      : dest == "document" || dest == "iframe" || dest == "frame";
}

bool IsWebSocket(const Head& head) {
  const auto upgrades = head.List("Upgrade");
  return std::any_of(upgrades.begin(), upgrades.end(),
                     [](const std::string& u) { return text::EqualsAsciiNoCase(u, "websocket"); });
}

// The host a tunnel or WebSocket goes to, as its count is kept.
std::string TunnelHost(const http::RequestLine& line) {
  if (line.method == "CONNECT") return text::AsciiLower(line.target);
  const size_t from = line.target.find("://");
  if (from == std::string::npos) return text::AsciiLower(line.target);
  const size_t end = line.target.find_first_of("/?#", from + 3);
  return text::AsciiLower(line.target.substr(from + 3, end == std::string::npos ? std::string::npos : end - from - 3));
}

// A name lookup on a thread of its own: whoever waits may give up on it.
struct Lookup {
  std::mutex m;
  bool done = false;
  std::vector<sockaddr_storage> found;
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ~Lookup() {
    if (wake >= 0) close(wake);
  }
};

}  // namespace

struct FetchProxy::Connection {
  int client = -1;
  int server = -1;
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  Head head;
  std::string rest;  // what came behind the head
  bool document = false;
  std::string tunnelHost;  // of a tunnel or WebSocket, "" for other requests

  ~Connection() {
    for (int fd : {client, server, wake})
      if (fd >= 0) close(fd);
  }
  void Wake() const { Poke(wake); }
};

// A connection still sending its head, or one answered and being drained so
// that closing it does not reset the answer away.
struct FetchProxy::Waiting {
  int fd = -1;
  std::string bytes;
  Ms since{};
  bool answered = false;
  int64_t skip = 0;  // of a refused request's body, still to come
  std::list<Waiting>::iterator self;  // its place in the acceptor's list
};

namespace {

using Connection = FetchProxy::Connection;

// One request's traffic and the rules it is held to.
class Exchange {
 public:
  Exchange(Connection& c, const FetchRules& rules, const FetchProxy::Clock& clock, const std::atomic<bool>& stopping)
      : c_(c), rules_(rules), clock_(clock), stopping_(stopping), start_(clock()) {}

  // The addresses of `host`, looked up within the rules.
  std::optional<FetchEnd> Resolve(const FetchProxy::Resolver& resolve, const std::string& host, int port,
                                  std::vector<sockaddr_storage>* out) {
    auto lookup = std::make_shared<Lookup>();
    if (lookup->wake < 0) return FetchEnd::Failed;
    // The wait for the server starts with the lookup, not with the first
    // look at its answer: whatever the clock does meanwhile counts.
    if (!pendingSince_) pendingSince_ = clock_();
    try {
      // Never joined: a lookup that hangs is left behind, its answer dropped.
      std::thread([lookup, resolve, host, port] {
        auto found = resolve(host, port);
        std::lock_guard<std::mutex> l(lookup->m);
        lookup->found = std::move(found);
        lookup->done = true;
        Poke(lookup->wake);
      }).detach();
    } catch (const std::system_error&) {
      return FetchEnd::Failed;
    }
    for (;;) {
      if (auto cut = Wait(lookup->wake, POLLIN, true)) return cut;
      std::lock_guard<std::mutex> l(lookup->m);
      if (!lookup->done) continue;
      *out = std::move(lookup->found);
      return out->empty() ? std::optional(FetchEnd::Failed) : std::nullopt;
    }
  }

  // Connects to the first address that answers, each in turn.
  std::optional<FetchEnd> Connect(const std::vector<sockaddr_storage>& addresses) {
    for (const sockaddr_storage& a : addresses) {
      if (c_.server >= 0) close(c_.server);
      c_.server = socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (c_.server < 0) continue;
      if (connect(c_.server, reinterpret_cast<const sockaddr*>(&a), LengthOf(a)) != 0 && errno != EINPROGRESS)
        continue;
      const auto cut = Wait(c_.server, POLLOUT, true, clock_() + kConnectAttempt);
      if (cut && *cut != FetchEnd::Failed) return cut;
      if (stopping_) return FetchEnd::Failed;
      if (cut) continue;  // this address took too long
      int error = 0;
      socklen_t length = sizeof error;
      if (getsockopt(c_.server, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return std::nullopt;
    }
    return FetchEnd::Failed;
  }

  // Relays a plain request and its response. upgrade: the request asks for
  // a WebSocket, and a 101 answer turns the connection into a tunnel.
  FetchEnd Response(std::string toServer, bool headRequest, bool upgrade, int64_t cap) {
    headRequest_ = headRequest;
    upgrade_ = upgrade;
    cap_ = cap;
    windowStart_ = clock_();
    pendingSince_ = clock_();
    return Relay(std::move(toServer));
  }

  // The server asked for a proxy login (passed on as a gateway's error).
  bool ProxyLogin() const { return proxyLogin_; }

  // Relays a tunnel both ways.
  FetchEnd Tunnel(std::string toServer) {
    BecomeTunnel();
    if (!toServer.empty()) pendingSince_ = clock_();
    return Relay(std::move(toServer));
  }

 private:
  enum class Body : uint8_t { Head, Framed, Done };

  void BecomeTunnel() {
    tunnel_ = true;
    lastTraffic_ = clock_();
    pendingSince_.reset();
  }

  FetchEnd Relay(std::string toServer) {
    std::string toClient;
    bool serverEnded = false, clientEnded = false, serverShut = false;
    for (;;) {
      if (stopping_) return FetchEnd::Failed;
      if (auto cut = Check()) return *cut;
      if (!tunnel_ && body_ == Body::Done && toClient.empty()) return FetchEnd::Done;
      if (serverEnded && toClient.empty()) return end_;
      if (tunnel_ && clientEnded && toServer.empty() && !serverShut) {
        shutdown(c_.server, SHUT_WR);
        serverShut = true;
      }
      const bool readServer = !serverEnded && (tunnel_ || body_ != Body::Done) && toClient.size() < kBuffer;
      pollfd p[3] = {{c_.client, 0, 0}, {c_.server, 0, 0}, {c_.wake, POLLIN, 0}};
      if (!clientEnded && toServer.size() < kBuffer) p[0].events |= POLLIN;
      if (!toClient.empty()) p[0].events |= POLLOUT;
      if (readServer) p[1].events |= POLLIN;
      if (!toServer.empty()) p[1].events |= POLLOUT;
      if (poll(p, 3, Timeout()) < 0 && errno != EINTR) return FetchEnd::Failed;
      if (p[2].revents & POLLIN) Drain(c_.wake);
      const Ms now = clock_();
      char chunk[16384];
      if (!clientEnded && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = recv(c_.client, chunk, sizeof chunk, 0);
        if (n > 0) {
          toServer.append(chunk, static_cast<size_t>(n));
          if (tunnel_) {
            lastTraffic_ = now;
            burst_ = 0;
            if (!pendingSince_) pendingSince_ = now;
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          // The engine gave up: nobody is left to tell.
          if (!tunnel_ || n < 0) return FetchEnd::Done;
          clientEnded = true;
        }
      }
      if ((p[0].revents & POLLOUT) && !toClient.empty()) {
        const ssize_t n = send(c_.client, toClient.data(), toClient.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return FetchEnd::Done;
        if (n > 0) toClient.erase(0, static_cast<size_t>(n));
      }
      if ((p[1].revents & POLLOUT) && !toServer.empty()) {
        const ssize_t n = send(c_.server, toServer.data(), toServer.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return FetchEnd::Failed;
        if (n > 0) toServer.erase(0, static_cast<size_t>(n));
      }
      if (readServer && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = recv(c_.server, chunk, sizeof chunk, 0);
        if (n > 0) {
          pendingSince_.reset();
          if (tunnel_) {
            lastTraffic_ = now;
            burst_ += n;
            total_ += n;
            if (burst_ > rules_.maxResource || total_ > rules_.maxTunnel) return FetchEnd::TooLarge;
            toClient.append(chunk, static_cast<size_t>(n));
          } else if (auto end = FromServer(std::string_view(chunk, static_cast<size_t>(n)), &toClient)) {
            return *end;
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          serverEnded = true;
          // A close ends only a tunnel or a response that runs until it;
          // a reset, or a close before the length or the last chunk, breaks
          // the response off.
          if (n < 0) {
            end_ = tunnel_ || body_ != Body::Head ? FetchEnd::Broken : FetchEnd::Failed;
            return end_;
          }
          if (tunnel_ || (body_ == Body::Framed && framing_.kind == http::Framing::UntilClose))
            end_ = FetchEnd::Done;
          else
            end_ = body_ == Body::Head ? FetchEnd::Failed : FetchEnd::Broken;
          if (end_ != FetchEnd::Done) return end_;
        }
      }
    }
  }

  // The server's bytes of a plain response: its heads, then its body.
  std::optional<FetchEnd> FromServer(std::string_view data, std::string* toClient) {
    if (body_ == Body::Framed) return BodyBytes(data, toClient);
    head_.append(data);
    for (;;) {
      const size_t end = http::HeadEnd(head_);
      if (end == std::string::npos) {
        if (head_.size() > kMaxHead) return FetchEnd::HeadTooLarge;
        return std::nullopt;
      }
      if (end > kMaxHead) return FetchEnd::HeadTooLarge;
      auto h = Head::Parse(std::string_view(head_).substr(0, end));
      const int status = h ? http::ParseStatus(h->first) : -1;
      if (status < 100) return FetchEnd::Failed;
      const std::string rest = head_.substr(end);
      head_.clear();
      if (status == 101) {
        // Only the WebSocket the engine asked for.
        if (!upgrade_) return FetchEnd::Failed;
        *toClient += h->Text();
        BecomeTunnel();
        total_ = burst_ = static_cast<int64_t>(rest.size());
        *toClient += rest;
        return std::nullopt;
      }
      if (status < 200) {
        // Interim answers pass as they are; the real one follows.
        *toClient += h->Text();
        head_ = rest;
        continue;
      }
      // The server's own question for a proxy login would read to the
      // engine as the guard's: it passes as a gateway's error, marked.
      h->Drop({"x-network-guard"});
      if (status == 407) {
        h->first = "HTTP/1.1 502 Bad Gateway";
        h->Drop({"proxy-authenticate"});
        h->fields.emplace_back("X-Network-Guard", "proxy-login");
        proxyLogin_ = true;
      }
      const auto framing = http::ResponseFraming(*h, status, headRequest_);
      if (!framing) return FetchEnd::Failed;
      framing_ = *framing;
      counter_ = http::DecodedCounter::For(h->List("Content-Encoding"));
      if (!counter_) return FetchEnd::Refused;  // a coding whose size cannot be counted
      if (framing_.kind == http::Framing::Length && framing_.length > cap_) return FetchEnd::TooLarge;
      h->Drop({"connection", "keep-alive", "proxy-connection"});
      if (framing_.kind == http::Framing::Chunked) h->Drop({"content-length"});
      h->fields.emplace_back("Connection", "close");
      *toClient += h->Text();
      body_ = Body::Framed;
      if (framing_.kind == http::Framing::None) {
        body_ = Body::Done;
        return std::nullopt;
      }
      return BodyBytes(rest, toClient);
    }
  }

  std::optional<FetchEnd> BodyBytes(std::string_view data, std::string* toClient) {
    std::string content;
    std::string_view take = data;
    switch (framing_.kind) {
      case http::Framing::Length:
        take = data.substr(0, static_cast<size_t>(std::min<int64_t>(framing_.length, static_cast<int64_t>(data.size()))));
        framing_.length -= static_cast<int64_t>(take.size());
        if (!framing_.length) body_ = Body::Done;
        content = take;
        break;
      case http::Framing::Chunked: {
        const int64_t n = chunks_.Feed(data, &content);
        if (n < 0) return FetchEnd::Failed;
        take = data.substr(0, static_cast<size_t>(n));
        if (chunks_.done()) body_ = Body::Done;
        break;
      }
      default:
        content = take;
        break;
    }
    bytes_ += static_cast<int64_t>(take.size());
    if (!counter_->Feed(content, cap_)) return FetchEnd::Failed;
    if (counter_->decoded() > cap_) return FetchEnd::TooLarge;
    toClient->append(take);
    return std::nullopt;
  }

  // Waits for one descriptor within the rules (and until `until`, after
  // which it answers Failed). serverSide: the engine waits for the server.
  std::optional<FetchEnd> Wait(int fd, short events, bool serverSide, std::optional<Ms> until = {}) {
    for (;;) {
      if (stopping_) return FetchEnd::Failed;
      if (serverSide && !pendingSince_) pendingSince_ = clock_();
      if (auto cut = Check()) return cut;
      if (until && clock_() >= *until) return FetchEnd::Failed;
      pollfd p[2] = {{fd, events, 0}, {c_.wake, POLLIN, 0}};
      int timeout = Timeout();
      if (until) timeout = std::min<int>(timeout, static_cast<int>(std::max(Ms(0), *until - clock_()).count()));
      if (poll(p, 2, timeout) < 0 && errno != EINTR) return FetchEnd::Failed;
      if (p[1].revents & POLLIN) Drain(c_.wake);
      if (p[0].revents) return std::nullopt;
    }
  }

  std::optional<FetchEnd> Check() {
    const Ms now = clock_();
    if (tunnel_ && now - lastTraffic_ >= rules_.tunnelIdle) return FetchEnd::Idle;
    if (!tunnel_ && rules_.deadline.count() > 0 && now - start_ >= rules_.deadline) return FetchEnd::Overdue;
    if (rules_.minRate <= 0) return std::nullopt;
    // Nothing at all from the server for a window while it owes an answer.
    if (pendingSince_ && now - *pendingSince_ >= rules_.rateWindow) return FetchEnd::Stalled;
    // A plain response keeps the rate in each window.
    if (!tunnel_ && windowStart_ && now - *windowStart_ >= rules_.rateWindow) {
      if ((bytes_ - windowBytes_) * 1000 < rules_.minRate * (now - *windowStart_).count()) return FetchEnd::Stalled;
      windowStart_ = now;
      windowBytes_ = bytes_;
    }
    return std::nullopt;
  }

  // Until the next moment a rule could cut (at most a second).
  int Timeout() const {
    const Ms now = clock_();
    Ms next = Ms(1000);
    const auto until = [&](Ms at) { next = std::min(next, std::max(Ms(0), at - now)); };
    if (tunnel_) until(lastTraffic_ + rules_.tunnelIdle);
    if (!tunnel_ && rules_.deadline.count() > 0) until(start_ + rules_.deadline);
    if (rules_.minRate > 0) {
      if (pendingSince_) until(*pendingSince_ + rules_.rateWindow);
      if (!tunnel_ && windowStart_) until(*windowStart_ + rules_.rateWindow);
    }
    return static_cast<int>(next.count());
  }

  Connection& c_;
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

}  // namespace

FetchProxy::FetchProxy(FetchRules rules, Clock clock)
    : rules_(rules), clock_(std::move(clock)), resolve_(SystemLookup) {
  if (!clock_)
    clock_ = [] { return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()); };
  unsigned char random[32];
  size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // no secret, no proxy
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char b : random) {
    secret_ += kHex[b >> 4];
    secret_ += kHex[b & 15];
  }
  std::memset(random, 0, sizeof random);
  user_ = "engine";
  expected_ = Base64(user_ + ":" + secret_);

  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(listener_, SOMAXCONN) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(a.sin_port);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  acceptor_ = std::thread([this] { Accept(); });
}

FetchProxy::~FetchProxy() {
  {
    std::lock_guard<std::mutex> l(m_);
    stopping_ = true;
  }
  Poke(wake_);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> l(m_);
    for (const auto& c : connections_) c->Wake();
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
  if (listener_ >= 0) close(listener_);
  if (wake_ >= 0) close(wake_);
}

std::string FetchProxy::failure() const {
  std::lock_guard<std::mutex> l(m_);
  return failure_;
}

void FetchProxy::OnEnd(EndHandler handler) {
  std::lock_guard<std::mutex> l(m_);
  onEnd_ = std::move(handler);
}

void FetchProxy::SetResolver(Resolver resolve) { resolve_ = std::move(resolve); }

void FetchProxy::Wake() {
  Poke(wake_);
  std::lock_guard<std::mutex> l(m_);
  for (const auto& c : connections_) c->Wake();
}

void FetchProxy::Ended(const std::string& target, FetchEnd end) {
  EndHandler handler;
  {
    std::lock_guard<std::mutex> l(m_);
    handler = onEnd_;
  }
  if (handler) handler(target, end);
}

void FetchProxy::Fail(const std::string& why) {
  std::fprintf(stderr, "the engine's proxy stopped serving: %s\n", why.c_str());
  std::lock_guard<std::mutex> l(m_);
  failure_ = why;
}

void FetchProxy::Accept() {
  const int events = epoll_create1(EPOLL_CLOEXEC);
  // Connections in the order they came, so the oldest deadline is the first.
  std::list<Waiting> waiting;
  static char listenTag, wakeTag;
  const auto watch = [&](int op, int fd, void* tag) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = tag;
    return epoll_ctl(events, op, fd, &e) == 0;
  };
  if (events < 0 || !watch(EPOLL_CTL_ADD, listener_, &listenTag) || !watch(EPOLL_CTL_ADD, wake_, &wakeTag)) {
    Fail(std::string("waiting for connections: ") + std::strerror(errno));
    if (events >= 0) close(events);
    return;
  }
  const auto drop = [&](Waiting& w) {
    Reset(w.fd);
    close(w.fd);
    waiting.erase(w.self);
  };
  bool listening = true;
  auto backOffUntil = std::chrono::steady_clock::time_point{};
  while (!stopping_) {
    if (!listening && std::chrono::steady_clock::now() >= backOffUntil) listening = watch(EPOLL_CTL_ADD, listener_, &listenTag);
    int timeout = listening ? 1000 : 100;
    if (!waiting.empty())
      timeout = std::min<int>(timeout, static_cast<int>(std::max(Ms(0), waiting.front().since + rules_.headDeadline - clock_()).count()));
    epoll_event ready[64];
    const int n = epoll_wait(events, ready, 64, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(std::string("waiting for connections: ") + std::strerror(errno));
      break;
    }
    if (stopping_) break;
    const Ms now = clock_();
    bool incoming = false;
    for (int i = 0; i < n; ++i) {
      if (ready[i].data.ptr == &listenTag) {
        incoming = true;
        continue;
      }
      if (ready[i].data.ptr == &wakeTag) {
        Drain(wake_);
        continue;
      }
      Waiting& w = *static_cast<Waiting*>(ready[i].data.ptr);
      char chunk[8192];
      bool gone = false;
      for (;;) {
        const ssize_t got = recv(w.fd, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (got <= 0) {
          gone = true;  // the client is done (or gone)
          break;
        }
        if (!w.answered) w.bytes.append(chunk, static_cast<size_t>(got));
        if (w.bytes.size() > kMaxHead + w.skip) break;
      }
      if (gone) {
        close(w.fd);
        waiting.erase(w.self);
        continue;
      }
      // Heads, one after the other: a refused one is answered and its body
      // skipped, and the client may try again on the same connection.
      for (;;) {
        const size_t skipped = static_cast<size_t>(std::min<int64_t>(w.skip, static_cast<int64_t>(w.bytes.size())));
        w.bytes.erase(0, skipped);
        w.skip -= static_cast<int64_t>(skipped);
        if (w.answered || w.skip) break;
        const size_t headEnd = http::HeadEnd(w.bytes);
        if (headEnd == std::string::npos || headEnd > kMaxHead) {
          if (w.bytes.size() > kMaxHead) drop(w);
          break;
        }
        epoll_ctl(events, EPOLL_CTL_DEL, w.fd, nullptr);
        Admit(w);
        if (w.fd < 0) {
          waiting.erase(w.self);
          break;
        }
        watch(EPOLL_CTL_ADD, w.fd, &w);
      }
    }
    // Those whose time for a head (or for closing after an answer) is up.
    while (!waiting.empty() && now - waiting.front().since >= rules_.headDeadline) drop(waiting.front());

    if (incoming) {
      for (;;) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
          if (waiting.size() >= kMaxWaiting) drop(waiting.front());
          Waiting& w = waiting.emplace_back();
          w.fd = fd;
          w.since = now;
          w.self = std::prev(waiting.end());
          if (!watch(EPOLL_CTL_ADD, fd, &w)) drop(w);
          continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors or memory for now: accept again shortly.
          epoll_ctl(events, EPOLL_CTL_DEL, listener_, nullptr);
          listening = false;
          backOffUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
          Fail(std::string("accepting a connection: ") + std::strerror(errno));
          stopping_ = true;
        }
        break;
      }
    }
  }
  for (Waiting& w : waiting) close(w.fd);
  close(events);
}

void FetchProxy::Admit(Waiting& w) {
  const size_t end = http::HeadEnd(w.bytes);
  auto head = Head::Parse(std::string_view(w.bytes).substr(0, end));
  const auto line = head ? http::ParseRequestLine(head->first) : std::nullopt;
  const auto answer = [&](std::string_view text, FetchEnd why) {
    // Answered, then drained until the client closes, so that its unread
    // bytes do not turn the close into a reset that loses the answer.
    SendAll(w.fd, text);
    shutdown(w.fd, SHUT_WR);
    w.answered = true;
    w.bytes.clear();
    Ended(line ? line->target : std::string(), why);
  };
  if (!head || !line) return answer(kBadRequest, FetchEnd::Failed);
  const std::string credentials = head->Get("Proxy-Authorization");
  const size_t blank = credentials.find(' ');
  if (blank == std::string::npos || !text::EqualsAsciiNoCase(credentials.substr(0, blank), "Basic") ||
      !SameSecret(http::TrimBlanks(std::string_view(credentials).substr(blank + 1)), expected_)) {
    // The engine sends its credentials only when asked, and asks again on
    // the same connection: it stays open, within the same deadline, when the
    // request's body has a length to skip.
    const auto lengths = head->List("Content-Length");
    const std::string length = lengths.empty() ? "0" : lengths.front();
    if (head->Has("Transfer-Encoding") || lengths.size() > 1 || length.size() > 6 ||
        length.find_first_not_of("0123456789") != std::string::npos)
      return answer(kAuthenticateClose, FetchEnd::Unauthorized);
    SendAll(w.fd, kAuthenticate);
    w.bytes.erase(0, end);
    w.skip = std::stoll(length);
    Ended(line->target, FetchEnd::Unauthorized);
    return;
  }
  auto c = std::make_shared<Connection>();
  c->client = w.fd;
  c->document = line->method != "CONNECT" && IsDocument(*head);
  if (line->method == "CONNECT" || IsWebSocket(*head)) c->tunnelHost = TunnelHost(*line);
  c->head = std::move(*head);
  c->rest = w.bytes.substr(end);
  {
    std::lock_guard<std::mutex> l(m_);
    if (HasRoom(*c) && c->wake >= 0) {
      // A worker that waits, or a new one: threads are kept for the next
      // connection rather than made for each.
      bool worker = idle_ > 0;
      if (worker) {
        --idle_;
      } else {
        try {
          workers_.emplace_back([this] { Work(); });
          worker = true;
        } catch (const std::system_error&) {
        }
      }
      if (worker) {
        connections_.push_back(c);
        queue_.push_back(c);
        work_.notify_one();
        w.fd = -1;
        return;
      }
    }
  }
  c->client = -1;
  // No slot free. A tunnel is refused with an answer; a request is reset
  // (the engine would show an answer as the server's), told first so that
  // the engine's failure finds why.
  if (!c->tunnelHost.empty()) return answer(kBusy, FetchEnd::Busy);
  Ended(line->target, FetchEnd::Busy);
  Reset(w.fd);
  close(w.fd);
  w.fd = -1;
}

bool FetchProxy::HasRoom(const Connection& c) const {
  if (connections_.size() >= rules_.slots) return false;
  if (c.document) return true;
  size_t others = 0, tunnels = 0, toHost = 0;
  for (const auto& o : connections_) {
    if (!o->document) ++others;
    if (o->tunnelHost.empty()) continue;
    ++tunnels;
    if (o->tunnelHost == c.tunnelHost) ++toHost;
  }
  if (others + rules_.documentSlots >= rules_.slots) return false;
  return c.tunnelHost.empty() || (tunnels < rules_.tunnelSlots && toHost < rules_.tunnelsPerHost);
}

void FetchProxy::Work() {
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    work_.wait(l, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    const std::shared_ptr<Connection> c = std::move(queue_.front());
    queue_.pop_front();
    l.unlock();
    Serve(c);  // gives the slot back at its end
    l.lock();
  }
}

void FetchProxy::Serve(const std::shared_ptr<Connection>& c) {
  Exchange x(*c, rules_, clock_, stopping_);
  const http::RequestLine line = *http::ParseRequestLine(c->head.first);
  const std::string& target = line.target;
  // told: what the handler hears, when it is not the end itself.
  const auto finish = [&](FetchEnd end, std::string_view answer = {}, std::optional<FetchEnd> told = {}) {
    if (!answer.empty()) SendAll(c->client, answer);
    if (c->server >= 0) close(c->server);
    c->server = -1;
    // Told, and the slot free, before the engine sees the end: it asks why
    // a load failed, and may send its next request, at once.
    Ended(target, told.value_or(end));
    {
      std::lock_guard<std::mutex> l(m_);
      std::erase(connections_, c);
      ++idle_;
    }
    if (answer.empty() && end != FetchEnd::Done && end != FetchEnd::Idle)
      Reset(c->client);
    else
      shutdown(c->client, SHUT_WR);
    close(c->client);
    c->client = -1;
  };

  const bool tunnel = line.method == "CONNECT";
  const std::string scheme = net::UrlScheme(target);
  std::string authority, path;
  if (tunnel) {
    authority = target;
  } else {
    // Absolute http and WebSocket addresses: the engine reaches https through tunnels.
    if (scheme != "http" && scheme != "ws") return finish(FetchEnd::Refused, kForbidden);
    const size_t from = scheme.size() + 3;
    const size_t slash = target.find_first_of("/?#", from);
    authority = target.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    path = slash == std::string::npos ? "/" : target.substr(slash);
    if (path[0] != '/') path = "/" + path;
    if (const size_t hash = path.find('#'); hash != std::string::npos) path.resize(hash);
    if (authority.find('@') != std::string::npos) return finish(FetchEnd::Refused, kForbidden);
  }
  std::string host;
  int port = 0;
  if (!SplitHostPort(authority, tunnel ? 443 : 80, &host, &port)) return finish(FetchEnd::Failed, kBadRequest);
  // The well-known ports of other services are not the engine's to reach.
  if (port < 1024 && port != 80 && port != 443) return finish(FetchEnd::Refused, kForbidden);

  std::vector<sockaddr_storage> addresses;
  if (auto end = x.Resolve(resolve_, host, port, &addresses)) return finish(*end);
  // Never back into the proxy itself, however this machine is spelled.
  if (port == port_ && std::any_of(addresses.begin(), addresses.end(), IsThisMachine))
    return finish(FetchEnd::Refused, kForbidden);
  // A server that cannot be reached is a reset too: the engine tells it as
  // such, not as an error page of a server.
  if (auto end = x.Connect(addresses)) return finish(*end);

  if (tunnel) {
    if (!SendAll(c->client, "HTTP/1.1 200 Connection established\r\n\r\n")) return finish(FetchEnd::Failed);
    return finish(x.Tunnel(std::move(c->rest)));
  }
  Head& head = c->head;
  const bool webSocket = IsWebSocket(head);
  head.first = line.method + " " + path + " " + line.version;
  head.Drop({"proxy-authorization", "proxy-connection", "keep-alive"});
  if (!webSocket) head.Drop({"upgrade"});
  head.Set("Connection", webSocket ? "Upgrade" : "close");
  // Bytes as the engine will have them, so that the caps count what it decodes.
  head.Set("Accept-Encoding", "identity");
  const FetchEnd end = x.Response(head.Text() + c->rest, line.method == "HEAD", webSocket,
                                  c->document ? rules_.maxPage : rules_.maxResource);
  finish(end, {}, end == FetchEnd::Done && x.ProxyLogin() ? FetchEnd::ProxyLogin : end);
}

}  // namespace webengine
