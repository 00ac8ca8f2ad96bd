// The browser control on the engine, worked through its window as the
// portal's host works it: the client marker's re-navigation, the page drawn
// in the window, failures told in the notice strip, keys typed into a form.
#include <algorithm>

#include "BrowserFixture.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/pagehost/ObjectClass.h"
#include "platform/pagehost/PageDocument.h"
#include "platform/registry/Registry.h"
#include "platform/win/Paint.h"
#include "platform/webengine/EngineBrowser.h"
#include "platform/webengine/GlibPump.h"
#include "platform/win/Input.h"

namespace enginetest {
namespace {

using Pump = EngineTest;

// The view is first opened with a Referer header naming the client; the test then checks that a
// plain link clicked on that page is re-navigated with client=zimmerix appended, and that only the
// marked address reaches the server.
TEST_F(EngineBrowserTest, PortalLinkGetsTheClientMarkerAndThePageIsShown) {
  ASSERT_TRUE(web->Available());
  server().Serve("/start", "<html><body style='margin:0;background:#2050a0'>"
                           "<a href='/index.php4?modul=201&typ=3' style='display:block;height:60px;background:#fff'>Reihenhäuser</a>"
                           "</body></html>");
  server().Serve("/index.php4", "<html><body style='background:#30a040'>list</body></html>");
  web->Navigate2(server().url("/start"), "Referer: zimmerix");
  ASSERT_TRUE(Wait("document " + server().url("/start"))) << testing::PrintToString(events);
  EXPECT_TRUE(Has("before " + server().url("/start")));
  EXPECT_TRUE(Has("complete " + server().url("/start")));
  // The first logged request carries the Referer that was passed as the navigation's header text.
  EXPECT_EQ(server().Log().at(0).referer, "zimmerix");
  // The page in the control's window, below the link.
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x20, 0x50, 0xA0); }))
      << std::hex << shown(hwnd(), 200, 200);
  // The log is emptied here so that, after the click, its single entry proves the unmarked link
  // address was never requested.
  server().ClearLog();
  click(hwnd(), 20, 20);
  const std::string marked = server().url("/index.php4?modul=201&typ=3&client=zimmerix");
  ASSERT_TRUE(Wait("document " + marked)) << testing::PrintToString(events);
  // Both addresses pass through the "before" event: first the link as written, then the same
  // address with the marker appended.
  EXPECT_TRUE(Has("before " + server().url("/index.php4?modul=201&typ=3")));
  EXPECT_TRUE(Has("before " + marked));
  const auto log = server().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].target, "/index.php4?modul=201&typ=3&client=zimmerix");
  EXPECT_EQ(web->LocationURL(), marked);
}

// The first div is 300 px high, so at y=10 the blue shows before scrolling and the red after it.
TEST_F(EngineBrowserTest, TheWheelScrollsThePage) {
  server().Serve("/long", "<html><body style='margin:0'><div style='height:300px;background:#2050a0'></div>"
                          "<div style='height:3000px;background:#c03020'></div></body></html>");
  web->Navigate2(server().url("/long"));
  ASSERT_TRUE(Wait("document " + server().url("/long")));
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 10) == RGB(0x20, 0x50, 0xA0); }));
  // A delta of -120 per notch, times 10, scrolls ten notches down at a point inside the view.
  win::InjectMouseWheel(-120 * 10, screenOf(hwnd(), 200, 150));
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 10) == RGB(0xC0, 0x30, 0x20); }))
      << std::hex << shown(hwnd(), 200, 10);
}

