// The engine's network guard as an attacker on this machine and hostile
// servers meet it. Without the engine: connections of other users and of
// other processes of this user, all without the run's secret, and how many
// of them are served (the program run as root, and as a plain user when
// started as root); 1000 connections of the engine and the guard's own
// processor time for them. With the engine (WebKitGTK in a private Xvfb,
// the program's own engine context and proxy): a page whose server resets
// mid-body, a gzip page of 1 GiB and the navigation after it, an https page
// with 50 pictures (self-signed certificate made here, accepted in this
// program only), a WebSocket echo and one past the cap. Each line gives a
// figure and whether it meets its target.
//
//   bench_engine_guard [users|connections|engine]...   (all by default)
#include <httplib.h>

#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "bench/startup/Xvfb.h"
#include "platform/webengine/EngineContext.h"
#include "platform/webengine/EngineView.h"
#include "platform/webengine/FetchProxy.h"

namespace {

using Clock = std::chrono::steady_clock;

// A duration as seconds in a double.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Count of missed targets; main turns it into the exit status.
int failures = 0;
// One aligned result line, flushed right away so output from parent and child processes keeps its
// order.
void Figure(const char* what, const std::string& value, bool ok) {
  std::printf("%-58s %-28s %s\n", what, value.c_str(), ok ? "ok" : "MISSED");
  std::fflush(stdout);
  if (!ok) ++failures;
}

using nettest::Base64;

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// What the proxy sends back for one request, until it closes or 5 s pass
// without a byte.
std::string Exchange(int fd, const std::string& request) {
  std::string reply;
  // A failed send gives an empty reply.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return reply;
  char chunk[16384];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // No byte within 5 s, or a poll error, ends the reply.
    if (poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    reply.append(chunk, static_cast<size_t>(n));
    // A 407 ends once its headers are complete, so a refusal on a connection left open doesn't
    // wait out the 5 s.
    if (reply.rfind("HTTP/1.1 407", 0) == 0 && reply.find("\r\n\r\n") != std::string::npos) break;
  }
  return reply;
}

// A loopback server with one small file.
struct Files {
  httplib::Server svr;
  int port = 0;
  std::thread thread;
  Files() {
    svr.Get("/file", [](const httplib::Request&, httplib::Response& rs) { rs.set_content("served", "text/plain"); });
    port = svr.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { svr.listen_after_bind(); });
  }
  ~Files() {
    svr.stop();
    thread.join();
  }
};

// The attacker, in a process of its own: n connections, each asking for
// `url` with no credentials, guessed ones, or the right user with a wrong
// secret; prints how many were served.
int Attack(int port, int n, const std::string& url) {
  // Every third connection (i % 3 == 0) sends no credentials; i % 3 == 1 sends user engine with
  // the index as secret (i = 4: "engine:4"); i % 3 == 2 sends 64 copies of one letter (i = 5: 'a'
  // + 5 gives 64 'f').
  int served = 0;
  for (int i = 0; i < n; ++i) {
    const int fd = Connect(port);
    if (fd < 0) continue;
    std::string credentials;
    if (i % 3 == 1) credentials = "Proxy-Authorization: Basic " + Base64("engine:" + std::to_string(i)) + "\r\n";
    if (i % 3 == 2) credentials = "Proxy-Authorization: Basic " + Base64("engine:" + std::string(64, 'a' + i % 6)) + "\r\n";
    const std::string reply = Exchange(fd, "GET " + url + " HTTP/1.1\r\nHost: x\r\n" + credentials + "\r\n");
    // Counted when the body from Files shows up or the status is 200.
    if (reply.find("served") != std::string::npos || reply.rfind("HTTP/1.1 200", 0) == 0) ++served;
    close(fd);
  }
  // The parent reads this count as the first line of output.
  std::printf("%d\n", served);
  return 0;
}

// This program's file, for starting it again (also through setpriv).
std::string Self() {
  // Resolved once and cached for all later starts.
  static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  return self;
}

