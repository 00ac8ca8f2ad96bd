// The browser control answering a page's requests in the program's own
// boxes and lists, its notices in one language, and its history: Back
// after a notice, during a load and at the start; frames keeping their
// navigations.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "BrowserFixture.h"
#include "platform/commdlg/ScriptedDialogs.h"
#include "platform/fs/Paths.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/webengine/PageBoxes.h"
#include "platform/webengine/testing/EngineDisplay.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Modal.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/WindowPos.h"
#include "platform/win/Window.h"

namespace enginetest {
namespace {

using webengine::PageBoxForm;
using Pump = EngineTest;

// Answers drop-down lists by an item's text, noting where they opened.
class ListPicker final : public win::ModalResponder {
 public:
  explicit ListPicker(std::string pick) : pick_(std::move(pick)) { previous_ = win::SetModalResponder(this); }
  ~ListPicker() override { win::SetModalResponder(previous_); }
  bool onModalWindow(HWND) override { return false; }
  bool onPopupMenu(HMENU menu, HWND, POINT screen, UINT* choice) override {
    at.push_back(screen);
    for (const auto& item : win::GetMenuItems(menu)) {
      labels.push_back(item.text);
      if (item.text == pick_) *choice = item.id;
    }
    return true;
  }
  std::vector<POINT> at;
  std::vector<std::string> labels;

 private:
  std::string pick_;
  win::ModalResponder* previous_ = nullptr;
};

TEST_F(EngineBrowserTest, ScriptBoxesAreOursAndALoopOfThemCanBeStopped) {
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_EQ(box.Caption(), "127.0.0.1");
    EXPECT_EQ(box.Spec().message, "Nachricht 0");
    EXPECT_EQ(box.stop, nullptr) << "the first box offers no stop";
    EXPECT_EQ(win::GetWindow(box.hWnd(), win::GW_OWNER), host->hWnd());
    box.Answer(true);
  });
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    ASSERT_NE(box.stop, nullptr);
    EXPECT_EQ(box.stop->Caption(), "&Keine weiteren Meldungen dieser Seite anzeigen");
    box.stop->SetValue(1);
    box.Answer(true);
  });
  server().Serve("/loop", "<html><body><script>for (var i = 0; i < 50; ++i) alert('Nachricht ' + i);"
                          "document.title = confirm('noch?') + ' ' + prompt('Name?');</script></body></html>");
  web->Navigate2(server().url("/loop"));
  // The page's further boxes are answered at once: confirm false, prompt null.
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "false null"; })) << web->LocationName();
  EXPECT_EQ(script.pending(), 0u);
  // The next page's boxes show again, and in English where English is in use.
  web->SetEnglish(true);
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_EQ(box.Spec().kind, webengine::PageBoxSpec::Prompt);
    ASSERT_NE(box.field, nullptr);
    EXPECT_EQ(box.field->Text(), "Haus");
    box.field->SetText("Villa");
    box.Answer(true);
  });
  server().Serve("/ask", "<html><body><script>document.title = prompt('Was?', 'Haus');</script></body></html>");
  web->Navigate2(server().url("/ask"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "Villa"; })) << web->LocationName();
}

