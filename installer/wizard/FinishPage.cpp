#include "installer/wizard/FinishPage.h"

#include "installer/setup/SetupState.h"
#include "installer/wizard/FormKit.h"

namespace pkstub::wizard {

frm08::frm08() : WizardPage("Installation abschlie\xC3\x9F" "en", "Installation abschlie\xC3\x9F" "en") {}

void frm08::DesignPage() {
  MakeLabel(*this, "Label2_1", "Setup abgeschlossen", 2295, 1110, 6000, 255, true)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label4_0",
       "Die Installation wurde abgeschlossen und kann nun beendet werden. Wir bedanken uns f\xC3\xBCr Ihr Interesse "
       "an unseren Produkten und w\xC3\xBCnscht Ihnen viel Erfog beim Einsatz unserer Software.",
       2295, 1425, 5130, 630);
  MakeLabel(*this, "Label4_3",
            "Es wurde keine Desktop-Verkn\xC3\xBCpfung angelegt, weil Sie keinen Desktop-Ordner haben. Das Programm "
            "finden Sie im Anwendungsmen\xC3\xBC.",
            2295, 2250, 5130, 630)
      ->SetVisible(State().NoDesktopLink);
  ErrorTitle = MakeLabel(*this, "Label2_0", "Fehler anzeigen", 2280, 3045, 5130, 255, true, kDarkRed);
  ErrorTitle->SetFont(Arial(9, true));
  ErrorText = MakeLabel(*this, "Label4_2",
                   "Im Verlauf der Installation sind Fehler aufgetreten, die die Funktionalit\xC3\xA4t der Software "
                   "einschr\xC3\xA4nken bzw. eine ordnungsgem\xC3\xA4\xC3\x9F" "e Inbetriebnahme u.U. unm\xC3\xB6glich "
                   "machen.",
                   2280, 3300, 5130, 630, false, kDarkRed);
  // Files the person changed since an earlier install stay as they are.
  const auto& kept = State().KeptFiles;
  if (!kept.empty()) {
    std::string list = "Diese Dateien haben Sie seit der letzten Installation ge\xC3\xA4ndert; sie wurden nicht "
                       "ersetzt:";
    constexpr size_t kShown = 4;
    for (size_t i = 0; i < kept.size() && i < kShown; ++i) list += std::string(kCrLf) + ShownFolder(kept[i]);
    if (kept.size() > kShown) list += std::string(kCrLf) + "\xE2\x80\xA6 und " + std::to_string(kept.size() - kShown) + " weitere";
    MakeLabel(*this, "Label4_4", list, 2295, 4000, 6450, 1400)->SetUseMnemonic(false);
  }
  Command2->SetVisible(false);
  Command3->SetVisible(false);
  Command1->Move(7110, 5475, 1650, 390);
  Command1->SetCaption("&Beenden");
  const bool errors = State().ErrorMode == kErrorCollect && State().ErrorCount() > 0;
  ErrorTitle->SetVisible(errors);
  ErrorText->SetVisible(errors);
  if (errors) Command1->SetCaption("&Fehler anzeigen");
}

void frm08::Command1_Click() {
  if (State().profile.browserOffer == 1) {
    Timer1.SetEnabled(false);
    ZoneOffer();
    Timer1.SetEnabled(true);
  }
  Finish(kPageNext);
}

}  // namespace pkstub::wizard
