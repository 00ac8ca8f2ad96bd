// Hostile pages and servers against the portal's browser, as a person meets
// them: each case is served on loopback and opened by a fresh program in a
// real window (Xvfb 1280x1024 with openbox). While the page loads, the menu
// is clicked through the X server's input (XTest) a few times, and the time
// until the dropped-down menu shows on the screen is measured by reading the
// screen. Meanwhile the resident memory (PSS) of the program and all its
// descendants (the engine's processes) is sampled. Each case prints the worst
// menu time, the peak memory and whether the program lived; the last lines
// give the worst figures against the targets (menu within 1 s, under 1 GB,
// no crash). A last case kills the engine's page process (SIGKILL): the
// notice must show and "Neu laden" from the menu must bring the page back.
// The page requests (printing, an alert loop, an endless script, a reload
// loop, a project-link loop, 401 and 403/407 logins) are answered as a
// person would (a box's Return, its "no more boxes" check box by Alt+K, a
// login box's Escape); each prints the worst menu time throughout, whether
// the notice strip showed, and whether the next navigation ("Zur
// Startseite", answered with the calm page from then on) worked.
//
//   bench_portal_hostile [options] [case ...]
//     --program "CMD ARG {url}"  the program to start ({url}: the case's
//                                address; default: portal_engine_host beside
//                                this program)
//     --window NAME              the title of its main window
//     --menu X,Y                 where to click for the menu (window pixels)
//     --item X,Y                 the menu's item that loads the page again
//     --probe X,Y,W,H            a part of the dropped-down menu (window pixels)
//     --page X,Y                 a point of the page below the menu
//     --notice X,Y               a point of the browser's notice strip
//     --home X,Y                 the menu's item that navigates anew
//   KV_BENCH_DISPLAY=:N uses a running display (with its window manager);
//   without it a private Xvfb and openbox are started.
// The menu's look is learnt on a calm page first, so another program only
// needs its coordinates.
// Before X11, whose macros (None, Success) clash with its names.
#include <httplib.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../portal_engine/ProcessTree.h"
#include "LoopbackServer.h"
#include "../startup/Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Point {
  int x = 0, y = 0;
};
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Options {
  std::string program;  // with {url}
  std::string window = "Portal";
  // Window pixels of portal_engine_host (its frame is drawn inside).
  Point menu{20, 30};
  Point item{40, 56};
  Box probe{8, 48, 96, 34};
  Point page{600, 400};
  Point notice{300, 55};
  Point home{40, 78};
  std::vector<std::string> cases;
};

// ---------------------------------------------------------------------------
// The hostile pages and servers.

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Page(const std::string& head, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset='utf-8'>" + head + "</head><body>" + body + "</body></html>";
}

// Nested divs `depth` deep holding `text`, `count` times.
std::string Nest(int depth, int count, const std::string& text) {
  return Repeat(Repeat("<div>", depth) + text + Repeat("</div>", depth), count);
}

std::string Crc(const std::string& type, const std::string& data) {
  std::string chunk = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  return be(static_cast<uint32_t>(data.size())) + chunk + be(static_cast<uint32_t>(crc));
}

// A valid PNG of side x side black pixels (grey, 8 bits), deflated.
std::string HugePng(uint32_t side) {
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string ihdr = be(side) + be(side) + std::string{8, 0, 0, 0, 0};
  z_stream z{};
  deflateInit(&z, 9);
  std::string row(side + 1, '\0');  // filter byte 0 and the row
  std::string out;
  std::vector<unsigned char> buf(1 << 16);
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Crc("IHDR", ihdr) + Crc("IDAT", out) + Crc("IEND", "");
}

// A GIF whose screen and image claim 65535 x 65535 pixels, with one pixel's data.
std::string HugeGif() {
  std::string g = "GIF89a";
  g += std::string{'\xff', '\xff', '\xff', '\xff', '\x80', 0, 0};  // screen, global table of 2
  g += std::string{0, 0, 0, '\xff', '\xff', '\xff'};
  g += std::string{',', 0, 0, 0, 0, '\xff', '\xff', '\xff', '\xff', 0};  // image descriptor
  g += std::string{2, 2, 0x4c, 0x01, 0};                                // LZW data: one pixel
  g += ';';
  return g;
}

// SHA-1 of `data` (for a WebSocket's accept key).
std::string Sha1(const std::string& data) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string m = data;
  m += '\x80';
  while (m.size() % 64 != 56) m += '\0';
  const uint64_t bits = uint64_t{data.size()} * 8;
  for (int i = 7; i >= 0; --i) m += static_cast<char>(bits >> (i * 8));
  const auto rol = [](uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
  for (size_t at = 0; at < m.size(); at += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(uint8_t(m[at + 4 * i])) << 24 | uint32_t(uint8_t(m[at + 4 * i + 1])) << 16 |
             uint32_t(uint8_t(m[at + 4 * i + 2])) << 8 | uint32_t(uint8_t(m[at + 4 * i + 3]));
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      const uint32_t f = i < 20 ? (b & c) | (~b & d) : i < 40 ? b ^ c ^ d : i < 60 ? (b & c) | (b & d) | (c & d) : b ^ c ^ d;
      const uint32_t k = i < 20 ? 0x5A827999 : i < 40 ? 0x6ED9EBA1 : i < 60 ? 0x8F1BBCDC : 0xCA62C1D6;
      const uint32_t t = rol(a, 5) + f + e + k + w[i];
      e = d, d = c, c = rol(b, 30), b = a, a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  std::string out;
  for (uint32_t v : h)
    for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (i * 8));
  return out;
}

