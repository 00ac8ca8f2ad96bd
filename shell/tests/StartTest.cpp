// Start-up: the command line, the single instance, the association rows,
// the language file and dialog.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>

#include "ZimFixture.h"
#include "controls/services/CLS_Registry.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/registry/Registry.h"
#include "shell/frmLanguage.h"
#include "platform/webengine/BrowserLoader.h"
#include "shell/modPaths.h"

namespace zimtest {
namespace {

using kevor::CLS_Registry;

Variant Read(int32_t root, const std::string& key, const std::string& name) {
  CLS_Registry reg;
  reg.ClassKey(root);
  reg.SectionKey(key);
  reg.ValueKey(name);
  reg.Default(Variant("<none>"));
  return reg.Value();
}

// Checks only the key path under root, with no value name, so it tells apart "key never created"
// from "key with no values".
bool KeyExists(int32_t root, const std::string& key) {
  CLS_Registry reg;
  reg.ClassKey(root);
  reg.SectionKey(key);
  return reg.KeyExists();
}

// Each raw line must come out with outer blanks stripped and then one enclosing pair of quotes
// removed. Blanks inside the quotes stay, so " \" a b \" " gives " a b ". Text without quotes,
// including an upper-case scheme, passes through unchanged.
TEST(CommandLine, QuotesAndOuterBlanksGo) {
  const struct {
    const char* raw;
    const char* cleaned;
  } cases[] = {
      {"\"C:\\Meine Projekte\\Haus 1.ZUV\"", "C:\\Meine Projekte\\Haus 1.ZUV"},
      {"emo:http://portal/haus.emo", "emo:http://portal/haus.emo"},
      {"", ""},
      {"    ", ""},
      {"\"\"", ""},
      {" \" a b \" ", " a b "},
      {"HTTP://host/x.zuv", "HTTP://host/x.zuv"},
  };
  // The raw input is streamed on failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(zimview::CleanCommandLine(c.raw), c.cleaned) << c.raw;
}

// Holding the instance lock beforehand makes Main see a running instance. It must show the German
// notice, return no form, write no .ZUV key and leave the 3D log empty.
TEST_F(ZimTest, SecondStartWarnsInGermanAndEndsWithoutWritingAnything) {
  std::unique_ptr<shellapi::InstanceLock> first;
  // `first` keeps the lock for the whole test; it is taken in the same folder Main is given below.
  ASSERT_EQ(shellapi::InstanceLock::Acquire("Zimview", &first, lockFolder), shellapi::InstanceLock::Result::Acquired);
  std::string shownText, shownTitle;
  int shownIcon = 0;
  // The handler serves the next message box in the script. It records text, title and icon, and
  // answers OK so the modal box returns to Main.
  forms::ExpectForm<forms::MsgBoxForm>(script, [&](forms::MsgBoxForm& box) {
    shownText = box.Prompt();
    shownTitle = box.Caption();
    shownIcon = box.Icon();
    box.Answer(forms::vbOK);
  });
  zimview::MainOptions o;
  o.commandLine = "C:\\x.zuv";
  o.lockFolder = lockFolder;
  // Off, so this start writes no desktop association; only the registry side is checked.
  o.settings.DesktopAssociation = false;
  EXPECT_EQ(zimview::Main(o), nullptr);
  EXPECT_EQ(shownText, "Der 3D-Zimmerix ist bereits aktiv");
  EXPECT_EQ(shownTitle, "Programm bereits geladen");
  EXPECT_EQ(shownIcon, forms::vbExclamation);
  EXPECT_FALSE(KeyExists(CLS_Registry::HKEY_CLASSES_ROOT, ".ZUV"));
  EXPECT_TRUE(Fake3D::Log().empty());
}

// A store lock that another process keeps: the program says so and ends
// instead of waiting, and writes nothing.
TEST_F(ZimTest, ARegistryLockedElsewhereIsToldAndTheStartEnds) {
  // The store's lock file is the store path plus ".lock". flock locks belong to the open file
  // description, so this separate descriptor conflicts with the program's own lock even inside one
  // process.
  const std::string lockFile = winreg::StoreFile().string() + ".lock";
  const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // another open file: as another process holds it
  // A zero wait makes the program's lock check fail at once instead of waiting; the default is put
  // back before the test ends.
  winreg::SetLockWait(std::chrono::milliseconds(0));
  std::string shownText;
  forms::ExpectForm<forms::MsgBoxForm>(script, [&](forms::MsgBoxForm& box) {
    shownText = box.Prompt();
    box.Answer(forms::vbOK);
  });
  zimview::MainOptions o;
  o.lockFolder = lockFolder;
  o.settings.DesktopAssociation = false;
  EXPECT_EQ(zimview::Main(o), nullptr);
  EXPECT_EQ(shownText, zimview::kRegistryLockedText);
  winreg::HKEY probe = 0;
  // While the store lock is held elsewhere, a key creation fails with ERROR_LOCK_VIOLATION instead
  // of blocking.
  EXPECT_EQ(winreg::RegCreateKeyEx(winreg::HKEY_CURRENT_USER, "Software\\KEVOR\\Probe", 0, "", 0,
                                   winreg::KEY_ALL_ACCESS, nullptr, &probe, nullptr),
            winreg::ERROR_LOCK_VIOLATION);  // every change fails at once
  EXPECT_EQ(winreg::CheckStoreLock(), winreg::ERROR_LOCK_VIOLATION);
  ::close(held);
  // Closing the descriptor drops the flock, so the same check now succeeds.
  EXPECT_EQ(winreg::CheckStoreLock(), winreg::ERROR_SUCCESS);
  // Restored so later tests wait the normal time for the store lock.
  winreg::SetLockWait(winreg::kDefaultLockWait);
  EXPECT_FALSE(KeyExists(CLS_Registry::HKEY_CLASSES_ROOT, ".ZUV"));
  // Main returned no form here, so the instance is ended directly.
  zimview::EndInstance();
}

// With only the Suffixes key present beforehand, the start must fill the class, command, flag and
// protocol rows, add the mime mapping to Suffixes, and create no Viewers key, icon or print verb.
TEST_F(ZimTest, StartWritesTheAssociationAndTheEmoClass) {
  // Only the Suffixes key of the old browser exists.
  {
    CLS_Registry reg;
    reg.ClassKey(CLS_Registry::HKEY_CURRENT_USER);
    reg.SectionKey("Software\\Netscape\\Netscape Navigator\\Suffixes");
    reg.CreateKey();
  }
  Start();
  const std::string folder = zimview::AddBackslash(zimview::ProgramFolder());
  // The exe path and %1 are quoted separately. For example, folder "/opt/z/" gives
  // "\"/opt/z/ZIMVIEW.EXE\" \"%1\"".
  const std::string command = "\"" + folder + "ZIMVIEW.EXE\" \"%1\"";
  const int32_t HKCR = CLS_Registry::HKEY_CLASSES_ROOT, HKCU = CLS_Registry::HKEY_CURRENT_USER;
  const struct {
    int32_t root;
    const char* key;
    const char* name;
    Variant value;
  } rows[] = {
      {HKCR, ".ZUV", "", Variant("ZUV")},
      {HKCR, "ZUV", "", Variant("KEVOR 3D-Zimmerix")},
      {HKCR, "ZUV\\shell\\open", "", Variant("&Open")},
      {HKCR, "ZUV\\shell\\open\\command", "", Variant(command)},
      {HKCR, "ZUV", "BrowserFlags", Variant(int32_t(8))},
      {HKCR, "ZUV", "EditFlags", Variant(int32_t(0x10000))},
      {HKCR, "ZUV", "URL Protocol", Variant("")},
      {HKCR, "emo", "URL Protocol", Variant("")},
      {HKCR, "emo\\shell\\open\\command", "", Variant(command)},
      {HKCU, "Software\\Netscape\\Netscape Navigator\\Suffixes", "application/x-online-kavelo-emo", Variant("emo")},
  };
  for (const auto& r : rows) {
    const Variant v = Read(r.root, r.key, r.name);
    EXPECT_EQ(v.toString(), r.value.toString()) << r.key << " " << r.name;
    EXPECT_EQ(v.type(), r.value.type()) << r.key << " " << r.name;
  }
  EXPECT_FALSE(KeyExists(HKCU, "Software\\Netscape\\Netscape Navigator\\Viewers"));
  EXPECT_FALSE(KeyExists(HKCR, "ZUV\\DefaultIcon"));
  EXPECT_FALSE(KeyExists(HKCR, "ZUV\\shell\\print"));
}

// The association goes under the given data folder: a .desktop entry in applications and a mime
// package XML in mime/packages.
TEST_F(ZimTest, DesktopAssociationGoesIntoTheGivenDataFolder) {
  const auto data = base.path() / "xdg";
  ASSERT_TRUE(zimview::WriteDesktopAssociation(data));
  std::ifstream entry(data / "applications" / "kevor-zimview.desktop");
  std::string text((std::istreambuf_iterator<char>(entry)), {});
  EXPECT_NE(text.find("MimeType=application/x-kevor-zuv;x-scheme-handler/emo;"), std::string::npos);
  // Exec quotes the program path and passes %u, so both file paths and emo: URLs reach the
  // program.
  EXPECT_NE(text.find("Exec=\"" + shellapi::ProgramFile().string() + "\" %u"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(data / "mime" / "packages" / "kevor-zimview.xml"));
}

// Per the cases, a missing or empty file reads -1. Four bytes are taken as a little-endian int32:
// "\1\0\0\0" gives 1, and all 0xFF gives -1, the same as missing. A single byte "\1" also gives 1.
// Text is not rejected: its first four characters give 0x62726167.
TEST_F(ZimTest, LanguageFileCases) {
  const std::string file = zimview::LanguageFile();
  const struct {
    std::optional<std::string> bytes;
    int32_t read;
  } cases[] = {
      {std::nullopt, -1},
      {std::string(), -1},
      {std::string("\0\0\0\0", 4), 0},
      {std::string("\1\0\0\0", 4), 1},
      {std::string("\2\0\0\0", 4), 2},
      {std::string("\xFF\xFF\xFF\xFF", 4), -1},
      {std::string("\1", 1), 1},
      {std::string("garbage text\r\n"), 0x62726167},
  };
  for (const auto& c : cases) {
    // The file is deleted every round so no case sees the previous case's bytes.
    winfs::Kill(file);
    if (c.bytes) ASSERT_TRUE(winfs::WriteFileBytes(file, *c.bytes));
    // The byte count identifies the failing case; 99 marks the missing-file case.
    EXPECT_EQ(zimview::ReadLanguageSetting(), c.read) << (c.bytes ? c.bytes->size() : 99);
  }
  zimview::LanguageCode = 1;
  // With code 1 the file holds exactly four little-endian bytes, the same form the reader accepts.
  zimview::WriteLanguageSetting();
  EXPECT_EQ(*winfs::ReadFileBytes(file), std::string("\1\0\0\0", 4));
  EXPECT_EQ(zimview::VersionText(), "1.25");
}

// Either button accepts whatever option is selected. The result must land both in LanguageCode and
// in the language file.
TEST_F(ZimTest, LanguageDialogTakesTheSelectedOptionWithEitherButton) {
  const struct {
    bool pickEnglish;
    bool viaClose;
    int32_t code;
  } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 1}, {false, true, 0}};
  for (const auto& c : cases) {
    forms::ExpectForm<zimview::frmLanguage>(script, [&](zimview::frmLanguage& d) {
      // Starting from code 7, the dialog must preselect German.
      EXPECT_TRUE(d.Option1[0]->Value());  // "Deutsch": a code other than 1 is German
      if (c.pickEnglish) d.Option1[1]->SetValue(true);
      auto& button = c.viaClose ? d.Beenden : d.Command1;
      ASSERT_TRUE(button);
      RECT r;
      // The click is injected 3 pixels inside the button's top-left corner, press then release, so
      // the button's own click path runs rather than a handler called directly.
      win::GetWindowRect(button->hWnd(), &r);
      win::InjectMouseButton(win::MouseButton::Left, true, POINT{r.left + 3, r.top + 3});
      win::InjectMouseButton(win::MouseButton::Left, false, POINT{r.left + 3, r.top + 3});
    });
    // A code other than 0 or 1 shows it is overwritten by the choice, not left alone.
    zimview::LanguageCode = 7;
    zimview::ChooseLanguage();
    EXPECT_EQ(zimview::LanguageCode, c.code);
    EXPECT_EQ(zimview::ReadLanguageSetting(), c.code);
  }
}

// Start with -1 leaves no language file, so the dialog must come up before any visible top-level
// window titled "3D-Zimmerix" exists.
TEST_F(ZimTest, FirstStartWithoutLanguageFileAsksBeforeTheWindowShows) {
  bool windowShownMeanwhile = true;
  forms::ExpectForm<zimview::frmLanguage>(script, [&](zimview::frmLanguage& d) {
    windowShownMeanwhile = false;
    for (HWND h : win::GetChildWindows(0))
      if (win::IsWindowVisible(h) && h != d.hWnd() && win::GetWindowText(h) == "3D-Zimmerix") windowShownMeanwhile = true;
    d.Option1[1]->SetValue(true);
    // Hiding the dialog instead of pressing a button must still keep the English choice, seen in
    // the "FILE" menu caption and the file.
    d.Hide();
  });
  Start({}, -1);
  EXPECT_FALSE(windowShownMeanwhile);
  EXPECT_EQ(Bar(1).GetCaption(), "FILE");
  EXPECT_EQ(zimview::ReadLanguageSetting(), 1);
}

TEST_F(ZimTest, CommandLineOpensTheProjectAndNoStartPage) {
  // The padded, quoted line is cleaned to the path. The browser stays at about:blank, and the 3D
  // engine logs Start before LoadFile of that path.
  Start("  \"C:\\Meine Projekte\\Haus 1.ZUV\"  ");
  EXPECT_EQ(form->Browser->LocationURL(), "about:blank");
  const auto& log = Fake3D::Log();
  const auto start = std::find(log.begin(), log.end(), "Start");
  const auto load = std::find(log.begin(), log.end(), "LoadFile(C:\\Meine Projekte\\Haus 1.ZUV)");
  ASSERT_NE(start, log.end());
  ASSERT_NE(load, log.end());
  EXPECT_LT(start, load);
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_FALSE(form->Picture4->Visible());
  EXPECT_EQ(form->ProjectViewOpened, 1);
  // No page arrived: the browser never showed, so it drew nothing.
  EXPECT_FALSE(form->Browser->Visible());
}

// Closing the window (as FILE > Quit does) ends every loop of the program,
// also when it comes while the command line's project is still loading (a
// download waits and pumps meanwhile).
TEST_F(ZimTest, QuitDuringTheCommandLinesLoadEndsTheLoops) {
  bool quitInside = false;
  // The hook runs inside the load, sends WM_CLOSE to the active window, and records whether a quit
  // is already flagged before the load returns.
  Fake3D::OnLoadFile() = [&] {
    win::SendMessage(win::GetActiveWindow(), win::WM_CLOSE, 0, 0);
    quitInside = win::QuitRequested();
  };
  zimview::MainOptions o;
  // A language file is written first so no language dialog blocks this start.
  WriteLanguage(0);
  o.commandLine = "http://h/haus.zuv";
  o.lockFolder = lockFolder;
  o.settings.DesktopAssociation = false;
  form = zimview::Main(o);
  ASSERT_TRUE(form);
  EXPECT_TRUE(quitInside);
  // Main still returns the form, but it must be unloaded, and the close must have asked to save.
  EXPECT_FALSE(form->IsLoaded());
  const auto& log = Fake3D::Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "AskForSaving"), log.end());
}

