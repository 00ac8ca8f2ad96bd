// One exchange of the network guard: the lookup on a thread of its own,
// the connection to the first address that answers, the response's heads
// and framing within the caps, and the clock of the rules that cut it.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <thread>

#include "platform/text/Strings.h"
#include "platform/webengine/FetchExchange.h"

namespace webengine::fetch {

using http::Head;

namespace {

// One address of a name may take this long to connect before the next is tried.
constexpr Ms kConnectAttempt{10000};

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

socklen_t LengthOf(const sockaddr_storage& a) {
  return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// "localhost" and names under it are this machine whatever the resolver
// says (a system without a hosts file sends them to the network), as
// browsers hold them.
bool IsLocalhostName(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::string name = text::AsciiLower(host);
  return name == "localhost" || (name.size() > 10 && name.ends_with(".localhost"));
}

}  // namespace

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

bool IsWebSocket(const Head& head) {
  const auto upgrades = head.List("Upgrade");
  return std::any_of(upgrades.begin(), upgrades.end(),
                     [](const std::string& u) { return text::EqualsAsciiNoCase(u, "websocket"); });
}


std::optional<FetchEnd> Exchange::Resolve(const FetchProxy::Resolver& resolve, const std::string& host, int port,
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

std::optional<FetchEnd> Exchange::Connect(const std::vector<sockaddr_storage>& addresses) {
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

FetchEnd Exchange::Response(std::string toServer, bool headRequest, bool upgrade, int64_t cap) {
  headRequest_ = headRequest;
  upgrade_ = upgrade;
  cap_ = cap;
  windowStart_ = clock_();
  pendingSince_ = clock_();
  return Relay(std::move(toServer));
}

std::optional<FetchEnd> Exchange::FromServer(std::string_view data, std::string* toClient) {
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
    if (status == 101) return Upgraded(*h, rest, toClient);
    if (status >= 200) return FinalHead(*h, status, rest, toClient);
    // Interim answers pass as they are; the real one follows.
    *toClient += h->Text();
    head_ = rest;
  }
}

std::optional<FetchEnd> Exchange::Upgraded(const Head& h, const std::string& rest, std::string* toClient) {
  // Only the WebSocket the engine asked for.
  if (!upgrade_) return FetchEnd::Failed;
  *toClient += h.Text();
  BecomeTunnel();
  total_ = burst_ = static_cast<int64_t>(rest.size());
  *toClient += rest;
  return std::nullopt;
}

// A Basic login asked for with charset="UTF-8" (RFC 7617).
bool AsksUtf8Login(const Head& h) {
  for (const auto& [name, value] : h.fields) {
    if (!text::EqualsAsciiNoCase(name, "WWW-Authenticate")) continue;
    std::string v;
    for (char ch : text::AsciiLower(value))
      if (ch != ' ' && ch != '\t' && ch != '"') v += ch;
    if (v.rfind("basic", 0) == 0 && v.find("charset=utf-8") != std::string::npos) return true;
  }
  return false;
}

std::optional<FetchEnd> Exchange::FinalHead(Head& h, int status, const std::string& rest, std::string* toClient) {
  // The server's own question for a proxy login would read to the engine
  // as the guard's: it passes as a gateway's error, marked.
  h.Drop({"x-network-guard"});
  if (status == 407) {
    h.first = "HTTP/1.1 502 Bad Gateway";
    h.Drop({"proxy-authenticate"});
    h.fields.emplace_back("X-Network-Guard", "proxy-login");
    proxyLogin_ = true;
  }
  if (status == 401 && onLoginAsked) onLoginAsked(AsksUtf8Login(h));
  const auto framing = http::ResponseFraming(h, status, headRequest_);
  if (!framing) return FetchEnd::Failed;
  framing_ = *framing;
  counter_ = http::DecodedCounter::For(h.List("Content-Encoding"));
  if (!counter_) return FetchEnd::Refused;  // a coding whose size cannot be counted
  if (framing_.kind == http::Framing::Length && framing_.length > cap_) return FetchEnd::TooLarge;
  h.Drop({"connection", "keep-alive", "proxy-connection"});
  if (framing_.kind == http::Framing::Chunked) h.Drop({"content-length"});
  h.fields.emplace_back("Connection", "close");
  *toClient += h.Text();
  body_ = Body::Framed;
  if (framing_.kind == http::Framing::None) {
    body_ = Body::Done;
    return std::nullopt;
  }
  return BodyBytes(rest, toClient);
}

std::optional<FetchEnd> Exchange::BodyBytes(std::string_view data, std::string* toClient) {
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

std::optional<FetchEnd> Exchange::Wait(int fd, short events, bool serverSide, std::optional<Ms> until) {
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

std::optional<FetchEnd> Exchange::Check() {
  const Ms now = clock_();
  if (const auto left = c_.LeftAt()) {
    // A left page's WebSocket closes at once, its other tunnels once idle
    // for the short limit (the next page may have taken one over), and its
    // requests end within that limit.
    if (tunnel_ && !c_.tunnelHost.empty() && IsWebSocket(c_.head)) return FetchEnd::Idle;
    if (tunnel_ && now - std::max(lastTraffic_, *left) >= rules_.leftLimit) return FetchEnd::Idle;
    if (!tunnel_ && now - *left >= rules_.leftLimit) return FetchEnd::Overdue;
  }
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

int Exchange::Timeout() const {
  const Ms now = clock_();
  Ms next = Ms(1000);
  const auto until = [&](Ms at) { next = std::min(next, std::max(Ms(0), at - now)); };
  if (tunnel_) until(lastTraffic_ + rules_.tunnelIdle);
  if (const auto left = c_.LeftAt()) until(tunnel_ ? std::max(lastTraffic_, *left) + rules_.leftLimit : *left + rules_.leftLimit);
  if (!tunnel_ && rules_.deadline.count() > 0) until(start_ + rules_.deadline);
  if (rules_.minRate > 0) {
    if (pendingSince_) until(*pendingSince_ + rules_.rateWindow);
    if (!tunnel_ && windowStart_) until(*windowStart_ + rules_.rateWindow);
  }
  return static_cast<int>(next.count());
}

}  // namespace webengine::fetch
