// The news ticker: the list read into entries and the ticker text, the
// scroll on the virtual clock, reloads that fail, and the entries' links
// under the pointer of the status bar.
#include "ZimFixture.h"
#include "platform/shell/ShellExecute.h"
#include "platform/text/Ansi.h"
#include "platform/win/Input.h"
#include "platform/win/WindowPos.h"
#include "shell/modPaths.h"

namespace zimtest {
namespace {

using Bar = kevor::KVPicMenue::DispId;

class NewsTest : public ZimTest {
 protected:
  int Width(const std::string& s) const {
    const HDC dc = gdi::CreateCompatibleDC(0);
    gdi::SelectObject(dc, form->GetFont()->Handle());
    SIZE size{};
    gdi::GetTextExtentPoint32(dc, s, &size);
    gdi::DeleteDC(dc);
    return size.cx;
  }
  std::string Caption() { return form->KVM(7)->getId(Bar::Caption).toString(); }
  static void Tick() {
    win::AdvanceTime(std::chrono::milliseconds(125));
    win::DoEvents();
  }
  static std::string NewsFile() { return zimview::AddBackslash(zimview::ProgramDataFolder()) + "news.tmp"; }
};

TEST_F(NewsTest, ListIsReadInPairsIntoTheTickerText) {
  const struct {
    const char* list;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* tail;
  } cases[] = {
      {"Eins\r\nhttp://p/1\r\nZwei", {{"Eins", "http://p/1"}}, "NEWS > > > Eins  < < < "},
      {"  Eins  \r\n\r\nZwei \r\nhttp://p/2", {{"  Eins  ", ""}, {"Zwei ", "http://p/2"}},
       "NEWS > > > Eins  + + +  Zwei  < < < "},
      {"Eins", {}, "NEWS > > >   < < < "},
      {"A\rL1\rB\nC\r\nL2\r\n", {{"A", "L1"}, {"B\nC", "L2"}}, "NEWS > > > A  + + +  B\nC  < < < "},
      {"M\xFCller baut\r\nhttp://p/m\r\n", {{"M\xC3\xBCller baut", "http://p/m"}}, "NEWS > > > M\xC3\xBCller baut  < < < "},
  };
  Start("x.zuv", 1);
  RECT client;
  win::GetClientRect(form->hWnd(), &client);
  for (const auto& c : cases) {
    Fake3D::News() = c.list;
    Fake3D::Log().clear();
    form->LoadNewsTicker();
    // German address in both languages.
    EXPECT_EQ(Fake3D::Log(), std::vector<std::string>{"DownloadFile(" + form->settings().PortalAddress + "/index.php4?modul=290)"});
    EXPECT_FALSE(winfs::FileExists(NewsFile()));
    ASSERT_EQ(form->NewsCount, static_cast<int32_t>(c.entries.size())) << c.list;
    const std::string& t = form->TickerText;
    ASSERT_TRUE(t.ends_with(c.tail)) << t;
    // The lead-in of blanks reaches just across the window.
    const std::string lead = t.substr(0, t.size() - std::string(c.tail).size());
    EXPECT_EQ(lead.find_first_not_of(' '), std::string::npos);
    EXPECT_GE(Width(lead), client.right - 25);
    EXPECT_LT(Width(lead.substr(1)), client.right - 25);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const auto& e = form->NewsItems[i];
      EXPECT_EQ(e.Text, c.entries[i].first);
      EXPECT_EQ(e.Link, c.entries[i].second);
      std::string trimmed = e.Text;
      trimmed.erase(0, trimmed.find_first_not_of(' '));
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      const size_t at = t.find(trimmed, lead.size());
      EXPECT_EQ(e.StartX, Width(t.substr(0, at)) + 25);
      EXPECT_EQ(e.EndX, Width(t.substr(0, at + trimmed.size())) + 25);
    }
    EXPECT_EQ(form->TickerPos, 0);
  }
}

TEST_F(NewsTest, TickerScrollsOnTheVirtualClockAndSurvivesAFailedReload) {
  Start("x.zuv");
  zimview::PutPropId(form->KVM(7), Bar::Caption, Variant("Xaver.zuv"));
  Tick();
  EXPECT_FALSE(form->Timer1.Enabled());
  Fake3D::News() = "Haus am See\r\nhttp://p/1\r\n";
  form->Browser->NavigateComplete2("http://p/index.php4?modul=200&client=zimmerix");
  EXPECT_TRUE(form->Timer1.Enabled());
  const std::string text = form->TickerText;
  const std::u32string chars = ::text::ToU32(text);
  // The first tick takes off the first character of what the bar showed.
  Tick();
  EXPECT_EQ(form->TickerPos, 1);
  EXPECT_EQ(form->TickerOffset, -Width("X"));
  EXPECT_EQ(Caption(), text.substr(0, text.size() - 1));
  Tick();
  EXPECT_EQ(form->TickerPos, 2);
  EXPECT_EQ(form->TickerOffset, -Width("X") - Width(" "));
  EXPECT_EQ(Caption(), text.substr(1, text.size() - 2));
  // A failed reload keeps the ticker where it was.
  Fake3D::News() = "";
  form->Browser->NavigateComplete2("http://p/index.php4?modul=201&client=zimmerix");
  EXPECT_EQ(form->TickerText, text);
  EXPECT_EQ(form->TickerPos, 2);
  EXPECT_EQ(form->NewsCount, 1);
  // The whole text scrolls out, then starts again from the right.
  for (size_t i = 2; i < chars.size() - 1; ++i) Tick();
  EXPECT_EQ(Caption(), "<");
  Tick();
  EXPECT_EQ(Caption(), "");
  EXPECT_EQ(form->TickerPos, 0);
  EXPECT_EQ(form->TickerOffset, 0);
  Tick();
  EXPECT_EQ(Caption(), text.substr(0, text.size() - 1));
}

// A page that reloads itself completes again while the list downloads:
// one download runs at a time, one more follows for all the reloads
// meanwhile, and its list is the one shown.
TEST_F(NewsTest, ReloadsDuringTheDownloadAddOneMoreDownloadWhoseListWins) {
  Start("x.zuv");
  int running = 0, most = 0, downloads = 0;
  Fake3D::OnDownload() = [&] {
    ++downloads;
    most = std::max(most, ++running);
    if (downloads == 1) {
      for (int i = 0; i < 3; ++i) form->Browser->NavigateComplete2("http://p/reload.html");
      // Only the finished download starts the ticker.
      EXPECT_FALSE(form->Timer1.Enabled());
      Fake3D::News() = "Neu\r\nhttp://p/neu\r\n";
    }
    --running;
  };
  Fake3D::News() = "Alt\r\nhttp://p/alt\r\n";
  form->Browser->NavigateComplete2("http://p/reload.html");
  EXPECT_EQ(most, 1);
  EXPECT_EQ(downloads, 2);
  ASSERT_EQ(form->NewsCount, 1);
  EXPECT_EQ(form->NewsItems[0].Text, "Neu");
  EXPECT_TRUE(form->Timer1.Enabled());
  // The next completion downloads again.
  form->Browser->NavigateComplete2("http://p/reload.html");
  EXPECT_EQ(downloads, 3);
}

TEST_F(NewsTest, EntriesWithAWebLinkShowTheHandAndOpenOnAPress) {
  shellapi::ShellRecorder shell;
  Start("x.zuv");
  Fake3D::News() = "Web\r\nhttp://p/news/1\r\nOhne Link\r\n\r\nDatei\r\nfile:///etc/passwd\r\n";
  form->LoadNewsTicker();
  ASSERT_EQ(form->NewsCount, 3);
  auto* title = std::dynamic_pointer_cast<kevor::KVPicMenue>(form->KVM(7)->Object())->TitleBox();
  const auto at = [&](int x) {
    POINT p{x, 5};
    win::ClientToScreen(title->hWnd(), &p);
    return p;
  };
  // The text starts beyond the right edge; as if scrolled until the entries show.
  form->TickerOffset = 30 - form->NewsItems[0].StartX;
  const auto middle = [&](int i) { return (form->NewsItems[i].StartX + form->NewsItems[i].EndX) / 2 + form->TickerOffset; };
  const auto pointer = [&] { return form->KVM(7)->getId(Bar::MousePointer).toI4(); };
  for (int i : {0, 1, 2}) {
    win::InjectMouseMove(at(middle(i)));
    win::DoEvents();
    EXPECT_EQ(pointer(), i == 1 ? 0 : forms::vbCustom) << i;
    win::InjectMouseButton(win::MouseButton::Left, true, at(middle(i)));
    win::InjectMouseButton(win::MouseButton::Left, false, at(middle(i)));
    win::DoEvents();
  }
  // Only the web address is handed to the shell.
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].file, "http://p/news/1");
  // The ranges move by the width scrolled out.
  form->TickerOffset = -40;
  EXPECT_EQ(form->FindNewsLink(static_cast<float>(form->NewsItems[0].StartX - 40)), 1);
  EXPECT_EQ(form->FindNewsLink(static_cast<float>(form->NewsItems[0].StartX - 41)), 0);
  // Past the end of the text, the entries come round again.
  EXPECT_EQ(form->FindNewsLink(static_cast<float>(Width(form->TickerText) + form->NewsItems[2].StartX - 40)), 3);
}

}  // namespace
}  // namespace zimtest