// Runs this program with `args`, as `uid` (-1: as it is), and its first line of output.
std::string RunSelf(const std::vector<std::string>& args, int uid) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout goes into the pipe the parent reads.
    dup2(out[1], 1);
    close(out[0]);
    std::vector<std::string> all;
    // setpriv sets real and effective user and group to uid and drops supplementary groups before
    // running this program.
    if (uid >= 0) all = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid), "--clear-groups"};
    all.push_back(Self());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when exec fails; the parent then reads nothing and returns an empty string.
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char chunk[256];
  ssize_t n;
  while ((n = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  // With no newline, find gives npos and the whole text is returned.
  return text.substr(0, text.find('\n'));
}

// Counts how many of kN connections without the right secret the proxy serves, from other
// processes and, when run as root, other users, in both directions.
void Users() {
  constexpr int kN = 60;
  Files files;
  const std::string url = "http://127.0.0.1:" + std::to_string(files.port) + "/file";
  const bool root = geteuid() == 0;
  {
    // This proxy lives only in this block, so it is gone before the second half starts.
    webengine::FetchProxy proxy(webengine::FetchRules{});
    const std::string port = std::to_string(proxy.port());
    const std::string who = root ? "root" : "this user";
    if (root) {
      const std::string other = RunSelf({"--attack", port, std::to_string(kN), url}, 65534);
      Figure(("program as " + who + ": another user's connections served").c_str(), other + " of " + std::to_string(kN),
             other == "0");
    }
    const std::string same = RunSelf({"--attack", port, std::to_string(kN), url}, -1);
    Figure(("program as " + who + ": another process's connections served").c_str(), same + " of " + std::to_string(kN),
           same == "0");
  }
  // Only root can start the program as another user.
  if (!root) return;
  // The program as a plain user; root and that user (another process) attack.
  int in[2], out[2];
  // `in` becomes the child's stdin; holding its write end open keeps the child and its proxy
  // alive.
  if (pipe(in) != 0 || pipe(out) != 0) return;
  (void)Self();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", Self().c_str(), "--serve",
           url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  char line[64] = {};
  // The child writes "<port> serves" or "<port> does-not-serve"; this takes the line from a single
  // read.
  const ssize_t got = read(out[0], line, sizeof line - 1);
  // got − 1 drops the newline; if nothing came, "0" stands in as the answer.
  const std::string answer = got > 0 ? std::string(line, static_cast<size_t>(got - 1)) : "0";
  // "41234 serves" gives the port "41234" here and "serves" as the figure below.
  const std::string port = answer.substr(0, answer.find(' '));
  Figure("program as a plain user: the engine served", answer.substr(answer.find(' ') + 1),
         answer.find(" serves") != std::string::npos);
  // Running as root, uid −1 means root; 65534 is the same uid the proxy's process runs as.
  const std::string byRoot = RunSelf({"--attack", port, std::to_string(kN), url}, -1);
  const std::string byUser = RunSelf({"--attack", port, std::to_string(kN), url}, 65534);
  Figure("program as a plain user: root's connections served", byRoot + " of " + std::to_string(kN), byRoot == "0");
  Figure("program as a plain user: another process's connections served", byUser + " of " + std::to_string(kN),
         byUser == "0");
  // EOF on the child's stdin ends its wait, so it exits and waitpid returns.
  close(in[1]);
  close(out[0]);
  waitpid(pid, nullptr, 0);
}

// The engine's side of many connections, in a process of its own: n at
// once, each a request the proxy answers (a refused scheme), all read.
int Flood(int port, int n, const std::string& credentials) {
  // All n connections are opened first, then all requests sent, then all replies read, so all n
  // are open together.
  std::vector<int> fds;
  for (int i = 0; i < n; ++i) fds.push_back(Connect(port));
  // Carries valid credentials, so the 403 for the scheme counts as an answer.
  const std::string request = "GET ftp://127.0.0.1/ HTTP/1.1\r\nHost: x\r\nProxy-Authorization: Basic " + credentials + "\r\n\r\n";
  for (int fd : fds)
    if (fd >= 0) (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  int answered = 0;
  for (int fd : fds) {
    if (fd < 0) continue;
    // Sending an empty request writes nothing; this only reads the reply.
    if (Exchange(fd, "").rfind("HTTP/1.1 403", 0) == 0) ++answered;
    close(fd);
  }
  std::printf("%d\n", answered);
  return 0;
}

// User plus system CPU seconds of this process alone; the flooding child is not included.
double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void Connections() {
  webengine::FetchProxy proxy(webengine::FetchRules{});
  // Basic credentials are Base64 of "user:secret".
  const std::string credentials = Base64(proxy.user() + ":" + proxy.secret());
  const double cpu = ProcessCpu();
  const auto start = Clock::now();
  const std::string answered = RunSelf({"--flood", std::to_string(proxy.port()), "1000", credentials}, -1);
  // Only the proxy's threads work in this process during the flood, so `own` is their CPU time.
  const double wall = Seconds(Clock::now() - start), own = ProcessCpu() - cpu;
  char text[96];
  std::snprintf(text, sizeof text, "%s answered, %.2f s (proxy %.2f s CPU)", answered.c_str(), wall, own);
  // Met when all 1000 got their 403 and the proxy used under 1 s of CPU.
  Figure("1000 connections at once", text, answered == "1000" && own < 1.0);
}

// ---------------------------------------------------------------------------
// With the engine.

// A server whose connections a function answers, on a thread of its own.
class Raw {
 public:
  // `port` is filled in by ListenOnLoopback.
  explicit Raw(std::function<void(int fd, const std::string& head)> answer) : answer_(std::move(answer)) {
    listener_ = nettest::ListenOnLoopback(64, &port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms poll timeout lets the loop see stop_ within about 50 ms.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Each connection gets a detached thread: it reads until the blank line after the headers
        // (or until the peer closes), hands over the descriptor and what was read, then closes.
        std::thread([this, fd] {
          std::string head;
          char c[4096];
          while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, c, sizeof c, 0);
            if (n <= 0) break;
            head.append(c, static_cast<size_t>(n));
          }
          answer_(fd, head);
          close(fd);
        }).detach();
      }
    });
  }
  // Joins only the accept thread; detached connection threads are not waited for.
  ~Raw() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port = 0;

 private:
  std::function<void(int, const std::string&)> answer_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sends until every byte is out; an error stops it silently, and MSG_NOSIGNAL keeps a closed peer