// Where the installer control is to stand, and what it reads from the page.
TEST_F(EngineBrowserTest, ObjectsOfThePageAreReportedWhereTheyStand) {
  // The 150 px spacer puts the object's top at 150. The "clsid:" value comes back wrapped in
  // braces, and the param value keeps its space and ampersand.
  server().Serve("/offer", R"(<html><body style='margin:0'><div style='height:150px'></div>
<object classid='clsid:0000-KV' width='120' height='40'><param name='Mode' value='a b&c'></object>
<input type='hidden' name='ZMRProject' value='haus.emo'><span id='ZMRFSize'>1234</span>
<div style='height:3000px'></div></body></html>)");
  web->Navigate2(server().url("/offer"));
  ASSERT_TRUE(Wait("document " + server().url("/offer")));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->PageObjects().size() == 1; }));
  auto o = web->PageObjects()[0];
  EXPECT_EQ(o.classId, "{0000-KV}");
  EXPECT_EQ(o.box.top, 150);
  EXPECT_EQ(o.box.bottom - o.box.top, 40);
  EXPECT_EQ(o.box.right - o.box.left, 120);
  EXPECT_EQ(o.params["Mode"], "a b&c");
  // A hidden input yields its value and a span yields its text. A name that matches no element
  // gives nullopt.
  EXPECT_EQ(web->ElementValue("ZMRProject"), std::optional<std::string>("haus.emo"));
  EXPECT_EQ(web->ElementValue("ZMRFSize"), std::optional<std::string>("1234"));
  EXPECT_EQ(web->ElementValue("ZMRDownload"), std::nullopt);
  // After one notch down the reported box moves up, so the boxes follow the page's scroll
  // position.
  win::InjectMouseWheel(-120, screenOf(hwnd(), 200, 150));
  ASSERT_TRUE(Pump::PumpUntil([&] { return !web->PageObjects().empty() && web->PageObjects()[0].box.top < 150; }));
}

TEST_F(EngineBrowserTest, FailuresAreToldInTheNoticeStrip) {
  web->Navigate2(server().url("/gone"));
  ASSERT_TRUE(Wait("error 404 " + server().url("/gone"))) << testing::PrintToString(events);
  EXPECT_NE(web->Notice().find("404"), std::string::npos) << web->Notice();
  // The pixel near the top of the window at x=300 must have the notice strip's colour once the 404
  // has been reported.
  EXPECT_EQ(shown(hwnd(), 300, 3), RGB(0xFF, 0xFF, 0xE1));
  web->SetEnglish(true);
  // The refusal is checked with no wait, so the English notice has to be set during Navigate2
  // itself.
  web->Navigate2("file:///etc/passwd");
  EXPECT_EQ(web->Notice(), "This address is not opened: file:///etc/passwd");
  // The next navigation works and clears the notice.
  server().Serve("/ok", "<html><body>ok</body></html>");
  web->Navigate2(server().url("/ok"));
  ASSERT_TRUE(Wait("complete " + server().url("/ok")));
  // A successful load afterwards empties the notice again.
  EXPECT_EQ(web->Notice(), "");
}

TEST_F(EngineBrowserTest, AnEndedPageProcessIsToldAndTheNextNavigationWorks) {
  server().Serve("/a", "<html><body>a</body></html>");
  server().Serve("/b", "<html><body>b</body></html>");
  web->Navigate2(server().url("/a"));
  ASSERT_TRUE(Wait("document " + server().url("/a")));
  // Killing the page process is reported as error 0 for the current address, with a notice
  // containing "beendet".
  web->View()->KillProcess();
  ASSERT_TRUE(Wait("error 0 " + server().url("/a"))) << testing::PrintToString(events);
  EXPECT_NE(web->Notice().find("beendet"), std::string::npos) << web->Notice();
  web->Navigate2(server().url("/b"));
  ASSERT_TRUE(Wait("document " + server().url("/b"))) << testing::PrintToString(events);
  EXPECT_EQ(web->Notice(), "");
}

TEST_F(EngineBrowserTest, KeysOfTheWindowTypeIntoTheForm) {
  // The input spans x 10–210 and y 10–34, so a click at (50,20) focuses it. onfocus sets the title
  // to "-" and each input event sets it to "-" plus the value, which LocationName reads.
  server().Serve("/form", "<html><body style='margin:0'><form action='/found'>"
                          "<input name='q' onfocus='document.title=\"-\"' oninput='document.title=\"-\"+this.value' "
                          "style='position:absolute;left:10px;top:10px;width:200px;height:24px'></form></body></html>");
  server().Serve("/found", "<html><body>found</body></html>");
  web->Navigate2(server().url("/form"));
  ASSERT_TRUE(Wait("document " + server().url("/form")));
  click(hwnd(), 50, 20);
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "-"; }));
  std::string shownText = "-";
  // Each character's UTF-8 text is added to the expected title, and the loop waits for it after
  // each key, so a lost or reordered key fails at that character.
  for (const auto& [ch, utf8] : std::vector<std::pair<char32_t, const char*>>{{U'M', "M"}, {U'ü', "ü"}, {U'l', "l"}}) {
    win::InjectChar(ch);
    shownText += utf8;
    ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == shownText; })) << web->LocationName();
  }
  server().ClearLog();
  // Enter submits the GET form. The query carries the typed text as percent-encoded UTF-8, where ü
  // becomes %C3%BC.
  win::InjectKey(win::VK_RETURN, true);
  win::InjectKey(win::VK_RETURN, false);
  ASSERT_TRUE(Wait("before " + server().url("/found?q=M%C3%BCl"))) << testing::PrintToString(events);
}

