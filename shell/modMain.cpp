#include "shell/modMain.h"

#include "common/desktop/ProjectAssociation.h"
#include "controls/services/CLS_Registry.h"
#include "platform/forms/MsgBox.h"
#include "platform/present/StartupTrace.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopAssociation.h"
#include "platform/shell/InstanceLock.h"
#include "platform/shell/ProgramFolder.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "shell/ControlHost.h"
#include "shell/frmMain.h"
#include "shell/modPaths.h"

namespace zimview {

namespace {

using automation::Variant;
using kevor::CLS_Registry;

constexpr const char* kTitle = "KEVOR 3D-Zimmerix";
constexpr const char* kBrowserMime = "application/x-online-kavelo-emo";

std::unique_ptr<shellapi::InstanceLock>& Lock() {
  static std::unique_ptr<shellapi::InstanceLock> lock;
  return lock;
}

CLS_Registry Registry() { return CLS_Registry(CLS_Registry::Options{"Zimview.CLS_Registry", true}); }

void SetValue(CLS_Registry& reg, const char* name, int32_t type, Variant value) {
  reg.ValueKey(name);
  reg.ValueType(type);
  CarryOn([&] { reg.Value(value); });
}

}  // namespace

std::string CleanCommandLine(std::string_view raw) {
  std::string out;
  for (char c : text::Trim(raw))
    if (c != '"') out += c;
  return out;
}

std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

void WriteAssociation() {
  const std::string folder = AddBackslash(ProgramFolder());
  const std::string exe = folder + "ZIMVIEW.EXE";
  CLS_Registry reg = Registry();
  // One write for all rows, none when they are all there already.
  winreg::ChangeBatch batch;
  // Rows 1 to 4.
  CarryOn([&] { reg.CreateEXEAssociation(exe, "ZUV", kTitle, "ZUV", "&Open", false, "&Print", false, "&New", false, "", -1); });
  // Rows 5 to 7.
  reg.ClassKey(CLS_Registry::HKEY_CLASSES_ROOT);
  reg.SectionKey("ZUV");
  CarryOn([&] {
    if (!reg.KeyExists()) reg.CreateKey();
  });
  SetValue(reg, "BrowserFlags", 4, Variant(int16_t(8)));
  SetValue(reg, "EditFlags", 4, Variant(int32_t(0x10000)));
  SetValue(reg, "URL Protocol", 1, Variant(""));
  // "emo:" addresses open through a class of that name with the same command.
  std::string command;
  reg.SectionKey("ZUV\\shell\\open\\command");
  reg.ValueKey("");
  CarryOn([&] { command = reg.Value().toString(); });
  reg.SectionKey("emo");
  SetValue(reg, "", 1, Variant(std::string("URL:emo ") + kTitle));
  SetValue(reg, "URL Protocol", 1, Variant(""));
  reg.SectionKey("emo\\shell\\open\\command");
  if (!command.empty()) SetValue(reg, "", 1, Variant(command));
  // Rows 8 and 9, only for a browser that has its keys.
  reg.ClassKey(CLS_Registry::HKEY_CURRENT_USER);
  reg.SectionKey("Software\\Netscape\\Netscape Navigator\\Suffixes");
  if (reg.KeyExists()) SetValue(reg, kBrowserMime, 1, Variant("emo"));
  reg.SectionKey("Software\\Netscape\\Netscape Navigator\\Viewers");
  if (reg.KeyExists()) SetValue(reg, kBrowserMime, 1, Variant(folder + "zimview.exe"));
}

bool WriteDesktopAssociation(const std::filesystem::path& dataHome) {
  const auto a = kevor::ProjectAssociation(shellapi::ProgramFile());
  return !a.program.empty() && shellapi::WriteDesktopAssociation(a, dataHome);
}

std::shared_ptr<frmMain> Main(const MainOptions& options) {
  // One instance per user; a second start warns and ends.
  if (shellapi::InstanceLock::Acquire("Zimview", &Lock(), options.lockFolder) ==
      shellapi::InstanceLock::Result::HeldElsewhere) {
    CarryOn([] { forms::MsgBox("Der 3D-Zimmerix ist bereits aktiv", forms::vbExclamation, "Programm bereits geladen"); });
    return nullptr;
  }
  // A settings store that another process keeps locked would fail every
  // change after a wait, with no window shown: say so and end.
  if (winreg::CheckStoreLock() == winreg::ERROR_LOCK_VIOLATION) {
    CarryOn([] { forms::MsgBox(kRegistryLockedText, forms::vbCritical, "Einstellungen gesperrt"); });
    return nullptr;
  }
  forms::SetAppTitle(kTitle);
  // The project type's registry rows and, where wanted, the desktop's association.
  CarryOn([] { WriteAssociation(); });
  if (options.settings.DesktopAssociation) CarryOn([&] { WriteDesktopAssociation(options.desktopDataHome); });
  present::StartupTrace("association");
  // The project named on the command line, without its quotes.
  const std::string cleaned = CleanCommandLine(options.commandLine);
  // The main window, loaded and shown.
  auto form = std::make_shared<frmMain>(options.settings, options.commandLine);
  CarryOn([&] { form->Load(); });
  present::StartupTrace("loaded");
  if (!form->IsLoaded()) return form;
  // The program lives by its window: unloading it, also from inside the
  // loading of the command line's project, ends every loop (a handler of the
  // window's own that cancelled the unload keeps them).
  form->Unloading.connectForSourceLife([](int16_t& cancel) {
    if (!cancel) win::PostQuitMessage(0);
  });
  CarryOn([&] { form->Show(); });
  CarryOn([] { win::DoEvents(); });
  present::StartupTrace("shown");
  // Then the command line's project is opened.
  if (!cleaned.empty() && form->IsLoaded()) CarryOn([&] { form->LoadFile(cleaned); });
  return form;
}

void EndInstance() { Lock().reset(); }

}  // namespace zimview