// However long a page's text (an alert, a server's realm), its box fits the
// screen, centred on the main window, with its buttons on it and the text
// marked where it was cut.
TEST_F(EngineBrowserTest, ABoxOfAnyTextFitsTheScreenWithItsButtons) {
  using webengine::PageBoxSpec;
  struct Case {
    const char* name;
    PageBoxSpec::Kind kind;
    std::string message;
    bool cut;
  };
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "Zeile " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"a short alert", PageBoxSpec::Message, "Hallo", false},
      {"an alert of 1,000 letters", PageBoxSpec::Message, std::string(1000, 'A'), false},
      {"an alert of 100,000 letters", PageBoxSpec::Message, std::string(100000, 'A'), true},
      {"200 lines to confirm", PageBoxSpec::Question, lines, true},
      {"a realm of 30,000 letters", PageBoxSpec::Login, "Bereich: " + std::string(30000, 'r'), true},
  };
  const int screenW = win::GetSystemMetrics(win::SM_CXSCREEN), screenH = win::GetSystemMetrics(win::SM_CYSCREEN);
  RECT main{};
  ASSERT_TRUE(win::GetWindowRect(win::GetAncestor(host->hWnd(), win::GA_ROOT), &main));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ScriptedResponder script;
    script.install();
    forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
      RECT r{};
      ASSERT_TRUE(win::GetWindowRect(box.hWnd(), &r));
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, screenW);
      EXPECT_LE(r.bottom, screenH);
      if (r.right - r.left < main.right - main.left && r.bottom - r.top < main.bottom - main.top) {
        EXPECT_NEAR((r.left + r.right) / 2, (main.left + main.right) / 2, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, (main.top + main.bottom) / 2, 1);
      }
      auto* ok = box.FindControl("OkButton");
      ASSERT_NE(ok, nullptr);
      EXPECT_LE(ok->Left() + ok->Width(), box.ScaleWidth());
      EXPECT_LE(ok->Top() + ok->Height(), box.ScaleHeight());
      auto* text = dynamic_cast<forms::Label*>(box.FindControl("Message"));
      ASSERT_NE(text, nullptr);
      EXPECT_LE(text->Top() + text->Height(), ok->Top());
      EXPECT_EQ(text->Caption().find("(gek\u00fcrzt)") != std::string::npos, c.cut) << text->Caption().size();
      box.Answer(true);
    });
    PageBoxSpec spec;
    spec.kind = c.kind;
    spec.title = "127.0.0.1";
    spec.message = c.message;
    webengine::ShowPageBox(spec, host->hWnd());
    EXPECT_EQ(script.pending(), 0u);
  }
}

// A host's handler of a page's completion that pumps the loop (the news
// list's download) does not get the page's box opened inside its wait: the
// box opens once the handler has returned.
TEST_F(EngineBrowserTest, APagesBoxWaitsForAHandlerThatPumpsTheLoop) {
  win::ScriptedResponder script;
  script.install();
  bool inHandler = false, shown = false, shownInHandler = false;
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    shown = true;
    shownInHandler = inHandler;
    box.Answer(true);
  });
  server().Serve("/frueh", "<html><body><script>alert('gleich'); document.title = 'fertig';</script></body></html>");
  web->NavigateComplete2.connectForSourceLife([&](const std::string& url) {
    if (url.find("/frueh") == std::string::npos) return;
    inHandler = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    Pump::PumpUntil([&] { return shown || std::chrono::steady_clock::now() > until; });
    inHandler = false;
  });
  web->Navigate2(server().url("/frueh"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "fertig"; })) << web->LocationName();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(shownInHandler);
}

TEST_F(EngineBrowserTest, ALoginIsAskedInOurBoxWithThePasswordHidden) {
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_EQ(box.Spec().kind, webengine::PageBoxSpec::Login);
    ASSERT_NE(box.field, nullptr);
    ASSERT_NE(box.secret, nullptr);
    box.field->SetText("berta");
    // Typed into the hidden field as a person types.
    box.secret->SetFocus();
    for (char32_t c : std::u32string(U"Kennwor")) win::InjectChar(c);
    win::InjectChar(U'x');
    win::InjectKey(win::VK_BACK, true);
    win::InjectKey(win::VK_BACK, false);
    win::InjectChar(U't');
    win::DoEvents();
    EXPECT_EQ(box.secret->Text(), "Kennwort");
    box.Answer(true);
  });
  server().Serve("/intern2", "<html><head><title>innen</title></head></html>");
  // Its own name and password: the engine keeps logins for the session.
  server().RequireLogin("/intern2", "berta", "Kennwort");
  web->Navigate2(server().url("/intern2"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "innen"; })) << testing::PrintToString(events);
}

