// A small web server on 127.0.0.1 for the browser and its hosts: pages a
// test chooses, by path and query, pages that stop after their first bytes,
// and a log of every request (GET and POST) with the headers and the body
// the browser sent.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

inline std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A w x h 24-bit BMP; rgbAt(x, y) gives 0xRRGGBB, y counted from the top.
inline std::string Bmp(int w, int h, const std::function<uint32_t(int, int)>& rgbAt) {
  const int stride = (w * 3 + 3) & ~3;
  std::string s(54 + static_cast<size_t>(stride) * h, '\0');
  const auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  s[0] = 'B';
  s[1] = 'M';
  put(2, static_cast<uint32_t>(s.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int row = 0; row < h; ++row)  // stored bottom-up, blue first
    for (int x = 0; x < w; ++x) put(54 + static_cast<size_t>(row) * stride + x * 3, rgbAt(x, h - 1 - row), 3);
  return s;
}

inline std::string Base64(const std::string& in) {
  static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < in.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? digits[v & 63] : '=';
  }
  return out;
}

class PageServer {
 public:
  struct Request {
    std::string target;  // path and query as requested
    std::string referer;
    std::string header;  // the value of "X-Test"
    std::string method, body, contentType;
  };

  PageServer() {
    const auto handler = [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard<std::mutex> l(m_);
      log_.push_back(Request{rq.target, rq.get_header_value("Referer"), rq.get_header_value("X-Test"), rq.method,
                             rq.body, rq.get_header_value("Content-Type")});
      if (onRequest_) onRequest_(log_.back());
      if (const auto r = redirects_.find(rq.path); r != redirects_.end()) {
        rs.status = 302;
        rs.set_header("Location", r->second);
        return;
      }
      if (const auto stall = stalls_.find(rq.target); stall != stalls_.end()) {
        const std::string head = stall->second;
        rs.set_chunked_content_provider("text/html", [this, head](size_t offset, httplib::DataSink& sink) {
          // An empty write would end the body at once: with no head, wait.
          if (offset == 0 && !head.empty()) return sink.write(head.data(), head.size());
          std::unique_lock<std::mutex> l(m_);
          released_.wait_for(l, std::chrono::seconds(10), [this] { return stopped_; });
          return false;
        });
        return;
      }
      if (const auto login = logins_.find(rq.path); login != logins_.end()) {
        const Login& want = login->second;
        const std::string given = rq.get_header_value(want.proxy ? "Proxy-Authorization" : "Authorization");
        if (given != "Basic " + Base64(want.user + ":" + want.password)) {
          rs.status = want.proxy ? 407 : 401;
          rs.set_header(want.proxy ? "Proxy-Authenticate" : "WWW-Authenticate",
                        want.utf8 ? "Basic realm=\"Portal UTF-8\", charset=\"UTF-8\"" : "Basic realm=\"Portal\"");
          rs.set_content("<html><body>login</body></html>", "text/html");
          return;
        }
      }
      auto it = pages_.find(rq.target);
      if (it == pages_.end()) it = pages_.find(rq.path);
      if (it == pages_.end()) {
        rs.status = 404;
        rs.set_content("<html><body>not here</body></html>", "text/html");
        return;
      }
      rs.set_content(it->second.first, it->second.second);
    };
    svr_.Get(".*", handler);
    svr_.Post(".*", handler);
    // One request a connection: pages with many resources must not hold
    // every server thread with idle connections.
    svr_.set_keep_alive_max_count(1);
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::yield();
  }
  ~PageServer() {
    Release();
    svr_.stop();
    thread_.join();
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& target) const { return base() + target; }

  // Serves `body` for a target: a path with its query, or a path for any query.
  void Serve(const std::string& target, std::string body, std::string type = "text/html") {
    std::lock_guard<std::mutex> l(m_);
    pages_[target] = {std::move(body), std::move(type)};
  }
  // Serves a path only to requests with this name and password (Basic, realm
  // "Portal"), answering others with 401, or with 407 as a proxy would.
  void RequireLogin(const std::string& path, std::string user, std::string password, bool proxy = false) {
    std::lock_guard<std::mutex> l(m_);
    logins_[path] = Login{std::move(user), std::move(password), proxy};
  }
  // The same, its challenge asking for the name and password in UTF-8, as
  // it compares them (`user` and `password` are UTF-8). Its realm is its
  // own, so that the engine never offers one kind's login for the other.
  void RequireUtf8Login(const std::string& path, std::string user, std::string password) {
    std::lock_guard<std::mutex> l(m_);
    logins_[path] = Login{std::move(user), std::move(password), false, true};
  }
  // Answers a path with a redirect to `location`.
  void Redirect(const std::string& path, std::string location) {
    std::lock_guard<std::mutex> l(m_);
    redirects_[path] = std::move(location);
  }
  // Sends `head` for a target as HTML and then nothing, until Release (10 s at most).
  void ServeStalled(const std::string& target, std::string head) {
    std::lock_guard<std::mutex> l(m_);
    stalls_[target] = std::move(head);
  }
  void Release() {
    {
      std::lock_guard<std::mutex> l(m_);
      stopped_ = true;
    }
    released_.notify_all();
  }
  // Called on the server's thread with each request as it arrives.
  void SetRequestHook(std::function<void(const Request&)> hook) {
    std::lock_guard<std::mutex> l(m_);
    onRequest_ = std::move(hook);
  }
  std::vector<Request> log() const {
    std::lock_guard<std::mutex> l(m_);
    return log_;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> l(m_);
    log_.clear();
  }

 private:
  httplib::Server svr_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex m_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
  std::map<std::string, std::string> redirects_;
  std::map<std::string, std::string> stalls_;
  struct Login {
    std::string user, password;
    bool proxy = false;
    bool utf8 = false;
  };
  std::map<std::string, Login> logins_;
  std::condition_variable released_;
  bool stopped_ = false;
  std::vector<Request> log_;
  std::function<void(const Request&)> onRequest_;
};

}  // namespace webtest
