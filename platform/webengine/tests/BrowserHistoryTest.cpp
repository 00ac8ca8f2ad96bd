// The browser control's history and failures as a person meets them: the
// resend question answered either way in the page and in frames, Reload on
// a failure's notice, refused navigations told, and Back after a page that
// broke off in its body.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "BrowserFixture.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/webengine/PageBoxes.h"
#include "platform/win/Modal.h"

namespace enginetest {
namespace {

using webengine::PageBoxForm;
using Pump = EngineTest;

constexpr COLORREF kRed = RGB(0xC0, 0x30, 0x20), kBlue = RGB(0x20, 0x50, 0xA0), kGreen = RGB(0x30, 0xA0, 0x40);

std::string Plain(const char* colour) {
  return std::string("<html><body style='margin:0;background:") + colour + "'></body></html>";
}

// A server on a port of its own that answers its first request with a
// page's head and its first 1,000 bytes of 100,000, then resets the
// connection.
class BreakingServer {
 public:
  BreakingServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0) return;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      const int c = accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      char head[4096];
      (void)!read(c, head, sizeof head);
      const std::string part = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n"
                               "<html><body style='margin:0;background:#ffffff'>" + std::string(1000, 'x');
      (void)!write(c, part.data(), part.size());
      linger l{1, 0};
      setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      close(c);
    });
  }
  ~BreakingServer() {
    shutdown(listener_, SHUT_RDWR);  // wakes an accept still waiting
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class BrowserHistoryTest : public EngineBrowserTest {
 protected:
  bool ShowsAt(int x, int y, COLORREF c) {
    return Pump::PumpUntil([&] { return shown(hwnd(), x, y) == c; });
  }
  // Answers every resend question with `yes`, counting them.
  void AnswerResends(win::ScriptedResponder& script, bool yes, int count) {
    for (int i = 0; i < count; ++i)
      forms::ExpectForm<PageBoxForm>(script, [this, yes](PageBoxForm& box) {
        ++asked;
        box.Answer(yes);
      });
  }
  int asked = 0;
};

// A form sent in a frame, reached again by Forward: No sends nothing and
// leaves Back and Forward as they were; Yes then sends it once; Back goes on
// to the page before, in an iframe and in a frameset.
TEST_F(BrowserHistoryTest, NoToAFramesFormLeavesBackAndForwardWorking) {
  server().Serve("/rot", Plain("#c03020"));
  server().Serve("/gruen", Plain("#30a040"));
  server().Serve("/leer", Plain("#2050a0"));
  server().Serve("/eingebettet", "<html><body style='margin:0;background:#2050a0'><form method=post "
                                 "action='/gruen'><button style='width:100px;height:40px'>B</button></form>"
                                 "</body></html>");
  server().Serve("/mit-iframe", "<html><body style='margin:0'><iframe src='/eingebettet' "
                                "style='border:0;width:400px;height:300px'></iframe></body></html>");
  server().Serve("/menue", "<html><body style='margin:0'><form method=post action='/gruen' target=rechts>"
                           "<button style='width:100px;height:40px'>B</button></form></body></html>");
  server().Serve("/rahmenwerk", "<html><frameset cols='150,*'><frame name=links src='/menue'>"
                                "<frame name=rechts src='/leer'></frameset></html>");
  const struct {
    const char* page;
    const char* loaded;  // the frame's first document
  } cases[] = {{"/mit-iframe", "/eingebettet"}, {"/rahmenwerk", "/leer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    server().ClearLog();
    events.clear();
    asked = 0;
    web->Navigate2(server().url("/rot"));
    ASSERT_TRUE(Wait("document " + server().url("/rot")));
    web->Navigate2(server().url(c.page));
    ASSERT_TRUE(Wait("document " + server().url(c.loaded)));
    ASSERT_TRUE(ShowsAt(300, 200, kBlue));
    click(hwnd(), 20, 20);
    ASSERT_TRUE(ShowsAt(300, 200, kGreen)) << testing::PrintToString(events);
    web->GoBack();
    ASSERT_TRUE(ShowsAt(300, 200, kBlue));
    win::ScriptedResponder script;
    script.install();
    AnswerResends(script, false, 1);
    web->GoForward();
    ASSERT_TRUE(Pump::PumpUntil([&] { return asked == 1 && !web->Busy(); })) << "the load stays open";
    EXPECT_EQ(Posts(), 1u);
    EXPECT_TRUE(web->View()->CanGoForward());
    AnswerResends(script, true, 1);
    web->GoForward();
    EXPECT_TRUE(ShowsAt(300, 200, kGreen)) << std::hex << shown(hwnd(), 300, 200);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Posts(), 2u);
    web->GoBack();
    EXPECT_TRUE(ShowsAt(300, 200, kBlue));
    web->GoBack();
    EXPECT_TRUE(ShowsAt(300, 200, kRed)) << std::hex << shown(hwnd(), 300, 200);
    EXPECT_EQ(web->LocationURL(), server().url("/rot"));
  }
}

// The page's own form answer: Forward shows the answer the engine kept and
// asks nothing, or asks and sends the form once; Reload asks, and Yes sends
// it once.
TEST_F(BrowserHistoryTest, ThePagesFormIsAskedAboutOnlyWhenItIsSent) {
  server().Serve("/formular", "<html><body style='margin:0;background:#2050a0'><form method=post action='/antwort'>"
                              "<input type=hidden name=a value=1>"
                              "<button style='width:200px;height:60px'>Senden</button></form></body></html>");
  server().Serve("/antwort", Plain("#30a040"));
  web->Navigate2(server().url("/formular"));
  ASSERT_TRUE(Wait("document " + server().url("/formular")));
  click(hwnd(), 50, 20);
  ASSERT_TRUE(ShowsAt(200, 200, kGreen));
  ASSERT_EQ(Posts(), 1u);
  web->GoBack();
  ASSERT_TRUE(ShowsAt(200, 200, kBlue));
  win::ScriptedResponder script;
  script.install();
  AnswerResends(script, true, 1);
  web->GoForward();
  ASSERT_TRUE(ShowsAt(200, 200, kGreen));
  ASSERT_TRUE(Pump::PumpUntil([&] { return !web->Busy(); }));
  EXPECT_EQ(Posts(), 1u + static_cast<size_t>(asked)) << "asked " << asked;
  const size_t before = Posts();
  asked = 0;
  web->Refresh();
  ASSERT_TRUE(Pump::PumpUntil([&] { return asked == 1 && !web->Busy(); }));
  ASSERT_TRUE(ShowsAt(200, 200, kGreen));
  EXPECT_EQ(Posts(), before + 1);
}

// Reload on a failure's notice asks for the address that failed, not the
// page shown before it.
TEST_F(BrowserHistoryTest, ReloadOnANoticeTriesTheFailedAddressAgain) {
  server().Serve("/blau", Plain("#2050a0"));
  web->Navigate2(server().url("/blau"));
  ASSERT_TRUE(Wait("document " + server().url("/blau")));
  const std::string later = server().url("/spaeter");
  web->Navigate2(later, "X-Test: wieder");
  ASSERT_TRUE(Wait("error 404 " + later)) << testing::PrintToString(events);
  server().Serve("/spaeter", Plain("#30a040"));
  server().ClearLog();
  web->Refresh();
  ASSERT_TRUE(Wait("document " + later)) << testing::PrintToString(events);
  EXPECT_TRUE(ShowsAt(200, 200, kGreen));
  EXPECT_EQ(web->Notice(), "");
  EXPECT_EQ(web->LocationURL(), later);
  ASSERT_EQ(server().Log().size(), 1u);
  EXPECT_EQ(server().Log()[0].target, "/spaeter");
  EXPECT_EQ(server().Log()[0].header, "wieder");
  // Back then goes to the page before.
  web->GoBack();
  EXPECT_TRUE(ShowsAt(200, 200, kBlue));
}

// A page that broke off in its body is in the history, cut short: Back
// shows the page before it whole, and says so to the host.
TEST_F(BrowserHistoryTest, BackAfterAPageThatBrokeOffInItsBodyShowsThePageBefore) {
  server().Serve("/blau", Plain("#2050a0"));
  web->Navigate2(server().url("/blau"));
  ASSERT_TRUE(Wait("document " + server().url("/blau")));
  ASSERT_TRUE(ShowsAt(200, 200, kBlue));
  BreakingServer breaking;
  const std::string broken = breaking.url("/halb");
  web->Navigate2(broken);
  ASSERT_TRUE(Wait("error 0 " + broken)) << testing::PrintToString(events);
  EXPECT_EQ(web->Notice(), "Die Seite konnte nicht geladen werden: die Übertragung brach ab.");
  events.clear();
  web->GoBack();
  EXPECT_EQ(web->Notice(), "");
  EXPECT_TRUE(Wait("complete " + server().url("/blau"))) << testing::PrintToString(events);
  EXPECT_TRUE(ShowsAt(200, 200, kBlue)) << std::hex << shown(hwnd(), 200, 200);
  EXPECT_EQ(web->LocationURL(), server().url("/blau"));
}

// Navigations that go nowhere or fail in a frame are told, and the page
// stays: a link to a port pages may not use, a frame's link to a server that
// is not there, and one too long for the network guard.
TEST_F(BrowserHistoryTest, RefusedAndFailedNavigationsAreToldWithTheirCause) {
  const RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  const std::string dead = refusing.url();
  const std::string link = "style='display:block;height:40px;background:#2050a0'>A</a>";
  server().Serve("/port", "<html><body style='margin:0'><a href='http://127.0.0.1:9/' " + link + "</body></html>");
  server().Serve("/menue", "<html><body style='margin:0'><a href='" + dead + "' target=rechts " + link +
                               "</body></html>");
  server().Serve("/menue-port", "<html><body style='margin:0'><a href='http://127.0.0.1:6000/' target=rechts " +
                                    link + "</body></html>");
  server().Serve("/menue-lang", "<html><body style='margin:0'><a id=l href='/' target=rechts " + link +
                                    "<script>l.href = '/x/' + 'a'.repeat(100000);</script></body></html>");
  server().Serve("/rechts", Plain("#30a040"));
  server().Serve("/rahmen", "<html><frameset cols='150,*'><frame name=links src='/menue'>"
                            "<frame name=rechts src='/rechts'></frameset></html>");
  server().Serve("/rahmen-lang", "<html><frameset cols='150,*'><frame name=links src='/menue-lang'>"
                                 "<frame name=rechts src='/rechts'></frameset></html>");
  server().Serve("/rahmen-port", "<html><frameset cols='150,*'><frame name=links src='/menue-port'>"
                                 "<frame name=rechts src='/rechts'></frameset></html>");
  const struct {
    const char* page;
    std::string german, english;
  } cases[] = {
      {"/port", "Die Seite wurde nicht geladen: Seiten dürfen diesen Port nicht verwenden (9).",
       "The page was not loaded: pages may not use this port (9)."},
      {"/rahmen", "Ein Rahmen der Seite konnte nicht geladen werden: der Server ist nicht erreichbar.",
       "A frame of the page could not be loaded: the server cannot be reached."},
      {"/rahmen-lang", "Ein Rahmen der Seite wurde nicht geladen: seine Adresse ist zu lang.",
       "A frame of the page was not loaded: its address is too long."},
      {"/rahmen-port", "Ein Rahmen der Seite wurde nicht geladen: Seiten dürfen diesen Port nicht verwenden (6000).",
       "A frame of the page was not loaded: pages may not use this port (6000)."},
  };
  for (bool english : {false, true}) {
    web->SetEnglish(english);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.page) + (english ? " (English)" : ""));
      web->Navigate2(server().url(c.page));
      ASSERT_TRUE(Wait("document " + server().url(c.page)));
      ASSERT_TRUE(ShowsAt(20, 20, kBlue));
      events.clear();
      click(hwnd(), 20, 20);
      const std::string& notice = english ? c.english : c.german;
      EXPECT_TRUE(Pump::PumpUntil([&] { return web->Notice() == notice; })) << web->Notice();
      EXPECT_EQ(web->LocationURL(), server().url(c.page));
      for (const auto& e : events) EXPECT_NE(e.rfind("error", 0), 0u) << "the page stays: " << e;
      // The page stays, below the notice.
      EXPECT_TRUE(ShowsAt(20, 20 + webengine::kNoticeHeight, kBlue)) << std::hex << shown(hwnd(), 20, 40);
    }
  }
  web->SetEnglish(false);
}

}  // namespace
}  // namespace enginetest
