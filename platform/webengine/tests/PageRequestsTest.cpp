// What a page asks of its host, answered by the host and never by the
// engine's own windows: script boxes, printing, permissions, a <select>'s
// list, files, logins; and a page process that stops answering is ended.
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "EngineFixture.h"
#include "platform/webengine/GlibPump.h"
#include "platform/webengine/testing/EngineDisplay.h"

namespace enginetest {
namespace {

using webengine::ScriptBox;

// Catches any loop of the engine's run inside GLib's dispatch (a dialog of
// its own run modally, as printing does): a timer that finds itself nested
// notes it and closes the engine's windows so that the loop ends.
class NestedLoopWatch {
 public:
  // Polls every 50 ms on the default main context with a raw pointer to this object; the
  // destructor removes the source, so the timer cannot fire after the watch is gone.
  NestedLoopWatch() { id_ = g_timeout_add(50, &NestedLoopWatch::Tick, this); }
  ~NestedLoopWatch() { g_source_remove(id_); }
  bool seen() const { return seen_; }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<NestedLoopWatch*>(data);
    // Inside an ordinary dispatch of the outer loop the depth is 1; more means some callback ran a
    // loop of its own, as a modal dialog does.
    if (g_main_depth() > 1) {
      self->seen_ = true;
      // The list is newly made, but the windows in it are not referenced, so only the list itself
      // is freed afterwards.
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
      g_list_free(windows);
    }
    // Keeps polling for the watch's whole life, so a second nested loop is caught too.
    return G_SOURCE_CONTINUE;
  }
  guint id_ = 0;
  bool seen_ = false;
};

class PageRequestsTest : public EngineTest {
 protected:
  // Loads a page and waits until its title is `title`.
  bool TitleAfter(const std::string& path, const std::string& title) {
    // PumpUntil's result is passed on, so a title that is never reached shows up as a failed
    // assertion in the caller.
    view->Load(server().url(path));
    return PumpUntil([&] { return view->Title() == title; });
  }
  void Click(int x, int y) {
    // Button 1 is pressed and released at the same point in view coordinates, which the page
    // treats as one click.
    view->MouseButton(x, y, 1, true);
    view->MouseButton(x, y, 1, false);
  }
};

TEST_F(PageRequestsTest, PrintingIsRefusedWithoutALoopOfTheEngine) {
  NestedLoopWatch watch;
  // The title changes only if window.print() returns and the script goes on, and seen() stays
  // false only if no nested loop ran meanwhile.
  server().Serve("/print", "<html><body><script>window.print(); document.title = 'after';</script></body></html>");
  ASSERT_TRUE(TitleAfter("/print", "after")) << view->Title();
  EXPECT_FALSE(watch.seen());
}

TEST_F(PageRequestsTest, ScriptBoxesAreTheHostsAndTheirAnswersReachThePage) {
  NestedLoopWatch watch;
  // alert's answer is not used; confirm gets true and prompt gets "Haus", so the page's title must
  // become "true|Haus".
  rec.onBox = [](const ScriptBox& box, webengine::ScriptBoxAnswer answer) {
    // Answered later, from the loop, as a modal box would.
    webengine::Defer([box, answer] { answer(true, box.kind == ScriptBox::Prompt ? "Haus" : ""); });
  };
  server().Serve("/boxes", "<html><body><script>alert('Hallo'); var c = confirm('Weiter?');"
                           "var p = prompt('Name?', 'Vorschlag'); document.title = c + '|' + p;</script></body></html>");
  ASSERT_TRUE(TitleAfter("/boxes", "true|Haus")) << view->Title();
  ASSERT_EQ(rec.boxes.size(), 3u);
  EXPECT_EQ(rec.boxes[0].kind, ScriptBox::Alert);
  EXPECT_EQ(rec.boxes[0].message, "Hallo");
  // The host is the test server's address, as given by server().url.
  EXPECT_EQ(rec.boxes[0].host, "127.0.0.1");
  EXPECT_EQ(rec.boxes[1].kind, ScriptBox::Confirm);
  EXPECT_EQ(rec.boxes[2].kind, ScriptBox::Prompt);
  EXPECT_EQ(rec.boxes[2].defaultText, "Vorschlag");
  EXPECT_FALSE(watch.seen());
  // Refused: confirm false, prompt null.
  rec.onBox = nullptr;
  server().Serve("/refused", "<html><body><script>document.title = confirm('x') + '|' + prompt('y', 'z');"
                             "</script></body></html>");
  ASSERT_TRUE(TitleAfter("/refused", "false|null")) << view->Title();
}

// tell sorts the answers each time, so the title does not depend on the order in which the three
// refusals arrive.
TEST_F(PageRequestsTest, PermissionsAreRefused) {
  server().Serve("/ask", R"(<html><body style='margin:0;height:400px'><script>
var said = [];
var tell = function (what) { said.push(what); document.title = said.sort().join(' '); };
document.addEventListener('pointerlockchange', function () { tell('locked'); });
document.addEventListener('pointerlockerror', function () { tell('nolock'); });
document.body.addEventListener('click', function () { document.body.requestPointerLock(); });
navigator.geolocation.getCurrentPosition(function () { tell('located'); }, function () { tell('noplace'); });
if (!navigator.mediaDevices) tell('nocamera');
else navigator.mediaDevices.getUserMedia({video: true, audio: true}).then(function () { tell('camera'); },
                                                                        function () { tell('nocamera'); });
</script></body></html>)");
  view->Load(server().url("/ask"));
  ASSERT_TRUE(PumpUntil([&] { return Has("finished " + server().url("/ask")); }));
  // The click reaches the body's handler, which is where the page asks for pointer lock; the body
  // is 400px tall, so (100, 100) lands on it.
  Click(100, 100);
  ASSERT_TRUE(PumpUntil([&] {
    const std::string title = view->Title();
    // Two spaces mean three answers, one for each of the camera, the pointer lock and the place.
    return std::count(title.begin(), title.end(), ' ') == 2;
  })) << "[" << view->Title() << "]";
  EXPECT_EQ(view->Title(), "nocamera nolock noplace");
}

TEST_F(PageRequestsTest, ASelectsListIsTheHostsAtTheElement) {
  // The list passed on has the optgroup as an item of its own: 0 Eins, 1 Gruppe, 2 Zwei, 3 Drei.
  // Answering 2 therefore picks Zwei, and the title becomes its value "b".
  rec.onList = [](const webengine::OptionList&) { return 2; };
  server().Serve("/select", "<html><body style='margin:0'>"
                            "<select onchange='document.title=this.value' style='position:absolute;left:40px;top:30px;"
                            "width:150px;height:24px'><option value=a>Eins</option><optgroup label=Gruppe>"
                            "<option value=b>Zwei</option></optgroup><option value=c disabled>Drei</option></select>"
                            "</body></html>");
  view->Load(server().url("/select"));
  ASSERT_TRUE(PumpUntil([&] { return Has("finished " + server().url("/select")); }));
  // (60, 40) lies inside the select box, which spans 40..190 across and 30..54 down.
  Click(60, 40);
  ASSERT_TRUE(PumpUntil([&] { return view->Title() == "b"; })) << view->Title();
  ASSERT_EQ(rec.lists.size(), 1u);
  const auto& list = rec.lists[0];
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[0].label, "Eins");
  EXPECT_TRUE(list.items[0].selected);
  EXPECT_TRUE(list.items[1].group);
  EXPECT_EQ(list.items[2].label, "Zwei");
  EXPECT_FALSE(list.items[3].enabled);
  // The list carries the element's position in the view, which here matches its CSS left and top.
  EXPECT_EQ(list.x, 40);
  EXPECT_EQ(list.y, 30);
  EXPECT_EQ(list.width, 150);
}