// Keys that follow a click into a field at once, before the loop has run,
// all reach the field, in order; a click after them waits for them.
TEST_F(EngineBrowserTest, KeysRightAfterAClickAreNotLost) {
  // Field q sits at y 10–34 and field r at y 60–84. Typing into r shows q's value and r's value
  // joined by "|", so the title shows which field got each key.
  server().Serve("/feld", "<html><body style='margin:0'><input name='q' id='q' oninput='document.title=\"-\"+this.value' "
                          "style='position:absolute;left:10px;top:10px;width:200px;height:24px'>"
                          "<input name='r' oninput='document.title=\"-\"+q.value+\"|\"+this.value' "
                          "style='position:absolute;left:10px;top:60px;width:200px;height:24px'></body></html>");
  web->Navigate2(server().url("/feld"));
  ASSERT_TRUE(Wait("document " + server().url("/feld")));
  // Into the second field first, so that the click moves the focus.
  click(hwnd(), 50, 70);
  // The raw press and release, the six characters and the second click are all injected with no
  // pumping between them. The final title "-Müller|x" requires all six letters in q before the
  // focus moves to r.
  win::InjectMouseButton(win::MouseButton::Left, true, screenOf(hwnd(), 50, 20));
  win::InjectMouseButton(win::MouseButton::Left, false, screenOf(hwnd(), 50, 20));
  for (char32_t ch : std::u32string(U"Müller")) win::InjectChar(ch);
  win::InjectMouseButton(win::MouseButton::Left, true, screenOf(hwnd(), 50, 70));
  win::InjectMouseButton(win::MouseButton::Left, false, screenOf(hwnd(), 50, 70));
  win::InjectChar(U'x');
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "-Müller|x"; })) << web->LocationName();
}

