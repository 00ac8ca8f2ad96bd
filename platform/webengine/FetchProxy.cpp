#include "platform/webengine/FetchProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <optional>

namespace webengine {

namespace {

using Ms = std::chrono::milliseconds;

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kBuffer = 64 * 1024;
constexpr size_t kMaxConnections = 128;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  const size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A message head: its first line and its header lines, in order.
struct Head {
  std::string first;
  std::vector<std::pair<std::string, std::string>> fields;

  static std::optional<Head> Parse(const std::string& text) {
    Head h;
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 2;
      if (first) {
        h.first = line;
        first = false;
        continue;
      }
      if (line.empty()) break;
      const size_t colon = line.find(':');
      if (colon == std::string::npos || colon == 0) return std::nullopt;
      h.fields.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    if (h.first.empty()) return std::nullopt;
    return h;
  }
  std::string Get(const std::string& name) const {
    const std::string want = Lower(name);
    for (const auto& [n, v] : fields)
      if (Lower(n) == want) return v;
    return {};
  }
  void Drop(std::initializer_list<const char*> names) {
    std::erase_if(fields, [&](const auto& f) {
      const std::string n = Lower(f.first);
      return std::any_of(names.begin(), names.end(), [&](const char* d) { return n == d; });
    });
  }
  std::string Text() const {
    std::string out = first + "\r\n";
    for (const auto& [n, v] : fields) out += n + ": " + v + "\r\n";
    return out + "\r\n";
  }
};

// "host:port" or "[v6]:port"; false when malformed.
bool SplitHostPort(const std::string& s, int defaultPort, std::string* host, int* port) {
  std::string rest = s;
  *port = defaultPort;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    *host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    const size_t colon = rest.find(':');
    *host = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon);
  }
  if (!rest.empty()) {
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6) return false;
    for (size_t i = 1; i < rest.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    *port = std::stoi(rest.substr(1));
  }
  return !host->empty() && *port > 0 && *port < 65536;
}

bool IsLoopback(const sockaddr* a) {
  if (a->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
  if (a->sa_family == AF_INET6) {
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(a);
    if (IN6_IS_ADDR_LOOPBACK(&a6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr) && a6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// Makes an eventfd readable.
void Poke(int fd) {
  const uint64_t one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) return;
}

// The user owning the other end of a loopback connection (from the
// kernel's table of TCP sockets), or -1.
long PeerUser(int fd) {
  sockaddr_storage mine{}, peer{};
  socklen_t a = sizeof mine, b = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &a) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &b) != 0)
    return -1;
  const auto portOf = [](const sockaddr_storage& s) {
    return s.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(s).sin6_port)
                                   : ntohs(reinterpret_cast<const sockaddr_in&>(s).sin_port);
  };
  const unsigned ours = portOf(mine), theirs = portOf(peer);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      // sl local rem st queues timer retransmits uid ...
      char local[64] = {}, remote[64] = {};
      long uid = -1;
      if (sscanf(line.c_str(), "%*s %63s %63s %*s %*s %*s %*s %ld", local, remote, &uid) != 3) continue;
      const char* lp = strrchr(local, ':');
      const char* rp = strrchr(remote, ':');
      if (lp && rp && strtoul(lp + 1, nullptr, 16) == theirs && strtoul(rp + 1, nullptr, 16) == ours) return uid;
    }
  }
  return -1;
}

