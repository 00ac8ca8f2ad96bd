// A content server on 127.0.0.1 for tests, on a thread of its own: serves
// the files it is given below "/tom", answers 404 for others, and cuts the
// body of "/tom/cut/..." short (announced 1000 bytes, sends 100), and sends
// "/tom/chunked/<path>" as the file "/tom/<path>" without announcing its
// length. Below "/tom/loop/" every path is a listing page with the folder
// "L" in it, below "/tom/deep/" one with a folder named by its depth;
// "/tom/redirect-loop/<name>" redirects to itself.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kevor::testing {

class CatalogueServer {
 public:
  CatalogueServer() {
    svr_.Get("/tom/cut/(.*)", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write(std::string(100, 'c').data(), 100);
        return false;
      });
    });
    svr_.Get("/tom/chunked/(.*)", [this](const httplib::Request& rq, httplib::Response& rs) {
      std::string body;
      {
        std::lock_guard<std::mutex> l(m_);
        const auto it = files_.find("/tom/" + rq.matches[1].str());
        if (it != files_.end()) body = it->second;
      }
      rs.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
        const size_t take = std::min<size_t>(4096, body.size() - offset);
        if (take) sink.write(body.data() + offset, take);
        if (offset + take >= body.size()) sink.done();
        return true;
      });
    });
    svr_.Get("/tom/redirect-loop/(.*)", [](const httplib::Request& rq, httplib::Response& rs) {
      rs.set_redirect(rq.path);
    });
    svr_.Get("/tom/loop/(.*)", [this](const httplib::Request& rq, httplib::Response& rs) {
      Note(rq.path);
      rs.set_content("<img alt=\"[DIR]\"> <a href=\"L/\">L/</a>\n", "text/html");
    });
    svr_.Get("/tom/deep/(.*)", [this](const httplib::Request& rq, httplib::Response& rs) {
      Note(rq.path);
      const auto level = std::count(rq.path.begin(), rq.path.end(), '/');
      rs.set_content("<img alt=\"[DIR]\"> <a href=\"D" + std::to_string(level) + "/\">D/</a>\n", "text/html");
    });
    svr_.Get("/tom/(.*)", [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard<std::mutex> l(m_);
      requested_.push_back(rq.path);
      auto it = files_.find(rq.path);
      if (it == files_.end()) {
        rs.status = 404;
        rs.set_content("not here", "text/plain");
        return;
      }
      rs.set_content(it->second, "application/octet-stream");
    });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::yield();
  }
  ~CatalogueServer() {
    svr_.stop();
    thread_.join();
  }

  // The base address (ContentServerBase).
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/tom"; }
  // Serves `bytes` at the path below the server's root ("/tom//objects/a.dmo").
  void Serve(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> l(m_);
    files_[path] = std::move(bytes);
  }
  void Note(const std::string& path) {
    std::lock_guard<std::mutex> l(m_);
    requested_.push_back(path);
  }
  std::vector<std::string> Requested() {
    std::lock_guard<std::mutex> l(m_);
    return requested_;
  }

 private:
  httplib::Server svr_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> requested_;
};

}  // namespace kevor::testing
