/*
 * Builds the last page from the SetupState: a headline and text for a complete or incomplete
 * install, notes, an error notice, and lists of missing files, failed registrations and kept
 * files, stacked downward through a running top. An incomplete install with a manifest gets an
 * "Entfernen" button, which rolls the install back through RemoveInstallAndTell and
 * kvuninst::RollBack. The main button offers the zone choice when the profile asks for it, then
 * finishes.
 */
#include "installer/wizard/FinishPage.h"

#include <string>
#include <vector>

#include "installer/setup/SetupState.h"
#include "installer/setup/TempFileName.h"
#include "installer/uninstall/Uninstaller.h"
#include "installer/wizard/MessageBox.h"
#include "installer/wizard/FormKit.h"

namespace pkstub::wizard {

frm08::frm08() : WizardPage("Installation abschlie\xC3\x9F" "en", "Installation abschlie\xC3\x9F" "en") {}

namespace {

// A heading line and up to `shown` names, then how many more there are.
std::string NameList(const std::string& heading, const std::vector<std::string>& names, size_t shown) {
  // Each name is shortened by ShownFolder. For example, five names with shown = 2 give the
  // heading, two names and "… und 3 weitere".
  std::string list = heading;
  for (size_t i = 0; i < names.size() && i < shown; ++i) list += std::string(kCrLf) + ShownFolder(names[i]);
  if (names.size() > shown)
    list += std::string(kCrLf) + "\xE2\x80\xA6 und " + std::to_string(names.size() - shown) + " weitere";
  return list;
}

}  // namespace

void frm08::DesignPage() {
  const SetupState& s = State();
  // Incomplete means files are missing or desktop registrations failed; kept files alone don't
  // make it so.
  const bool incomplete = !s.MissingFiles.empty() || !s.FailedRegistrations.empty();
  MakeLabel(*this, "Label2_1", incomplete ? "Setup unvollst\xC3\xA4ndig" : "Setup abgeschlossen", 2295, 1110, 6000,
            255, true, incomplete ? kDarkRed : 0)
      ->SetFont(Arial(9, true));
  // The text points to "Entfernen" only when a manifest path exists, the same condition that shows
  // the button below.
  MakeLabel(*this, "Label4_0",
            incomplete ? std::string(s.MissingFiles.empty()
                                         ? "Nicht alle Anmeldungen am Desktop gelangen: das Programm fehlt u.U. im "
                                           "Men\xC3\xBC oder \xC3\xB6" "ffnet keine Projekte per Doppelklick."
                                         : "Nicht alle Dateien konnten installiert werden: das Programm ist "
                                           "unvollst\xC3\xA4ndig und arbeitet so u.U. nicht.") +
                             " Beheben Sie die Ursache (siehe \"Fehler anzeigen\") und starten Sie das Setup "
                             "erneut" +
                             (s.ManifestPath.empty() ? "." : ", oder entfernen Sie das Installierte mit \"Entfernen\".")
                       : "Die Installation wurde abgeschlossen und kann nun beendet werden. Wir bedanken uns "
                         "f\xC3\xBCr Ihr Interesse an unseren Produkten und w\xC3\xBCnscht Ihnen viel Erfog beim "
                         "Einsatz unserer Software.",
            2295, 1425, 5130, incomplete ? 830 : 630);
  // The notes, the error notice and the lists follow one another below the text.
  double top = incomplete ? 2350 : 2250;
  std::vector<std::string> notes;
  if (s.NoDesktopLink)
    notes.push_back("Es wurde keine Desktop-Verkn\xC3\xBCpfung angelegt, weil Sie keinen Desktop-Ordner haben. Das "
                    "Programm finden Sie im Anwendungsmen\xC3\xBC.");
  for (const std::string& package : s.MissingPackages)
    notes.push_back("Das Webportal des Programms braucht das Debian-Paket " + package +
                    ", das auf diesem Computer fehlt. Installieren Sie es mit: sudo apt install " + package);
  // Each note gets its own label 700 twips below the last: Label4_3, then Label4_3_1 and so on, so
  // the names stay unique.
  for (size_t i = 0; i < notes.size(); ++i) {
    MakeLabel(*this, "Label4_3" + std::string(i ? "_" + std::to_string(i) : ""), notes[i], 2295, top, 5130, 630)
        ->SetUseMnemonic(false);
    top += 700;
  }
  ErrorTitle = MakeLabel(*this, "Label2_0", "Fehler anzeigen", 2280, top, 5130, 255, true, kDarkRed);
  ErrorTitle->SetFont(Arial(9, true));
  ErrorText = MakeLabel(*this, "Label4_2",
                   "Im Verlauf der Installation sind Fehler aufgetreten, die die Funktionalit\xC3\xA4t der Software "
                   "einschr\xC3\xA4nken bzw. eine ordnungsgem\xC3\xA4\xC3\x9F" "e Inbetriebnahme u.U. unm\xC3\xB6glich "
                   "machen.",
                   2280, top + 255, 5130, 630, false, kDarkRed);
  // Every error is offered at the end, whatever the person chose when it came.
  const bool errors = s.ErrorCount() > 0;
  ErrorTitle->SetVisible(errors);
  ErrorText->SetVisible(errors);
  // 955 twips makes room for the 255-twip title and the 630-twip text plus a gap.
  if (errors) top += 955;
  // What is missing, and the files the person changed since an earlier
  // install, which stay as they are.
  std::string lists;
  // The lists share the room below the text: fewer names each the more
  // lists there are (missing files and failed registrations come with the
  // error notice, one name each); the error list names them all.
  const int listed = !s.MissingFiles.empty() + !s.FailedRegistrations.empty() + !s.KeptFiles.empty();
  // Two or more lists give fewer names each. For example, missing files and failed registrations
  // together show one name each, missing files with kept files show two, and a single list shows
  // four.
  const size_t shown = listed >= 3 || (!s.MissingFiles.empty() && !s.FailedRegistrations.empty()) ? 1
                       : listed == 2                                                           ? 2
                                                                                               : 4;
  if (!s.MissingFiles.empty()) lists = NameList("Diese Dateien fehlen:", s.MissingFiles, shown);
  if (!s.FailedRegistrations.empty())
    lists += (lists.empty() ? "" : std::string(kCrLf)) +
             NameList("Diese Anmeldungen am Desktop sind fehlgeschlagen:", s.FailedRegistrations, shown);
  if (!s.KeptFiles.empty())
    lists += (lists.empty() ? "" : std::string(kCrLf)) +
             NameList("Diese Dateien haben Sie seit der letzten Installation ge\xC3\xA4ndert; sie wurden nicht "
                      "ersetzt:",
                      s.KeptFiles, shown);
  // The label reaches from the running top down to 5300 twips, so more notes leave less room for
  // the lists.
  if (!lists.empty()) MakeLabel(*this, "Label4_4", lists, 2295, top, 6450, 5300 - top)->SetUseMnemonic(false);
  // An incomplete install can be removed from here: nobody needs a shell
  // to get the space back.
  const bool removable = incomplete && !s.ManifestPath.empty();
  // Hidden unless the install is incomplete and a manifest is known.
  Command2->SetVisible(removable);
  if (removable) {
    Command2->SetCaption("&Entfernen");
    Command2->Move(5340, 5475, 1650, 390);
    Command2->SetEnabled(true);
  }
  Command3->SetVisible(false);
  Command1->Move(7110, 5475, 1650, 390);
  Command1->SetCaption(errors ? "&Fehler anzeigen" : "&Beenden");
}

void frm08::Command2_Click() {
  SetupState& s = State();
  Timer1.SetEnabled(false);
  const bool yes = Box("Alles, was dieses Setup bisher installiert hat, wird jetzt entfernt.", kBoxQuestion,
                       "Installation entfernen") == kIdYes;
  Timer1.SetEnabled(true);
  if (!yes) return;
  // The temporary folders are removed before the rollback runs.
  RemoveTempFolders();
  // The outcome is stored so that later steps can tell the incomplete install was removed.
  s.RemovedIncomplete = RemoveInstallAndTell(s.ManifestPath, "Die unvollst\xC3\xA4ndige Installation wurde entfernt.");
  // The wizard goes on whether the removal worked or not; the message box has already told which.
  Finish(kPageNext);
}

bool RemoveInstallAndTell(const std::string& manifest, const std::string& removed) {
  const kvuninst::UninstallResult r = kvuninst::RollBack(manifest);
  // started from RollBack decides between success and failure text and box style.
  std::string text = r.started ? removed : "Die Installation konnte nicht entfernt werden.";
  if (!r.kept.empty()) {
    text += std::string(kCrLf) + kCrLf + "Geblieben ist:";
    // At most six kept items are listed, with no count of the rest.
    for (size_t i = 0; i < r.kept.size() && i < 6; ++i) text += std::string(kCrLf) + r.kept[i];
  }
  Box(text, r.started ? kBoxInformation : kBoxWarning, "Installation entfernen");
  return r.started;
}

void frm08::Command1_Click() {
  // The timer is stopped while the zone offer is shown, and the page finishes either way.
  if (State().profile.browserOffer == 1) {
    Timer1.SetEnabled(false);
    ZoneOffer();
    Timer1.SetEnabled(true);
  }
  Finish(kPageNext);
}

}  // namespace pkstub::wizard