// Logins join the page's other boxes: from the second on they offer the
// stop, after which the page's parts asking for logins are refused without
// a box; the next page's own login is asked again.
TEST_F(EngineBrowserTest, APagesLoopOfLoginsCanBeStoppedAndTheNextPageAsksAgain) {
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_EQ(box.Spec().kind, webengine::PageBoxSpec::Login);
    EXPECT_EQ(box.stop, nullptr) << "the first box offers no stop";
    box.Answer(false);
  });
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    ASSERT_NE(box.stop, nullptr);
    box.stop->SetValue(1);
    box.Answer(false);
  });
  // One picture after the other, each asking for a login, as a page's
  // timer keeps asking.
  for (int i = 0; i < 6; ++i) server().RequireLogin("/geschuetzt" + std::to_string(i), "anna", "geheim");
  server().Serve("/bilder", "<html><body><script>var n = 0; function next() { if (n == 6) { document.title = 'alle'; "
                            "return; } var i = new Image(); i.onerror = i.onload = next; i.src = '/geschuetzt' + n++; }"
                            "next();</script></body></html>");
  web->Navigate2(server().url("/bilder"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "alle"; })) << web->LocationName();
  EXPECT_EQ(script.pending(), 0u);
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_EQ(box.stop, nullptr);
    box.field->SetText("anna");
    box.secret->SetText("geheim");
    box.Answer(true);
  });
  server().Serve("/intern3", "<html><head><title>drin</title></head></html>");
  server().RequireLogin("/intern3", "anna", "geheim");
  web->Navigate2(server().url("/intern3"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "drin"; })) << web->LocationName();
}

// A person who turns to the window while a page's login box stands (the
// category bar, the menu) leaves the page's other logins unasked: the box
// ends as cancelled, the page asks no more, and the next page comes without
// a box of the page left. The next page's answer is held back a while, so
// that the page being left asks for its other pictures' logins while the
// next one loads.
TEST_F(EngineBrowserTest, LeavingAPageEndsItsLoginBoxesWithoutMore) {
  const HWND root = win::GetAncestor(host->hWnd(), win::GA_ROOT);
  std::mutex m;
  std::condition_variable released;
  bool release = false;
  server().SetRequestHook([&](const enginetest::Request& r) {
    std::unique_lock<std::mutex> l(m);
    if (r.target == "/weiter") released.wait_for(l, std::chrono::seconds(10), [&] { return release; });
  });
  const auto letGo = [&] {
    {
      std::lock_guard<std::mutex> l(m);
      release = true;
    }
    released.notify_all();
  };
  struct Unhook {
    std::function<void()> done;
    ~Unhook() { done(); }
  } unhook{[&] {
    letGo();
    server().SetRequestHook(nullptr);
  }};
  win::ScriptedResponder script;
  script.install();
  bool left = false;
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm&) {
    web->Navigate2(server().url("/weiter"));
    win::SetActiveWindow(root);
    left = true;
  });
  std::string pictures;
  for (int i = 0; i < 4; ++i) {
    const std::string path = "/verschlossen" + std::to_string(i);
    server().RequireLogin(path, "otto", "zu");
    pictures += "<img src='" + path + "'>";
  }
  server().Serve("/verschlossen", "<html><body>" + pictures + "</body></html>");
  server().Serve("/weiter", "<html><head><title>weiter</title></head></html>");
  web->Navigate2(server().url("/verschlossen"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return left; }));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  Pump::PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  letGo();
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "weiter"; })) << web->LocationName();
  ASSERT_TRUE(Pump::PumpUntil([&] { return !web->Busy(); }));
  EXPECT_EQ(script.pending(), 0u);
}

// A page's box holds the page only: the main window's close button, menu
// and bars still act, and the person's click there ends the box as
// cancelled.
TEST_F(EngineBrowserTest, APageBoxLeavesTheRestOfTheWindowActing) {
  const HWND root = win::GetAncestor(host->hWnd(), win::GA_ROOT);
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_TRUE(win::IsWindowEnabled(root));
    EXPECT_FALSE(win::IsWindowEnabled(hwnd())) << "the page waits for the box";
    EXPECT_EQ(win::GetWindow(box.hWnd(), win::GW_OWNER), root);
    win::SetActiveWindow(root);  // the person clicks the window's menu
  });
  webengine::PageBoxSpec spec;
  spec.kind = webengine::PageBoxSpec::Question;
  spec.title = "127.0.0.1";
  spec.message = "Weiter?";
  const webengine::PageBoxAnswer a = webengine::ShowPageBox(spec, hwnd());
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.dismissed);
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_TRUE(win::IsWindowEnabled(hwnd()));
}

