// The portal browser: addresses, the client marker, project links, the
// category and navigation bars, completed and failed navigations.
#include "ZimFixture.h"
#include "platform/forms/BoxStop.h"

namespace zimtest {
namespace {

TEST_F(ZimTest, RequestsWithAQueryGetTheClientMarkerOnce) {
  const struct {
    int32_t language;
    const char* link;
    const char* requested;
  } cases[] = {
      {0, "http://p/index.php4?modul=201&typ=3", "http://p/index.php4?modul=201&typ=3&client=zimmerix"},
      {0, "http://p/index.php4?modul=201&client=zimmerix", "http://p/index.php4?modul=201&client=zimmerix"},
      {0, "http://p/page.html", "http://p/page.html"},
      {1, "http://t/x?lp=de_en&trurl=http%3a%2f%2fp%2findex.php4%3fmodul%3d201",
       "http://t/x?lp=de_en&trurl=http%3a%2f%2fp%2findex.php4%3fmodul%3d201%26client%3dzimmerix"},
  };
  for (const auto& c : cases) {
    Start("x.zuv", c.language);
    form->Browser->Navigate2(c.link, "Referer: zimmerix");
    EXPECT_EQ(form->Browser->LocationURL(), c.requested);
    EXPECT_EQ(form->Browser->LastHeaders(), "Referer: zimmerix");
    EXPECT_EQ(form->PortalOpened, std::string(c.link) != c.requested ? 1 : 0) << c.link;
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

TEST_F(ZimTest, ProjectLinksOpenInTheViewUnlessTheyCarryAQuery) {
  Start();
  form->Menu_Click(1, 1);
  Fake3D::Log().clear();
  for (const char* link : {"http://p/objekte/Haus7.EMO", "http://p/objekte/Haus7.ZUV", "http://p/haus.zuv"}) {
    Fake3D::Log().clear();
    form->Browser->Navigate2(link, "");
    ASSERT_FALSE(Fake3D::Log().empty()) << link;
    EXPECT_EQ(Fake3D::Log().front(), std::string("LoadFile(") + link + ")");
    EXPECT_TRUE(form->KV3D->Visible());
    EXPECT_NE(form->Browser->LocationURL(), link);
  }
  Fake3D::Log().clear();
  form->Browser->Navigate2("http://p/get.php?f=Haus7.emo", "");
  EXPECT_TRUE(Fake3D::Log().empty());
  EXPECT_EQ(form->Browser->LocationURL(), "http://p/get.php?f=Haus7.emo&client=zimmerix");
}

// A page's script may send project links while one loads (the load pumps
// the loop) or while its message is open: they are dropped, so loads and
// their boxes never nest; the next link after it works again.
TEST_F(ZimTest, ProjectLinksOfAPageOpenOneAtATime) {
  Start();
  int loads = 0, depth = 0, deepest = 0;
  std::vector<bool> cancelled;
  Fake3D::OnLoadFile() = [&] {
    ++loads;
    deepest = std::max(deepest, ++depth);
    if (loads == 1) {
      // The page's next link, and the installer control's open.
      bool cancel = false;
      form->Browser->BeforeNavigate2("http://p/objekte/Haus8.ZUV", "", cancel);
      cancelled.push_back(cancel);
      form->OpenProjectLink("http://p/objekte/Haus9.emo");
    }
    --depth;
  };
  Fake3D::LoadFails() = true;
  bool cancel = false;
  form->Browser->BeforeNavigate2("http://p/objekte/Haus7.ZUV", "", cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(cancelled, std::vector<bool>{true});
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(deepest, 1);
  // A project that did not open leaves the person on the page.
  EXPECT_TRUE(form->Browser->Visible() || form->KVM(13)->Visible());
  form->Browser->BeforeNavigate2("http://p/objekte/Haus8.ZUV", "", cancel);
  EXPECT_EQ(loads, 2);
}

// A page sending failing project links again and again: from its second
// failed link on the view's box offers the check, and once ticked the
// page's further links are dropped until another page opens.
TEST_F(ZimTest, APagesFailingProjectLinksCanBeStopped) {
  Start();
  form->Browser->NavigateComplete2("http://p/loop.html");
  std::vector<bool> offered;
  Fake3D::OnLoadFile() = [&] {
    offered.push_back(forms::BoxStopOffered());
    if (offered.size() == 3) forms::BoxStopTicked();
  };
  Fake3D::LoadFails() = true;
  const auto link = [&] {
    bool cancel = false;
    form->Browser->BeforeNavigate2("http://p/objekte/Haus7.ZUV", "", cancel);
    EXPECT_TRUE(cancel);
  };
  for (int i = 0; i < 5; ++i) link();
  EXPECT_EQ(offered, (std::vector<bool>{false, true, true}));
  // The check is no longer offered outside the page's loads.
  EXPECT_FALSE(forms::BoxStopOffered());
  // Another page: its first failing link loads again, without the check.
  form->Browser->NavigateComplete2("http://p/index.php4?modul=201&client=zimmerix");
  link();
  EXPECT_EQ(offered, (std::vector<bool>{false, true, true, false}));
}

TEST_F(ZimTest, CategoriesAndStartPageInBothLanguages) {
  for (int32_t language : {0, 1}) {
    Start("x.zuv", language);
    const auto& s = form->settings();
    form->Label2[3]->Click();
    EXPECT_TRUE(form->KVM(14)->Visible());
    EXPECT_EQ(form->PortalOpened, 1);
    if (language == 0) {
      EXPECT_EQ(form->Browser->LocationURL(), s.PortalAddress + "/index.php4?modul=201&typ=3&client=zimmerix");
    } else {
      std::string encoded;
      for (char ch : s.PortalAddress) encoded += ch == ':' ? "%3a" : ch == '/' ? "%2f" : std::string(1, ch);
      EXPECT_EQ(form->Browser->LocationURL(), s.TranslationServiceURL + "?lp=de_en&trurl=" + encoded +
                                                   "%2findex.php4%3fmodul%3d201%26typ=3%26client%3dzimmerix");
    }
    // The search page is German in both languages.
    form->Navi[4]->Click();
    EXPECT_EQ(form->Browser->LocationURL(), s.PortalAddress + "/index.php4?modul=201&pre=true" +
                                                (language == 1 ? "%26client%3dzimmerix" : "&client=zimmerix"));
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

TEST_F(ZimTest, CompletedAndFailedNavigationsAndTheWayBack) {
  Start();
  form->Browser->NavigateComplete2("about:blank");
  EXPECT_FALSE(form->KVM(13)->Visible());
  form->Browser->NavigateComplete2("http://p/index.php4?modul=200&client=zimmerix");
  EXPECT_FALSE(form->KV3D->Visible());
  EXPECT_TRUE(form->KVM(13)->Visible());
  EXPECT_TRUE(form->Browser->Visible());
  form->Browser->NavigateError("http://p/", 404);
  EXPECT_FALSE(form->Browser->Visible());
  EXPECT_TRUE(form->Picture4->Visible());
  // Back to the 3D view before any project: the start picture in front.
  form->Navi[5]->Click();
  EXPECT_FALSE(form->KVM(13)->Visible());
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_TRUE(form->Picture4->Visible());
  EXPECT_GE(form->Browser->PixelRect().left, 1024);
}

}  // namespace
}  // namespace zimtest