TEST_F(ZimTest, OnlyQuotesOnTheCommandLineOpenNeitherProjectNorStartPage) {
  Start("\"\"");
  EXPECT_EQ(form->Browser->LocationURL(), "about:blank");
  // rfind with position 0 only matches at the start, so this checks that no log entry begins with
  // LoadFile.
  for (const auto& entry : Fake3D::Log()) EXPECT_EQ(entry.rfind("LoadFile", 0), std::string::npos) << entry;
}

TEST_F(ZimTest, EmptyCommandLineOpensThePortalStartPage) {
  Start("   ");
  // The start page is the portal address plus the module-200 query for this client, with a Referer
  // header. The window start runs once.
  EXPECT_EQ(form->Browser->LocationURL(), form->settings().PortalAddress + "/index.php4?modul=200&client=zimmerix");
  EXPECT_EQ(form->Browser->LastHeaders(), "Referer: zimmerix");
  EXPECT_EQ(form->WindowStarted, 1);
}

// The portal's engine comes with the first page: a start on a project
// loads none, a page to show does.
TEST_F(ZimTest, TheEngineIsLoadedWithTheFirstPageOnly) {
  Start("x.zuv");
  // Before any page is requested the lazy browser holds no engine.
  auto* lazy = dynamic_cast<webengine::LazyBrowser*>(form->Browser.get());
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->Engine(), nullptr);
  // A menu page request loads the engine and navigates to the module-201 page.
  form->Menu_Click(1, 1);
  ASSERT_NE(lazy->Engine(), nullptr);
  EXPECT_EQ(form->Browser->LocationURL(), form->settings().PortalAddress + "/index.php4?modul=201&pre=true&client=zimmerix");
}