void Reset(int fd) {
  // Closed with a reset, so the engine sees a broken response, not an end.
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

bool SendAll(int fd, const std::string& s) {
  size_t at = 0;
  while (at < s.size()) {
    const ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

constexpr const char* kForbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr const char* kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

}  // namespace

struct FetchProxy::Connection {
  int client = -1;
  int server = -1;
  int wake = -1;
  std::thread thread;
  std::atomic<bool> done{false};

  ~Connection() {
    for (int fd : {client, server, wake})
      if (fd >= 0) close(fd);
  }
  void Wake() const { Poke(wake); }
};

namespace {

using Connection = FetchProxy::Connection;

// One request's traffic and the rules it is held to.
class Exchange {
 public:
  Exchange(Connection& c, const FetchRules& rules, const FetchProxy::Clock& clock, const std::atomic<bool>& stopping)
      : c_(c), rules_(rules), clock_(clock), stopping_(stopping), start_(clock()) {}

  // Reads the request head (and what follows it) from the engine.
  std::optional<FetchEnd> ReadRequest(std::string* head, std::string* rest) {
    std::string buffer;
    for (;;) {
      const size_t end = buffer.find("\r\n\r\n");
      if (end != std::string::npos) {
        *head = buffer.substr(0, end + 4);
        *rest = buffer.substr(end + 4);
        return std::nullopt;
      }
      if (buffer.size() > kMaxHead) return FetchEnd::Failed;
      if (auto cut = Wait(c_.client, POLLIN, false)) return cut;
      char chunk[4096];
      const ssize_t n = recv(c_.client, chunk, sizeof chunk, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return FetchEnd::Failed;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // Connects to the server without blocking past the rules.
  std::optional<FetchEnd> Connect(const addrinfo* a) {
    c_.server = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (c_.server < 0) return FetchEnd::Failed;
    if (connect(c_.server, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) return FetchEnd::Failed;
    if (auto cut = Wait(c_.server, POLLOUT, true)) return cut;
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(c_.server, SOL_SOCKET, SO_ERROR, &error, &length);
    return error ? std::optional(FetchEnd::Failed) : std::nullopt;
  }

  // Relays both ways until the server ends. responseHead: a plain http
  // response, whose head is read and rewritten first.
  FetchEnd Relay(std::string toServer, bool responseHead, bool headRequest, int64_t cap) {
    tunnel_ = !responseHead;
    windowStart_ = clock_();
    std::string toClient, head;
    bool headDone = !responseHead, serverEnded = false, clientEnded = false, serverShut = false;
    for (;;) {
      if (stopping_) return FetchEnd::Failed;
      if (auto cut = Check(cap)) return *cut;
      if (serverEnded && toClient.empty()) return headDone ? FetchEnd::Done : FetchEnd::Failed;
      if (clientEnded && toServer.empty() && !serverShut) {
        shutdown(c_.server, SHUT_WR);
        serverShut = true;
      }
      pollfd p[3] = {{c_.client, 0, 0}, {c_.server, 0, 0}, {c_.wake, POLLIN, 0}};
      if (!clientEnded && toServer.size() < kBuffer) p[0].events |= POLLIN;
      if (!toClient.empty()) p[0].events |= POLLOUT;
      if (!serverEnded && toClient.size() < kBuffer) p[1].events |= POLLIN;
      if (!toServer.empty()) p[1].events |= POLLOUT;
      if (poll(p, 3, Timeout()) < 0 && errno != EINTR) return FetchEnd::Failed;
      ClearWake(p[2]);
      char chunk[16384];
      if (!clientEnded && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = recv(c_.client, chunk, sizeof chunk, 0);
        if (n > 0) {
          toServer.append(chunk, static_cast<size_t>(n));
          if (!pendingSince_) pendingSince_ = clock_();
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          clientEnded = true;
          if (!tunnel_ || n < 0) return FetchEnd::Done;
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
      if (!serverEnded && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = recv(c_.server, chunk, sizeof chunk, 0);
        if (n > 0) {
          pendingSince_.reset();
          if (headDone) {
            bytes_ += n;
            toClient.append(chunk, static_cast<size_t>(n));
          } else {
            head.append(chunk, static_cast<size_t>(n));
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos) {
              if (head.size() > kMaxHead) return FetchEnd::Failed;
              continue;
            }
            auto parsed = Head::Parse(head.substr(0, end + 4));
            if (!parsed) return FetchEnd::Failed;
            const std::string length = parsed->Get("Content-Length");
            if (!headRequest && !length.empty() && std::strtoll(length.c_str(), nullptr, 10) > cap)
              return FetchEnd::TooLarge;
            parsed->Drop({"connection", "keep-alive", "proxy-connection"});
            parsed->fields.emplace_back("Connection", "close");
            toClient = parsed->Text();
            const std::string body = head.substr(end + 4);
            bytes_ += static_cast<int64_t>(body.size());
            toClient += body;
            headDone = true;
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          serverEnded = true;
        }
      }
    }
  }

 private:
  // Waits for one descriptor within the rules.
  std::optional<FetchEnd> Wait(int fd, short events, bool serverSide) {
    for (;;) {
      if (stopping_) return FetchEnd::Failed;
      if (serverSide && !pendingSince_) pendingSince_ = clock_();
      if (auto cut = Check(0)) return cut;
      pollfd p[2] = {{fd, events, 0}, {c_.wake, POLLIN, 0}};
      if (poll(p, 2, Timeout()) < 0 && errno != EINTR) return FetchEnd::Failed;
      ClearWake(p[1]);
      if (p[0].revents) return std::nullopt;
    }
  }

  void ClearWake(const pollfd& p) {
    if (!(p.revents & POLLIN)) return;
    uint64_t n = 0;
    [[maybe_unused]] const ssize_t r = read(c_.wake, &n, sizeof n);
  }

  std::optional<FetchEnd> Check(int64_t cap) {
    const Ms now = clock_();
    if (cap > 0 && bytes_ > cap) return FetchEnd::TooLarge;
    if (rules_.deadline.count() > 0 && now - start_ >= rules_.deadline) return FetchEnd::Overdue;
    if (rules_.minRate <= 0) return std::nullopt;
    // Nothing at all from the server for a window while it owes an answer.
    if (pendingSince_ && now - *pendingSince_ >= rules_.rateWindow) return FetchEnd::Stalled;
    // A response (not a tunnel, which may idle) keeps the rate in each window.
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
    if (rules_.deadline.count() > 0) until(start_ + rules_.deadline);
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
  bool tunnel_ = false;
  int64_t bytes_ = 0;
  int64_t windowBytes_ = 0;
  std::optional<Ms> windowStart_;
  // Since when the engine has waited for the server's first byte.
  std::optional<Ms> pendingSince_;
};

}  // namespace

FetchProxy::FetchProxy(FetchRules rules, Clock clock)
    : rules_(rules), clock_(std::move(clock)) {
  if (!clock_)
    clock_ = [] { return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()); };
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(a.sin_port);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  acceptor_ = std::thread([this] { Accept(); });
}

FetchProxy::~FetchProxy() {
  stopping_ = true;
  Poke(wake_);
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::shared_ptr<Connection>> left;
  {
    std::lock_guard<std::mutex> l(m_);
    left.swap(connections_);
  }
  for (auto& c : left) {
    c->Wake();
    if (c->thread.joinable()) c->thread.join();
  }
  if (listener_ >= 0) close(listener_);
  if (wake_ >= 0) close(wake_);
}

void FetchProxy::OnEnd(EndHandler handler) {
  std::lock_guard<std::mutex> l(m_);
  onEnd_ = std::move(handler);
}

void FetchProxy::Wake() {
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

void FetchProxy::Accept() {
  while (!stopping_) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (poll(p, 2, 1000) < 0 && errno != EINTR) return;
    if (stopping_) return;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = p[0].revents ? accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC) : -1;
    std::vector<std::shared_ptr<Connection>> finished;
    {
      std::lock_guard<std::mutex> l(m_);
      for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->done) {
          finished.push_back(*it);
          it = connections_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& c : finished) c->thread.join();
    if (fd < 0) continue;
    std::lock_guard<std::mutex> l(m_);
    // Only this user's processes (the engine's) may use it.
    if (!IsLoopback(reinterpret_cast<sockaddr*>(&peer)) || PeerUser(fd) != static_cast<long>(geteuid()) ||
        connections_.size() >= kMaxConnections) {
      close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->client = fd;
    c->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    connections_.push_back(c);
    c->thread = std::thread([this, c] {
      Serve(c);
      c->done = true;
    });
  }
}

void FetchProxy::Serve(const std::shared_ptr<Connection>& c) {
  Exchange x(*c, rules_, clock_, stopping_);
  std::string target, headText, rest;
  const auto finish = [&](FetchEnd end, const char* answer = nullptr) {
    if (answer)
      SendAll(c->client, answer);
    else if (end != FetchEnd::Done)
      Reset(c->client);
    if (answer || end == FetchEnd::Done) shutdown(c->client, SHUT_WR);
    close(c->client);
    c->client = -1;
    if (c->server >= 0) close(c->server);
    c->server = -1;
    Ended(target, end);
  };
  if (auto end = x.ReadRequest(&headText, &rest)) return finish(*end);
  auto head = Head::Parse(headText);
  if (!head) return finish(FetchEnd::Failed, kBadRequest);
  const size_t sp1 = head->first.find(' ');
  const size_t sp2 = head->first.rfind(' ');
  if (sp1 == std::string::npos || sp2 <= sp1) return finish(FetchEnd::Failed, kBadRequest);
  const std::string method = head->first.substr(0, sp1);
  target = head->first.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string version = head->first.substr(sp2 + 1);

  const bool tunnel = method == "CONNECT";
  std::string hostPort, path;
  if (tunnel) {
    hostPort = target;
  } else {
    // Only absolute http addresses: the engine reaches https through tunnels.
    if (Lower(target.substr(0, 7)) != "http://") return finish(FetchEnd::Refused, kForbidden);
    const size_t slash = target.find('/', 7);
    hostPort = target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    path = slash == std::string::npos ? "/" : target.substr(slash);
    if (hostPort.find('@') != std::string::npos) return finish(FetchEnd::Refused, kForbidden);
  }
  std::string host;
  int port = 0;
  if (!SplitHostPort(hostPort, tunnel ? 443 : 80, &host, &port)) return finish(FetchEnd::Failed, kBadRequest);
  // The well-known ports of other services are not the engine's to reach.
  if (port < 1024 && port != 80 && port != 443) return finish(FetchEnd::Refused, kForbidden);

  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
    return finish(FetchEnd::Failed);
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
  // Never back into the proxy itself.
  if (port == port_ && IsLoopback(found->ai_addr)) return finish(FetchEnd::Refused, kForbidden);
  // A server that cannot be reached is a reset too: the engine tells it as
  // such, not as an error page of a server.
  if (auto end = x.Connect(found)) return finish(*end);

  if (tunnel) {
    if (!SendAll(c->client, "HTTP/1.1 200 Connection established\r\n\r\n")) return finish(FetchEnd::Failed);
    return finish(x.Relay(rest, false, false, rules_.maxResource));
  }
  const std::string dest = Lower(head->Get("Sec-Fetch-Dest"));
  const bool document = dest.empty() ? Lower(head->Get("Accept")).rfind("text/html", 0) == 0
                                     : dest == "document" || dest == "iframe" || dest == "frame";
  head->first = method + " " + path + " " + version;
  head->Drop({"proxy-authorization", "proxy-connection", "connection", "keep-alive"});
  head->fields.emplace_back("Connection", "close");
  finish(x.Relay(head->Text() + rest, true, method == "HEAD", document ? rules_.maxPage : rules_.maxResource));
}

}  // namespace webengine
