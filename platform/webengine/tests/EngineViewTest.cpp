// The web engine as the browser control uses it: navigations offered to the
// host before they start, completions per frame, failures with their cause,
// the page's pixels, forms worked with mouse and keys.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gdk/gdkkeysyms.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "EngineFixture.h"

namespace enginetest {
namespace {

using webengine::Navigation;

TEST_F(EngineTest, PageArrivesWithTheHeaderAndIsDrawn) {
  server().Serve("/p", "<html><body style='margin:0;background:#fff'>"
                       "<div style='width:200px;height:100px;background:#c03020'></div></body></html>");
  LoadAndWait(server().url("/p"), "Referer: zimmerix");
  ASSERT_TRUE(Has("finished " + server().url("/p"))) << testing::PrintToString(rec.events);
  EXPECT_TRUE(Has("navigate GET " + server().url("/p")));
  EXPECT_TRUE(Has("committed " + server().url("/p")));
  const auto log = server().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].referer, "zimmerix");
  ASSERT_TRUE(PumpUntil([&] { return PixelAt(100, 50) == 0xC03020u; })) << std::hex << PixelAt(100, 50);
  EXPECT_EQ(PixelAt(300, 50), 0xFFFFFFu);
}

TEST_F(EngineTest, EveryFrameReportsItsCompletion) {
  server().Serve("/inner", "<html><body>inner</body></html>");
  server().Serve("/outer", "<html><body><iframe src='/inner'></iframe><iframe src='/inner?b'></iframe></body></html>");
  LoadAndWait(server().url("/outer"));
  ASSERT_TRUE(PumpUntil([&] { return Has("page " + server().url("/outer")); }));
  EXPECT_TRUE(Has("frame " + server().url("/inner")));
  EXPECT_TRUE(Has("frame " + server().url("/inner?b")));
}

// The host cancels a navigation and starts another one in its place, the
// way the portal adds its client marker.
TEST_F(EngineTest, CancelledNavigationIsReplacedByTheHostsOwn) {
  server().Serve("/list", "<html><body style='margin:0'><a href='/item?id=3' style='display:block;height:50px'>x</a></body></html>");
  server().Serve("/item", "<html><body>item</body></html>");
  rec.decide = [this](const Navigation& n) {
    if (n.url.find('?') == std::string::npos || n.url.find("client=zimmerix") != std::string::npos) return true;
    view->Load(n.url + "&client=zimmerix", "Referer: zimmerix");
    return false;
  };
  LoadAndWait(server().url("/list"));
  server().ClearLog();
  const size_t before = rec.events.size();
  view->MouseMove(10, 10);
  view->MouseButton(10, 10, 1, true);
  view->MouseButton(10, 10, 1, false);
  ASSERT_TRUE(PumpUntil([&] { return Has("finished " + server().url("/item?id=3&client=zimmerix")); }))
      << testing::PrintToString(rec.events);
  const auto log = server().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].target, "/item?id=3&client=zimmerix");
  EXPECT_EQ(log[0].referer, "zimmerix");
  EXPECT_EQ(rec.events[before], "navigate GET " + server().url("/item?id=3"));
}

constexpr const char* kForm = R"(<html><head><meta charset='utf-8'></head><body style='margin:0'>
<form method='%M' action='/search'>
<input name='name' id='name' onfocus='document.title="-"' oninput='document.title="-"+this.value' style='position:absolute;left:10px;top:10px;width:200px;height:24px'>
<select name='room' id='room' onfocus='document.title="select"' onchange='document.title="room "+this.value' style='position:absolute;left:10px;top:50px'><option>Wohnzimmer</option><option>Küche</option></select>
<input type='checkbox' name='garden' value='ja' id='garden' onfocus='document.title="box"' onchange='document.title="ticked "+this.checked' style='position:absolute;left:10px;top:90px'>
<input type='hidden' name='h' value='1'>
<input type='submit' value='Suchen' style='position:absolute;left:10px;top:130px;width:100px;height:30px'>
</form></body></html>)";

std::string FormPage(const std::string& method) {
  std::string s = kForm;
  s.replace(s.find("%M"), 2, method);
  return s;
}

