// The system's installer from end to end: a person clicks through every
// page (input delivered as real mouse events to the windows they see), the
// installed Zimview then opens the installed demo house through its desktop
// entry with the build folder out of reach, and the uninstaller removes the
// install but keeps the user's files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controls/services/CLS_Registry.h"
#include "installer/setup/Components.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "installer/uninstall/Uninstaller.h"
#include "installer/wizard/Sequence.h"
#include "platform/forms/CaptionControl.h"
#include "platform/forms/Framework.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/present/Backend.h"
#include "platform/present/Headless.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Strings.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Styles.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"

extern char** environ;

namespace {

using namespace win32;

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& p) {
  const auto bytes = ReadFile(p);
  return {bytes.begin(), bytes.end()};
}

// Says yes to the one question and keeps what it is told.
struct AnswerYes final : kvuninst::UninstallUi {
  bool Confirm(const std::string&) override { return ++questions > 0; }
  void Tell(const std::string& text) override { told += text; }
  int questions = 0;
  std::string told;
};

// A person at the screen: every 100 ms looks for the next window of the
// script among the shown windows and clicks the named control in it once it
// can be clicked. Knows windows and controls only by their texts.
class Person {
 public:
  struct Step {
    std::string window;   // part of the window's caption
    std::string control;  // the control's text
  };
  explicit Person(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_ = win::SetTimer(0, 0, 100, [this](HWND, UINT, UINT, DWORD) { Tick(); });
  }
  ~Person() { win::KillTimer(0, timer_); }
  bool Done() const { return next_ == steps_.size(); }
  const std::vector<std::string>& Log() const { return log_; }

