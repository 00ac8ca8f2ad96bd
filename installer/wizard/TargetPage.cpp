/*
 * Builds the wizard page where the person picks the links to create and the install folder, and
 * the modal dialog that picks that folder. DesignPage copies the link flags and InstallDir from
 * SetupState into the controls, and each check box writes its value straight back on click. The
 * Change button opens frmPath, whose Ok writes the chosen folder into both State().InstallDir and
 * the page's Text1. Command1_Click then checks that folder for length, for unusable characters and
 * for existence, offers to create it, and records the program group before it finishes the page.
 * Timer1 is paused around every modal box so that the page's keep-on-top timer does not raise the
 * page over the box.
 */
#include "installer/wizard/TargetPage.h"

#include <limits.h>

#include <algorithm>

#include <vector>

#include "controls/services/Mod_Global.h"
#include "installer/setup/SetupState.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/wizard/FormKit.h"
#include "installer/wizard/MessageBox.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"

namespace pkstub::wizard {

// The same text serves as the end of the window caption and as the subtitle under the title.
frm06::frm06() : WizardPage("Installationsverzeichnis und Verkn\xC3\xBCpfungen", "Installationsverzeichnis und Verkn\xC3\xBCpfungen") {}

void frm06::DesignPage() {
  SetupState& s = State();
  // Positions and sizes are in twips, the same units as the page frame's layout.
  MakeLabel(*this, "Label2", "Verk\xC3\xBCpfungen erstellen", 2520, 1050, 6000, 240, true, kDarkBlue);
  Check1 = Place<CheckBox>(*this, "Check1", 2250, 1335, 6390, 255);
  Check1->SetCaption("Programmgruppe anlegen (Startmen\xC3\xBC):");
  Combo1 = Place<forms::ComboBox>(*this, "Combo1", 2520, 1695, 6180, 330);
  Combo1->SetStyle(forms::vbComboDropdownList);
  Combo1->SetSorted(true);
  Check2 = Place<CheckBox>(*this, "Check2", 2250, 2205, 6390, 255);
  Check2->SetCaption("Desktop-Link anlegen");
  Check3 = Place<CheckBox>(*this, "Check3", 2250, 2520, 6390, 255);
  Check3->SetCaption("Verkn\xC3\xBCpfung in Schnellstart-Leiste");
  Label3 = MakeLabel(*this, "Label3", "Zielverzeichnis festlegen:", 2520, 3615, 6000, 240, true, kDarkBlue);
  Text1 = Place<forms::TextBox>(*this, "Text1", 2520, 3900, 6195, 315);
  Text1->SetLocked(true);
  Text1->SetBackColor(0x8000000F);
  Command4 = Button(*this, "Command4", "\xC3\x84ndern", 7500, 4275, 1215, 345, false);

  // When the profile offers no group links, the controls are disabled and CreateGroupLinks is
  // forced to 0, so a value left over in the state cannot make the install create them anyway.
  if (s.HasGroupLinks) {
    Check1->SetValue(s.CreateGroupLinks);
    FillCombo();
  } else {
    Check1->SetEnabled(false);
    Combo1->SetEnabled(false);
    Combo1->SetBackColor(0x8000000F);
    s.CreateGroupLinks = 0;
  }
  if (s.HasDesktopLinks) Check2->SetValue(s.CreateDesktopLinks);
  else {
    Check2->SetEnabled(false);
    s.CreateDesktopLinks = 0;
  }
  if (s.HasQuickLaunchLinks) Check3->SetValue(s.CreateQuickLaunchLinks);
  else {
    Check3->SetEnabled(false);
    s.CreateQuickLaunchLinks = 0;
  }
  // dirMode 0 or 1 lets the person choose the folder; from 2 on the folder controls are disabled
  // and hidden, and Command1_Click skips all folder checks.
  if (s.profile.dirMode <= 1) Text1->SetText(s.InstallDir);
  if (s.profile.dirMode >= 2) {
    Label3->SetEnabled(false);
    Text1->SetEnabled(false);
    Command4->SetVisible(false);
  }
  // Any nonzero check value, including the grayed value 2, is stored as 1.
  Check1->Click.connectForSourceLife([this] { State().CreateGroupLinks = Check1->Value() ? 1 : 0; });
  Check2->Click.connectForSourceLife([this] { State().CreateDesktopLinks = Check2->Value() ? 1 : 0; });
  Check3->Click.connectForSourceLife([this] { State().CreateQuickLaunchLinks = Check3->Value() ? 1 : 0; });
  // The focus moves to Text1 first and DoEvents runs before the modal dialog opens; Show(1) blocks
  // until frmPath hides itself, and only then is the dialog unloaded and the timer restarted.
  Command4->Click.connectForSourceLife([this] {
    Text1->SetFocus();
    win::DoEvents();
    Timer1.SetEnabled(false);
    auto dialog = std::make_shared<frmPath>(*this);
    dialog->Show(1);
    dialog->Unload();
    win::DoEvents();
    Timer1.SetEnabled(true);
  });
}

// The list is sorted, and duplicate names are skipped by searching the items before each add, so a
// folder name appears only once.
void frm06::FillCombo() {
  // The program groups that exist: the folders of the user's menu.
  for (const auto& e : winfs::ListFolder(winfs::ToWindows(winshell::ApplicationsFolder())))
    if (e.folder && Combo1->Items().Find(e.name) < 0) Combo1->AddItem(e.name);
  // The default group is added if no such folder exists and is always preselected; the same
  // literal is the fallback in Command1_Click, so the two must stay equal.
  const std::string group = "ZQB Tarnholm Zelbrix";
  if (Combo1->Items().Find(group) < 0) Combo1->AddItem(group);
  Combo1->SetText(group);
}

// The checks run in a fixed order: length, then characters, then existence. Each refusal shows a
// box and calls stay, which puts the focus back on the folder and restarts the timer, so the page
// stays open.
void frm06::Command1_Click() {
  SetupState& s = State();
  const std::string shown = ShownFolder(s.InstallDir);
  Timer1.SetEnabled(false);
  const auto stay = [this] {
    Text1->SetFocus();
    win::DoEvents();
    Timer1.SetEnabled(true);
  };
  // When dirMode is 2 or more, an empty string stands in for the result, so the check always
  // passes.
  if (const std::string why = s.profile.dirMode <= 1 ? InstallDirTooLong(s.InstallDir) : std::string(); !why.empty()) {
    Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf + "ist zu lang: " + why +
            kCrLf + kCrLf + "Bitte w\xC3\xA4hlen Sie ein k\xC3\xBCrzeres Verzeichnis.",
        kBoxWarning, "Verzeichnis nicht verwendbar");
    stay();
    return;
  }
  if (const std::string bad = s.profile.dirMode <= 1 ? UnusableInstallDir(s.InstallDir) : std::string(); !bad.empty()) {
    // A double quote never reaches the program: its command line drops them.
    const std::string why = bad == "'\"'"
                                ? ", das die Befehlszeile des Programms entfernt: das installierte Programm k\xC3\xB6nnte "
                                  "dort keine Projekte \xC3\xB6" "ffnen."
                                : ", mit dem der Desktop die installierten Programme nicht starten kann.";
    Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf + "(" +
            ShownFolder(winfs::Resolve(s.InstallDir).string()) + ")" + kCrLf + "enth\xC3\xA4lt das Zeichen " + bad +
            why + kCrLf + kCrLf +
            "Bitte w\xC3\xA4hlen Sie ein anderes Verzeichnis.",
        kBoxWarning, "Verzeichnis nicht verwendbar");
    stay();
    return;
  }
  if (s.profile.dirMode <= 1 && !winfs::FolderExists(s.InstallDir)) {
    const int answer = Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf +
                               "existiert noch nicht!" + kCrLf + kCrLf + "Soll dieses Verzeichnis jetzt angelegt werden?",
                           kBoxQuestion, "Verzeichnis anlegen");
    if (answer != kIdYes) {
      stay();
      return;
    }
    // What is made here goes again when the install does not begin.
    std::vector<std::string> made;
    for (std::string f = s.InstallDir; f.size() > 3 && !winfs::FolderExists(f); f = f.substr(0, f.rfind('\\')))
      made.push_back(f);
    kevor::Mod_Global::CreateDirTree(s.InstallDir);
    // The list must be built before CreateDirTree runs, because afterwards every level exists. It
    // is kept only when the whole tree was created.
    if (winfs::FolderExists(s.InstallDir)) s.MadeFolders.insert(s.MadeFolders.end(), made.begin(), made.end());
    if (!winfs::FolderExists(s.InstallDir)) {
      Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf +
              "konnte nicht angelegt werden!" + kCrLf + kCrLf +
              "Bitte \xC3\xBC" "berpr\xC3\xBC" "fen Sie den Syntax des gew\xC3\xBCnschten Verzeichnisnamens und Ihre "
              "Berechtigung, neue Verzeichnisse am angegeben Ort anlegen zu d\xC3\xBCrfen!",
          kBoxWarning, "Anlegen nicht m\xC3\xB6glich");
      stay();
      return;
    }
  }
  // A combo box with no text falls back to the default group.
  s.ProgmanGroup = Combo1->Text().empty() ? "ZQB Tarnholm Zelbrix" : Combo1->Text();
  Finish(kPageNext);
}