// The marker's re-navigation keeps a POST form's body, and a frame's link
// loads in its frame.
TEST_F(EngineBrowserTest, PostFormsKeepTheirBodyAndFramesTheirLinks) {
  // The submit button covers y 40–70, so a click at y=55 presses it. The form action already
  // carries a query, so the marker is appended with "&".
  server().Serve("/suche", "<html><body style='margin:0'>"
                           "<form method=post action='/treffer?modul=201'><input name=ort value='M\xC3\xBCller'>"
                           "<button name=los value=1 style='position:absolute;left:0;top:40px;width:100px;height:30px'>"
                           "Suchen</button></form></body></html>");
  server().Serve("/treffer", "<html><body>Treffer</body></html>");
  web->Navigate2(server().url("/suche"));
  ASSERT_TRUE(Wait("document " + server().url("/suche")));
  server().ClearLog();
  click(hwnd(), 50, 55);
  const std::string marked = server().url("/treffer?modul=201&client=zimmerix");
  ASSERT_TRUE(Wait("document " + marked)) << testing::PrintToString(events);
  EXPECT_TRUE(Has("before " + server().url("/treffer?modul=201")));
  auto log = server().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, "/treffer?modul=201&client=zimmerix");
  // The re-navigated request stays a POST, and its body is the form-encoded fields including the
  // button's name and value.
  EXPECT_EQ(log[0].body, "ort=M%C3%BCller&los=1");

  server().Serve("/rahmen", "<html><body style='margin:0;background:#ffffff'>"
                            "<a href='/liste?typ=3' style='display:block;height:40px'>Reihenh\xC3\xA4user</a></body></html>");
  server().Serve("/liste", "<html><body style='margin:0;background:#30a040'>Liste</body></html>");
  // The 300×150 iframe sits at the top left of the page, and its link covers the first 40 px. A
  // click at (20,20) therefore lands on the link inside the frame.
  server().Serve("/seite", "<html><body style='margin:0'><iframe name=inhalt src='/rahmen' "
                           "style='border:0;width:300px;height:150px;display:block'></iframe></body></html>");
  web->Navigate2(server().url("/seite"));
  ASSERT_TRUE(Wait("document " + server().url("/rahmen")));
  ASSERT_TRUE(Wait("document " + server().url("/seite")));
  server().ClearLog();
  click(hwnd(), 20, 20);
  const std::string list = server().url("/liste?typ=3&client=zimmerix");
  ASSERT_TRUE(Wait("document " + list)) << testing::PrintToString(events);
  EXPECT_TRUE(Has("before " + server().url("/liste?typ=3")));
  log = server().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].target, "/liste?typ=3&client=zimmerix");
  // In the frame: the page around it stays.
  EXPECT_EQ(web->LocationURL(), server().url("/seite"));
  // Green inside the frame at x=150 but not to its right at x=350 shows that only the frame's
  // content was replaced.
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 150, 100) == RGB(0x30, 0xA0, 0x40); }));
  EXPECT_NE(shown(hwnd(), 350, 100), RGB(0x30, 0xA0, 0x40));

  // A frame whose address has a query loads the marked address itself.
  server().Serve("/seite2", "<html><body style='margin:0'><iframe src='/liste?typ=4' "
                            "style='border:0;width:300px;height:150px;display:block'></iframe></body></html>");
  server().ClearLog();
  web->Navigate2(server().url("/seite2"));
  const std::string framed = server().url("/liste?typ=4&client=zimmerix");
  ASSERT_TRUE(Wait("document " + framed)) << testing::PrintToString(events);
  ASSERT_TRUE(Wait("document " + server().url("/seite2")));
  EXPECT_EQ(web->LocationURL(), server().url("/seite2"));
  log = server().Log();
  // Two requests are logged for this page, and the second is the frame's source address already
  // carrying the marker.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].target, "/liste?typ=4&client=zimmerix");
}

// ------------------------------------------------------------ placed controls

constexpr const char* kBoxClsid = "{6B0A7E10-3C52-4D0B-9E61-5A1F00C0B0C5}";

// Sets a key's unnamed default value as a string. The size passed includes the terminating null. A
// failed create stops only this helper.
void SetClassText(const std::string& key, const std::string& value) {
  winreg::HKEY k = 0;
  ASSERT_EQ(winreg::RegCreateKeyEx(winreg::HKEY_CLASSES_ROOT, key, 0, "", 0, winreg::KEY_WRITE, nullptr, &k, nullptr),
            winreg::ERROR_SUCCESS);
  winreg::RegSetValueEx(k, "", 0, winreg::REG_SZ, reinterpret_cast<const uint8_t*>(value.c_str()),
                        static_cast<uint32_t>(value.size() + 1));
  winreg::RegCloseKey(k);
}

// The test control's library is registered as the installer registers a
// control library; the process loads it when a page first places it.
class PageControlTest : public EngineBrowserTest {
 protected:
  // A skipped base setup leaves nothing to register. Otherwise the test control library's path is
  // written as the class's InprocServer32 value, and the class id is handed to
  // pagehost::SetPageClasses.
  void SetUp() override {
    EngineBrowserTest::SetUp();
    if (IsSkipped()) return;
    winreg::SetStoreFile({});
    SetClassText(std::string("CLSID\\") + kBoxClsid + "\\InprocServer32", winfs::ToWindows(KV_TEST_CONTROL));
    pagehost::SetPageClasses({kBoxClsid});
  }
  void TearDown() override {
    // The class list is emptied again so that later tests do not see the registered class.
    pagehost::SetPageClasses({});
    EngineBrowserTest::TearDown();
  }
  // What the screen shows at a point of the browser, its child windows included.
  COLORREF onScreen(int x, int y) {
    // Pending painting is flushed first, so the composed screen, child windows included, reflects
    // the current placement.
    win::UpdateWindow(hwnd());
    const POINT p = screenOf(hwnd(), x, y);
    return win::ComposeScreen()->GetPixel(p.x, p.y);
  }
  winfs::ScopedUserBase base;
};