// A name and password with umlauts reach a server in UTF-8 where its
// challenge asks for it, and in ISO-8859-1 as before where it does not.
TEST_F(EngineBrowserTest, ALoginIsSentInTheCharsetTheServerAsksFor) {
  struct Case {
    const char* path;
    bool utf8;
    std::string user, password;  // as the server compares them
  };
  const Case cases[] = {
      {"/utf8", true, "m\u00fcller", "k\u00e4se\u20ac"},
      {"/latin1", false, "m\xfcller", "k\xe4se"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    win::ScriptedResponder script;
    script.install();
    forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
      box.field->SetText("m\u00fcller");
      box.secret->SetText(c.utf8 ? "k\u00e4se\u20ac" : "k\u00e4se");
      box.Answer(true);
    });
    server().Serve(c.path, std::string("<html><head><title>") + (c.path + 1) + "</title></head></html>");
    if (c.utf8)
      server().RequireUtf8Login(c.path, c.user, c.password);
    else
      server().RequireLogin(c.path, c.user, c.password);
    web->Navigate2(server().url(c.path));
    ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == c.path + 1; })) << testing::PrintToString(events);
  }
}

// A box's text is shown whole up to the cut, with its mark after it:
// control characters (a NUL, a flood of tabs) as visible marks, never
// leaving the rest out unseen.
TEST_F(EngineBrowserTest, ABoxShowsControlCharactersAsMarks) {
  struct Case {
    const char* name;
    const char* script;
    std::string starts;
    bool cut;
  };
  const Case cases[] = {
      {"NULs", "'A\\0B'.repeat(33333)", "A\u2400BA\u2400B", true},
      {"a flood of tabs", "'\\t'.repeat(100000) + 'X'", "\u2409\u2409\u2409", true},
      {"lines ended by CR LF", "'eins\\r\\nzwei\\rdrei'", "eins\nzwei\ndrei", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ScriptedResponder script;
    script.install();
    std::string caption;
    forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
      auto* text = dynamic_cast<forms::Label*>(box.FindControl("Message"));
      if (text) caption = text->Caption();
      box.Answer(true);
    });
    const std::string path = std::string("/zeichen") + std::to_string(&c - cases);
    server().Serve(path, std::string("<html><body><script>alert(") + c.script + "); document.title = '" + c.name +
                             "';</script></body></html>");
    web->Navigate2(server().url(path));
    ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == c.name; })) << web->LocationName();
    EXPECT_EQ(caption.rfind(c.starts, 0), 0u) << caption.substr(0, 40);
    EXPECT_EQ(caption.find("(gek\u00fcrzt)") != std::string::npos, c.cut) << caption.size();
  }
}

TEST_F(EngineBrowserTest, ASelectOpensOurListAtTheElementWhereverTheWindowIs) {
  server().Serve("/wahl", "<html><body style='margin:0'><select onchange='document.title=this.value' "
                          "style='position:absolute;left:40px;top:60px;width:150px;height:24px'>"
                          "<option value=a>Eins</option><option value=b>Zwei</option><option value=c>Drei</option>"
                          "</select></body></html>");
  web->Navigate2(server().url("/wahl"));
  ASSERT_TRUE(Wait("document " + server().url("/wahl")));
  ListPicker picker("Zwei");
  click(hwnd(), 60, 70);
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "b"; })) << web->LocationName();
  ASSERT_EQ(picker.at.size(), 1u);
  EXPECT_EQ(picker.labels, (std::vector<std::string>{"Eins", "Zwei", "Drei"}));
  // Below the element, on the screen.
  const POINT below = screenOf(hwnd(), 40, 84);
  EXPECT_EQ(picker.at[0].x, below.x);
  EXPECT_EQ(picker.at[0].y, below.y);
  // The window moved: the list follows it.
  host->Move(90 * 15, 70 * 15);
  win::DoEvents();
  click(hwnd(), 60, 70);
  ASSERT_TRUE(Pump::PumpUntil([&] { return picker.at.size() == 2; }));
  const POINT moved = screenOf(hwnd(), 40, 84);
  EXPECT_EQ(picker.at[1].x, moved.x);
  EXPECT_EQ(picker.at[1].y, moved.y);
  EXPECT_NE(moved.x, below.x);
}

