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
#include <utility>

#include "platform/net/Scheme.h"
#include "platform/text/Strings.h"
#include "platform/webengine/FetchExchange.h"
#include "platform/webengine/HttpHead.h"

namespace webengine {

namespace {

using namespace fetch;
using http::Head;

// Connections still sending their head; past this the oldest is dropped.
constexpr size_t kMaxWaiting = 1024;

// "host:port" with the host in lower case: the key of what is kept per server.
std::string ServerKey(const std::string& host, int port) { return text::AsciiLower(host) + ":" + std::to_string(port); }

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

// "scheme://host:port" of an address, as a sender is named.
std::string OriginOf(std::string_view url) {
  const size_t from = url.find("://");
  if (from == std::string_view::npos) return text::AsciiLower(url);
  return text::AsciiLower(url.substr(0, url.find_first_of("/?#", from + 3)));
}

// The host a tunnel or WebSocket goes to, as its count is kept.
std::string TunnelHost(const http::RequestLine& line) {
  if (line.method == "CONNECT") return text::AsciiLower(line.target);
  const size_t from = line.target.find("://");
  if (from == std::string::npos) return text::AsciiLower(line.target);
  const size_t end = line.target.find_first_of("/?#", from + 3);
  return text::AsciiLower(line.target.substr(from + 3, end == std::string::npos ? std::string::npos : end - from - 3));
}

}  // namespace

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

FetchProxy::FetchProxy(FetchRules rules, Clock clock)
    : rules_(rules), clock_(std::move(clock)), resolve_(fetch::SystemLookup) {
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

// The acceptor's loop: new connections, and those still sending their
// head, watched together; a complete head goes to the gate (Admit).
class FetchProxy::Acceptor {
 public:
  explicit Acceptor(FetchProxy& proxy) : p_(proxy) {}
  ~Acceptor() {
    for (Waiting& w : waiting_) close(w.fd);
    if (events_ >= 0) close(events_);
  }
  void Run();

 private:
  bool Watch(int op, int fd, void* tag) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = tag;
    return epoll_ctl(events_, op, fd, &e) == 0;
  }
  void Drop(Waiting& w) {
    Reset(w.fd);
    close(w.fd);
    waiting_.erase(w.self);
  }
  int Timeout() const;
  // What a waiting connection sent; false when it is gone.
  bool Read(Waiting& w);
  // Its heads, one after the other.
  void Heads(Waiting& w);
  void TakeNew(Ms now);

  FetchProxy& p_;
  int events_ = -1;
  // Connections in the order they came, so the oldest deadline is the first.
  std::list<Waiting> waiting_;
  char listenTag_ = 0, wakeTag_ = 0;
  bool listening_ = true;
  std::chrono::steady_clock::time_point backOffUntil_{};
};

void FetchProxy::Accept() { Acceptor(*this).Run(); }

void FetchProxy::Acceptor::Run() {
  events_ = epoll_create1(EPOLL_CLOEXEC);
  if (events_ < 0 || !Watch(EPOLL_CTL_ADD, p_.listener_, &listenTag_) || !Watch(EPOLL_CTL_ADD, p_.wake_, &wakeTag_)) {
    p_.Fail(std::string("waiting for connections: ") + std::strerror(errno));
    return;
  }
  while (!p_.stopping_) {
    if (!listening_ && std::chrono::steady_clock::now() >= backOffUntil_)
      listening_ = Watch(EPOLL_CTL_ADD, p_.listener_, &listenTag_);
    epoll_event ready[64];
    const int n = epoll_wait(events_, ready, 64, Timeout());
    if (n < 0) {
      if (errno == EINTR) continue;
      p_.Fail(std::string("waiting for connections: ") + std::strerror(errno));
      break;
    }
    if (p_.stopping_) break;
    const Ms now = p_.clock_();
    bool incoming = false;
    for (int i = 0; i < n; ++i) {
      if (ready[i].data.ptr == &listenTag_) {
        incoming = true;
      } else if (ready[i].data.ptr == &wakeTag_) {
        Drain(p_.wake_);
      } else if (Waiting& w = *static_cast<Waiting*>(ready[i].data.ptr); Read(w)) {
        Heads(w);
      }
    }
    // Those whose time for a head (or for closing after an answer) is up.
    while (!waiting_.empty() && now - waiting_.front().since >= p_.rules_.headDeadline) Drop(waiting_.front());
    if (incoming) TakeNew(now);
  }
}

int FetchProxy::Acceptor::Timeout() const {
  int timeout = listening_ ? 1000 : 100;
  if (!waiting_.empty())
    timeout = std::min<int>(
        timeout, static_cast<int>(std::max(Ms(0), waiting_.front().since + p_.rules_.headDeadline - p_.clock_()).count()));
  return timeout;
}

bool FetchProxy::Acceptor::Read(Waiting& w) {
  char chunk[8192];
  for (;;) {
    const ssize_t got = recv(w.fd, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (got <= 0) {
      // The client is done (or gone).
      close(w.fd);
      waiting_.erase(w.self);
      return false;
    }
    if (!w.answered) w.bytes.append(chunk, static_cast<size_t>(got));
    if (w.bytes.size() > kMaxHead + w.skip) return true;
  }
}

// A refused head is answered and its body skipped, and the client may try
// again on the same connection.
void FetchProxy::Acceptor::Heads(Waiting& w) {
  for (;;) {
    const size_t skipped = static_cast<size_t>(std::min<int64_t>(w.skip, static_cast<int64_t>(w.bytes.size())));
    w.bytes.erase(0, skipped);
    w.skip -= static_cast<int64_t>(skipped);
    if (w.answered || w.skip) return;
    const size_t headEnd = http::HeadEnd(w.bytes);
    if (headEnd == std::string::npos || headEnd > kMaxHead) {
      if (w.bytes.size() > kMaxHead) Drop(w);
      return;
    }
    epoll_ctl(events_, EPOLL_CTL_DEL, w.fd, nullptr);
    p_.Admit(w);
    if (w.fd < 0) {
      waiting_.erase(w.self);
      return;
    }
    Watch(EPOLL_CTL_ADD, w.fd, &w);
  }
}

void FetchProxy::Acceptor::TakeNew(Ms now) {
  for (;;) {
    const int fd = accept4(p_.listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      if (waiting_.size() >= kMaxWaiting) Drop(waiting_.front());
      Waiting& w = waiting_.emplace_back();
      w.fd = fd;
      w.since = now;
      w.self = std::prev(waiting_.end());
      if (!Watch(EPOLL_CTL_ADD, fd, &w)) Drop(w);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors or memory for now: accept again shortly.
      epoll_ctl(events_, EPOLL_CTL_DEL, p_.listener_, nullptr);
      listening_ = false;
      backOffUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      p_.Fail(std::string("accepting a connection: ") + std::strerror(errno));
      p_.stopping_ = true;
    }
    return;
  }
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
  c->script = c->tunnelHost.empty() && text::EqualsAsciiNoCase(head->Get("Sec-Fetch-Dest"), "empty");
  c->head = std::move(*head);
  c->rest = w.bytes.substr(end);
  {
    std::lock_guard<std::mutex> l(m_);
    Place(*c, line->method == "CONNECT");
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
        c->number = ++admitted_;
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
  size_t others = 0, tunnels = 0, toHost = 0, left = 0;
  for (const auto& o : connections_) {
    // A left page's requests count only against their own share.
    if (o->LeftAt()) {
      left += o->wayOut;
      continue;
    }
    if (!o->document) ++others;
    // While the page is being left, its tunnels leave the next page's
    // (its https document's among them) their share.
    if (o->tunnelHost.empty() || (leaving_ && o->number < leavingFrom_)) continue;
    ++tunnels;
    if (o->tunnelHost == c.tunnelHost) ++toHost;
  }
  if (c.wayOut) return left < rules_.leftSlots;
  if (c.document) return true;
  if (others + rules_.documentSlots >= rules_.slots) return false;
  return c.tunnelHost.empty() || (tunnels < rules_.tunnelSlots && toHost < rules_.tunnelsPerHost);
}

void FetchProxy::Place(Connection& c, bool connect) {
  const Ms now = clock_();
  if (connect) {
    // The tunnel of a navigation that was let go.
    const auto expected = documents_.find(c.tunnelHost);
    if (expected != documents_.end()) {
      c.document = now < expected->second;
      documents_.erase(expected);
    }
  }
  if (OfLeftPage(c, now)) {
    c.wayOut = true;
    c.leftAt = now.count();
  }
}

// A script's request while the page is being left, or shortly after the
// next page came, unless its sender is known to be another page than the
// left one (the next page itself, or another origin): the left page's
// fetches and beacons sent on its way out.
bool FetchProxy::OfLeftPage(const Connection& c, Ms now) const {
  if (!c.script) return false;
  const bool justLeft = leftAt_ && now - *leftAt_ < rules_.leftWindow;
  if (!leaving_ && !justLeft) return false;
  if (!justLeft) return true;
  const std::string sender = c.head.Get("Referer");
  if (sender.empty() || oldPage_.empty()) return true;
  return sender != newPage_ && OriginOf(sender) == OriginOf(oldPage_);
}

void FetchProxy::ExpectDocument(const std::string& url) {
  if (!text::StartsWithAsciiNoCase(url, "https://")) return;
  std::string host;
  int port = 0;
  const size_t end = url.find_first_of("/?#", 8);
  if (!SplitHostPort(std::string_view(url).substr(8, end == std::string::npos ? std::string::npos : end - 8), 443, &host,
                     &port))
    return;
  std::lock_guard<std::mutex> l(m_);
  if (documents_.size() > 64) documents_.clear();
  const std::string name = host.find(':') == std::string::npos ? host : "[" + host + "]";
  documents_[ServerKey(name, port)] = clock_() + Ms(10000);
}

bool FetchProxy::LoginInUtf8(const std::string& host, int port) const {
  std::lock_guard<std::mutex> l(m_);
  return utf8Logins_.count(ServerKey(host, port)) > 0;
}

bool FetchProxy::TakeDocumentLogin(const std::string& host, int port) {
  std::lock_guard<std::mutex> l(m_);
  const auto it = documentLogins_.find(ServerKey(host, port));
  if (it == documentLogins_.end()) return false;
  if (--it->second == 0) documentLogins_.erase(it);
  return true;
}

void FetchProxy::PageLeaving() {
  std::lock_guard<std::mutex> l(m_);
  leaving_ = true;
  leavingFrom_ = admitted_ + 1;
}

void FetchProxy::PageLeft(const std::string& newPage) {
  {
    std::lock_guard<std::mutex> l(m_);
    const Ms now = clock_();
    // Without its navigation's start seen, everything open was the page's.
    const uint64_t from = leaving_ ? leavingFrom_ : admitted_ + 1;
    // Documents are left alone: the new page's own may have come before its
    // navigation's start was seen.
    for (const auto& c : connections_)
      if (c->number < from && !c->document && !c->LeftAt()) c->leftAt = now.count();
    leaving_ = false;
    leftAt_ = now;
    oldPage_ = std::exchange(newPage_, newPage);
    documentLogins_.clear();
  }
  Wake();
}

void FetchProxy::PageStayed() {
  std::lock_guard<std::mutex> l(m_);
  leaving_ = false;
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
  fetch::Exchange x(*c, rules_, clock_, stopping_);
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
  x.onLoginAsked = [this, document = c->document, server = ServerKey(host, port)](bool utf8) {
    std::lock_guard<std::mutex> l(m_);
    if (utf8Logins_.size() > 256) utf8Logins_.clear();
    if (utf8)
      utf8Logins_.insert(server);
    else
      utf8Logins_.erase(server);
    if (documentLogins_.size() > 256) documentLogins_.clear();
    if (document) ++documentLogins_[server];
  };
  const FetchEnd end = x.Response(head.Text() + c->rest, line.method == "HEAD", webSocket,
                                  c->document ? rules_.maxPage : rules_.maxResource);
  finish(end, {}, end == FetchEnd::Done && x.ProxyLogin() ? FetchEnd::ProxyLogin : end);
}

}  // namespace webengine