 private:
  // What the control shows: its caption (drawn by the control) or its text.
  static std::string Text(HWND c) {
    if (auto* control = dynamic_cast<forms::CaptionControl*>(forms::Control::FromHwnd(c))) return control->Caption();
    return win::GetWindowText(c);
  }
  static HWND Find(HWND parent, const std::string& text) {
    for (HWND c : win::GetChildWindows(parent)) {
      if (win::IsWindowVisible(c) && Text(c) == text) return c;
      if (HWND inner = Find(c, text)) return inner;
    }
    return 0;
  }
  void Tick() {
    if (Done()) return;
    if (++idle_ % 3000 == 0) {  // five minutes without a window to act on
      std::string shown;
      for (HWND w : win::GetChildWindows(0))
        if (win::IsWindowVisible(w)) {
          shown += " [" + win::GetWindowText(w) + ":";
          for (HWND c : win::GetChildWindows(w)) shown += " '" + Text(c) + "'" + std::to_string(win::IsWindowEnabled(c));
          shown += "]";
        }
      ADD_FAILURE() << "waiting for \"" << steps_[next_].window << "\"; shown:" << shown;
      win::PostQuitMessage(1);
      return;
    }
    if (idle_ < 3) return;  // the last click is delivered first
    const Step& step = steps_[next_];
    for (HWND w : win::GetChildWindows(0)) {
      if (!win::IsWindowVisible(w) || win::GetWindowText(w).find(step.window) == std::string::npos) continue;
      const HWND c = Find(w, step.control);
      if (!c || !win::IsWindowEnabled(w) || !win::IsWindowEnabled(c)) return;
      RECT r{};
      win::GetClientRect(c, &r);
      present::Click(c, r.right / 2, r.bottom / 2);
      log_.push_back(step.window + ": " + step.control);
      ++next_;
      idle_ = 0;
      return;
    }
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  int idle_ = 0;
  UINT timer_ = 0;
  std::vector<std::string> log_;
};

TEST(SystemInstaller, APersonInstallsTheSystemAndTheInstalledZimviewShowsTheDemoHouse) {
  winfs::ScopedUserBase root;
  const std::string savedAppData = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
  unsetenv("APPDATA");
  winreg::SetStoreFile(root.path() / "registry");
  auto clock = win::UseVirtualClock();
  forms::ResetFramework();
  pkstub::ResetState();
  const auto kit = ReadFile(KV_SETUPKIT_LIB);
  const auto zlibControl = ReadFile(KV_ZLIB_LIB);
  pkstub::SetHelperResources({kit, zlibControl, {}});
  present::StartBackend(present::BackendKind::HeadlessLive);

  int rc = -1;
  std::vector<std::string> errors;
  {
    Person person({
        {"Wichtiger Hinweis", "Die Installation beginnen"},
        {"Lizenzvereinbarung", "Ich/wir akzeptieren diese Lizenzvereinbarung"},
        {"Lizenzvereinbarung", " &Weiter"},
        {"Programmauswahl", " &Weiter"},
        {"Installationsverzeichnis", "\xC3\x84ndern"},
        {"Zielverzeichnis bestimmen", "&Abbrechen"},
        {"Installationsverzeichnis", " &Weiter"},
        {"Verzeichnis anlegen", "&Ja"},
        {"Installation abschlie\xC3\x9F" "en", "&Beenden"},
    });
    pkstub::wizard::FormsStartupUi ui;
    rc = pkstub::RunInstaller(winfs::ToWindows(KV_SYSTEM_INSTALLER), ui, [] { pkstub::wizard::RunPageSequence(); });
    pkstub::wizard::CloseSharedWindows();
    EXPECT_TRUE(person.Done()) << "the person got as far as: " << (person.Log().empty() ? "" : person.Log().back());
    errors = pkstub::State().ErrorList;
  }
  present::StopBackend();
  pkstub::SetHelperResources({});
  forms::ResetFramework();
  win::SetClock(nullptr);
  if (savedAppData.empty()) unsetenv("APPDATA");
  else setenv("APPDATA", savedAppData.c_str(), 1);

  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const char* f : {"C:\\KEVOR\\zimview.exe", "C:\\KEVOR\\Projekte\\DEMOHAUS.ZUV",
                        "C:\\KEVOR\\DATABASE\\OBJECTS\\MOEBEL\\TISCH.DMO", "C:\\KEVOR\\DATABASE\\TEXTURES\\HOLZ\\EICHE.BMP"})
    EXPECT_TRUE(winfs::FileExists(f)) << f;
  EXPECT_TRUE(winfs::FileExists(winfs::GetSystemDirectory() + "\\kevor_zm.ocx"));
  // Only what the programs read: the pictures are compiled in.
  EXPECT_FALSE(winfs::FolderExists("C:\\KEVOR\\Assets"));
  // The desktop knows the project type, the "emo:" handler and the icon from the install on.
  const auto data = winshell::ApplicationsFolder().parent_path();
  const std::string entry = ReadText(data / "applications" / "kevor-zimview.desktop");
  EXPECT_NE(entry.find("MimeType=application/x-kevor-zuv;x-scheme-handler/emo;"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Icon=kevor-zimview\n"), std::string::npos) << entry;
  EXPECT_NE(ReadText(data / "icons/hicolor/scalable/apps/kevor-zimview.svg").find("<svg"), std::string::npos);
  EXPECT_NE(ReadText(data / "mime/packages/kevor-zimview.xml").find("*.zuv"), std::string::npos);
  const std::string groupLink = pkstub::LinkFilePath("3D-Zimmerix", pkstub::kLinkGroup);
  EXPECT_NE(ReadText(winfs::Resolve(groupLink)).find("Icon=kevor-zimview\n"), std::string::npos) << groupLink;
  // The uninstall entry names the uninstaller, which is there.
  std::string uninstall;
  {
    kevor::CLS_Registry reg({"test.CLS_Registry", false});
    reg.ClassKey(kevor::CLS_Registry::HKEY_LOCAL_MACHINE);
    reg.SectionKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D");
    reg.ValueKey("UninstallString");
    uninstall = reg.Value().toString();
  }
  const size_t programEnd = uninstall.find('"', 1);
  ASSERT_TRUE(uninstall.size() > 2 && uninstall[0] == '"' && programEnd != std::string::npos) << uninstall;
  const std::string uninstaller = uninstall.substr(1, programEnd - 1);
  EXPECT_TRUE(winfs::FileExists(uninstaller)) << uninstaller;
  EXPECT_EQ(text::UCase(winfs::Resolve(uninstaller).filename().string()), "KVUNINST.EXE");
  winreg::SetStoreFile({});
  ASSERT_FALSE(HasFailure());

  // The installed program, started as the desktop would: its own process.
  const std::string base = root.path().string();
  const std::string registry = (root.path() / "registry").string();
  const std::string program = winfs::Resolve("C:\\KEVOR\\zimview.exe").string();
  const std::string project = winfs::Resolve("C:\\KEVOR\\Projekte\\DEMOHAUS.ZUV").string();
  const std::string shot = (root.path() / "installed-zimview.bmp").string();
  // Started through its desktop entry, with the build folder out of reach.
  const std::string desktopEntry = (data / "applications" / "kevor-zimview.desktop").string();
  std::vector<std::string> args = {"python3", KV_SOURCE_DIR "/installer/tests/e2e/check_installed_zimview.py",
                                   base,      registry, program, project, shot, desktopEntry, KV_BUILD_DIR};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the installed Zimview's check failed";

  // The uninstaller, as the uninstall entry starts it: the user's own project
  // and a catalogue file the user changed stay, with the folders holding them.
  winreg::SetStoreFile(root.path() / "registry");
  unsetenv("APPDATA");
  const std::string own = "C:\\KEVOR\\Projekte\\Mein Haus.ZUV";
  const std::string changed = "C:\\KEVOR\\DATABASE\\OBJECTS\\MOEBEL\\TISCH.DMO";
  ASSERT_TRUE(winfs::WriteFileBytes(own, "ZUV of the user"));
  {
    std::ofstream out(winfs::Resolve(changed), std::ios::app | std::ios::binary);
    out << "changed";
  }
  AnswerYes ui;
  const auto result = kvuninst::RunUninstaller(uninstall.substr(programEnd + 1), ui);
  if (savedAppData.empty()) unsetenv("APPDATA");
  else setenv("APPDATA", savedAppData.c_str(), 1);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(ui.questions, 1);
  for (const std::string& gone : {std::string("C:\\KEVOR\\zimview.exe"), std::string("C:\\KEVOR\\libkv_forms.so"),
                                  std::string("C:\\KEVOR\\Projekte\\DEMOHAUS.ZUV"), uninstaller,
                                  winfs::GetSystemDirectory() + "\\kevor_zm.ocx", groupLink})
    EXPECT_FALSE(winfs::FileExists(gone)) << gone;
  EXPECT_FALSE(winfs::FolderExists("C:\\KEVOR\\DATABASE\\TEXTURES"));
  EXPECT_FALSE(std::filesystem::exists(data / "applications" / "kevor-zimview.desktop"));
  EXPECT_FALSE(std::filesystem::exists(data / "icons/hicolor/scalable/apps/kevor-zimview.svg"));
  EXPECT_TRUE(winfs::FileExists(own));
  EXPECT_TRUE(winfs::FileExists(changed));
  auto told = [&](const std::string& what) { return ui.told.find(what) != std::string::npos; };
  EXPECT_TRUE(told("TISCH.DMO (seit der Installation ge\xC3\xA4ndert)")) << ui.told;
  EXPECT_TRUE(told("Projekte (der Ordner ist nicht leer)")) << ui.told;
  EXPECT_FALSE(told("zimview.exe")) << ui.told;
  // Nothing else stays: the installer's helper files, what the program wrote
  // beside itself, the store's backup with the removed rows.
  for (const std::string& gone : {winfs::GetSystemDirectory() + "\\sfx32.dll",
                                  winfs::GetSystemDirectory() + "\\czip.ocx", std::string("C:\\KEVOR\\lang.ini")})
    EXPECT_FALSE(winfs::FileExists(gone)) << gone;
  EXPECT_FALSE(std::filesystem::exists(root.path() / "registry.bak"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "cache")) << "the program's compose table";
  for (const auto& [rootKey, key] : std::vector<std::pair<int32_t, std::string>>{
           {kevor::CLS_Registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D"},
           {kevor::CLS_Registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zimview.exe"},
           {kevor::CLS_Registry::HKEY_LOCAL_MACHINE, "Software\\KEVOR\\Installer\\ZMX3D"},
           {kevor::CLS_Registry::HKEY_CLASSES_ROOT, "ZUV"},
           {kevor::CLS_Registry::HKEY_CLASSES_ROOT, ".ZUV"},
           {kevor::CLS_Registry::HKEY_CLASSES_ROOT, "ZLIBOCX2LibCtl.zlibIF"},
           {kevor::CLS_Registry::HKEY_CURRENT_USER, "Software\\KEVOR"},
           {kevor::CLS_Registry::HKEY_CLASSES_ROOT, "KV_ZMRT.TControl"},
           {kevor::CLS_Registry::HKEY_CLASSES_ROOT, "CLSID\\{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31}"}}) {
    kevor::CLS_Registry reg({"test.CLS_Registry", false});
    reg.ClassKey(rootKey);
    reg.SectionKey(key);
    EXPECT_FALSE(reg.KeyExists()) << key;
  }
  winreg::SetStoreFile({});
}

}  // namespace
