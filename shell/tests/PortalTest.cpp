// The portal in the window's browser, against the loopback portal: page
// addresses, the client marker and the header on the wire, history through
// the navigation bar, a project link clicked in the page, failed pages, and
// the news list loaded after each page.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "PortalFixture.h"
#include "platform/win/Input.h"

namespace zimtest {
namespace {

TEST_F(ZimTest, AddressFormsOfEveryPortalPage) {
  settings.PortalAddress = "http://portal.example";
  settings.TranslationServiceURL = "http://tr.example/t";
  const std::string en = "http://tr.example/t?lp=de_en&trurl=http%3a%2f%2fportal.example";
  const struct {
    int label;
    const char* german;
    const char* english;
  } cases[] = {
      {0, "modul=210", "%2findex.php4%3fmodul%3d210"},
      {1, "modul=201&typ=0", "%2findex.php4%3fmodul%3d201%26typ=0"},
      {2, "modul=201&typ=2", "%2findex.php4%3fmodul%3d201%26typ=2"},
      {3, "modul=201&typ=3", "%2findex.php4%3fmodul%3d201%26typ=3"},
      {4, "modul=201&typ=4", "%2findex.php4%3fmodul%3d201%26typ=4"},
      {5, "modul=201&typ=1", "%2findex.php4%3fmodul%3d201%26typ=1"},
      {6, "modul=201&grund=1", "%2findex.php4%3fmodul%3d201%26grund=1"},
      {7, "modul=201&geo=1", "%2findex.php4%3fmodul%3d201%26geo=1"},
  };
  for (int32_t language : {0, 1}) {
    Start({}, language);
    // The start page of the first activation.
    EXPECT_EQ(form->Browser->LocationURL(), language ? en + "%2findex.php4%3fmodul%3d200%26client%3dzimmerix"
                                                      : "http://portal.example/index.php4?modul=200&client=zimmerix");
    for (const auto& c : cases) {
      form->Label2[c.label]->Click();
      EXPECT_EQ(form->Browser->LocationURL(), language ? en + c.english + "%26client%3dzimmerix"
                                                        : std::string("http://portal.example/index.php4?") + c.german +
                                                              "&client=zimmerix");
      EXPECT_EQ(form->Browser->LastHeaders(), "Referer: zimmerix");
    }
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

TEST_F(PortalTest, StartPageArrivesOnceWithTheMarkerAndTheHeaderAndLoadsTheNews) {
  Start();
  ASSERT_TRUE(Shown("/index.php4?modul=200&client=zimmerix"));
  EXPECT_EQ(Requested(), std::vector<std::string>{"/index.php4?modul=200&client=zimmerix"});
  EXPECT_EQ(portal.log()[0].referer, "zimmerix");
  EXPECT_TRUE(Titled("Willkommen")) << form->Browser->LocationName();
  EXPECT_TRUE(form->Browser->Visible());
  EXPECT_TRUE(form->KVM(13)->Visible());
  EXPECT_FALSE(form->KV3D->Visible());
  EXPECT_EQ(form->NewsCount, 3);
  EXPECT_EQ(form->NewsItems[1].Text, "Gr\xC3\xB6\xC3\x9F" "ere Wohnungen in der Stadt");
  EXPECT_TRUE(form->Timer1.Enabled());
}

TEST_F(PortalTest, HistoryAcrossThreePagesThroughTheNavigationBar) {
  Start();
  const std::string start = "/index.php4?modul=200&client=zimmerix";
  const std::string houses = "/index.php4?modul=201&typ=0&client=zimmerix";
  const std::string flats = "/index.php4?modul=201&typ=4&client=zimmerix";
  ASSERT_TRUE(Shown(start));
  form->Label2[1]->Click();
  ASSERT_TRUE(Shown(houses));
  form->Label2[4]->Click();
  ASSERT_TRUE(Shown(flats));
  EXPECT_TRUE(Titled("Wohnungen")) << form->Browser->LocationName();
  form->Navi[0]->Click();
  ASSERT_TRUE(Shown(houses));
  form->Navi[0]->Click();
  ASSERT_TRUE(Shown(start));
  form->Navi[1]->Click();
  ASSERT_TRUE(Shown(houses));
  EXPECT_TRUE(Titled("Einfamilienh\xC3\xA4user")) << form->Browser->LocationName();
  // Every request carried the marker once; none was made without it. Going
  // back and forward, the engine may show its kept copy without a request.
  const auto requested = Requested();
  ASSERT_GE(requested.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(requested.begin(), requested.begin() + 3),
            (std::vector<std::string>{start, houses, flats}));
  for (const auto& r : requested) EXPECT_TRUE(r == start || r == houses || r == flats) << r;
}

TEST_F(PortalTest, ProjectLinkClickedInThePageOpensInTheView) {
  Start();
  ASSERT_TRUE(Shown("/index.php4?modul=200&client=zimmerix"));
  Fake3D::Log().clear();
  ASSERT_TRUE(ClickLowestLink());
  ASSERT_TRUE(PumpUntil([] { return !Fake3D::Log().empty(); }));
  EXPECT_EQ(Fake3D::Log().front(), "LoadFile(" + portal.url("/objekte/DEMOHAUS.emo") + ")");
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_EQ(form->PortalOpened, 1);
  // The browser stays on its page: the project file is not fetched by it.
  EXPECT_EQ(form->Browser->LocationURL(), portal.url("/index.php4?modul=200&client=zimmerix"));
  EXPECT_EQ(Requested().size(), 1u);
}

TEST_F(PortalTest, AProjectThatDoesNotOpenLeavesThePersonOnThePage) {
  Start();
  const std::string start = "/index.php4?modul=200&client=zimmerix";
  ASSERT_TRUE(Shown(start));
  Fake3D::LoadFails() = true;
  ASSERT_TRUE(ClickLowestLink());
  ASSERT_TRUE(PumpUntil([] { return !Fake3D::Log().empty(); }));
  EXPECT_FALSE(form->KV3D->Visible());
  EXPECT_TRUE(form->Browser->Visible());
  EXPECT_EQ(form->Browser->PixelRect(), form->Shape1->PixelRect());
  EXPECT_TRUE(form->KVM(13)->Visible());
  EXPECT_TRUE(form->KVM(14)->Visible());
  EXPECT_EQ(form->Browser->LocationURL(), portal.url(start));
}

// When no portal page is shown (the start page failed, in either language),
// the FILE menu's portal item asks for the search page again.
TEST_F(PortalTest, ThePortalItemNavigatesWhenNoPageIsShown) {
  const struct {
    int32_t language;
    const char* portal;  // under the server's address
    const char* translation;
  } cases[] = {{0, "/weg", ""}, {1, "", "/kein-dienst"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    settings.PortalAddress = portal.base() + c.portal;
    settings.TranslationServiceURL = portal.base() + c.translation;
    Start({}, c.language);
    ASSERT_TRUE(PumpUntil([&] { return form->Picture4->Visible() && !form->Browser->Busy(); }));
    ASSERT_EQ(form->PortalOpened, 1);
    const size_t before = Requested().size();
    form->Menu_Click(1, 1);
    ASSERT_TRUE(PumpUntil([&] { return Requested().size() > before && !form->Browser->Busy(); }));
    EXPECT_EQ(Requested().back().rfind(std::string(c.portal) + "/index.php4?modul=201&pre=true", 0), 0u)
        << Requested().back();
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

TEST_F(PortalTest, ProjectFilesAreNeverShownAsAPage) {
  Start();
  const std::string start = "/index.php4?modul=200&client=zimmerix";
  ASSERT_TRUE(Shown(start));
  // With a query it is the browser's: it gets the file, does not show it,
  // says so and stays on its page.
  Fake3D::Log().clear();
  form->Browser->Navigate2(portal.url("/objekte/DEMOHAUS.emo?x=1"), "Referer: zimmerix");
  ASSERT_TRUE(PumpUntil([&] { return !form->Browser->Busy() && !form->Browser->Notice().empty(); }));
  EXPECT_TRUE(Fake3D::Log().empty());
  EXPECT_EQ(Requested(), (std::vector<std::string>{start, "/objekte/DEMOHAUS.emo?x=1&client=zimmerix"}));
  EXPECT_NE(form->Browser->Notice().find("application/octet-stream"), std::string::npos);
  EXPECT_EQ(form->Browser->LocationURL(), portal.url(start));
  EXPECT_TRUE(Titled("Willkommen")) << form->Browser->LocationName();
  EXPECT_TRUE(form->Browser->Visible());
  // Without a query: the 3D view opens it, the browser fetches nothing.
  form->Browser->Navigate2(portal.url("/objekte/DEMOHAUS.ZUV"), "Referer: zimmerix");
  ASSERT_FALSE(Fake3D::Log().empty());
  EXPECT_EQ(Fake3D::Log().front(), "LoadFile(" + portal.url("/objekte/DEMOHAUS.ZUV") + ")");
  EXPECT_EQ(Requested().size(), 2u);
}

TEST_F(PortalTest, AFailedPageShowsTheStartPictureAndSaysWhy) {
  settings.PortalAddress = portal.base() + "/weg";
  Start();
  // The failed page is not shown: the control keeps the page it showed.
  ASSERT_TRUE(PumpUntil([&] { return !form->Browser->Busy() && !form->Browser->Notice().empty(); }));
  EXPECT_EQ(Requested().front(), "/weg/index.php4?modul=200&client=zimmerix");
  ASSERT_TRUE(PumpUntil([&] { return form->Picture4->Visible(); }));
  // Only the notice strip of the browser, saying why, stays above the picture.
  EXPECT_NE(form->Browser->Notice().find("404"), std::string::npos) << form->Browser->Notice();
  EXPECT_TRUE(form->Browser->Visible());
  EXPECT_EQ(form->Browser->PixelRect().top, form->Shape1->PixelRect().top);
  EXPECT_EQ(form->Browser->PixelRect().height(), 24);
  EXPECT_LE(form->Browser->PixelRect().bottom, form->Picture4->PixelRect().top);
  EXPECT_EQ(form->NewsCount, 0);
  EXPECT_FALSE(form->Timer1.Enabled());
}

// After a page that failed (the server's refusal, a server that is not
// there), Back, or Forward with nothing ahead, shows the page before it over
// the whole frame, as it was drawn.
TEST_F(PortalTest, BackAndForwardAfterAFailedPageShowTheWholePageBefore) {
  // A loopback port nobody listens on.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  const std::string dead = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
  Start();
  const std::string start = "/index.php4?modul=200&client=zimmerix";
  ASSERT_TRUE(Shown(start));
  // The page's own picture, once its picture of the house is in and it stays.
  std::vector<COLORREF> page;
  ASSERT_TRUE(PumpUntil([&] {
    auto now = FramePixels();
    const bool drawn = std::find(now.begin(), now.end(), RGB(0xB0, 0x3A, 0x2E)) != now.end();
    const bool same = now == page;
    page = std::move(now);
    return drawn && same;
  }));
  const struct {
    const char* what;
    std::string url;
    int navi;
  } cases[] = {{"404, Back", portal.url("/fehlt.html"), 0},
               {"no server, Back", dead, 0},
               {"404, Forward", portal.url("/auch-nicht.html"), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->Browser->Navigate2(c.url, "Referer: zimmerix");
    ASSERT_TRUE(PumpUntil([&] { return form->PageMissing && !form->Browser->Busy(); }));
    // The start picture stands where the page was.
    ASSERT_GT(Differing(FramePixels(), page), 0.5);
    form->Navi[c.navi]->Click();
    EXPECT_TRUE(PumpUntil([&] { return Differing(FramePixels(), page) == 0; })) << Differing(FramePixels(), page);
    EXPECT_EQ(form->Browser->Notice(), "");
    EXPECT_EQ(form->Browser->LocationURL(), portal.url(start));
    EXPECT_FALSE(form->PageMissing);
  }
}

// The page the person asked for takes the keys at once, and again when it
// arrives: Page Down scrolls it without a click into it, after a category's
// click, at the program's start, and after FILE's portal item the first
// time when the program started with a project.
TEST_F(PortalTest, ThePageThePersonAskedForTakesTheKeys) {
  const std::string tall = "<html><body style='margin:0'><div style='height:200px;background:#c03020'></div>"
                           "<div style='height:4000px;background:#ffffff'></div></body></html>";
  const std::string start = "/index.php4?modul=200&client=zimmerix";
  const struct {
    const char* what;
    int32_t language;
    std::string commandLine, page;
  } cases[] = {{"a category", 0, "", "/index.php4?modul=201&typ=0&client=zimmerix"},
               {"the start page", 0, "", start},
               {"FILE's portal item", 0, "x.zuv", "/index.php4?modul=201&pre=true&client=zimmerix"},
               {"FILE's portal item in English", 1, "x.zuv", "/index.php4?modul=201&pre=true%26client%3dzimmerix"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    portal.Serve(c.page, tall);
    portal.Serve("/index.php4", tall);  // the English marker's form, as the server reads it
    Start(c.commandLine, c.language);
    if (!c.commandLine.empty()) form->Menu_Click(1, 1);
    if (c.page != start && c.commandLine.empty()) {
      ASSERT_TRUE(Shown(start));
      form->Label2[1]->Click();
    }
    ASSERT_TRUE(Shown(c.page)) << form->Browser->LocationURL();
    const RECT frame = form->Shape1->PixelRect();
    const auto topLeft = [&] { return FramePixels()[static_cast<size_t>(20 * (frame.right - frame.left - 2) + 20)]; };
    ASSERT_TRUE(PumpUntil([&] { return topLeft() == RGB(0xC0, 0x30, 0x20); })) << std::hex << topLeft();
    win::InjectKey(win::VK_NEXT, true);
    win::InjectKey(win::VK_NEXT, false);
    EXPECT_TRUE(PumpUntil([&] { return topLeft() == RGB(0xFF, 0xFF, 0xFF); })) << std::hex << topLeft();
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

// The browser's own notices speak the program's language.
TEST_F(PortalTest, NoticesSpeakTheLanguageInUse) {
  const std::pair<int32_t, std::string> cases[] = {
      {0, "Dieser Inhalt (application/octet-stream) kann nicht angezeigt werden."},
      {1, "This content (application/octet-stream) cannot be shown."}};
  for (const auto& [language, notice] : cases) {
    Start({}, language);
    ASSERT_TRUE(PumpUntil([&] { return !form->Browser->Busy(); }));
    form->Browser->Navigate2(portal.url("/objekte/DEMOHAUS.emo?x=1"), "Referer: zimmerix");
    ASSERT_TRUE(PumpUntil([&] { return !form->Browser->Busy() && !form->Browser->Notice().empty(); }));
    EXPECT_EQ(form->Browser->Notice(), notice);
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

}  // namespace
}  // namespace zimtest
