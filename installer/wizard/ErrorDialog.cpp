/*
 * Builds the dialog that asks how to go on after an install error. Its Tag holds the index of the
 * chosen option as text, and Weiter only hides the form, so whoever shows it reads Tag afterwards.
 * A read-only text box covering nearly the whole form is created hidden.
 */
#include "installer/wizard/ErrorDialog.h"

#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "installer/wizard/FormKit.h"
#include "platform/forms/Shape.h"

namespace pkstub::wizard {

frmError::frmError() { FixedDialog(*this, "M\xC3\xB6gliche Installationsprobleme", 7965, 5805); }

void frmError::Design() {
  // "0" matches Option1[0], which is set below, so Tag is right even when no option is clicked.
  SetTag("0");
  auto frame = Place<forms::Shape>(*this, "Shape1", 60, 60, 1560, 1665);
  frame->SetBorderColor(0xC00000);
  MakeLabel(*this, "Label1_0", "Fehler beim Durchf\xC3\xBChren des Setups:", 1785, 75, 6165, 255, true)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label1_1",
       "W\xC3\xA4hrend des Setups ist ein Fehler aufgetreten, der unter Umst\xC3\xA4nden dazu f\xC3\xBChren kann, "
       "da\xC3\x9F das zu installierende Programm bzw. die ausgew\xC3\xA4hlten Komponenten sp\xC3\xA4ter nicht "
       "ordnungsgem\xC3\xA4\xC3\x9F funktionieren k\xC3\xB6nnen:",
       1785, 345, 6165, 660);
  ErrorLabel = MakeLabel(*this, "ErrorLabel", "Fehler:", 1785, 1065, 6150, 1695, true, kDarkRed);
  MakeLabel(*this, "Label3", "Bitte wenden Sie sich bei Problemen und Fragen an die KEVOR Hotline!", 1785, 2790, 6150, 240, true);
  MakeLabel(*this, "Label4",
       std::string("Ihr pers\xC3\xB6nlicher Berater steht Ihnen unter ") + HotlineNumber +
           " zum normalen Telefontarif zur Verf\xC3\xBCgung!",
       1785, 3000, 6150, 480, true);
  MakeLabel(*this, "Label2", "Wie m\xC3\xB6" "chten Sie nun weiter vorgehen?", 1830, 3660, 6000, 240, true, kDarkBlue);
  const char* first = "Ich m\xC3\xB6" "chte diesen Fehler ignorieren und die Installation fortsetzen. Das";
  // The first two options share the same first line of text. Their second lines are the labels
  // Label1_3 and Label1_4, placed just below each option (3975 + 240, 4485 + 240). The third
  // option cancels.
  const char* captions[3] = {first, first, "Ich m\xC3\xB6" "chte die Installation jetzt abbrechen"};
  const double tops[3] = {3975, 4485, 5025};
  for (int i = 0; i < 3; ++i) {
    Option1[i] = Place<forms::OptionButton>(*this, "Option1_" + std::to_string(i), 1800, tops[i], 6100, 240);
    Option1[i]->SetCaption(captions[i]);
    // Clicking option i stores "i" in Tag: 0 and 1 go on, 2 cancels.
    Option1[i]->Click.connectForSourceLife([this, i] { SetTag(std::to_string(i)); });
  }
  Option1[0]->SetValue(true);
  MakeLabel(*this, "Label1_3", "Programm soll mich weiterhin detailliert \xC3\xBC" "ber Installationsprobleme informieren.",
       2050, 4215, 5900, 240);
  MakeLabel(*this, "Label1_4", "Weitere Probleme werden erst nach Abschlu\xC3\x9F des Setups angezeigt.", 2050, 4725, 5900, 240);
  Command1 = Button(*this, "Command1", " &Weiter", 6720, 5325, 1215, 390);
  // Hides rather than unloads, so Tag and the controls can still be read.
  Command1->Click.connectForSourceLife([this] { Hide(); });
  SetDefaultButton(Command1);
  // Spans almost the whole form; it stays hidden here and is meant for the list of errors.
  Text1 = ReadOnlyText(*this, "Text1", 30, 45, 7890, 5220);
  Text1->SetVisible(false);
  // The focus starts on the default button; the choices and the list follow.
  for (int i = 0; i < 3; ++i) Option1[i]->SetTabIndex(static_cast<int16_t>(1 + i));
  Text1->SetTabIndex(4);
  Loaded.connectForSourceLife([this] { CenterOnScreen(); });
}

}  // namespace pkstub::wizard
