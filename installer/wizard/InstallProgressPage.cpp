/*
 * Runs the install on a wizard page and, through the InstallPage overrides, gives the install
 * engine a place to do several things: show its stage, current item and status, ask about errors,
 * confirm an abort, change the background slide and close the page. Each load clears EngineBusy
 * and CancelRequested and starts Timer2. Its first tick, after 500 ms, switches the timer off and
 * calls BeginInstall and then InstallFiles with this page. The cancel button ends the page at once
 * only while EngineBusy is false, and otherwise just sets CancelRequested.
 */
#include "installer/wizard/InstallProgressPage.h"

#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "installer/wizard/ErrorDialog.h"
#include "installer/wizard/FormKit.h"
#include "installer/wizard/MessageBox.h"
#include "installer/wizard/StartWindows.h"
#include "platform/forms/Shape.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Val.h"
#include "platform/win/MessageLoop.h"

namespace pkstub::wizard {

frm07::frm07() : WizardPage("Programm installieren", "Programm installieren") {}

void frm07::DesignPage() {
  MakeLabel(*this, "Label2_1", "Setup-Verlauf:", 2295, 1110, 6000, 255, true)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label3_0", "Derzeitige Aktion:", 2295, 1500, 1350, 240);
  Stage = MakeLabel(*this, "Label4_0",
               "Erstelle Liste der zu installierenden Dateien und pr\xC3\xBC" "fe die Existenz \xC3\xA4lterer "
               "Programminstallationen...", 3675, 1500, 5085, 1100);
  MakeLabel(*this, "Label3_1", "Fortschritt:", 2295, 2670, 1350, 240);
  Item = MakeLabel(*this, "Label4_1", "   ", 3690, 2670, 5085, 1100);
  auto trough = Place<forms::Shape>(*this, "Shape3", 2235, 4935, 6450, 225);
  trough->SetBorderColor(0x808080);
  Status = MakeLabel(*this, "Status", "", 2265, 4935, 6390, 240, false, kDarkBlue);
  Status->SetFont(forms::Font::Create("Fixedsys", 9));
  Command1->SetEnabled(false);
  Command2->SetEnabled(false);
  Timer2.SetInterval(500);
  Timer2.SetEnabled(false);
  // The timer is switched off before the install starts, so the tick runs the install once per
  // load even though the timer keeps its interval.
  Timer2.TimerEvent().connectForSourceLife([this] {
    Timer2.SetEnabled(false);
    BeginInstall();
    InstallFiles(*this);
  });
  Loaded.connectForSourceLife([this] {
    EngineBusy = false;
    CancelRequested = false;
    Status->SetCaption("");
    Timer2.SetEnabled(true);
  });
}

void frm07::SetStage(const std::string& t) { Stage->SetCaption(t); }
void frm07::SetItem(const std::string& t) { Item->SetCaption(t); }
void frm07::SetStatus(const std::string& t) { Status->SetCaption(t); }
void frm07::EnableCancel(bool enabled) { Command3->SetEnabled(enabled); }

// Shows frmError modally with the text, then reads the answer from the dialog's Tag; Timer1 stays
// off while the dialog is up.
int32_t frm07::AskError(const std::string& text) {
  auto dialog = std::make_shared<frmError>();
  dialog->Load();
  dialog->ErrorLabel->SetCaption(text);
  Timer1.SetEnabled(false);
  dialog->Show(1);
  win::DoEvents();
  Timer1.SetEnabled(true);
  // A Tag that is not a number gives 0; a Tag of "2" gives 2.
  const int32_t mode = static_cast<int32_t>(text::Val(dialog->Tag()).value_or(0));
  dialog->Unload();
  return mode;
}

bool frm07::ConfirmAbort() {
  return Box("Sind Sie wirklich sicher, da\xC3\x9F Sie das Setup jetzt an dieser Stelle abbrechen m\xC3\xB6" "chten?",
             kBoxQuestion, "Setup beenden") == kIdYes;
}

void frm07::ShowSlide(const std::string& picturePath) {
  // Without a background window there is nowhere to show a slide.
  if (!Shared().back) return;
  // A picture that fails to load or has no handle leaves the shown one in place.
  if (auto picture = pictures::LoadPicture(picturePath); picture && picture->Handle())
    Shared().back->Image1->SetPicture(picture);
}

void frm07::End() {
  Command1->SetEnabled(false);
  Command2->SetEnabled(false);
  Command3->SetEnabled(false);
  Unload();
}

void frm07::Command3_Click() {
  Timer1.SetEnabled(false);
  const int answer = Box(std::string("Sie haben das Setup noch nicht vollst\xC3\xA4ndig abgeschlossen!") + kCrLf +
                             "Sind Sie wirklich sicher, da\xC3\x9F Sie die Installation jetzt abbrechen m\xC3\xB6" "chten?",
                         kBoxQuestion, "Vorzeitiger Abbruch");
  Timer1.SetEnabled(true);
  if (answer != kIdYes) return;
  CancelRequested = true;
  // With EngineBusy false the page ends here with kPageCancel; otherwise only the flag is set.
  // Answering No changes neither.
  if (!EngineBusy) Finish(kPageCancel);
}

}  // namespace pkstub::wizard