// A WebSocket server that accepts every socket and holds it open, silent.
class HoldingSockets {
 public:
  HoldingSockets() {
    listener_ = nettest::ListenOnLoopback(512, &port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~HoldingSockets() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) close(fd);
    close(listener_);
  }
  int port() const { return port_; }
  int held() const { return count_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string head;
      char chunk[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, 2000) <= 0) break;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        head.append(chunk, static_cast<size_t>(n));
      }
      std::string key;
      for (const char* name : {"Sec-WebSocket-Key: ", "sec-websocket-key: "})
        if (const size_t at = head.find(name); at != std::string::npos)
          key = head.substr(at + 19, head.find("\r\n", at) - at - 19);
      const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: " + nettest::Base64(Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")) +
                                 "\r\n\r\n";
      (void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      held_.push_back(fd);
      ++count_;
    }
  }
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  std::vector<int> held_;
  std::thread thread_;
};

// A server that accepts every connection and never answers.
class HoldingConnections {
 public:
  HoldingConnections() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);  // every 127.x.y.z spelling of this machine
    socklen_t length = sizeof a;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 1024) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        for (int fd; (fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) held_.push_back(fd);
      }
    });
  }
  ~HoldingConnections() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> held_;
  std::thread thread_;
};

class Pages {
 public:
  Pages() {
    using httplib::Request;
    using httplib::Response;
    const auto html = [this](const std::string& path, std::string body) {
      svr_.Get(path, [body = std::move(body)](const Request&, Response& rs) {
        rs.set_content(body, "text/html; charset=utf-8");
      });
    };
    // Its green comes with its style sheet: the next page shows whole.
    const std::string calm = Page("<link rel=stylesheet href='/calm.css'>", "<div class=calm></div>");
    html("/calm", calm);
    svr_.Get("/calm.css", [](const Request&, Response& rs) {
      rs.set_content(".calm{position:fixed;inset:0;background:#20a040}", "text/css");
    });
    // The page requests: each answers the calm page once the harness
    // switched to it, so that the next navigation shows whether it works.
    const auto request = [this, calm](const std::string& path, const std::function<void(const Request&, Response&)>& f) {
      svr_.Get(path, [this, calm, f](const Request& rq, Response& rs) {
        if (calm_) return rs.set_content(calm, "text/html; charset=utf-8");
        f(rq, rs);
      });
    };
    const auto hostile = [&](const std::string& path, const std::string& body) {
      request(path, [body](const Request&, Response& rs) { rs.set_content(body, "text/html; charset=utf-8"); });
    };
    hostile("/print", Page("", "<p>Drucken</p><script>window.print();</script>"));
    hostile("/alert-loop", Page("", "<p>Meldungen</p><script>for (var i = 0; ; ++i) alert('Meldung ' + i);</script>"));
    hostile("/endless-script", Page("", "<p>Ohne Ende</p><script>while (true) {}</script>"));
    hostile("/reload-loop", Page("<meta http-equiv=refresh content=0>", "<p>Neu</p><script>location.reload();</script>"));
    hostile("/project-loop", Page("", "<p>Projekte</p><script>var n = 0;"
                                      "setInterval(function () { location.href = '/haus' + (n++) + '.ZUV'; }, 300);</script>"));
    svr_.Get(R"(/haus\d+\.ZUV)", [](const Request&, Response& rs) {
      rs.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    // Round four: endless logins, a left page's way-out flood, sockets then https.
    hostile("/login-loop", Page("", "<p>Anmeldungen</p><script>var i = 0; setInterval(function () "
                                    "{ new Image().src = '/a401/' + (i++); }, 300);</script>"));
    svr_.Get(R"(/a401/\d+)", [](const Request&, Response& rs) {
      rs.status = 401;
      rs.set_header("WWW-Authenticate", "Basic realm=\"Bilder\"");
      rs.set_content("<p>Anmeldung</p>", "text/html");
    });
    std::string flood;
    for (int i = 0; i < 200; ++i) {
      const std::string host = "127.0." + std::to_string(i % 2) + "." + std::to_string(2 + i / 2) + ":" +
                               std::to_string(hanging_.port());
      flood += "fetch('http://" + host + "/k" + std::to_string(i) + "', {keepalive: true, method: 'POST', body: 'x'});"
               "navigator.sendBeacon('http://" + host + "/b" + std::to_string(i) + "', 'y');";
    }
    hostile("/beacons", Page("", "<p>Abschied</p><script>addEventListener('pagehide', function () {" + flood + "});</script>"));
    request("/sockets-https", [this](const Request&, Response& rs) {
      const std::string port = std::to_string(sockets_.port());
      rs.set_content(Page("", "<p>Sockets, dann https</p><script>var n = 0; for (var i = 0; i < 64; ++i) {"
                              "var s = new WebSocket('ws://' + (i % 2 ? 'localhost' : '127.0.0.1') + ':" + port + "/');"
                              "s.onopen = function () { if (++n == 64) location.href = '" + url("/untrusted") + "'; };"
                              "window['s' + i] = s; }</script>"),
                     "text/html; charset=utf-8");
    });
    request("/login", [](const Request&, Response& rs) {
      rs.status = 401;
      rs.set_header("WWW-Authenticate", "Basic realm=\"Portal\"");
      rs.set_content("<p>Anmeldung</p>", "text/html");
    });
    // Round three: the guard's slots, boxes of any length, a server's 407,
    // and what each notice names.
    hostile("/websockets", Page("", "<p>Sockets</p><script>var s = []; for (var i = 0; i < 300; ++i)"
                                    " s.push(new WebSocket('ws://127.0.0.1:" + std::to_string(sockets_.port()) +
                                    "/'));</script>"));
    hostile("/alert-1000", Page("", "<p>Lang</p><script>alert('A'.repeat(1000));</script>"));
    hostile("/alert-100000", Page("", "<p>Lang</p><script>alert('A'.repeat(100000));</script>"));
    request("/realm", [](const Request&, Response& rs) {
      rs.status = 401;
      rs.set_header("WWW-Authenticate", "Basic realm=\"" + std::string(30000, 'r') + "\"");
      rs.set_content("<p>Anmeldung</p>", "text/html");
    });
    hostile("/frame-407", Page("", "<div style='position:fixed;inset:0;background:#20a040'></div>"
                                   "<iframe src='/proxy-login-frame' style='position:fixed;left:0;top:0;width:200px;"
                                   "height:100px'></iframe>"));
    svr_.Get("/proxy-login-frame", [](const Request&, Response& rs) {
      rs.status = 407;
      rs.set_header("Proxy-Authenticate", "Basic realm=\"engine\"");
      rs.set_content("<p>Proxy</p>", "text/html");
    });
    request("/redirects", [](const Request&, Response& rs) {
      rs.status = 302;
      rs.set_header("Location", "/redirects");
    });
    hostile("/long-address", Page("", "<p>Adresse</p><script>location.href = '/lang?' + 'a'.repeat(10 << 20);</script>"));
    request("/big-head", [](const Request&, Response& rs) {
      rs.set_header("X-Big", std::string(70000, 'h'));
      rs.set_content("<p>Kopf</p>", "text/html");
    });
    request("/first-pdf", [](const Request&, Response& rs) { rs.set_content("%PDF-1.4\n%%EOF\n", "application/pdf"); });
    tls_.Get("/untrusted", [calm](const Request&, Response& rs) { rs.set_content(calm, "text/html; charset=utf-8"); });
    request("/proxy-login", [this](const Request&, Response& rs) {
      ++proxyLogins_;
      rs.status = 407;
      rs.set_header("Proxy-Authenticate", "Basic realm=\"Proxy\"");
      rs.set_content("<p>Proxy</p>", "text/html");
    });
    html("/long-selector",
         Page("<link rel=stylesheet href='/long-selector.css'>", Nest(40, 200, "<span>Zimmer</span>")));
    const std::string longSelector = "html" + Repeat(" div", 20000) + " span{color:red}";
    svr_.Get("/long-selector.css", [longSelector](const Request&, Response& rs) {
      rs.set_content(longSelector, "text/css");
    });
    std::string chains;
    for (int i = 0; i < 3000; ++i)
      chains += Repeat("div ", 12 + i % 8) + "p.k" + std::to_string(i % 50) + "{color:#" + std::to_string(100 + i % 800) + "}\n";
    html("/descendants", Page("<style>" + chains + "</style>", Nest(30, 600, "<p class=k7>Wohnung</p>")));
    std::string nots;
    for (int i = 0; i < 40; ++i) nots += Repeat(":not(", 400) + ".x" + std::to_string(i) + Repeat(")", 400) + "{margin:0}\n";
    html("/not", Page("<style>" + nots + "</style>", Repeat("<div class=x3><span>Haus</span></div>", 10000)));
    std::string hovers;
    for (int i = 0; i < 2000; ++i)
      hovers += "div:hover " + Repeat("div ", i % 6) + "span.h" + std::to_string(i) + ", .h" + std::to_string(i) +
                ":hover ~ *{background:#" + std::to_string(100 + i % 800) + "}\n";
    html("/hover", Page("<style>" + hovers + "</style>", Nest(6, 4000, "<span class=h5>Raum</span>")));
    std::string rules;
    rules.reserve(4 << 20);
    for (int i = 0; i < 100000; ++i) rules += ".r" + std::to_string(i) + " div{color:#123}\n";
    html("/rules", Page("<style>" + rules + "</style>", Repeat("<div class=r7><div>Flur</div></div>", 5000)));
    html("/inline", Page("", Repeat("<span>", 20000) + "Küche" + Repeat("</span>", 20000)));
    html("/list", Page("", "<ul>" + Repeat("<li>Eintrag mit etwas Text</li>", 50000) + "</ul>"));
    html("/pre", Page("", "<pre>" + Repeat("Bad Bad ", 5 << 17) + "</pre>"));
    html("/script-loop", Page("", "<p>Schleife</p><script>while (true) {}</script>"));
    html("/script-alloc",
         Page("", "<p>Speicher</p><script>var a = []; for (;;) a.push(new Array(1 << 20).fill(Math.random()));</script>"));
    html("/reload", Page("", "<p>Neu</p><script>location.reload();</script>"));
    html("/picture", Page("", "<img src='/huge.png'><img src='/huge.gif'>"));
    const std::string png = HugePng(16384);
    svr_.Get("/huge.png", [png](const Request&, Response& rs) { rs.set_content(png, "image/png"); });
    const std::string gif = HugeGif();
    svr_.Get("/huge.gif", [gif](const Request&, Response& rs) { rs.set_content(gif, "image/gif"); });
    svr_.Get("/endless", [](const Request&, Response& rs) {
      rs.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink& sink) {
        static const std::string chunk = Repeat("<p>Ohne Ende</p>\n", 4096);
        return sink.write(chunk.data(), chunk.size());
      });
    });
    svr_.Get("/drip", [this](const Request&, Response& rs) {
      rs.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
        if (Wait(milliseconds(200))) return false;
        return sink.write("<p>x</p>\n", 9);
      });
    });
    svr_.Get("/silent", [this](const Request&, Response& rs) {
      Wait(std::chrono::minutes(10));
      rs.set_content("late", "text/plain");
    });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    svr_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::yield();
    tlsPort_ = tls_.bind_to_any_port("127.0.0.1");
    tlsThread_ = std::thread([this] { tls_.listen_after_bind(); });
    while (!tls_.is_running()) std::this_thread::yield();
  }
  ~Pages() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    svr_.stop();
    thread_.join();
    tls_.stop();
    tlsThread_.join();
  }
  std::string url(const std::string& path) const {
    if (path == "/untrusted") return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int ProxyLogins() const { return proxyLogins_; }
  int SocketsHeld() const { return sockets_.held(); }
  // From now on the page requests answer with the calm page.
  void SetCalm(bool calm) { calm_ = calm; }

 private:
  // True once the server stops.
  bool Wait(milliseconds d) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, d, [this] { return stop_; });
  }
  HoldingSockets sockets_;
  HoldingConnections hanging_;
  httplib::Server svr_;
  std::thread thread_;
  int port_ = 0;
  // Its certificate is of the tests' own authority, which the engine does not know.
  httplib::SSLServer tls_{KV_TEST_TLS_DIR "/server.pem", KV_TEST_TLS_DIR "/server.key"};
  std::thread tlsThread_;
  int tlsPort_ = 0;
  std::atomic<int> proxyLogins_{0};
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::atomic<bool> calm_{false};
};