TEST_F(EngineBrowserTest, NoticesAreWhollyInTheLanguageInUseAndNameTheCause) {
  // A port with a socket bound and not listening refuses connections.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string dead = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
  web->Navigate2(dead);
  ASSERT_TRUE(Wait("error 0 " + dead)) << testing::PrintToString(events);
  EXPECT_EQ(web->Notice(), "Die Seite konnte nicht geladen werden: der Server ist nicht erreichbar.");
  web->SetEnglish(true);
  web->Navigate2(dead);
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->Notice().find("cannot be reached") != std::string::npos; }))
      << web->Notice();
  close(s);
  web->SetEnglish(false);
  // A server that breaks off in the middle of the body it announced.
  const int l = socket(AF_INET, SOCK_STREAM, 0);
  a.sin_port = 0;
  ASSERT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(l, 4), 0);
  len = sizeof a;
  getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  std::thread breaker([l] {
    const int c = accept(l, nullptr, nullptr);
    if (c < 0) return;
    char head[4096];
    (void)!read(c, head, sizeof head);
    const std::string part = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n" +
                             std::string(1000, 'x');
    (void)!write(c, part.data(), part.size());
    close(c);
  });
  const std::string broken = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/halb";
  web->Navigate2(broken);
  const bool told = Wait("error 0 " + broken);
  shutdown(l, SHUT_RDWR);  // wakes an accept still waiting
  breaker.join();
  close(l);
  ASSERT_TRUE(told);
  EXPECT_EQ(web->Notice(), "Die Seite konnte nicht geladen werden: die Übertragung brach ab.");
  web->View()->KillProcess();
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->Notice().find("beendet") != std::string::npos; })) << web->Notice();
  EXPECT_EQ(web->Notice().find('('), std::string::npos) << web->Notice();
}