// First, each backslash-separated part is checked against NAME_MAX. Then the path that the setup's
// longest file would get below the folder is checked against PATH_MAX.
std::string InstallDirTooLong(std::string_view folder) {
  size_t start = 0;
  for (;;) {
    const size_t end = folder.find('\\', start);
    // On the last part, end is npos and substr takes the rest of the string. An empty part, as
    // between two backslashes, passes.
    const std::string_view part = folder.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.size() > NAME_MAX)
      return "ein Ordnername darf h\xC3\xB6" "chstens " + std::to_string(NAME_MAX) + " Zeichen haben, \"" +
             std::string(part.substr(0, 20)) + "\xE2\x80\xA6\" hat " + std::to_string(part.size()) + ".";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Room for the longest name the setup puts below the folder.
  size_t room = 0;
  for (const SetupComponent& c : State().profile.components)
    for (const SetupFileEntry& e : c.files) room = std::max(room, e.subFolder.size() + 1 + e.name.size() + 1);
  // The length is taken from the resolved path, not from the text as typed.
  const size_t length = winfs::Resolve(folder).string().size();
  // The test uses >= so that a terminating character still fits, which is why the message states
  // PATH_MAX - 1.
  if (length + room >= PATH_MAX)
    return "mit den Dateien des Programms darin w\xC3\xBCrde ein Pfad l\xC3\xA4nger als " +
           std::to_string(PATH_MAX - 1) + " Zeichen.";
  return {};
}