TEST_F(PageControlTest, ControlsSitInTheirBoxesMoveWithThePageAndAreCounted) {
  // Nine objects of the class in a row, a project value, a long page.
  std::string page = "<html><body style='margin:0'><div style='height:40px'></div><div style='white-space:nowrap'>";
  // The object's classid is the lowercase form of kBoxClsid, and each object is 40×30 with a 4 px
  // right margin, all on one line.
  for (int i = 0; i < 9; ++i)
    page += "<object classid='clsid:6b0a7e10-3c52-4d0b-9e61-5a1f00c0b0c5' width=40 height=30 "
            "style='margin-right:4px'><span style='background:#00ff00'>x</span></object>";
  page += "</div><input type=hidden name=ZMRProject value=' haus eins.zuv'><div style='height:3000px'></div></body></html>";
  server().Serve("/angebot", page);
  server().Serve("/weiter", "<html><body>weiter</body></html>");
  web->Navigate2(server().url("/angebot"));
  ASSERT_TRUE(Wait("document " + server().url("/angebot")));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->PageControls().size() == 9; }));
  {
    const auto sites = web->PageControls();
    // Nine slots are reported, but only the first eight hold a control. The ninth slot is null.
    for (size_t i = 0; i < sites.size(); ++i) EXPECT_EQ(sites[i] != nullptr, i < 8) << i;
  }
  auto first = web->PageControls()[0];
  // Placement arrives after the document event, so the test waits for the first control to reach
  // its 40 px width.
  ASSERT_TRUE(Pump::PumpUntil([&] { return first->PixelRect().width() == 40; }));
  EXPECT_EQ(first->PixelRect().left, 0);
  EXPECT_EQ(first->PixelRect().top, 40);
  EXPECT_EQ(first->PixelRect().width(), 40);
  EXPECT_EQ(first->PixelRect().height(), 30);
  // The point (20,55) lies inside the first box (x 0–40, y 40–70). It must show the expected
  // colour instead of the page's green fallback span.
  EXPECT_EQ(onScreen(20, 55), RGB(0, 128, 255));
  EXPECT_EQ(first->get("PageUrl").toString(), server().url("/angebot"));
  // The Project property keeps the hidden field's value exactly, leading space included.
  EXPECT_EQ(first->get("Project").toString(), " haus eins.zuv");
  // The ninth shows the page's own content.
  const RECT ninth = web->PageObjects()[8].box;
  // Since the ninth object has no control, its box shows the page's fallback content.
  EXPECT_NE(onScreen(ninth.left + 2, ninth.top + 2), RGB(0, 128, 255));

  // The wheel scrolls the page, and the controls with it; one scrolled out
  // of the view is hidden.
  win::InjectMouseWheel(-120, screenOf(hwnd(), 200, 200));
  // After one notch the control's top lies above 40. The slot still holds the same object, so
  // scrolling moves controls and does not recreate them.
  ASSERT_TRUE(Pump::PumpUntil([&] { return first->PixelRect().top < 40; }));
  const int top = first->PixelRect().top;
  EXPECT_EQ(web->PageControls()[0], first);
  // With a height of 30, a top above -30 leaves part of the control in view, and that part is
  // checked at its clamped top. Otherwise the control must be hidden.
  if (top + 30 > 0) {
    EXPECT_EQ(onScreen(20, std::max(0, top) + 2), RGB(0, 128, 255));
  } else {
    EXPECT_FALSE(first->Visible());
  }

  // The next page takes the controls away; its document is what they read.
  std::weak_ptr<forms::UserControl> control = first->Object();
  first.reset();
  web->Navigate2(server().url("/weiter"));
  ASSERT_TRUE(Wait("document " + server().url("/weiter")));
  EXPECT_TRUE(web->PageControls().empty());
  EXPECT_TRUE(Pump::PumpUntil([&] { return control.expired(); }));
  const pagehost::PageDocument* doc = pagehost::FindPageDocument(hwnd());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Url(), server().url("/weiter"));
  // The document found for the window is the new page's, which has no ZMRProject field.
  EXPECT_FALSE(doc->ElementValue("ZMRProject"));
}

}  // namespace
}  // namespace enginetest