// Loads a page cannot have: each notice says what happened, and a type
// the browser does not show is told even as the first page.
TEST_F(EngineBrowserTest, NoticesNameWhatEndedTheLoad) {
  server().Serve("/plan.pdf", "%PDF-1.4 nothing", "application/pdf");
  server().Redirect("/kreis", "/kreis");
  server().RequireLogin("/vorbei", "a", "b", true);
  struct Case {
    const char* name;
    std::string path, notice;
  };
  const Case cases[] = {
      {"a PDF as the first page", "/plan.pdf", "Dieser Inhalt (application/pdf) kann nicht angezeigt werden."},
      {"a redirect loop", "/kreis", "Die Seite wurde nicht geladen: der Server leitete zu oft weiter."},
      {"a server's proxy login", "/vorbei", "Die Seite wurde nicht geladen: der Server verlangte eine Proxy-Anmeldung."},
      {"an address of 70,000 letters", "/lang/" + std::string(70000, 'a'),
       "Die Seite wurde nicht geladen: ihre Adresse ist zu lang."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server().ClearLog();
    events.clear();
    web->Navigate2(server().url(c.path));
    ASSERT_TRUE(Pump::PumpUntil([&] { return Has("error 0 " + server().url(c.path)) || Has("error 407 " + server().url(c.path)); }))
        << testing::PrintToString(events) << " " << web->Notice();
    EXPECT_EQ(web->Notice(), c.notice);
    // One load, one request: a server's 407 is not asked again with the guard's secret.
    int asked = 0;
    for (const auto& r : server().log()) asked += r.target == "/vorbei";
    if (c.path == "/vorbei") EXPECT_EQ(asked, 1);
  }
}

// The program's own navigation asked while the page hangs is not lost with
// the page's process: it is carried out once that process is ended.
TEST_F(EngineBrowserTest, ANavigationAskedDuringAHangIsCarriedOutAfterIt) {
  webengine::EngineView::SetUnresponsiveLimit(1000);
  server().Serve("/haengt", "<html><body><p>Schleife</p><script>setTimeout(function () { while (true) {} }, 0);"
                            "</script></body></html>");
  server().Serve("/weiter", "<html><head><title>weiter</title></head></html>");
  web->Navigate2(server().url("/haengt"));
  ASSERT_TRUE(Wait("complete " + server().url("/haengt"))) << testing::PrintToString(events);
  web->Navigate2(server().url("/weiter"));
  const bool loaded = Wait("complete " + server().url("/weiter"));
  webengine::EngineView::SetUnresponsiveLimit(webtest::kUnresponsiveLimitMs);
  ASSERT_TRUE(loaded) << testing::PrintToString(events) << " " << web->Notice();
  EXPECT_EQ(web->Notice(), "");
}

// A file field takes the file the open dialog names with its drive, whole and
// under its own name; the dialog speaks the language in use.
TEST_F(EngineBrowserTest, AFileFieldTakesTheChosenFileWholeAndTheDialogSpeaksTheLanguage) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "Gr\xC3\xBC\xC3\x9F" "e.bin";
  std::ofstream(file, std::ios::binary) << std::string(12345, 'k');
  server().Serve("/datei", "<html><body style='margin:0'><form method=post enctype=multipart/form-data>"
                           "<input type=file name=anhang onchange='document.title = this.files.length ? "
                           "this.files[0].name + \" \" + this.files[0].size : \"leer\"' "
                           "style='position:absolute;left:10px;top:10px;width:200px;height:30px'></form></body></html>");
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english);
    auto dialogs = std::make_shared<commdlg::ScriptedDialogs>();
    dialogs->expectFile(commdlg::Chosen(winfs::ToWindows(file)));
    commdlg::ScopedDialogProvider provider(dialogs);
    web->SetEnglish(english);
    web->Navigate2(server().url("/datei"));
    ASSERT_TRUE(Wait("document " + server().url("/datei")));
    click(hwnd(), 50, 25);
    ASSERT_TRUE(Pump::PumpUntil([&] { return !web->LocationName().empty() && dialogs->pending() == 0; }))
        << web->LocationName();
    EXPECT_EQ(web->LocationName(), "Gr\xC3\xBC\xC3\x9F" "e.bin 12345");
    ASSERT_EQ(dialogs->fileRequests().size(), 1u);
    EXPECT_EQ(dialogs->fileRequests()[0].title, english ? "Open" : "\xC3\x96" "ffnen");
    events.clear();
  }
  web->SetEnglish(false);
  std::filesystem::remove(file);
}

// A form's answer asked for again (reloaded, or reached by Back) would send
// the form again: the person is asked first, in the language in use, and No
// keeps the page shown without sending anything.
TEST_F(EngineBrowserTest, AFormIsNotSentAgainWithoutAsking) {
  server().Serve("/formular", "<html><body style='margin:0'><form method=post action='/antwort'>"
                              "<input type=hidden name=wer value=anna>"
                              "<button style='width:200px;height:60px'>Senden</button></form></body></html>");
  server().Serve("/antwort", "<html><body style='margin:0;background:#30a040'></body></html>");
  server().Serve("/weiter", "<html><body style='margin:0;background:#2050a0'></body></html>");
  web->Navigate2(server().url("/formular"));
  ASSERT_TRUE(Wait("document " + server().url("/formular")));
  click(hwnd(), 50, 20);
  ASSERT_TRUE(Wait("document " + server().url("/antwort"))) << testing::PrintToString(events);
  ASSERT_EQ(Posts(), 1u);
  win::ScriptedResponder script;
  script.install();
  // Reloaded: asked, No: nothing is sent and the answer stays shown.
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    EXPECT_EQ(box.Caption(), "127.0.0.1");
    EXPECT_NE(box.Spec().message.find("Formular noch einmal"), std::string::npos) << box.Spec().message;
    box.Answer(false);
  });
  web->Refresh();
  ASSERT_TRUE(Pump::PumpUntil([&] { return script.pending() == 0 && !web->Busy(); }));
  EXPECT_EQ(Posts(), 1u);
  EXPECT_EQ(web->LocationURL(), server().url("/antwort"));
  EXPECT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x30, 0xA0, 0x40); }))
      << std::hex << shown(hwnd(), 200, 200) << " " << testing::PrintToString(events);
  // Reached by Back, in English: Yes sends it again.
  web->Navigate2(server().url("/weiter"));
  ASSERT_TRUE(Wait("document " + server().url("/weiter")));
  web->SetEnglish(true);
  bool asked = false;
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    asked = true;
    EXPECT_EQ(box.Spec().message, "This page is the answer to a form that was sent. Send the form again?");
    box.Answer(true);
  });
  web->GoBack();
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x30, 0xA0, 0x40); }));
  // The engine may show the answer it kept, without a request; a form sent
  // again was asked about first.
  EXPECT_EQ(Posts(), asked ? 2u : 1u);
  web->SetEnglish(false);
}