// Returns the first offending character of the resolved path, quoted for the message. Because c is
// unsigned, bytes from 0x80 up pass; only 0 to 31 and 127 count as control characters.
std::string UnusableInstallDir(std::string_view folder) {
  for (unsigned char c : winfs::Resolve(folder).string()) {
    if (c == '%') return "\"%\"";
    if (c == '"') return "'\"'";
    if (c == '\\') return "\"\\\"";
    if (c < 0x20 || c == 0x7F) return "mit dem Code " + std::to_string(c);
  }
  return {};
}

// The default fitInner makes 6330 x 4575 the inner size of the dialog.
frmPath::frmPath(frm06& page) : page_(page) { FixedDialog(*this, "Zielverzeichnis bestimmen", 6330, 4575); }

void frmPath::Design() {
  MakeLabel(*this, "lblPath", "Installationspfad:", 60, 75, 4000, 240);
  txtPath = Place<forms::TextBox>(*this, "txtPath", 45, 315, 6240, 288);
  // No limit here: a folder too long is refused with a message, never cut.
  MakeLabel(*this, "lblDrives", "Laufwerk und Verzeichnis:", 45, 705, 4000, 240);
  drvDrives = Place<forms::DriveListBox>(*this, "drvDrives", 30, 930, 4920, 330);
  dirDirs = Place<forms::DirListBox>(*this, "dirDirs", 30, 1305, 4920, 3210);
  cmdCancel = Button(*this, "cmdCancel", "&Abbrechen", 5070, 3705, 1215, 390, false);
  cmdOK = Button(*this, "cmdOK", "&Weiter", 5070, 4125, 1215, 390, false);
  // OK stays disabled until the path box holds non-blank text, through the Change handler below.
  cmdOK->SetEnabled(false);
  cmdOK->SetTabIndex(1);
  cmdCancel->SetTabIndex(2);
  SetDefaultButton(cmdOK);
  SetCancelButton(cmdCancel);
  txtPath->Change.connectForSourceLife([this] { cmdOK->SetEnabled(!text::Trim(txtPath->Text()).empty()); });
  dirDirs->Change.connectForSourceLife([this] { txtPath->SetText(dirDirs->Path()); });
  // The first two characters of the drive entry, such as "C:", become "C:\" as the directory
  // list's new path.
  drvDrives->Change.connectForSourceLife([this] { dirDirs->SetPath(AddBackslash(drvDrives->Drive().substr(0, 2))); });
  cmdOK->Click.connectForSourceLife([this] { Ok(); });
  cmdCancel->Click.connectForSourceLife([this] { Hide(); });
  // The drive is preselected from the first two characters. A bare drive like "C:" gets a
  // backslash, and a folder that does not exist yet makes the list fall back to "C:\". The text
  // box still shows the current value, fully selected, so that typing replaces it.
  Loaded.connectForSourceLife([this] {
    CenterOnScreen();
    std::string current = page_.Text1->Text();
    if (current.size() >= 2) drvDrives->SetDrive(current.substr(0, 2));
    std::string dir = current.size() < 3 ? current + "\\" : current;
    dirDirs->SetPath(winfs::FolderExists(dir) ? dir : "C:\\");
    txtPath->SetText(current);
    txtPath->SetSelStart(0);
    txtPath->SetSelLength(static_cast<int32_t>(current.size()));
  });
}

// A result of 3 characters or less, a drive root such as "D:" or "D:\", gets a fixed subfolder
// appended, so the install never targets a drive root itself. Cancel only hides the dialog and
// leaves the state as it was.
void frmPath::Ok() {
  std::string dir = text::Trim(txtPath->Text());
  if (text::Len(dir) <= 3) dir = AddBackslash(dir) + "KEVOR";
  State().InstallDir = dir;
  page_.Text1->SetText(dir);
  Hide();
}

}  // namespace pkstub::wizard
