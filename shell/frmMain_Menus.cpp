// The main window's menu commands: title clicks and focus loss close the
// other lists; every item is one call into the 3D view, the browser or the
// shell.
#include <ctime>

#include "controls/widgets/KVPicMenue.h"
#include "platform/forms/MsgBox.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/shell/ProgramFolder.h"
#include "platform/shell/ShellExecute.h"
#include "shell/ControlHost.h"
#include "shell/ShellPictures.h"
#include "shell/frmMain.h"
#include "shell/modLanguage.h"
#include "shell/modPaths.h"

namespace zimview {

namespace {

using Bar = kevor::KVPicMenue::DispId;
using automation::Variant;

constexpr const char* kBrowserModeNotice = "Im Browsermodus ist diese Funktion nicht verf\xC3\xBCgbar!";

}  // namespace

// Bars 1 to 12 are wired in turn. A bar is skipped when it is missing, has no automation object,
// or is bar 7, whose events ConnectNews handles. A title click goes to KVM_Click with the bar's
// number, and an item choice goes to Menu_Click with the first event argument as the item index.
void frmMain::ConnectMenus() {
  for (int n = 1; n <= 12; ++n) {
    const auto& bar = KVM(n);
    if (!bar || !bar->Object() || n == 7) continue;
    bar->Object()->advise([this, n](int event, std::vector<Variant>& args) {
      if (event == kevor::KVPicMenue::evClick) KVM_Click(n);
      if (event == kevor::KVPicMenue::evOnMenueClick && !args.empty()) {
        int32_t index = 0;
        // If the argument cannot be converted, index stays 0, which no bar's switch acts on.
        CarryOn([&] { index = args[0].toI4(); });
        Menu_Click(n, index);
      }
    });
    // Only bars 1 to 5 hide their list when they lose focus; Menu_Click hides bars 8 and 9 itself.
    if (n <= 5) bar->LostFocus.connectForSourceLife([this, n] { CallMethodId(KVM(n), Bar::MenueHide); });
  }
  // A click on the start picture does the same as the first FILE item and opens the portal.
  Picture4->Click.connectForSourceLife([this] { Menu_Click(1, 1); });
}

// keep 0 hides every list from 1 to last, since bar numbers start at 1.
void frmMain::HideListsExcept(int keep, int last) {
  for (int n = 1; n <= last; ++n)
    if (n != keep) CallMethodId(KVM(n), Bar::MenueHide);
}

// Bars 10 and above are not menu titles, so a click on them closes all lists of bars 1 to 9. A
// title click leaves its own list open. Bar 5 has no item list and opens the 3D view's insert
// dialog directly.
void frmMain::KVM_Click(int n) {
  if (n >= 10) {
    HideListsExcept(0, 9);
    return;
  }
  HideListsExcept(n, 9);
  if (n == 5) CallMethod(KV3D, "ShowInsertObject");
}

void frmMain::Menu_Click(int bar, int index) {
  // UPDATE and HELP & INFO have no focus-loss handling: the bar is made as
  // small as its title now, so its empty surface does not stay over the tool bar.
  if (bar == 8 || bar == 9) CallMethodId(KVM(bar), Bar::MenueHide);
  // Item indexes start at 1; for example bar 3, index 2 calls light[1], "ShowEditLightPower".
  // Indexes outside a table do nothing.
  switch (bar) {
    case 1: FileCommand(index); break;
    case 2: {
      static const char* const view[] = {"ShowEditLensField", "ShowEditCamera", "ShowEditRoom", "ShowRenderer"};
      if (index >= 1 && index <= 4) CallMethod(KV3D, view[index - 1]);
      break;
    }
    case 3: {
      static const char* const light[] = {"ShowEditLightAngle", "ShowEditLightPower", "ShowEditLightColor"};
      if (index >= 1 && index <= 3) CallMethod(KV3D, light[index - 1]);
      break;
    }
    case 4: {
      static const char* const material[] = {"ShowEditColor", "ShowEditTransparency", "ShowInsertTextur"};
      if (index >= 1 && index <= 3) CallMethod(KV3D, material[index - 1]);
      break;
    }
    case 8: HelpCommand(index); break;
    case 9:
      if (index == 1) CallMethod(KV3D, "UpdateTextures");
      if (index == 2) CallMethod(KV3D, "UpdateObjects");
      break;
    default: break;
  }
}

// Indexes follow the FILE item texts: 1 portal, 2 open file, 3 open address, 4 save picture, 5
// save project, 6 quit.
void frmMain::FileCommand(int index) {
  const auto viewShown = [this] { return KV3D && KV3D->Visible(); };
  switch (index) {
    case 1:
      ShowBrowserView();
      // The portal start page is loaded only on the first opening or when the page is missing;
      // otherwise the browser keeps what it shows.
      if (PortalOpened == 0 || PageMissing) NavigatePortal(PortalPage("modul=201&pre=true", nullptr));
      PortalOpened = 1;
      FocusPage();
      break;
    case 2:
    case 3: {
      Show3DView();
      // The 3D view is shown before loading. The panorama flag is on for any Combo4 entry but the
      // first, and the load call's result goes to AfterOpen.
      const Variant opened = CallMethod(KV3D, index == 2 ? "LoadFile" : "LoadURL");
      PutProp(KV3D, "ShowPanorama", Variant::boolean(Combo4->ListIndex() != 0));
      AfterOpen(opened);
      break;
    }
    case 4:
    case 5:
      // Saving needs the visible 3D view; in the browser view a notice box is shown instead.
      if (viewShown()) CallMethod(KV3D, index == 4 ? "SaveAsPicture" : "SaveAsFile");
      else CarryOn([] { forms::MsgBox(kBrowserModeNotice, forms::vbOKOnly, "KEVOR 3D-Zimmerix"); });
      break;
    case 6: CarryOn([&] { Unload(); }); break;
    default: break;
  }
}

void frmMain::HelpCommand(int index) {
  const bool en = English();
  switch (index) {
    case 1: {
      const std::string file = AddBackslash(ProgramFolder()) + (en ? "eng_zimview.pdf" : "zimview.pdf");
      const int64_t length = winfs::FileLen(file).value_or(0);
      // A help file that is shorter than 11 bytes, or whose length cannot be read (value_or(0)),
      // is reported as missing through the 3D view's message call rather than opened.
      if (length < 11) {
        const std::string text =
            en ? "The helpfile doesn't exist! Whether the file was deleted or the installation is incomplete. "
                 "Please contact the ZQB-Hotline."
               : "Die Hilfedatei ist nicht installiert! Entweder wurde diese Datei zwischenzeitlich gel\xC3\xB6scht "
                 "oder die Programminstallation ist unvollst\xC3\xA4ndig. Bitte wenden Sie sich an die ZQB-Hotline";
        CallMethod(KV3D, "ShowMessage",
                   {Variant(text), Variant(int32_t(48)),
                    Variant(en ? "Missing helpfile" : "Installation unvollst\xC3\xA4ndig")});
      } else {
        CarryOn([&] { shellapi::ShellExecute(0, "open", file, "", "1", 1); });
      }
      break;
    }
    case 2: CarryOn([&] { shellapi::ShellExecute(0, "open", settings_.HomepageAddress, "", "1", 1); }); break;
    case 3:
      // Form_Load runs again after the choice so that every text is set again in the chosen
      // language.
      CarryOn([] { ChooseLanguage(); });
      Form_Load();
      break;
    case 4:
      CallMethod(KV3D, "ShowMessage",
                 {Variant(AboutText()), Variant(int32_t(64)), Variant(English() ? "About" : "Info \xC3\xBC" "ber"),
                  Variant(automation::ObjectRef(ShellPictures::BarIcon()))});
      break;
    default: break;
  }
}

std::string frmMain::AboutText() const {
  const bool en = English();
  std::string text = en ? "ABOUT\r\n\r\n" : "INFO \xC3\x9C" "BER\r\n\r\n";
  text += en ? "Program:     \t3D-Zimmerix\r\n" : "Programm:    \t3D-Zimmerix\r\n";
  text += "Version:     \t" + VersionText() + "\r\n";
  // The date the program file was installed (written), when it can be read.
  const auto program = shellapi::ProgramFile();
  // The date line is left out when there is no program path, its time cannot be read, or the
  // conversion fails.
  if (!program.empty())
    if (const auto when = winfs::FileDateTime(winfs::ToWindows(program))) {
      const std::time_t t = std::chrono::system_clock::to_time_t(*when);
      std::tm local{};
      char date[16];
      // The date is written as day.month.year; the 10 characters and the terminator fit in the
      // 16-byte buffer.
      if (localtime_r(&t, &local) && std::strftime(date, sizeof date, "%d.%m.%Y", &local))
        text += std::string(en ? "Installed on:\t" : "Installiert am:\t") + date + "\r\n";
    }
  // The homepage line is last and gets no line break.
  text += "Homepage:    \t" + settings_.HomepageAddress;
  return text;
}

}  // namespace zimview