// from raising SIGPIPE.
void SendAll(int fd, const std::string& s) {
  size_t at = 0;
  while (at < s.size()) {
    const ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

// `total` must be a multiple of 1 MiB, or done never equals total and Z_FINISH is never sent.
std::string GzipOfZeros(size_t total) {
  z_stream z{};
  // Window bits 31 ask zlib for a gzip wrapper instead of a zlib one.
  deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> zeros(1 << 20, 0), buf(1 << 16);
  std::string out;
  // For 2 MiB: passes at 0 and 1 MiB feed a block, and the pass at 2 MiB feeds nothing and
  // finishes the stream.
  for (size_t done = 0; done <= total; done += zeros.size()) {
    const bool last = done == total;
    z.next_in = zeros.data();
    z.avail_in = last ? 0 : static_cast<uInt>(zeros.size());
    // Drains output while deflate fills the buffer completely.
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// One page load in a web view: how it ended and when.
struct Load {
  // finished is true only when the load ended without failing.
  bool finished = false, failed = false;
  std::string title;
  double seconds = 0;
};

class Engine {
 public:
  bool Start(std::string* why) {
    // On failure `why` holds the reason, which the caller prints.
    context_ = webengine::MakeEngineContext(why);
    if (!context_) return false;
    // The test certificate is accepted here only.
    webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context_),
                                                      WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    // An offscreen window gives the view a size and lets it lay out and run without being shown on
    // screen.
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    g_signal_connect(view_, "authenticate", G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* r, gpointer) {
                       // The return value tells WebKit whether the request was handled.
                       return static_cast<gboolean>(webengine::AnswerProxyAuthentication(r));
                     }),
                     nullptr);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                       // WebKit reports FINISHED after a failed load as well, so Open's wait ends
                       // in both cases.
                       if (e == WEBKIT_LOAD_FINISHED) static_cast<Engine*>(self)->ended_ = true;
                     }),
                     this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
                       static_cast<Engine*>(self)->failed_ = true;
                       // TRUE stops WebKit's default handling of the failure, such as its error
                       // page.
                       return TRUE;
                     }),
                     this);
    return true;
  }
  // Loads `url` and waits (at most `limit` s) for its end, then for a title
  // starting with `titled` if given.
  Load Open(const std::string& url, double limit, const std::string& titled = {}) {
    // The signal handlers set these flags while Open turns the main context on this same thread.
    ended_ = failed_ = false;
    const auto start = Clock::now();
    webkit_web_view_load_uri(view_, url.c_str());
    Load l;
    while (Seconds(Clock::now() - start) < limit) {
      // One non-blocking turn of the default context delivers the view's signals; the 2 ms sleeps
      // keep the loop from spinning.
      g_main_context_iteration(nullptr, FALSE);
      if (!ended_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      const char* t = webkit_web_view_get_title(view_);
      l.title = t ? t : "";
      // After the load ends, keeps waiting only for a wanted title a script sets later; a failure
      // or a match stops the wait.
      if (failed_ || titled.empty() || l.title.rfind(titled, 0) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    l.seconds = Seconds(Clock::now() - start);
    l.failed = failed_;
    // A timeout before the end leaves finished false.
    l.finished = ended_ && !failed_;
    return l;
  }

 private:
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool ended_ = false, failed_ = false;
};

// The handshake answer: SHA-1 of the key plus the protocol's fixed GUID, in Base64; 19 is the
// length of "Sec-WebSocket-Key: ", and the caller checks first that the header is present.
std::string WebSocketAccept(const std::string& head) {
  const size_t at = head.find("Sec-WebSocket-Key: ");
  const std::string key = head.substr(at + 19, head.find("\r\n", at) - at - 19) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  return Base64(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string Frame(int opcode, const std::string& payload) {
  // 0x80 sets FIN, so every frame is a single unfragmented message.
  std::string f(1, static_cast<char>(0x80 | opcode));
  if (payload.size() < 126) {
    f += static_cast<char>(payload.size());
  } else {
    f += static_cast<char>(126);
    f += static_cast<char>(payload.size() >> 8);
    f += static_cast<char>(payload.size() & 255);
  }
  return f + payload;
}

// Echoes text frames; "flood" is answered with 24 MiB.
void WebSocketEcho(int fd, const std::string& head) {
  if (head.find("Sec-WebSocket-Key: ") == std::string::npos) {
    SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  SendAll(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                  WebSocketAccept(head) + "\r\n\r\n");
  std::string in;
  char c[4096];
  for (;;) {
    const ssize_t n = recv(fd, c, sizeof c, 0);
    if (n <= 0) return;
    in.append(c, static_cast<size_t>(n));
    // Six bytes are the two-byte header plus the four-byte mask key that client frames carry.
    while (in.size() >= 6) {
      const auto b = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
      size_t length = b(1) & 127, at = 2;
      if (length == 126) {
        if (in.size() < 8) break;
        // The 16-bit length moves the mask key to offset 4, so at least 8 bytes are needed.
        length = b(2) << 8 | b(3);
        at = 4;
      }
      // Waits for more input until the whole frame has arrived.
      if (in.size() < at + 4 + length) break;
      std::string payload = in.substr(at + 4, length);
      // Unmasks with the key byte at position i % 4.
      for (size_t i = 0; i < length; ++i) payload[i] = static_cast<char>(payload[i] ^ in[at + i % 4]);
      const int opcode = b(0) & 15;
      in.erase(0, at + 4 + length);
      // A close frame ends the echo with no reply; the socket is then closed.
      if (opcode == 8) return;
      if (payload == "flood") {
        const std::string block = Frame(2, std::string(60000, 'f'));
        // 420 × 60000 = 25,200,000 bytes, a little over 24 MiB.
        for (int i = 0; i < 420; ++i) SendAll(fd, block);
      } else {
        SendAll(fd, Frame(opcode, payload));
      }
    }
  }
}

void WithEngine() {
  bench::Xvfb x;
  // Without a display there is nothing to drive the engine, so this counts as a miss.
  if (x.UseHere().empty()) return Figure("engine", "no display", false);
  gtk_init(nullptr, nullptr);
  Engine engine;
  std::string why;
  if (!engine.Start(&why)) return Figure("engine", why, false);

  httplib::Server pages;
  pages.Get("/calm", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content("<title>calm</title><p>ruhig</p>", "text/html");
  });
  // About 1 GiB once inflated; the handler holds it by reference, and it outlives the server,
  // which stops at the end of this function.
  const std::string gz = GzipOfZeros(size_t{1} << 30);
  pages.Get("/bomb", [&gz](const httplib::Request&, httplib::Response& rs) {
    rs.set_header("Content-Encoding", "gzip");
    rs.set_content(gz, "text/html");
  });
  Raw echo(WebSocketEcho);
  pages.Get("/socket", [&echo](const httplib::Request&, httplib::Response& rs) {
    // The script sends "hello", and 300 ms after the text echo it asks for the flood; binary bytes
    // are summed, and on close the code, the echo and the byte count go into the title that Open
    // waits for.
    rs.set_content("<title>waiting</title><script>var got = 0, ws = new WebSocket('ws://127.0.0.1:" +
                       std::to_string(echo.port) +
                       "/');ws.onopen = () => ws.send('hello');"
                       "var echoed = '';"
                       "ws.onmessage = e => { if (typeof e.data === 'string') { echoed = e.data;"
                       " setTimeout(() => ws.send('flood'), 300); } else got += e.data.size; };"
                       "ws.onclose = e => { document.title = 'closed:' + e.code + ' echo:' + echoed + ' bytes:' + got; };"
                       "</script>",
                   "text/html");
  });
  const int pagesPort = pages.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { pages.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(pagesPort);

  // The first load, which has to pass the proxy's authentication.
  Load warm = engine.Open(base + "/calm", 30);
  Figure("a calm page loads (first, through the secret)", warm.finished ? "loaded" : "not loaded", warm.finished);

  // A server that resets after 1000 bytes of a response without a length.
  Raw resetting([](int fd, const std::string&) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<title>cut</title>" + std::string(1000, 'x'));
    // A zero linger time makes the close after this handler send a reset instead of a normal end.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  });
  const std::string resetUrl = "http://127.0.0.1:" + std::to_string(resetting.port) + "/reset";
  Load reset = engine.Open(resetUrl, 30);
  // Met when the load failed and the reason recorded for the URL is kCutBroken.
  Figure("a reset mid-body: a failed load, with its reason",
         std::string(reset.failed ? "failed" : "not failed") + ", \"" + webengine::CutReason(resetUrl) + "\"",
         reset.failed && webengine::CutReason(resetUrl) == webengine::kCutBroken);

  char text[96];
  // 60 s is only the wait limit; the target below is 5 s.
  Load bomb = engine.Open(base + "/bomb", 60);
  std::snprintf(text, sizeof text, "%s in %.2f s, \"%s\"", bomb.failed ? "failed" : "not failed", bomb.seconds,
                webengine::CutReason(base + "/bomb").c_str());
  Figure(("a 1 GiB gzip page (" + std::to_string(gz.size() >> 10) + " KiB sent): cut within 5 s, size notice").c_str(), text,
         bomb.failed && bomb.seconds < 5 && webengine::CutReason(base + "/bomb") == webengine::kCutTooLarge);
  // Checks that the engine still loads pages after the cut.
  Load after = engine.Open(base + "/calm", 30);
  Figure("the navigation after it", after.finished ? "loaded" : "not loaded", after.finished);

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  // A self-signed certificate for 127.0.0.1, made for this run.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("guard-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
  if (std::system(make.c_str()) == 0) {
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    std::mutex m;
    // Each proxy connection has its own source port, so the map's size counts tunnels and its
    // values count requests per tunnel.
    std::map<int, int> connections;  // requests by the proxy's port
    int requests = 0;
    std::string page = "<title>loading</title>";
    for (int i = 0; i < 50; ++i) page += "<img src='/img/" + std::to_string(i) + ".gif'>";
    page += "<script>onload = () => { let ok = 0; for (const i of document.images) if (i.complete && i.naturalWidth) ok++;"
            " document.title = 'images:' + ok; };</script>";
    static const std::string gif("GIF89a\1\0\1\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);
    // Counts every request, then returns Unhandled so routing goes on to the handlers below.
    tls.set_pre_routing_handler([&](const httplib::Request& rq, httplib::Response&) {
      std::lock_guard<std::mutex> l(m);
      ++connections[rq.remote_port];
      ++requests;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    tls.Get("/page", [&page](const httplib::Request&, httplib::Response& rs) { rs.set_content(page, "text/html"); });
    // 50 responses of 400 KB one after the other: 20 MB, past a response's
    // cap in all, over one kept-alive tunnel.
    tls.Get("/sequence", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content("<title>fetching</title><script>(async () => { let ok = 0; for (let i = 0; i < 50; i++) {"
                     " const b = await (await fetch('/blob/' + i)).arrayBuffer(); if (b.byteLength == 400000) ok++; }"
                     " document.title = 'fetched:' + ok; })();</script>",
                     "text/html");
    });
    tls.Get(R"(/blob/\d+)", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content(std::string(400000, 'b'), "application/octet-stream");
    });
    tls.Get(R"(/img/\d+\.gif)", [](const httplib::Request&, httplib::Response& rs) { rs.set_content(gif, "image/gif"); });
    const int tlsPort = tls.bind_to_any_port("127.0.0.1");
    std::thread tlsServing([&] { tls.listen_after_bind(); });
    // Waits for the title the page's onload script sets.
    Load https = engine.Open("https://127.0.0.1:" + std::to_string(tlsPort) + "/page", 60, "images:");
    {
      std::lock_guard<std::mutex> l(m);
      int most = 0;
      for (const auto& [port, n] : connections) most = std::max(most, n);
      std::snprintf(text, sizeof text, "%s, %d requests, %zu tunnels, up to %d in one", https.title.c_str(), requests,
                    connections.size(), most);
    }
    // Met only when all 50 pictures decoded.
    Figure("an https page with 50 pictures", text, https.title == "images:50");
    {
      std::lock_guard<std::mutex> l(m);
      // Cleared so the next figure counts only its own requests and tunnels.
      connections.clear();
      requests = 0;
    }
    Load sequence = engine.Open("https://127.0.0.1:" + std::to_string(tlsPort) + "/sequence", 60, "fetched:");
    {
      std::lock_guard<std::mutex> l(m);
      int most = 0;
      for (const auto& [port, n] : connections) most = std::max(most, n);
      std::snprintf(text, sizeof text, "%s, %d requests, %zu tunnels, up to %d in one", sequence.title.c_str(),
                    requests, connections.size(), most);
    }
    Figure("https: 50 responses of 400 KB one after another (20 MB)", text, sequence.title == "fetched:50");
    // Stopped and joined before m and connections go out of scope, since the handler uses them.
    tls.stop();
    tlsServing.join();
  } else {
    Figure("an https page with 50 pictures", "no certificate (openssl)", false);
  }
  // Also runs when the certificate could not be made.
  std::filesystem::remove_all(dir);
#else
  Figure("an https page with 50 pictures", "httplib without TLS", false);
#endif

  // Waits for the title the close handler sets.
  Load socket = engine.Open(base + "/socket", 30, "closed:");
  // Met when the close code is 1006 and the text echo came back.
  const bool echoed = socket.title.rfind("closed:1006 echo:hello", 0) == 0;
  Figure("a WebSocket echo, then 24 MiB from the server: closed (1006)", socket.title, echoed);

  pages.stop();
  serving.join();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Child modes that RunSelf starts.
  if (args.size() == 4 && args[0] == "--attack") return Attack(std::stoi(args[1]), std::stoi(args[2]), args[3]);
  if (args.size() == 4 && args[0] == "--flood") return Flood(std::stoi(args[1]), std::stoi(args[2]), args[3]);
  if (args.size() == 2 && args[0] == "--serve") {
    // As another user: serves, and shows that it serves the engine.
    webengine::FetchProxy proxy(webengine::FetchRules{});
    // Fetches `url` through its own proxy with the right credentials, to show that it serves the
    // engine.
    const int fd = Connect(proxy.port());
    const std::string reply = Exchange(fd, "GET " + args[1] + " HTTP/1.1\r\nHost: x\r\nProxy-Authorization: Basic " +
                                               Base64(proxy.user() + ":" + proxy.secret()) + "\r\n\r\n");
    close(fd);
    std::printf("%d %s\n", proxy.port(), reply.find("served") != std::string::npos ? "serves" : "does-not-serve");
    // The flush is needed because stdout is a pipe and the parent reads this line while the child
    // keeps running.
    std::fflush(stdout);
    char c;
    // Blocks until the parent closes the pipe, which keeps the proxy open for the connections it
    // tries.
    while (read(0, &c, 1) > 0) {
    }
    return 0;
  }
  // With no arguments every part runs; otherwise only the parts named.
  const auto wanted = [&](const char* part) {
    return args.empty() || std::find(args.begin(), args.end(), part) != args.end();
  };
  if (wanted("users")) Users();
  if (wanted("connections")) Connections();
  if (wanted("engine")) WithEngine();
  std::printf("%s\n", failures ? "some targets missed" : "all targets met");
  // Exit status 1 if any target was missed.
  return failures ? 1 : 0;
}
