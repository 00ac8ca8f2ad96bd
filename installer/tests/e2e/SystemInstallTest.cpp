// The system's installer from end to end: a person clicks through every
// page (input delivered as real mouse events to the windows they see) and
// the installed Zimview then opens the installed demo house.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "installer/setup/Components.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "installer/wizard/Sequence.h"
#include "platform/forms/CaptionControl.h"
#include "platform/forms/Framework.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/present/Backend.h"
#include "platform/present/Headless.h"
#include "platform/registry/Registry.h"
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
  winreg::SetStoreFile({});
  ASSERT_FALSE(HasFailure());

  // The installed program, started as the desktop would: its own process.
  const std::string base = root.path().string();
  const std::string registry = (root.path() / "registry").string();
  const std::string program = winfs::Resolve("C:\\KEVOR\\zimview.exe").string();
  const std::string project = winfs::Resolve("C:\\KEVOR\\Projekte\\DEMOHAUS.ZUV").string();
  const std::string shot = (root.path() / "installed-zimview.bmp").string();
  std::vector<std::string> args = {"python3", KV_SOURCE_DIR "/installer/tests/e2e/check_installed_zimview.py",
                                   base, registry, program, project, shot};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the installed Zimview's check failed";
}

}  // namespace