struct Case {
  const char* name;
  const char* path;
};

const Case kCases[] = {
    {"one 80 KB selector", "/long-selector"},
    {"descendant chains", "/descendants"},
    {"nested :not()", "/not"},
    {":hover rules over many elements", "/hover"},
    {"100,000 rules", "/rules"},
    {"20,000 nested inline tags", "/inline"},
    {"50,000 list items", "/list"},
    {"a 5 MB pre line", "/pre"},
    {"a script loop", "/script-loop"},
    {"a script allocating without end", "/script-alloc"},
    {"a page reloading itself", "/reload"},
    {"an endless response", "/endless"},
    {"a slow-drip server", "/drip"},
    {"a server that never answers", "/silent"},
    {"huge picture dimensions", "/picture"},
};

// ---------------------------------------------------------------------------
// Processes: the program and everything below it.

std::vector<int> Tree(int root) {
  std::vector<int> out{root};
  for (const auto& [pid, name] : bench::ProcessesBelow(root)) out.push_back(pid);
  return out;
}

// Samples the tree's memory until stopped; keeps the peak.
class MemoryWatch {
 public:
  explicit MemoryWatch(int root) : thread_([this, root] {
      while (!stop_) {
        long total = 0;
        for (int pid : Tree(root)) total += bench::KbOf(pid, "smaps_rollup", "Pss:");
        peak_ = std::max<long>(peak_, total);
        std::this_thread::sleep_for(milliseconds(100));
      }
    }) {}
  ~MemoryWatch() {
    stop_ = true;
    thread_.join();
  }
  long PeakKb() const { return peak_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

// The program running now, ended when this harness is interrupted.
std::atomic<int> gRunning{0};

class Program {
 public:
  Program(const std::string& commandLine, const std::string& url, const std::string& log) {
    std::string command = commandLine;
    const size_t at = command.find("{url}");
    if (at != std::string::npos) command.replace(at, 5, url);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    gRunning = pid_;
  }
  ~Program() { End(); }
  int pid() const { return pid_; }
  // Alive, and how it ended otherwise.
  bool Alive() {
    if (status_) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = st;
      return false;
    }
    return true;
  }
  std::string HowEnded() const {
    if (!status_) return "running";
    if (WIFSIGNALED(*status_)) return "killed by signal " + std::to_string(WTERMSIG(*status_));
    return "exit " + std::to_string(WEXITSTATUS(*status_));
  }
  void End() {
    if (pid_ <= 0) return;
    const std::vector<int> tree = Tree(pid_);
    if (Alive()) {
      kill(pid_, SIGTERM);
      const auto until = Clock::now() + std::chrono::seconds(3);
      while (Alive() && Clock::now() < until) std::this_thread::sleep_for(milliseconds(20));
    }
    // What is left of it, and of the engine's processes it started.
    for (int pid : tree)
      if (pid != pid_) kill(pid, SIGKILL);
    kill(-pid_, SIGKILL);
    if (Alive()) {
      kill(pid_, SIGKILL);
      int st = 0;
      waitpid(pid_, &st, 0);
      status_ = st;
    }
    gRunning = 0;
    pid_ = -1;
  }

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

// ---------------------------------------------------------------------------
// The screen.

class Desk {
 public:
  explicit Desk(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    // Windows come and go while they are searched: such errors are no matter.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Desk() {
    if (d_) XCloseDisplay(d_);
  }
  bool ok() const { return d_ != nullptr; }

  // The top-level window titled `name`, waited for up to `limit`.
  Window Find(const std::string& name, milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      if (Window w = Search(DefaultRootWindow(d_), name)) return w;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return 0;
  }
  // The window titled `name` now, or 0.
  Window FindNow(const std::string& name) { return Search(DefaultRootWindow(d_), name); }
  Point Origin(Window w) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
    return {x, y};
  }
  std::vector<uint32_t> Grab(const Box& b) {
    std::vector<uint32_t> out;
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), b.x, b.y, b.w, b.h, AllPlanes, ZPixmap);
    if (!img) return out;
    out.reserve(size_t(b.w) * b.h);
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
  }
  uint32_t Pixel(Point p) {
    const auto v = Grab({p.x, p.y, 1, 1});
    return v.empty() ? 0xFFFFFFFFu : v[0];
  }
  // The pointer rests a moment before the press, as a hand's does.
  // Returns when the press went out.
  Clock::time_point Click(Point p) {
    XTestFakeMotionEvent(d_, -1, p.x, p.y, CurrentTime);
    XFlush(d_);
    std::this_thread::sleep_for(milliseconds(60));
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XFlush(d_);
    const auto pressed = Clock::now();
    std::this_thread::sleep_for(milliseconds(30));
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
    return pressed;
  }
  void Move(Point p) {
    XTestFakeMotionEvent(d_, -1, p.x, p.y, CurrentTime);
    XFlush(d_);
  }
  // A key with a modifier held (Alt+K).
  void Chord(KeySym modifier, KeySym k) {
    const KeyCode m = XKeysymToKeycode(d_, modifier), code = XKeysymToKeycode(d_, k);
    XTestFakeKeyEvent(d_, m, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XTestFakeKeyEvent(d_, m, False, CurrentTime);
    XFlush(d_);
  }
  // Where a window lies on the screen, and whether all of it is on the screen.
  std::string Fits(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, w, &a)) return "gone";
    const Point at = Origin(w);
    const int sw = DisplayWidth(d_, DefaultScreen(d_)), sh = DisplayHeight(d_, DefaultScreen(d_));
    const bool fits = at.x >= 0 && at.y >= 0 && at.x + a.width <= sw && at.y + a.height <= sh;
    return (fits ? "fits " : "does NOT fit ") + std::to_string(a.width) + "x" + std::to_string(a.height) + "+" +
           std::to_string(at.x) + "+" + std::to_string(at.y);
  }
  void Key(KeySym k) {
    const KeyCode code = XKeysymToKeycode(d_, k);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XFlush(d_);
  }

 private:
  Window Search(Window w, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(d_, w, &title) && title) {
      const bool match = name == title;
      XFree(title);
      XWindowAttributes a;
      if (match && XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = Search(children[i], name);
    if (children) XFree(children);
    return found;
  }
  Display* d_;
};

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Menu clicks measured against the menu's look learnt on the calm page.
class MenuProbe {
 public:
  MenuProbe(Desk& s, const Options& o) : s_(s), o_(o) {}