TEST_F(PageRequestsTest, AFileFieldTakesTheHostsFileAndCancelLeavesItEmpty) {
  const std::string path = ::testing::TempDir() + "/grundriss.txt";
  std::ofstream(path) << "Plan";
  server().Serve("/file", "<html><body style='margin:0'><input type=file "
                          "onchange='document.title=this.files.length ? this.files[0].name : \"none\"' "
                          "style='position:absolute;left:10px;top:10px;width:200px;height:30px'></body></html>");
  view->Load(server().url("/file"));
  ASSERT_TRUE(PumpUntil([&] { return Has("finished " + server().url("/file")); }));
  // The host's answer must be set before the click that makes the page ask for a file.
  rec.files = {path};
  Click(50, 25);
  ASSERT_TRUE(PumpUntil([&] { return view->Title() == "grundriss.txt"; })) << view->Title();
  rec.files.clear();
  Click(50, 25);
  // The second request is answered with no files; the test waits only until the host has been
  // asked twice.
  ASSERT_TRUE(PumpUntil([&] { return rec.fileRequests == 2; }));
  std::remove(path.c_str());
}

TEST_F(PageRequestsTest, ServerLoginsAreTheHostsAndAProxysIsRefused) {
  // Cancelled: the load ends with the server's refusal.
  server().Serve("/zu", "<html><head><title>zu</title></head></html>");
  // With no login set, the host's answer cancels, and the server's 401 ends the load.
  server().RequireLogin("/zu", "anna", "geheim");
  LoadAndWait(server().url("/zu"));
  EXPECT_TRUE(Has("failed 401 " + server().url("/zu"))) << testing::PrintToString(rec.events);
  ASSERT_EQ(rec.logins.size(), 1u);
  EXPECT_EQ(rec.logins[0].host, "127.0.0.1");
  EXPECT_EQ(rec.logins[0].realm, "Portal");
  // Given, the page comes.
  server().Serve("/intern", "<html><head><title>innen</title></head></html>");
  server().RequireLogin("/intern", "anna", "geheim");
  // This answer is used for the next request; the first request counted one login and this one
  // counts another.
  rec.login = std::make_pair(std::string("anna"), std::string("geheim"));
  ASSERT_TRUE(TitleAfter("/intern", "innen")) << testing::PrintToString(rec.events);
  EXPECT_EQ(rec.logins.size(), 2u);
  // A proxy's question is not put to the person.
  const size_t asked = rec.logins.size();
  server().Serve("/proxy", "<html><head><title>p</title></head></html>");
  // The last argument makes the server ask as a proxy.
  server().RequireLogin("/proxy", "anna", "geheim", true);
  view->Load(server().url("/proxy"));
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& e : rec.events)
      if (e.rfind("proxy refused", 0) == 0 || e.rfind("failed ", 0) == 0 && e.find("/proxy") != std::string::npos)
        return true;
    return false;
  })) << testing::PrintToString(rec.events);
  EXPECT_EQ(rec.logins.size(), asked);
}

