// The relay of an exchange both ways: a plain response's bytes to the
// engine, and tunnels (CONNECT, a WebSocket after its 101) with their idle
// time and caps.
#include <sys/socket.h>

#include <cerrno>

#include "platform/webengine/FetchExchange.h"

namespace webengine::fetch {

FetchEnd Exchange::Tunnel(std::string toServer) {
  BecomeTunnel();
  if (!toServer.empty()) pendingSince_ = clock_();
  return Relay(std::move(toServer));
}

void Exchange::BecomeTunnel() {
  tunnel_ = true;
  lastTraffic_ = clock_();
  pendingSince_.reset();
}

FetchEnd Exchange::Relay(std::string toServer) {
  Pump p;
  p.toServer = std::move(toServer);
  for (;;) {
    if (stopping_) return FetchEnd::Failed;
    if (auto cut = Check()) return *cut;
    if (!tunnel_ && body_ == Body::Done && p.toClient.empty()) return FetchEnd::Done;
    if (p.serverEnded && p.toClient.empty()) return end_;
    if (tunnel_ && p.clientEnded && p.toServer.empty() && !p.serverShut) {
      shutdown(c_.server, SHUT_WR);
      p.serverShut = true;
    }
    const bool readServer = !p.serverEnded && (tunnel_ || body_ != Body::Done) && p.toClient.size() < kBuffer;
    pollfd fds[3] = {{c_.client, 0, 0}, {c_.server, 0, 0}, {c_.wake, POLLIN, 0}};
    if (!p.clientEnded && p.toServer.size() < kBuffer) fds[0].events |= POLLIN;
    if (!p.toClient.empty()) fds[0].events |= POLLOUT;
    if (readServer) fds[1].events |= POLLIN;
    if (!p.toServer.empty()) fds[1].events |= POLLOUT;
    if (poll(fds, 3, Timeout()) < 0 && errno != EINTR) return FetchEnd::Failed;
    if (fds[2].revents & POLLIN) Drain(c_.wake);
    if (auto end = Step(p, fds, readServer)) return *end;
  }
}

std::optional<FetchEnd> Exchange::Step(Pump& p, const pollfd (&fds)[3], bool readServer) {
  const Ms now = clock_();
  if (!p.clientEnded && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
    if (auto end = FromEngine(p, now)) return end;
  if ((fds[0].revents & POLLOUT) && !p.toClient.empty()) {
    const ssize_t n = send(c_.client, p.toClient.data(), p.toClient.size(), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return FetchEnd::Done;
    if (n > 0) p.toClient.erase(0, static_cast<size_t>(n));
  }
  if ((fds[1].revents & POLLOUT) && !p.toServer.empty()) {
    const ssize_t n = send(c_.server, p.toServer.data(), p.toServer.size(), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return FetchEnd::Failed;
    if (n > 0) p.toServer.erase(0, static_cast<size_t>(n));
  }
  if (readServer && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) return ServerBytes(p, now);
  return std::nullopt;
}

std::optional<FetchEnd> Exchange::FromEngine(Pump& p, Ms now) {
  char chunk[16384];
  const ssize_t n = recv(c_.client, chunk, sizeof chunk, 0);
  if (n > 0) {
    p.toServer.append(chunk, static_cast<size_t>(n));
    if (tunnel_) {
      lastTraffic_ = now;
      burst_ = 0;
      if (!pendingSince_) pendingSince_ = now;
    }
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // The engine gave up: nobody is left to tell.
    if (!tunnel_ || n < 0) return FetchEnd::Done;
    p.clientEnded = true;
  }
  return std::nullopt;
}

std::optional<FetchEnd> Exchange::ServerBytes(Pump& p, Ms now) {
  char chunk[16384];
  const ssize_t n = recv(c_.server, chunk, sizeof chunk, 0);
  if (n > 0) {
    pendingSince_.reset();
    if (!tunnel_) return FromServer(std::string_view(chunk, static_cast<size_t>(n)), &p.toClient);
    lastTraffic_ = now;
    burst_ += n;
    total_ += n;
    if (burst_ > rules_.maxResource || total_ > rules_.maxTunnel) return FetchEnd::TooLarge;
    p.toClient.append(chunk, static_cast<size_t>(n));
    return std::nullopt;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return std::nullopt;
  p.serverEnded = true;
  // A close ends only a tunnel or a response that runs until it; a reset,
  // or a close before the length or the last chunk, breaks the response off.
  if (n < 0) {
    end_ = tunnel_ || body_ != Body::Head ? FetchEnd::Broken : FetchEnd::Failed;
    return end_;
  }
  if (tunnel_ || (body_ == Body::Framed && framing_.kind == http::Framing::UntilClose))
    end_ = FetchEnd::Done;
  else
    end_ = body_ == Body::Head ? FetchEnd::Failed : FetchEnd::Broken;
  if (end_ != FetchEnd::Done) return end_;
  return std::nullopt;
}

}  // namespace webengine::fetch
