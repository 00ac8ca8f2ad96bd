/*
 * Builds two text pages of the wizard. frm01 shows the licence in a read-only box and enables Next
 * (Command1) only while its accept option is chosen. frmComment shows the setup profile's notes.
 */
#include "installer/wizard/LicencePages.h"

#include "installer/setup/SetupState.h"
#include "installer/wizard/FormKit.h"
#include "installer/wizard/Licence.h"
#include "platform/text/Strings.h"

namespace pkstub::wizard {

frm01::frm01() : WizardPage("Lizenzvereinbarung", "Lizenzvereinbarung", 5940) {}

void frm01::DesignPage() {
  Text3 = ReadOnlyText(*this, "Text3", 2160, 975, 6630, 3750);
  std::string licence = LicenceText();
  // The longer spellings are replaced before the bare name, so the last pass does not leave their
  // suffixes behind.
  licence = text::Replace(licence, "KEVOR GMBH", "ZQB");
  licence = text::Replace(licence, "KEVOR GmbH", "ZQB");
  licence = text::Replace(licence, "KEVOR", "ZQB");
  Text3->SetText(licence);
  Accept = Place<forms::OptionButton>(*this, "Option1_0", 2175, 4830, 5385, 195);
  Accept->SetCaption("Ich/wir akzeptieren diese Lizenzvereinbarung");
  Decline = Place<forms::OptionButton>(*this, "Option1_1", 2175, 5085, 5385, 195);
  Decline->SetCaption("Ich/wir erkennen diese Lizenzvereinbarung nicht an");
  Accept->Click.connectForSourceLife([this] { Command1->SetEnabled(true); });
  Decline->Click.connectForSourceLife([this] { Command1->SetEnabled(false); });
  // Next starts off until a choice is made; RunPageSequence presets the accept option and enables
  // Next when the person comes back after accepting.
  Command1->SetEnabled(false);
  Command2->SetEnabled(false);
}

frmComment::frmComment() : WizardPage("Hinweistext", "Wichtige Hinweise zur Installation", 5940) {}

void frmComment::DesignPage() {
  Text3 = ReadOnlyText(*this, "Text3", 2160, 975, 6630, 4275);
  Text3->SetText(State().profile.notes);
}

}  // namespace pkstub::wizard