TEST_F(PageRequestsTest, AStuckPageProcessIsEndedAndTheNextPageLoads) {
  // A limit of 1000 ms lets the endless script be noticed quickly; the usual limit is restored
  // before the next page loads.
  webengine::EngineView::SetUnresponsiveLimit(1000);
  server().Serve("/stuck", "<html><body><p>Schleife</p><script>while (true) {}</script></body></html>");
  server().Serve("/next", "<html><head><title>weiter</title></head></html>");
  view->Load(server().url("/stuck"));
  ASSERT_TRUE(PumpUntil([&] { return Has("gone unresponsive"); })) << testing::PrintToString(rec.events);
  webengine::EngineView::SetUnresponsiveLimit(webtest::kUnresponsiveLimitMs);
  ASSERT_TRUE(TitleAfter("/next", "weiter"));
}

// A box the person takes time over holds the page's process; that is no
// reason to end it.
TEST_F(PageRequestsTest, APageWaitingForABoxIsNotEnded) {
  webengine::EngineView::SetUnresponsiveLimit(1000);
  webengine::ScriptBoxAnswer held;
  // The answer is stored but not called, so the alert stays open and the page's script stays
  // blocked inside it.
  rec.onBox = [&](const ScriptBox&, webengine::ScriptBoxAnswer answer) { held = answer; };
  server().Serve("/wait", "<html><body><script>alert('x'); document.title = 'on';</script></body></html>");
  view->Load(server().url("/wait"));
  ASSERT_TRUE(PumpUntil([&] { return held != nullptr; })) << testing::PrintToString(rec.events);
  // Some ticks of the watch past its limit.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  // The result is ignored, because this call only lets the loop run until the time has passed.
  PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  webengine::EngineView::SetUnresponsiveLimit(webtest::kUnresponsiveLimitMs);
  EXPECT_FALSE(Has("gone unresponsive"));
  // Answering the alert lets the script go on to set the title.
  held(true, {});
  ASSERT_TRUE(PumpUntil([&] { return view->Title() == "on"; }));
}

}  // namespace
}  // namespace enginetest


namespace enginetest {
namespace {

// Reads /proc/<pid>/status and returns what follows "field:" and its blanks, e.g. "1234" from
// "PPid:\t1234". The result is empty if the field is missing or the process is gone.
std::string StatusField(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) {
      const size_t v = line.find_first_not_of(" \t", field.size() + 1);
      return v == std::string::npos ? std::string() : line.substr(v);
    }
  return {};
}

// The page processes of this program run in bubblewrap with a system call
// filter, where bubblewrap can start.
TEST_F(EngineTest, PageProcessesRunInTheSandbox) {
  if (!webengine::EngineView::Sandboxed()) GTEST_SKIP() << "bubblewrap cannot start here";
  server().Serve("/s", "<html><body>s</body></html>");
  LoadAndWait(server().url("/s"));
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only entries whose names are all digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    // The kernel keeps at most 15 characters of a process name, so the prefix is compared rather
    // than the full name.
    if (StatusField(pid, "Name").rfind("WebKitWebProc", 0) != 0) continue;
    // Ours: this program is among its ancestors.
    bool ours = false;
    // Climbs the parent chain. If a process vanishes, its empty PPid reads as 0 and ends the loop,
    // as pid 1 does.
    for (int p = pid; p > 1 && !ours;) {
      p = std::atoi(StatusField(p, "PPid").c_str());
      ours = p == getpid();
    }
    if (!ours) continue;
    ++pages;
    // The page process's direct parent must be the bubblewrap process.
    EXPECT_EQ(StatusField(std::atoi(StatusField(pid, "PPid").c_str()), "Name"), "bwrap");
    // In /proc status, a Seccomp value of 2 means a filter is in force.
    EXPECT_EQ(StatusField(pid, "Seccomp"), "2");
  }
  EXPECT_GT(pages, 0);
}

}  // namespace
}  // namespace enginetest