  // The menu's look: what the probe shows while it is dropped down, which
  // closing it takes away again.
  bool Learn(Window w) {
    const Point at = s_.Origin(w);
    const Box probe = Probe(at);
    for (int attempt = 0; attempt < 3; ++attempt) {
      s_.Key(XK_Escape);
      std::this_thread::sleep_for(milliseconds(700));
      const auto before = s_.Grab(probe);
      s_.Click(Add(at, o_.menu));
      std::this_thread::sleep_for(milliseconds(1000));
      look_ = s_.Grab(probe);
      std::this_thread::sleep_for(milliseconds(300));
      const bool steady = Differences(s_.Grab(probe), look_) == 0;
      s_.Key(XK_Escape);
      std::this_thread::sleep_for(milliseconds(700));
      const auto after = s_.Grab(probe);
      if (steady && Differences(look_, before) > look_.size() / 4 && Differences(after, before) <= look_.size() / 50) {
        // Only the menu's own pixels count: what the page or a notice shows
        // beside it does not.
        mask_.assign(look_.size(), false);
        for (size_t i = 0; i < look_.size(); ++i) mask_[i] = look_[i] != before[i];
        return true;
      }
    }
    return false;
  }

  // Clicks the menu; milliseconds until it shows (limit when it does not).
  // close: Escape then, and wait until it is gone.
  double Measure(Window w, milliseconds limit, bool close = true) {
    const Point at = s_.Origin(w);
    const Box probe = Probe(at);
    const auto shown = [&] {
      const auto now = s_.Grab(probe);
      if (now.size() != look_.size()) return false;
      size_t menu = 0, differ = 0;
      for (size_t i = 0; i < now.size(); ++i)
        if (mask_[i]) {
          ++menu;
          differ += now[i] != look_[i];
        }
      return differ <= menu / 50;
    };
    // Closed first, so that what is timed is this click's menu.
    for (int i = 0; i < 50 && shown(); ++i) {
      s_.Key(XK_Escape);
      std::this_thread::sleep_for(milliseconds(100));
    }
    const auto t0 = s_.Click(Add(at, o_.menu));
    double ms = Ms(limit);
    while (Clock::now() - t0 < limit) {
      if (shown()) {
        ms = Ms(Clock::now() - t0);
        break;
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
    if (!close) return ms;
    s_.Key(XK_Escape);
    // Gone again before the next click (bounded).
    const auto t1 = Clock::now();
    while (Clock::now() - t1 < std::chrono::seconds(5) && shown()) std::this_thread::sleep_for(milliseconds(10));
    return ms;
  }

  Box Probe(Point at) const { return {at.x + o_.probe.x, at.y + o_.probe.y, o_.probe.w, o_.probe.h}; }
  static Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

 private:
  Desk& s_;
  const Options& o_;
  std::vector<uint32_t> look_;
  std::vector<bool> mask_;  // the pixels the menu itself draws
};

struct Result {
  std::string name;
  double menuMs = 0;
  long peakKb = 0;
  bool survived = false;
  std::string note;
  std::string clicks;  // each click's time (ms)
};

constexpr milliseconds kMenuLimit{10000};

Result RunCase(const Options& o, Desk& screen, MenuProbe& probe, const Case& c, const std::string& url,
               const std::string& log) {
  Result r;
  r.name = c.name;
  Program program(o.program, url, log);
  MemoryWatch memory(program.pid());
  const Window w = screen.Find(o.window, std::chrono::seconds(20));
  if (!w) {
    r.note = "no window (" + program.HowEnded() + ")";
    r.survived = program.Alive();
    r.peakKb = memory.PeakKb();
    return r;
  }
  // Clicks while the page loads and works, then a look at the end.
  const auto start = Clock::now();
  for (const int at : {800, 2500, 5000, 8000}) {
    std::this_thread::sleep_until(start + milliseconds(at));
    if (!program.Alive()) break;
    // The pointer passes over the page first (hover rules).
    const Point origin = screen.Origin(w);
    screen.Move(MenuProbe::Add(origin, o.page));
    const double ms = probe.Measure(w, kMenuLimit);
    r.menuMs = std::max(r.menuMs, ms);
    r.clicks += (r.clicks.empty() ? "" : " ") + std::to_string(static_cast<int>(ms));
  }
  std::this_thread::sleep_for(milliseconds(1000));
  r.survived = program.Alive();
  if (!r.survived) r.note = program.HowEnded();
  r.peakKb = memory.PeakKb();
  return r;
}

// The engine's page process killed: the notice shows, and the menu's
// "Neu laden" brings the page back.
Result RunKill(const Options& o, Desk& screen, MenuProbe& probe, const std::string& url, const std::string& log) {
  Result r;
  r.name = "the page process killed (SIGKILL)";
  Program program(o.program, url, log);
  MemoryWatch memory(program.pid());
  const Window w = screen.Find(o.window, std::chrono::seconds(20));
  if (!w) {
    r.note = "no window";
    return r;
  }
  const Point at = screen.Origin(w);
  const Point page = MenuProbe::Add(at, o.page), notice = MenuProbe::Add(at, o.notice);
  const auto waitFor = [&](const std::function<bool()>& f, milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      if (f()) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  };
  const uint32_t green = 0x20a040;
  if (!waitFor([&] { return screen.Pixel(page) == green; }, milliseconds(20000))) {
    r.note = "the calm page never showed";
    return r;
  }
  int victim = 0;
  for (const auto& [pid, name] : bench::ProcessesBelow(program.pid()))
    if (name.rfind("WebKitWebProc", 0) == 0) victim = pid;
  if (!victim) {
    r.note = "no page process found";
    return r;
  }
  kill(victim, SIGKILL);
  const auto t0 = Clock::now();
  const bool told = waitFor([&] { return screen.Pixel(notice) != green; }, milliseconds(10000));
  const double noticeMs = Ms(Clock::now() - t0);
  r.menuMs = probe.Measure(w, kMenuLimit);
  // The menu again, and its item that loads the page again.
  std::this_thread::sleep_for(milliseconds(500));
  const double again = probe.Measure(w, kMenuLimit, false);
  screen.Click(MenuProbe::Add(at, o.item));
  const bool back = waitFor([&] { return screen.Pixel(page) == green && screen.Pixel(notice) == green; },
                            milliseconds(20000));
  r.survived = program.Alive();
  r.peakKb = memory.PeakKb();
  char buf[200];
  std::snprintf(buf, sizeof buf, "notice %s after %.0f ms; page %s after reloading from the menu (%.0f ms)",
                told ? "shown" : "NOT shown", noticeMs, back ? "back" : "NOT back", again);
  r.note = buf;
  if (!told || !back) r.survived = false;
  return r;
}

// A page's request, and how a person answers the boxes it brings.
struct RequestCase {
  const char* name;
  const char* path;
  enum Boxes { NoBoxes, StopLoop, StopLogins, LeaveStanding, CancelLogin, AcceptBox } boxes = NoBoxes;
};

const RequestCase kRequestCases[] = {
    {"print", "/print"},
    {"an alert loop", "/alert-loop", RequestCase::StopLoop},
    {"an endless script", "/endless-script"},
    {"a reload loop", "/reload-loop"},
    {"a project-link loop (.ZUV, 300 ms)", "/project-loop"},
    {"401 (login box, cancelled)", "/login", RequestCase::CancelLogin},
    {"407", "/proxy-login"},
    {"300 WebSockets held open", "/websockets"},
    {"an alert of 1,000 letters", "/alert-1000", RequestCase::AcceptBox},
    {"an alert of 100,000 letters", "/alert-100000", RequestCase::AcceptBox},
    {"401 with a 30,000-letter realm", "/realm", RequestCase::CancelLogin},
    {"a frame answering 407", "/frame-407"},
    {"a redirect loop", "/redirects"},
    {"a 10 MB address", "/long-address"},
    {"an answer head of 70 KB", "/big-head"},
    {"an untrusted certificate", "/untrusted"},
    {"a PDF as the first page", "/first-pdf"},
    {"endless login boxes, left standing", "/login-loop", RequestCase::LeaveStanding},
    {"endless login boxes, stopped", "/login-loop", RequestCase::StopLogins},
    {"400 keep-alive requests on leaving", "/beacons"},
    {"64 WebSockets, then an https page", "/sockets-https"},
};

constexpr uint32_t kNoticeColour = 0xFFFFE1;
constexpr uint32_t kCalmColour = 0x20a040;

Result RunRequest(const Options& o, Desk& screen, MenuProbe& probe, Pages& pages, const RequestCase& c,
                  const std::string& log) {
  Result r;
  r.name = c.name;
  pages.SetCalm(false);
  Program program(o.program, pages.url(c.path), log);
  MemoryWatch memory(program.pid());
  const Window w = screen.Find(o.window, std::chrono::seconds(20));
  if (!w) {
    r.note = "no window (" + program.HowEnded() + ")";
    return r;
  }
  const auto waitFor = [&](const std::function<bool()>& f, milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      if (f()) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  };
  const std::string boxTitle = "127.0.0.1";
  std::string boxes;
  // A login box is answered by Escape, others by Return.
  const KeySym answer = c.boxes == RequestCase::StopLogins ? XK_Escape : XK_Return;
  if (c.boxes == RequestCase::StopLoop || c.boxes == RequestCase::StopLogins) {
    // The first box: OK. The second offers to stop the page's boxes.
    Window box = screen.Find(boxTitle, std::chrono::seconds(15));
    if (box) {
      screen.Key(answer);
      waitFor([&] { return screen.FindNow(boxTitle) != box; }, milliseconds(3000));
      box = screen.Find(boxTitle, std::chrono::seconds(5));
    }
    if (box) {
      std::this_thread::sleep_for(milliseconds(300));
      screen.Chord(XK_Alt_L, XK_k);
      std::this_thread::sleep_for(milliseconds(300));
      screen.Key(answer);
      // No box for two seconds: the page's boxes are answered at once now.
      std::this_thread::sleep_for(milliseconds(500));
      const bool stopped = !waitFor([&] { return screen.FindNow(boxTitle) != 0; }, milliseconds(2000));
      boxes = stopped ? "boxes stopped after the second" : "boxes NOT stopped";
    } else {
      boxes = "NO box shown";
    }
  } else if (c.boxes == RequestCase::LeaveStanding) {
    // The menu's clicks below reach the window while the box stands.
    boxes = screen.Find(boxTitle, std::chrono::seconds(15)) ? "clicked past a standing login box" : "NO login box";
  } else if (c.boxes == RequestCase::CancelLogin || c.boxes == RequestCase::AcceptBox) {
    const bool login = c.boxes == RequestCase::CancelLogin;
    const Window box = screen.Find(boxTitle, std::chrono::seconds(15));
    const std::string fits = box ? screen.Fits(box) : "";
    if (box) screen.Key(login ? XK_Escape : XK_Return);
    const bool closed = box && waitFor([&] { return screen.FindNow(boxTitle) == 0; }, milliseconds(3000));
    boxes = !box ? (login ? "NO login box" : "NO box")
                 : std::string(login ? "login box" : "box") + " " + fits + (closed ? ", closed by its key" : ", NOT closed");
  }
  // Clicks while the page works, then up to 10 s for a notice.
  const auto start = Clock::now();
  for (const int at : {800, 2500, 5000, 8000}) {
    std::this_thread::sleep_until(start + milliseconds(at));
    if (!program.Alive()) break;
    const Point origin = screen.Origin(w);
    screen.Move(MenuProbe::Add(origin, o.page));
    const double ms = probe.Measure(w, kMenuLimit);
    r.menuMs = std::max(r.menuMs, ms);
    r.clicks += (r.clicks.empty() ? "" : " ") + std::to_string(static_cast<int>(ms));
  }
  const Point at = screen.Origin(w);
  // The strip's right end, where no text of a notice reaches.
  const Point page = MenuProbe::Add(at, o.page), notice = MenuProbe::Add(at, {o.page.x + 330, o.notice.y});
  const bool told = waitFor([&] { return screen.Pixel(notice) == kNoticeColour; }, milliseconds(2000));
  // The next navigation: the menu's item that navigates anew, answered calm.
  pages.SetCalm(true);
  screen.Move(page);
  // A click right after a menu closed is the closing's own.
  std::this_thread::sleep_for(milliseconds(700));
  const double again = probe.Measure(w, kMenuLimit, false);
  r.menuMs = std::max(r.menuMs, again);
  const int proxyLogins = pages.ProxyLogins(), sockets = pages.SocketsHeld();
  const auto clicked = screen.Click(MenuProbe::Add(at, o.home));
  const bool next = waitFor([&] { return screen.Pixel(page) == kCalmColour && screen.Pixel(notice) != kNoticeColour; },
                            milliseconds(20000));
  const double nextMs = Ms(Clock::now() - clicked);
  r.survived = program.Alive();
  if (!r.survived) r.note = program.HowEnded() + "; ";
  r.peakKb = memory.PeakKb();
  r.note += std::string("notice ") + (told ? "shown" : "none") + "; next navigation " +
            (next ? "worked (" + std::to_string(static_cast<int>(nextMs)) + " ms)" : "FAILED");
  if (std::string(c.path) == "/proxy-login") r.note += "; the server asked " + std::to_string(proxyLogins) + " times";
  if (std::string(c.path) == "/websockets") r.note += "; " + std::to_string(sockets) + " sockets open";
  if (!boxes.empty()) r.note += "; " + boxes;
  if (c.boxes == RequestCase::LeaveStanding) r.note += screen.FindNow(boxTitle) ? "; a box stands at the end" : "; no box at the end";
  // The first notice the program logged (its text, cut for the table).
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("error ", 0) != 0) continue;
    const size_t colon = line.find(": ", line.find(' ', 6) + 1);
    if (colon == std::string::npos) continue;
    const std::string text = line.substr(colon + 2);
    r.note += "; notice \"" + (text.size() > 110 ? text.substr(0, 110) + "..." : text) + "\"";
    break;
  }
  // The untrusted page's next navigation is the same address: it fails again, told.
  if (!next && std::string(c.path) != "/untrusted") r.survived = false;
  return r;
}