// Without the engine's package the library does not load: the program
// starts, the portal says which package to install (in the language in
// use), and projects open.
TEST_F(ZimTest, WithoutTheEngineThePortalNamesThePackageAndProjectsOpen) {
  // Restore resets the engine library when the test leaves, including when an ASSERT returns early
  // inside the loop.
  struct Restore {
    ~Restore() { webengine::SetEngineLibraryForTests(""); }
  } restore;
  for (const int32_t language : {0, 1}) {
    SCOPED_TRACE(language);
    // A library name that does not exist makes the engine load fail for this start.
    webengine::SetEngineLibraryForTests("libkv_webengine_absent.so");
    Start({}, language);
    const std::string notice = form->Browser->Notice();
    EXPECT_NE(notice.find("libwebkit2gtk-4.1-0"), std::string::npos) << notice;
    EXPECT_NE(notice.find(language == 1 ? "please install" : "installieren"), std::string::npos) << notice;
    // The strip with the notice over the start picture.
    EXPECT_TRUE(form->Browser->Visible());
    EXPECT_TRUE(form->Picture4->Visible());
    EXPECT_EQ(form->PageMissing, true);
    // Another page: the same notice; a project opens in the view.
    form->Label2[2]->Click();
    EXPECT_EQ(form->Browser->Notice(), notice);
    // The log is cleared so its first entry must be this load.
    Fake3D::Log().clear();
    EXPECT_TRUE(form->LoadFile("http://p/haus.zuv"));
    EXPECT_EQ(Fake3D::Log().front(), "LoadFile(http://p/haus.zuv)");
    EXPECT_TRUE(form->KV3D->Visible());
    // The form is unloaded and the instance ended so the next language round starts as a fresh
    // first instance.
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

}  // namespace
}  // namespace zimtest
