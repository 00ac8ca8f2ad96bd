/*
 * Drives the wizard from its start to its end. RunPageSequence steps through licence, notes,
 * components, target, install and finish. Each page runs through RunWizardPage, which shows it
 * modeless and pumps events until the page moves the shared PageResult away from pending.
 * ShowTargetPage derives the link flags and the default folder before deciding whether its page is
 * needed. ZoneOffer offers to change the internet zone values after first recording their earlier
 * values under the setup's key, and FormsStartupUi gives the start its boxes, notice, splash and
 * background.
 */
#include "installer/wizard/Sequence.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "installer/setup/Components.h"
#include "installer/setup/DriverPreparation.h"
#include "common/setup_archive/SafeNames.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/SystemPackages.h"
#include "installer/setup/TempFileName.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/setup/UnfinishedInstall.h"
#include "installer/uninstall/Uninstaller.h"
#include "installer/wizard/FormKit.h"
#include "installer/wizard/WizardForms.h"
#include "platform/forms/MousePointer.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/registry/Registry.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"

namespace pkstub::wizard {

namespace {

// Pointer value set while the setup works; 0 is set again when the splash or the shared windows
// close.
constexpr int16_t kHourglass = 11;

// Each zone value as it is before the offer changes it, under the setup's
// key. A value still allowed by an earlier offer keeps that offer's record.
void RecordZoneValues(winreg::HKEY zone, std::span<const char* const> names) {
  using namespace winreg;
  const std::string& id = State().profile.setupID;
  HKEY record = 0;
  // Nothing is recorded when the setup ID is not plain, since it becomes part of the key path, or
  // when the record key cannot be created or opened.
  if (!IsPlainSetupId(id) ||
      RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\KEVOR\\Installer\\" + id + "\\" + kZoneOfferRecord, 0, "", 0,
                     KEY_READ | KEY_WRITE, nullptr, &record, nullptr) != ERROR_SUCCESS)
    return;
  for (const char* n : names) {
    uint32_t type = REG_NONE, size = 0;
    std::vector<uint8_t> data;
    // The first query passes no buffer, only to learn the size; a value that does not exist is
    // recorded as REG_NONE with no data, which keeps the fact that it was absent.
    if (RegQueryValueEx(zone, n, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      data.resize(size);
      if (RegQueryValueEx(zone, n, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) continue;
      // The second read may report fewer bytes than the first, so the buffer is cut to what was
      // returned.
      data.resize(std::min<size_t>(size, data.size()));
    } else {
      type = REG_NONE;
    }
    const bool allowed = type == REG_DWORD && data == std::vector<uint8_t>(4, 0);
    uint32_t recordedSize = 0;
    // A value already at 0, the value ZoneOffer writes, keeps an existing record. If a first offer
    // recorded 3 and wrote 0, a second offer sees 0 and leaves the 3. Any other value that was
    // read overwrites the record.
    if (allowed && RegQueryValueEx(record, n, nullptr, nullptr, nullptr, &recordedSize) == ERROR_SUCCESS) continue;
    RegSetValueEx(record, n, 0, type, data.data(), static_cast<uint32_t>(data.size()));
  }
  RegCloseKey(record);
}

// Errors are joined with an empty line between them and none before the first, so "a" and "b"
// become "a", CRLF, CRLF, "b". The error dialog is reused with its options hidden and its text box
// brought to the front.
void ShowErrorList() {
  std::string joined;
  for (const auto& e : State().ErrorList) joined += (joined.empty() ? "" : std::string(kCrLf) + kCrLf) + e;
  auto dialog = std::make_shared<frmError>();
  dialog->Load();
  dialog->Command1->SetCaption("&Schlie\xC3\x9F" "en");
  dialog->Text1->SetText(joined);
  dialog->Text1->SetVisible(true);
  dialog->Text1->ZOrder(0);
  for (auto& o : dialog->Option1) o->SetVisible(false);
  dialog->Show(1);
  dialog->Unload();
}

// Function-local static, empty until SetPageShownHook fills it; an empty hook is skipped.
std::function<void(forms::Form&)>& PageShownHook() {
  static std::function<void(forms::Form&)> hook;
  return hook;
}

}  // namespace

void SetPageShownHook(std::function<void(forms::Form&)> hook) { PageShownHook() = std::move(hook); }

int32_t RunWizardPage(forms::Form& page, bool withWaitBox) {
  SetupState& s = State();
  if (withWaitBox) {
    Shared().wait = std::make_shared<frmState>();
    Shared().wait->Load();
    Shared().wait->Label2->SetCaption("Die Setup-Profile werden erstellt. Dieser Vorgang kann je nach Programmumfang "
                                      "einige Sekunden dauern...");
    Shared().wait->Show();
    forms::SetScreenMousePointer(kHourglass);
    win::DoEvents();
  }
  // PageResult is set to pending before the page shows, so a result left from the page before
  // cannot end the loop at once.
  s.PageResult = kPagePending;
  page.Show();
  if (PageShownHook()) PageShownHook()(page);
  // Waits for work between passes instead of spinning.
  while (s.PageResult == kPagePending && !win::QuitRequested())
    if (win::PumpOnce() == win::Wake::Starved) break;
  // A page left without a result, by a quit or by the pump starving, counts as cancelled.
  if (s.PageResult == kPagePending) s.PageResult = kPageCancel;
  // A page left by a quit (a logout, a kill) is still shown: unloaded here,
  // while it is whole, so that no event of its controls (a row losing the
  // focus) reaches a page that is being destroyed.
  if (page.IsLoaded()) page.Unload();
  const int32_t result = s.PageResult;
  // PageResult goes back to pending, so the next page starts without a result.
  s.PageResult = kPagePending;
  return result;
}

int32_t ShowTargetPage() {
  SetupState& s = State();
  const SetupProfile& p = s.profile;
  s.HasGroupLinks = s.HasDesktopLinks = s.HasQuickLaunchLinks = 0;
  int reasons = 0;
  // Components and files are counted from 1, and each loop stops at the smaller of the count and
  // the vector's size, so a count larger than the list reads nothing past its end.
  for (int32_t c = 1; c <= p.componentCount && static_cast<size_t>(c) <= p.components.size(); ++c) {
    const SetupComponent& comp = p.components[c - 1];
    if (!comp.selected) continue;
    for (int32_t f = 1; f <= comp.fileCount && static_cast<size_t>(f) <= comp.files.size(); ++f) {
      const SetupFileEntry& e = comp.files[f - 1];
      if (e.groupLink || e.desktopLink || e.quickLaunchLink) {
        ++reasons;
        if (e.groupLink) s.HasGroupLinks = 1;
        if (e.desktopLink) s.HasDesktopLinks = 1;
        if (e.quickLaunchLink) s.HasQuickLaunchLinks = 1;
      }
      // With dirMode 0 or 1, a file whose folder macro is $APPPATH in any letter case is also a
      // reason to show the page.
      if (p.dirMode <= 1 && text::UCase(e.dirMacro) == "$APPPATH") ++reasons;
    }
  }
  // The default is set only when no folder is chosen yet, so coming back to this step keeps the
  // earlier folder. With dirMode 1 and maker "X", the default is the ProgramFiles folder followed
  // by X.
  if (s.InstallDir.empty()) {
    switch (p.dirMode) {
      case 0: s.InstallDir = "C:\\" + p.maker; break;
      case 1: {
        const char* pf = std::getenv("ProgramFiles");
        s.InstallDir = AddBackslash(pf ? pf : "") + p.maker;
        break;
      }
      case 2: s.InstallDir = QueryWindowsDir(); break;
      default: s.InstallDir = QuerySystemDir(); break;
    }
  }
  // With no reason the page is skipped and counts as Next, as with dirMode 2 and no file asking
  // for a link.
  if (reasons == 0) return kPageNext;
  auto page = std::make_shared<frm06>();
  return RunWizardPage(*page, false);
}

void RunPageSequence() {
  enum Step { Licence, Notes, Components, Target, Install, Finish, End };
  Step step = Licence;
  SetupState& s = State();
  bool accepted = false;  // the licence, kept when the person comes back to it
  while (step != End) {
    int32_t r = kPageNext;
    // Next moves forward, Back moves to an earlier step and any other result ends the sequence.
    // Back from Notes and from Components both return to Licence, so the notes page is passed over
    // on the way back.
    switch (step) {
      case Licence: {
        auto page = std::make_shared<frm01>();
        page->Load();
        if (accepted && page->Accept) {
          page->Accept->SetValue(true);
          page->Command1->SetEnabled(true);
        }
        r = RunWizardPage(*page, false);
        accepted = r == kPageNext;
        step = r == kPageNext ? Notes : End;
        break;
      }
      case Notes: {
        // Without notes the page is skipped and r stays Next.
        if (!s.profile.notes.empty()) r = RunWizardPage(*std::make_shared<frmComment>(), false);
        step = r == kPageNext ? Components : r == kPageBack ? Licence : End;
        break;
      }
      case Components: {
        r = RunWizardPage(*std::make_shared<frm05>(), true);
        step = r == kPageNext ? Target : r == kPageBack ? Licence : End;
        break;
      }
      case Target: {
        r = ShowTargetPage();
        step = r == kPageNext ? Install : r == kPageBack ? Components : End;
        break;
      }
      case Install: {
        r = RunWizardPage(*std::make_shared<frm07>(), false);
        step = r == kPageNext ? Finish : r == kPageBack ? Target : End;
        // A cancelled install takes back what it wrote.
        if (step == End && !s.ManifestPath.empty()) {
          RemoveTempFolders();
          kvuninst::RollBack(s.ManifestPath);
        }
        // One that stopped before it began says so.
        if (step == End && !s.StoppedBecause.empty()) {
          Box(std::string("Es wurde nichts installiert.") + kCrLf + kCrLf + s.StoppedBecause, kBoxWarning,
              "Setup abgebrochen");
          s.ExitCode = 1;
        }
        break;
      }
      case Finish: {
        // The install is marked finished only when no file is missing and no registration failed.
        if (s.MissingFiles.empty() && s.FailedRegistrations.empty()) MarkFinished(s.ManifestPath);
        DriverPreparation prepared(s);  // the driver's shaders made while the page stands, and after
        s.MissingPackages = MissingPackages(ProgramPackages());
        // An install missing files is no success to whoever started the setup either.
        if (!s.MissingFiles.empty() || !s.FailedRegistrations.empty()) s.ExitCode = 1;
        // The finish page's result is not used, so r stays Next and the cancel rule below leaves
        // the exit code alone.
        RunWizardPage(*std::make_shared<frm08>(), false);
        // Once the install was removed from the page, its errors are past.
        if (s.ErrorCount() > 0 && !s.RemovedIncomplete) ShowErrorList();
        prepared.end();  // the setup ends with its page
        step = End;
        break;
      }
      case End: break;
    }
    // A cancelled setup is no success, as a cancelled notice is not.
    if (step == End && r == kPageCancel && s.ExitCode == 0) s.ExitCode = 1;
  }
  CloseSharedWindows();
}

void ZoneOffer() {
  using namespace winreg;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kInternetZoneKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  // Signed components, their download and scripting; components not marked
  // safe for scripting (1201) stay as they are.
  const char* const names[] = {"1405", "1200", "1001", "1400"};
  // Values that are missing or not DWORDs count as 0, and four 32-bit values summed in 64 bits
  // cannot overflow. A sum of 0 means every value read is 0, so nothing is asked; values 0, 0, 3,
  // 0 sum to 3 and bring the question.
  int64_t sum = 0;
  for (const char* n : names) {
    uint32_t v = 0, size = 4, type = 0;
    if (RegQueryValueEx(key, n, nullptr, &type, reinterpret_cast<uint8_t*>(&v), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
      sum += v;
  }
  if (sum == 0) {
    RegCloseKey(key);
    return;
  }
  const std::string text =
      std::string("Das Programm hat festgestellt, da\xC3\x9F die derzeitigen Interneteinstellungen die Ausf\xC3\xBChrung "
                  "von signierten und sicheren Plugins bzw. ActiveX-Komponenten in Ihrem Browser verhindern.") +
      kCrLf + kCrLf +
      "Auf Grund dieser Einstellungen ist es m\xC3\xB6glich, da\xC3\x9F nicht alle interaktiven WEB-Inhalte korrekt "
      "angezeigt werden (Interaktive 2D- und 3D-Komponenten)." + kCrLf + kCrLf +
      "Das Programm kann jetzt f\xC3\xBCr Sie ausgew\xC3\xA4hlte und ben\xC3\xB6tigte Einstellungen automatisch setzen:" +
      kCrLf + "\t\xE2\x80\xA2 Ausf\xC3\xBChren von signierten Plugins und ActiveX-Komponenten" + kCrLf +
      "\t\xE2\x80\xA2 Download von signierten Plugins und ActiveX-Komponenten" + kCrLf +
      "\t\xE2\x80\xA2 Scripting aktivieren (f\xC3\xBCr interaktive Inhalte ben\xC3\xB6tigt)" + kCrLf + kCrLf +
      "M\xC3\xB6" "chten Sie diese Anpassungen jetzt vornehmen lassen (empfohlen)?";
  if (Box(text, kBoxQuestion, "Einstellungen anpassen") == kIdYes) {
    // The old values are recorded before any of them is overwritten; otherwise the record would
    // hold the 0s written here.
    RecordZoneValues(key, names);
    const uint32_t allow = 0;
    for (const char* n : names) RegSetValueEx(key, n, 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&allow), 4);
    Box("Damit diese \xC3\x84nderungen jetzt wirksam werden, m\xC3\xBCssen nach Abschlu\xC3\x9F dieser Installation "
        "ggf. alle noch offenen Browserfenster geschlossen werden. Die neuen Einstellungen stehen dann beim "
        "n\xC3\xA4" "chsten Neustart des Browsers zur Verf\xC3\xBCgung.",
        kBoxInformation, "\xC3\x84nderungen gespeichert");
  } else {
    Box("Wir k\xC3\xB6nnen auf Grund der aktuellen Interneteinstellungen nicht gew\xC3\xA4hrleisten, da\xC3\x9F alle "
        "Internetangebote auf den von uns bereitgestellten Seiten korrekt angezeigt und ausgef\xC3\xBChrt werden.",
        kBoxWarning, "Eingeschr\xC3\xA4nkte Funktionalit\xC3\xA4t");
  }
  RegCloseKey(key);
}

void FormsStartupUi::Warn(const std::string& text, const std::string& title) { Box(text, kBoxWarning, title); }

bool FormsStartupUi::Intro() {
  auto intro = std::make_shared<frmIntro>();
  intro->Show(1);
  const bool begin = intro->begin;
  intro->Unload();
  return begin;
}

// The splash is made once and only raised on later calls, while the pointer is set on each call.
void FormsStartupUi::ShowSplash() {
  forms::SetScreenMousePointer(kHourglass);
  if (!Shared().splash) {
    Shared().splash = std::make_shared<frm00>();
    Shared().splash->Show();
  }
  Shared().splash->ZOrder(0);
}

void FormsStartupUi::CloseSplash() {
  if (Shared().splash) Shared().splash->Unload();
  Shared().splash.reset();
  forms::SetScreenMousePointer(0);
}

// The background is shown whether or not the picture loads; the result tells the caller which.
bool FormsStartupUi::ShowBackground(const std::string& path) {
  auto picture = pictures::LoadPicture(path);
  Shared().back = std::make_shared<frmBack>();
  Shared().back->Load();
  const bool loaded = picture && picture->Handle();
  if (loaded) Shared().back->Image1->SetPicture(picture);
  Shared().back->Show();
  return loaded;
}

void FormsStartupUi::OfferRemoval(const UnfinishedInstall& install) {
  if (Box("Eine fr\xC3\xBChere Installation von \"" + install.title + "\" wurde nicht abgeschlossen. Soll sie jetzt "
          "entfernt werden?" + std::string(kCrLf) + kCrLf + "Mit \"Nein\" bleibt sie, und dieses Setup kann sie "
          "vervollst\xC3\xA4ndigen.",
          kBoxQuestion, "Unvollst\xC3\xA4ndige Installation") == kIdYes)
    RemoveInstallAndTell(install.manifest, "Die unvollst\xC3\xA4ndige Installation wurde entfernt.");
}

void CloseSharedWindows() {
  if (Shared().back) Shared().back->Unload();
  if (Shared().splash) Shared().splash->Unload();
  if (Shared().wait) Shared().wait->Unload();
  // Resetting to an empty Windows drops the handles, so later Shared() calls find no window.
  Shared() = Windows{};
  forms::SetScreenMousePointer(0);
}

}  // namespace pkstub::wizard