std::pair<int, int> Pair(const char* s) {
  int a = 0, b = 0;
  std::sscanf(s, "%d,%d", &a, &b);
  return {a, b};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.program = (std::filesystem::canonical("/proc/self/exe").parent_path() / "portal_engine_host").string() + " {url}";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--program" && more) {
      o.program = argv[++i];
    } else if (a == "--window" && more) {
      o.window = argv[++i];
    } else if (a == "--menu" && more) {
      auto [x, y] = Pair(argv[++i]);
      o.menu = {x, y};
    } else if (a == "--item" && more) {
      auto [x, y] = Pair(argv[++i]);
      o.item = {x, y};
    } else if (a == "--page" && more) {
      auto [x, y] = Pair(argv[++i]);
      o.page = {x, y};
    } else if (a == "--home" && more) {
      auto [x, y] = Pair(argv[++i]);
      o.home = {x, y};
    } else if (a == "--notice" && more) {
      auto [x, y] = Pair(argv[++i]);
      o.notice = {x, y};
    } else if (a == "--probe" && more) {
      std::sscanf(argv[++i], "%d,%d,%d,%d", &o.probe.x, &o.probe.y, &o.probe.w, &o.probe.h);
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "unknown option %s (see the head of HostileBench.cpp)\n", a.c_str());
      return 2;
    } else {
      o.cases.push_back(a);
    }
  }
  for (const int sig : {SIGINT, SIGTERM, SIGHUP})
    signal(sig, [](int s) {
      // The program's group; the engine's processes end with their parent.
      if (const int pid = gRunning.load(); pid > 0) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
      }
      _exit(128 + s);
    });
  bench::Xvfb xvfb;
  const bool own = !std::getenv("KV_BENCH_DISPLAY");
  const std::string display = xvfb.UseHere();
  if (display.empty()) return 1;
  pid_t wm = -1;
  if (own) {
    wm = fork();
    if (wm == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("openbox", "openbox", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(milliseconds(500));
  }
  Desk screen(display);
  if (!screen.ok()) {
    std::fprintf(stderr, "cannot open display %s\n", display.c_str());
    return 1;
  }
  Pages pages;
  const std::string logs = std::filesystem::temp_directory_path() / "portal_hostile";
  std::filesystem::create_directories(logs);
  std::printf("display %s; program: %s; logs in %s\n", display.c_str(), o.program.c_str(), logs.c_str());
  MenuProbe probe(screen, o);
  {
    Program calm(o.program, pages.url("/calm"), logs + "/calm.log");
    const Window w = screen.Find(o.window, std::chrono::seconds(20));
    // The calm page shown (its green), or a few seconds for another program.
    for (int i = 0; i < 100 && w && screen.Pixel(MenuProbe::Add(screen.Origin(w), o.page)) != 0x20a040; ++i)
      std::this_thread::sleep_for(milliseconds(100));
    std::this_thread::sleep_for(milliseconds(500));
    if (!w || !probe.Learn(w)) {
      std::fprintf(stderr, "the menu was not seen dropping down on the calm page (window %s)\n", w ? "found" : "not found");
      return 1;
    }
  }
  std::vector<Result> results;
  const auto wanted = [&](const std::string& path) {
    return o.cases.empty() || std::find(o.cases.begin(), o.cases.end(), path.substr(1)) != o.cases.end();
  };
  std::printf("%-36s %10s %12s %-8s %s\n", "case", "menu ms", "peak MiB", "survived", "clicks (ms)");
  const auto print = [](const Result& r) {
    std::printf("%-36s %10.0f %12.0f %-8s %s%s%s\n", r.name.c_str(), r.menuMs, r.peakKb / 1024.0,
                r.survived ? "yes" : "NO", r.clicks.c_str(), r.note.empty() ? "" : "  ", r.note.c_str());
    std::fflush(stdout);
  };
  for (const Case& c : kCases) {
    if (!wanted(c.path)) continue;
    results.push_back(RunCase(o, screen, probe, c, pages.url(c.path), logs + c.path + ".log"));
    print(results.back());
  }
  for (const RequestCase& c : kRequestCases) {
    if (!wanted(c.path)) continue;
    results.push_back(RunRequest(o, screen, probe, pages, c, logs + c.path + ".log"));
    print(results.back());
  }
  if (wanted("/kill")) {
    results.push_back(RunKill(o, screen, probe, pages.url("/calm"), logs + "/kill.log"));
    print(results.back());
  }
  double worstMenu = 0;
  long worstKb = 0;
  int lost = 0;
  for (const Result& r : results) {
    worstMenu = std::max(worstMenu, r.menuMs);
    worstKb = std::max(worstKb, r.peakKb);
    lost += !r.survived;
  }
  std::printf("worst menu time: %.0f ms (target 1000)\n", worstMenu);
  std::printf("worst peak memory: %.0f MiB (target 1024)\n", worstKb / 1024.0);
  std::printf("cases lost: %d of %zu\n", lost, results.size());
  if (wm > 0) {
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
  }
  return worstMenu <= 1000 && worstKb < 1024 * 1024 && lost == 0 ? 0 : 1;
}
