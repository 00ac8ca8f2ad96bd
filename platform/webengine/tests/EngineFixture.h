// One web engine for the whole test program: a private Xvfb display, the
// engine started on it, a loopback web server logging every request, and a
// view whose events are recorded as lines.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/webengine/EngineView.h"
#include "platform/webengine/testing/PageServer.h"

namespace enginetest {

using Request = webtest::PageServer::Request;

// A loopback port with a socket bound and not listening: connections to it
// are refused while it lives.
class RefusingPort {
 public:
  RefusingPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() { close(socket_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  bool ok() const { return port_ != 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int socket_;
  int port_ = 0;
};

// Pages in UTF-8 unless a test says otherwise.
class Server : public webtest::PageServer {
 public:
  void Serve(const std::string& path, std::string body, std::string type = "text/html; charset=utf-8") {
    PageServer::Serve(path, std::move(body), std::move(type));
  }
  std::vector<Request> Log() const { return log(); }
};

class Recorder : public webengine::EngineClient {
 public:
  bool Navigating(const webengine::Navigation& n) override;
  void Committed(const std::string& url) override { events.push_back("committed " + url); }
  void FrameLoaded(const std::string& url, bool top) override {
    events.push_back(std::string(top ? "page " : "frame ") + url);
  }
  void Finished(const std::string& url) override { events.push_back("finished " + url); }
  void Failed(const std::string& url, int status, const std::string& reason, webengine::FailCause cause) override {
    events.push_back("failed " + std::to_string(status) + " " + url);
    reasons.push_back(reason);
    causes.push_back(cause);
  }
  void NotShown(const std::string& url, const std::string& type) override {
    events.push_back("not shown " + type + " " + url);
  }
  void Damaged() override { ++damages; }
  void ProcessGone(webengine::PageEnd why) override {
    static const char* const names[] = {"crashed", "memory", "unresponsive", "ended"};
    events.push_back(std::string("gone ") + names[static_cast<int>(why)]);
  }
  void ObserverMessage(const std::string& json) override { messages.push_back(json); }
  // Requests of the page: recorded, and answered as the test says (the
  // defaults refuse).
  void ScriptBoxAsked(const webengine::ScriptBox& box, webengine::ScriptBoxAnswer answer) override {
    boxes.push_back(box);
    if (onBox) onBox(box, answer); else answer(false, {});
  }
  void OptionListAsked(const webengine::OptionList& list, webengine::OptionListAnswer answer) override {
    lists.push_back(list);
    answer(onList ? onList(list) : -1);
  }
  void FilesAsked(bool, webengine::FilesAnswer answer) override {
    ++fileRequests;
    answer(files);
  }
  void LoginAsked(const webengine::LoginRequest& request, webengine::LoginAnswer answer) override {
    logins.push_back(request);
    if (login) answer(true, login->first, login->second); else answer(false, {}, {});
  }
  void ProxyRefused(const std::string& url) override { events.push_back("proxy refused " + url); }

  // Decides each navigation; null lets all through.
  std::function<bool(const webengine::Navigation&)> decide;
  std::vector<webengine::Navigation> navigations;
  std::vector<std::string> events, reasons, messages;
  std::vector<webengine::FailCause> causes;
  std::function<void(const webengine::ScriptBox&, webengine::ScriptBoxAnswer)> onBox;
  std::vector<webengine::ScriptBox> boxes;
  std::function<int(const webengine::OptionList&)> onList;
  std::vector<webengine::OptionList> lists;
  std::vector<std::string> files;
  int fileRequests = 0;
  std::optional<std::pair<std::string, std::string>> login;
  std::vector<webengine::LoginRequest> logins;
  int damages = 0;
};

// The engine, its display and the server, made once for all tests.
struct Engine {
  static Engine& Get();
  Engine() = default;
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  bool ok = false;
  std::string why;
  std::unique_ptr<Server> server;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Pumps the message loop until done() (20 s at most).
 public:
  static bool PumpUntil(const std::function<bool()>& done);

 protected:
  bool Has(const std::string& event) const;
  // Loads and waits for the main frame's completion.
  void LoadAndWait(const std::string& url, const std::string& headers = {});
  // The colour at (x, y) of the page as drawn (0xRRGGBB).
  uint32_t PixelAt(int x, int y) const;

  Server& server() { return *Engine::Get().server; }
  Recorder rec;
  std::unique_ptr<webengine::EngineView> view;
};

}  // namespace enginetest
