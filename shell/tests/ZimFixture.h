// The main program on the headless window system: a private user base (the
// registry store, "lang.ini"), the control libraries, a recording stand-in
// for the 3D view, scripted answers to modal windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "controls/widgets/KVPicMenue.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Framework.h"
#include "platform/forms/MsgBox.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/gdi/Gdi.h"
#include "platform/net/ScriptedReader.h"
#include "platform/shell/InstanceLock.h"
#include "platform/shell/ProgramFolder.h"
#include "platform/win/Modal.h"
#include "platform/win/System.h"
#include "platform/win/WindowSystem.h"
#include "platform/webengine/testing/EngineDisplay.h"
#include "shell/ControlHost.h"
#include "shell/frmMain.h"
#include "shell/modLanguage.h"
#include "shell/modMain.h"

namespace win32 {
// Being in RECT's namespace, this is found by argument lookup, so googletest prints a failed RECT
// comparison as {left,top,right,bottom} instead of raw bytes.
inline void PrintTo(const RECT& r, std::ostream* os) { *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}"; }
}  // namespace win32

namespace zimtest {

using automation::Variant;
using namespace win32;

// Stands in for the 3D view: records every member the window uses, raises
// its events on request, and asks the save question when "changed".
class Fake3D final : public forms::UserControl {
 public:
  // Runs inside LoadFile, as a download's loop runs what the user does meanwhile.
  static std::function<void()>& OnLoadFile() {
    // Each setting is a function-local static shared by every Fake3D and every test; SetUp resets
    // them all, so no value carries over from one test to the next.
    static std::function<void()> hook;
    return hook;
  }
  // Holds "Name=value" for each property write, and "Name" or "Name(first argument)" for each
  // call.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  static bool& Changed() {
    static bool changed = false;
    return changed;
  }
  // LoadFile answers False: the project did not open.
  static bool& LoadFails() {
    static bool fails = false;
    return fails;
  }
  // AskForSaving answers False: the project was neither saved nor given up.
  static bool& KeepsProject() {
    static bool keeps = false;
    return keeps;
  }
  // What DownloadFile writes into its file (nothing: the download fails).
  static std::optional<std::string>& News() {
    static std::optional<std::string> news;
    return news;
  }
  // Runs inside DownloadFile, as a download's loop runs what happens meanwhile.
  static std::function<void()>& OnDownload() {
    static std::function<void()> hook;
    return hook;
  }
  // Numbered 1 to 4 in this order; the numbers must match the .event registrations below and the
  // values the tests pass to Raise.
  enum { evOnFileLoad = 1, evOnNewMapMode, evOnEnableMoveMode, evOnSwitchToPanorama };

  const automation::TypeInfo& typeInfo() const override {
    // Built once, on the first call, by an immediately invoked lambda, and then shared.
    static automation::TypeInfo info = [] {
      automation::TypeInfo t("KEVOR_3D", zimview::kKEVOR3DProgId);
      // Makes a setter that logs the property's name and the value's text; with no getter, every
      // property here can only be written.
      const auto put = [](const char* name) {
        return [name](Fake3D&, automation::Args&, const Variant& v) { Log().push_back(std::string(name) + "=" + v.toString()); };
      };
      // Logs the method's name, plus its first argument in parentheses when one is passed, and
      // returns an empty Variant.
      const auto call = [](const char* name) {
        return [name](Fake3D&, automation::Args& a) {
          Log().push_back(std::string(name) + (a.has(0) ? "(" + a.str(0) + ")" : ""));
          return Variant();
        };
      };
      automation::Members<Fake3D>(t)
          .prop(1, "AppPath", nullptr, put("AppPath"))
          .prop(2, "SetLanguage", nullptr, put("SetLanguage"))
          .prop(3, "ShowPanorama", nullptr, put("ShowPanorama"))
          .prop(4, "UseMap", nullptr, put("UseMap"))
          .prop(5, "WalkStep", nullptr, put("WalkStep"))
          .prop(6, "UseMapTransparent", nullptr, put("UseMapTransparent"))
          .method(10, "Start", call("Start"))
          .method(11, "Destroy", call("Destroy"))
          .method(12, "RenderAbort", call("RenderAbort"))
          .method(13, "LoadFile",
                  [call](Fake3D& f, automation::Args& a) {
                    // Logs first and only then runs the hook, so the hook sees the LoadFile entry
                    // while the load is still under way; the result is False only when LoadFails
                    // is set.
                    call("LoadFile")(f, a);
                    if (auto hook = OnLoadFile()) hook();
                    return Variant::boolean(!LoadFails());
                  })
          .method(15, "LoadURL",
                  [call](Fake3D& f, automation::Args& a) {
                    call("LoadURL")(f, a);
                    return Variant::boolean(!LoadFails());
                  })
          .method(16, "SaveAsPicture", call("SaveAsPicture"))
          .method(17, "SaveAsFile", call("SaveAsFile"))
          .method(18, "ShowEditLensField", call("ShowEditLensField"))
          .method(19, "ShowEditCamera", call("ShowEditCamera"))
          .method(20, "ShowEditRoom", call("ShowEditRoom"))
          .method(21, "ShowRenderer", call("ShowRenderer"))
          .method(22, "ShowEditLightAngle", call("ShowEditLightAngle"))
          .method(23, "ShowEditLightPower", call("ShowEditLightPower"))
          .method(24, "ShowEditLightColor", call("ShowEditLightColor"))
          .method(25, "ShowEditColor", call("ShowEditColor"))
          .method(26, "ShowEditTransparency", call("ShowEditTransparency"))
          .method(27, "ShowInsertTextur", call("ShowInsertTextur"))
          .method(28, "ShowInsertObject", call("ShowInsertObject"))
          .method(29, "UpdateTextures", call("UpdateTextures"))
          .method(30, "UpdateObjects", call("UpdateObjects"))
          .method(31, "ShowMessage", call("ShowMessage"))
          .method(32, "DownloadFile",
                  [](Fake3D&, automation::Args& a) {
                    // Logs the address (argument 0) and runs the hook; without News it returns -4
                    // and writes nothing, otherwise it writes News to the path in argument 1 and
                    // returns the byte count, e.g. 5 for "hello".
                    Log().push_back("DownloadFile(" + a.str(0) + ")");
                    if (auto hook = OnDownload()) hook();
                    if (!News()) return Variant(int32_t(-4));
                    winfs::WriteFileBytes(a.str(1), *News());
                    return Variant(static_cast<int32_t>(News()->size()));
                  })
          .method(14, "AskForSaving",
                  [](Fake3D&, automation::Args&) {
                    // The question is asked only when Changed is set, and a Yes logs SaveAsFile
                    // here; the return value depends only on KeepsProject, not on the answer.
                    Log().push_back("AskForSaving");
                    if (Changed() && forms::MsgBox("Sie haben das aktuelle Projekt ge\xC3\xA4ndert!", forms::vbYesNo + forms::vbQuestion) == forms::vbYes)
                      Log().push_back("SaveAsFile");
                    return Variant::boolean(!KeepsProject());
                  })
          .event(evOnFileLoad, "OnFileLoad", {"FileName"})
          .event(evOnNewMapMode, "OnNewMapMode", {"nMode"})
          .event(evOnEnableMoveMode, "OnEnableMoveMode", {"nEnabled"})
          .event(evOnSwitchToPanorama, "OnSwitchToPanorama", {"Index"});
      return t;
    }();
    return info;
  }
  // Wraps the single argument in an argument list and fires the event with that number.
  void Raise(int number, Variant arg) { raiseEvent(number, {std::move(arg)}); }
};

class ZimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The portal's engine runs only on the tests' own display (PortalTest).
    if (!webtest::EngineStarted()) unsetenv("DISPLAY");
    forms::ResetFramework();
    // Every modal window that no script expects is collected; TearDown requires the list to be
    // empty.
    win::SetUnexpectedModalHandler([this](const std::string& what) { unexpected.push_back(what); });
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    zimview::LoadControlLibraries();
    // Under the 3D view's ProgId, the form's view control gets a Fake3D instead.
    automation::ClassRegistry::instance().registerClass(zimview::kKEVOR3DProgId, "",
                                                        [] { return std::make_shared<Fake3D>(); });
    Fake3D::Log().clear();
    Fake3D::OnLoadFile() = nullptr;
    Fake3D::Changed() = false;
    Fake3D::KeepsProject() = false;
    Fake3D::LoadFails() = false;
    Fake3D::News().reset();
    Fake3D::OnDownload() = nullptr;
    zimview::LanguageCode = 0;
    // The lock folder lies inside the private user base, with owner-only permissions.
    lockFolder = base.path() / "run";
    std::filesystem::create_directory(lockFolder);
    std::filesystem::permissions(lockFolder, std::filesystem::perms::owner_all);
    script.install();
    // Addresses no test serves never answer (no lookups of invented hosts).
    net::SetReader(std::make_shared<net::ScriptedReader>());
  }
  void TearDown() override {
    // The form is unloaded before it is released, then the instance is ended and each global is
    // put back; every scripted answer must have been used.
    if (form && form->IsLoaded()) form->Unload();
    form.reset();
    zimview::EndInstance();
    forms::ResetFramework();
    net::SetReader(nullptr);
    forms::Font::SetFaceOverride("");
    automation::ClassRegistry::instance().unregisterClass(zimview::kKEVOR3DProgId);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  }

  static void WriteLanguage(int32_t code) {
    // The file holds the code's low byte followed by three zero bytes, e.g. 1 gives 01 00 00 00;
    // codes above 255 lose their upper bytes.
    const char b[4] = {static_cast<char>(code), 0, 0, 0};
    winfs::WriteFileBytes(zimview::LanguageFile(), std::string_view(b, 4));
  }

  // Starts the program as Main does, with a stored language.
  void Start(const std::string& commandLine = {}, int32_t language = 0) {
    // A negative language writes nothing, leaving the file as it was.
    if (language >= 0) WriteLanguage(language);
    zimview::MainOptions o;
    o.commandLine = commandLine;
    o.lockFolder = lockFolder;
    o.settings = settings;
    // Uses a copy of the fixture's settings, which a test may change before Start, with the
    // desktop association turned off.
    o.settings.DesktopAssociation = false;
    form = zimview::Main(o);
    // ASSERT inside a helper ends only Start itself; the calling test goes on running.
    ASSERT_TRUE(form && form->IsLoaded());
  }

  // Dereferences the cast at once, so n must name a KVM control that hosts a KVPicMenue.
  kevor::KVPicMenue& Bar(int n) { return *std::dynamic_pointer_cast<kevor::KVPicMenue>(form->KVM(n)->Object()); }
  Fake3D& View() { return *std::dynamic_pointer_cast<Fake3D>(form->KV3D->Object()); }
  static RECT Rect(const forms::Control& c) { return c.PixelRect(); }

  // Declared first, so it is built first and destroyed last, after the form and the lock folder
  // inside it.
  winfs::ScopedUserBase base;
  std::filesystem::path lockFolder;
  win::ScriptedResponder script;
  std::vector<std::string> unexpected;
  zimview::Settings settings;  // the program's settings at Start
  std::shared_ptr<zimview::frmMain> form;
};

}  // namespace zimtest