// A person fills the form with mouse and keys: a name with an umlaut, the
// second room, the checkbox; Return in the field or a click on the button sends it.
TEST_F(EngineTest, FormsAreFilledAndSentByMouseAndKeys) {
  server().Serve("/search", "<html><body>found</body></html>");
  struct Case {
    const char* method;
    bool button;
  };
  for (const Case c : {Case{"get", false}, Case{"post", true}}) {
    SCOPED_TRACE(c.method);
    server().Serve("/form", FormPage(c.method));
    view->SetFocus(true);
    LoadAndWait(server().url("/form"));
    server().ClearLog();
    view->MouseButton(50, 20, 1, true);
    view->MouseButton(50, 20, 1, false);
    // Typed as a person types, each key once the last one shows. (Keys
    // sent in a burst lose the first ones.)
    ASSERT_TRUE(PumpUntil([&] { return view->Title() == "-"; }));
    std::string shown = "-";
    const std::vector<std::pair<char32_t, const char*>> keys = {{U'M', "M"}, {U'ü', "ü"}, {U'l', "l"},
                                                                {U'l', "l"}, {U'e', "e"}, {U'r', "r"}};
    for (const auto& [ch, utf8] : keys) {
      view->Char(ch);
      shown += utf8;
      ASSERT_TRUE(PumpUntil([&] { return view->Title() == shown; })) << view->Title();
    }
    // Each key as a person presses it: once the page shows the last one.
    const auto press = [&](unsigned key, const std::string& then) {
      view->Key(key, true);
      view->Key(key, false);
      ASSERT_TRUE(PumpUntil([&] { return view->Title() == then; })) << then << ": " << view->Title();
    };
    press(GDK_KEY_Tab, "select");
    press(GDK_KEY_Down, "room Küche");
    press(GDK_KEY_Tab, "box");
    press(GDK_KEY_space, "ticked true");
    if (c.button) {
      view->MouseButton(50, 145, 1, true);
      view->MouseButton(50, 145, 1, false);
    } else {
      view->MouseButton(50, 20, 1, true);
      view->MouseButton(50, 20, 1, false);
      ASSERT_TRUE(PumpUntil([&] { return view->Title() == "-"; }));
      view->Key(GDK_KEY_Return, true);
      view->Key(GDK_KEY_Return, false);
    }
    ASSERT_TRUE(PumpUntil([&] { return Has("finished " + server().url("/search") + (c.button ? "" : "?name=M%C3%BCller&room=K%C3%BCche&garden=ja&h=1")); }))
        << testing::PrintToString(rec.events);
    ASSERT_EQ(server().Log().size(), 1u);
    const auto sent = server().Log()[0];
    const std::string fields = "name=M%C3%BCller&room=K%C3%BCche&garden=ja&h=1";
    if (std::string(c.method) == "get") {
      EXPECT_EQ(sent.method, "GET");
      EXPECT_EQ(sent.target, "/search?" + fields);
    } else {
      EXPECT_EQ(sent.method, "POST");
      EXPECT_EQ(sent.target, "/search");
      EXPECT_EQ(sent.body, fields);
    }
  }
}

TEST_F(EngineTest, FailuresNameTheirCause) {
  LoadAndWait(server().url("/missing"));
  EXPECT_TRUE(Has("failed 404 " + server().url("/missing"))) << testing::PrintToString(rec.events);
  const RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  const std::string dead = refusing.url();
  LoadAndWait(dead);
  EXPECT_TRUE(Has("failed 0 " + dead)) << testing::PrintToString(rec.events);
  EXPECT_FALSE(rec.reasons.back().empty());
  // Through the program's proxy a refused connection arrives as a reset;
  // it is still told as a server that cannot be reached.
  EXPECT_EQ(rec.causes.back(), webengine::FailCause::Unreachable);
}

TEST_F(EngineTest, OtherTypesAreNotShown) {
  server().Serve("/plan.zip", std::string(100, 'x'), "application/zip");
  server().Serve("/start", "<html><body>start</body></html>");
  LoadAndWait(server().url("/start"));
  view->Load(server().url("/plan.zip"));
  ASSERT_TRUE(PumpUntil([&] { return Has("not shown application/zip " + server().url("/plan.zip")); }))
      << testing::PrintToString(rec.events);
}

TEST_F(EngineTest, AnEndedPageProcessIsToldAndTheNextPageLoads) {
  server().Serve("/a", "<html><body>a</body></html>");
  server().Serve("/b", "<html><body>b</body></html>");
  LoadAndWait(server().url("/a"));
  view->KillProcess();
  ASSERT_TRUE(PumpUntil([&] { return Has("gone ended"); })) << testing::PrintToString(rec.events);
  LoadAndWait(server().url("/b"));
  EXPECT_TRUE(Has("finished " + server().url("/b"))) << testing::PrintToString(rec.events);
}

}  // namespace
}  // namespace enginetest

// X's handler setter, declared here: X's headers' macros (None) clash with
// the test framework's names.
extern "C" {
struct _XDisplay;
using XLossHandler = int (*)(_XDisplay*);
XLossHandler XSetIOErrorHandler(XLossHandler handler);
}

namespace enginetest {
namespace {

// The engine's toolkit, once started, leaves a lost display to the
// program's own handler (its message, its exit) rather than its own.
TEST_F(EngineTest, TheProgramKeepsItsLostDisplayHandlerAfterTheEngineStarts) {
  const XLossHandler now = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(now);
  Dl_info where{};
  ASSERT_NE(now, nullptr);
  ASSERT_NE(dladdr(reinterpret_cast<void*>(now), &where), 0);
  EXPECT_EQ(std::string(where.dli_fname).find("libgdk"), std::string::npos) << where.dli_fname;
}

}  // namespace
}  // namespace enginetest