TEST_F(EngineBrowserTest, BackShowsThePageBeforeANoticeAndDoesNothingAtTheStart) {
  server().Serve("/blau", "<html><body style='margin:0;background:#2050a0'></body></html>");
  server().Serve("/gruen", "<html><body style='margin:0;background:#30a040'></body></html>");
  web->Navigate2(server().url("/blau"));
  ASSERT_TRUE(Wait("document " + server().url("/blau")));
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x20, 0x50, 0xA0); }));
  // Nothing before the start page: Back does nothing.
  const size_t before = events.size();
  web->GoBack();
  win::DoEvents();
  EXPECT_EQ(events.size(), before);
  for (const char* failing : {"/fehlt", "/auch-nicht"}) {
    web->Navigate2(server().url(failing));
    ASSERT_TRUE(Wait("error 404 " + server().url(failing))) << testing::PrintToString(events);
    web->GoBack();
    EXPECT_EQ(web->Notice(), "");
    EXPECT_EQ(web->LocationURL(), server().url("/blau"));
    ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x20, 0x50, 0xA0); }))
        << std::hex << shown(hwnd(), 200, 200);
  }
  // An ordinary Back still goes back.
  web->Navigate2(server().url("/gruen"));
  ASSERT_TRUE(Wait("document " + server().url("/gruen")));
  web->GoBack();
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x20, 0x50, 0xA0); }));
}

TEST_F(EngineBrowserTest, BackDuringASlowLoadReturnsToThePageShown) {
  server().Serve("/rot", "<html><body style='margin:0;background:#c03020'></body></html>");
  server().ServeStalled("/langsam", "");
  web->Navigate2(server().url("/rot"));
  ASSERT_TRUE(Wait("document " + server().url("/rot")));
  web->Navigate2(server().url("/langsam"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->View()->Provisional(); }));
  web->GoBack();
  EXPECT_EQ(web->LocationURL(), server().url("/rot"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return !web->Busy(); }));
  // The page comes back (however busy the machine), and stays.
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0xC0, 0x30, 0x20); }))
      << std::hex << shown(hwnd(), 200, 200);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  Pump::PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(shown(hwnd(), 200, 200), RGB(0xC0, 0x30, 0x20));
}

// The portal's marker makes the host re-navigate addresses with a query:
// one aimed at another frame by its name stays in that frame.
TEST_F(EngineBrowserTest, ALinkWithAQueryAimedAtAFrameStaysInIt) {
  server().Serve("/menue", "<html><body style='margin:0'><a href='/inhalt?modul=7' target='rechts' "
                           "style='display:block;height:60px'>Häuser</a></body></html>");
  server().Serve("/leer", "<html><body style='margin:0;background:#ffffff'></body></html>");
  server().Serve("/inhalt", "<html><body style='margin:0;background:#30a040'></body></html>");
  server().Serve("/rahmenwerk", "<html><frameset cols='150,*'><frame name=links src='/menue'>"
                                "<frame name=rechts src='/leer'></frameset></html>");
  web->Navigate2(server().url("/rahmenwerk"));
  ASSERT_TRUE(Wait("document " + server().url("/rahmenwerk")));
  server().ClearLog();
  click(hwnd(), 20, 20);
  const std::string marked = server().url("/inhalt?modul=7&client=zimmerix");
  ASSERT_TRUE(Wait("document " + marked)) << testing::PrintToString(events);
  EXPECT_EQ(web->LocationURL(), server().url("/rahmenwerk"));
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 300, 100) == RGB(0x30, 0xA0, 0x40); }));
  EXPECT_NE(shown(hwnd(), 50, 150), RGB(0x30, 0xA0, 0x40)) << "the menu frame stays";
  for (const auto& r : server().Log()) EXPECT_NE(r.target, "/rahmenwerk");
}

// A frame's navigations each keep their history entry, a form sent with POST
// as well (the host is asked before it goes): Back shows the page before it
// in that frame, in a frameset and in an iframe.
TEST_F(EngineBrowserTest, AFramesPostKeepsItsOwnHistoryEntry) {
  server().Serve("/gruen", "<html><body style='margin:0;background:#30a040'></body></html>");
  server().Serve("/blau", "<html><body style='margin:0;background:#2050a0'></body></html>");
  server().Serve("/leer", "<html><body style='margin:0;background:#ffffff'></body></html>");
  // Aims a link and a POST form at the frame "rechts".
  server().Serve("/menue", "<html><body style='margin:0'><a href='/blau' target=rechts "
                           "style='display:block;height:40px'>A</a><form method=post action='/gruen' "
                           "target=rechts><button style='width:100px;height:40px'>B</button></form></body></html>");
  server().Serve("/rahmenwerk", "<html><frameset cols='150,*'><frame name=links src='/menue'>"
                                "<frame name=rechts src='/leer'></frameset></html>");
  // Sends itself by POST.
  server().Serve("/eingebettet", "<html><body style='margin:0;background:#2050a0'><form method=post "
                                 "action='/gruen'><button style='width:100px;height:40px'>B</button></form>"
                                 "</body></html>");
  server().Serve("/mit-iframe", "<html><body style='margin:0'><iframe src='/eingebettet' "
                                "style='border:0;width:400px;height:300px'></iframe></body></html>");
  const COLORREF blue = RGB(0x20, 0x50, 0xA0), green = RGB(0x30, 0xA0, 0x40);
  const auto showsAt = [&](int x, int y, COLORREF c) {
    return Pump::PumpUntil([&] { return shown(hwnd(), x, y) == c; });
  };
  // Frameset: the link, then the form, both into the right frame; Back shows the link's page.
  web->Navigate2(server().url("/rahmenwerk"));
  ASSERT_TRUE(Wait("document " + server().url("/rahmenwerk")));
  ASSERT_TRUE(Wait("document " + server().url("/leer")));
  click(hwnd(), 20, 20);
  ASSERT_TRUE(showsAt(300, 150, blue));
  click(hwnd(), 20, 60);
  ASSERT_TRUE(showsAt(300, 150, green)) << testing::PrintToString(events);
  ASSERT_EQ(Posts(), 1u);
  web->GoBack();
  EXPECT_TRUE(showsAt(300, 150, blue)) << std::hex << shown(hwnd(), 300, 150);
  // An iframe sending its form: Back shows the form's page again.
  server().ClearLog();
  web->Navigate2(server().url("/mit-iframe"));
  ASSERT_TRUE(Wait("document " + server().url("/eingebettet")));
  ASSERT_TRUE(showsAt(200, 200, blue));
  click(hwnd(), 20, 20);
  ASSERT_TRUE(showsAt(200, 200, green)) << testing::PrintToString(events);
  ASSERT_EQ(Posts(), 1u);
  web->GoBack();
  EXPECT_TRUE(showsAt(200, 200, blue)) << std::hex << shown(hwnd(), 200, 200);
  EXPECT_EQ(web->LocationURL(), server().url("/mit-iframe"));
  // Forward into the frame's answer asks before the form goes again; No sends nothing.
  win::ScriptedResponder script;
  script.install();
  bool asked = false;
  forms::ExpectForm<PageBoxForm>(script, [&](PageBoxForm& box) {
    asked = true;
    box.Answer(false);
  });
  web->GoForward();
  ASSERT_TRUE(Pump::PumpUntil([&] { return asked; }));
  EXPECT_EQ(Posts(), 1u);
  EXPECT_TRUE(showsAt(200, 200, blue)) << std::hex << shown(hwnd(), 200, 200);
}

}  // namespace
}  // namespace enginetest
