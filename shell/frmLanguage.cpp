/*
 * Builds and runs the language dialog. The constructor sets the borderless window's look. Design
 * places the heading strip with its title label and close button, the German and English lines
 * with their flags and option buttons, and the Continue button, then centres the form. Both
 * buttons only hide the form, and EnglishChosen reports the choice. Design places are written in
 * twips and converted to pixels by Twips.
 */
#include "shell/frmLanguage.h"

#include "platform/forms/Font.h"
#include "platform/forms/Screen.h"
#include "platform/win/MessageLoop.h"
#include "shell/ControlHost.h"
#include "shell/ShellPictures.h"
#include "shell/modLanguage.h"

namespace zimview {

namespace {

// 15 twips per pixel: every design place is divided by this.
constexpr double kTwips = 15;
constexpr uint32_t kBack = 0x00E8E0E0;

// Converts left, top, width and height in twips to a pixel RECT, truncating each part separately:
// (3885, 15, 315, 315) gives left 259, top 1, right 280, bottom 22.
RECT Twips(double l, double t, double w, double h) {
  const int x = static_cast<int>(l / kTwips), y = static_cast<int>(t / kTwips);
  return RECT{x, y, x + static_cast<int>(w / kTwips), y + static_cast<int>(h / kTwips)};
}

// Subscribes to the control's events and runs the handler only for event 1. A missing extender or
// inner object leaves the button without a handler.
void OnClick(const forms::ExtenderRef& button, std::function<void()> handler) {
  if (!button || !button->Object()) return;
  button->Object()->advise([handler = std::move(handler)](int event, std::vector<automation::Variant>&) {
    if (event == 1) handler();  // Click
  });
}

}  // namespace

frmLanguage::frmLanguage() {
  SetBorderStyle(forms::vbBSNone);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  SetShowInTaskbar(false);
  SetScaleMode(forms::vbPixels);
  SetFont(forms::Font::Create("MS Sans Serif", 8.25));
  Surface().SetBackColor(kBack);
  Move(0, 0, 4275, 2340);
}

void frmLanguage::Design() {
  LoadControlLibraries();
  // Sets the pixel rectangle directly.
  const auto place = [](forms::Control& c, const RECT& r) { c.SetPixelRect(r); };

  Picture1 = Add<forms::PictureBox>("Picture1");
  Picture1->SetBorderStyle(0);
  Picture1->SetScaleMode(forms::vbPixels);
  Picture1->SetAlign(forms::vbAlignTop);
  place(*Picture1, Twips(0, 0, 4275, 375));
  Picture1->SetPicture(ShellPictures::LanguageHeading());

  Label2 = Picture1->Add<forms::Label>("Label2");
  Label2->SetBackStyle(0);
  Label2->SetFont(forms::Font::Create("Arial", 8.25, true));
  Label2->SetForeColor(0x00800000);
  place(*Label2, Twips(90, 75, 2775, 210));
  Label2->SetAutoSize(true);
  Label2->SetCaption("Sprache w\xC3\xA4hlen - Select language");
  // The window's title, as task bars and window lists show it, is the drawn one.
  SetCaption(Label2->Caption());

  automation::PropertyBag close;
  close.WriteProperty("backcolor", automation::Variant(int32_t(14737632)));
  close.WriteProperty("edgecolor", automation::Variant(int32_t(0)));
  close.WriteProperty("textmode", automation::Variant(int16_t(1)));
  close.WriteProperty("mousepointer", automation::Variant(int16_t(99)));
  close.WriteProperty("mouseicon", automation::Variant(automation::ObjectRef(ShellPictures::HandCursor())));
  close.WriteProperty("pictureup", automation::Variant(automation::ObjectRef(ShellPictures::CloseSymbol())));
  // Placed inside Picture1, so its rectangle is relative to the heading strip. PlaceControl
  // returns null when the button class is not registered, hence the check below.
  Beenden = PlaceControl(*Picture1, kHooverButtonProgId, "Beenden", Twips(3885, 15, 315, 315), &close);
  if (Beenden) Beenden->SetToolTipText("Programm beenden");

  const auto bold = forms::Font::Create("MS Sans Serif", 8.25, true);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetBackStyle(0);
  Label1->SetFont(bold);
  place(*Label1, Twips(225, 480, 4005, 270));
  Label1->SetCaption("Bitte w\xC3\xA4hlen Sie die gew\xC3\xBCnschte Sprache aus.");

  Image1 = Add<forms::Image>("Image1");
  place(*Image1, Twips(300, 795, 270, 180));
  Image1->SetPicture(ShellPictures::GermanFlag());

  // Both options are keyed 0 and 1 under the name "Option1"; EnglishChosen reads key 0.
  Option1[0] = Add(std::make_shared<forms::OptionButton>(), "Option1", 0);
  place(*Option1[0], Twips(660, 765, 1035, 285));
  Option1[0]->SetCaption("Deutsch");
  Option1[0]->SetBackColor(kBack);

  Label3 = Add<forms::Label>("Label3");
  Label3->SetBackStyle(0);
  Label3->SetFont(bold);
  place(*Label3, Twips(225, 1095, 3450, 285));
  Label3->SetCaption("Please select your preferred language.");

  Image2 = Add<forms::Image>("Image2");
  place(*Image2, Twips(315, 1425, 270, 180));
  Image2->SetPicture(ShellPictures::EnglishFlag());

  Option1[1] = Add(std::make_shared<forms::OptionButton>(), "Option1", 1);
  place(*Option1[1], Twips(690, 1380, 1050, 285));
  Option1[1]->SetCaption("English");
  Option1[1]->SetBackColor(kBack);
  // The language in use is preselected, so that Enter keeps it.
  Option1[English() ? 1 : 0]->SetValue(true);

  automation::PropertyBag next;
  next.WriteProperty("caption", automation::Variant("Weiter/Continue"));
  next.WriteProperty("edgecolor", automation::Variant(int32_t(0)));
  next.WriteProperty("disablededgecolor", automation::Variant(int32_t(0)));
  next.WriteProperty("textmode", automation::Variant(int16_t(1)));
  next.WriteProperty("pictureup", automation::Variant(automation::ObjectRef(ShellPictures::ContinueUp())));
  next.WriteProperty("pictureover", automation::Variant(automation::ObjectRef(ShellPictures::ContinueOver())));
  Command1 = PlaceControl(*this, kHooverButtonProgId, "Command1", Twips(1290, 1800, 1500, 375), &next);

  // The click events and the Enter and Escape keys call the same two handlers.
  OnClick(Command1, [this] { Command1_Click(); });
  OnClick(Beenden, [this] { Beenden_Click(); });
  // Enter continues from any field, Escape is the close symbol.
  if (Command1) SetDefaultButton(Command1, [this] { Command1_Click(); });
  if (Beenden) SetCancelButton(Beenden, [this] { Beenden_Click(); });
  // Design ends by centring the form, as a load handler would.
  Form_Load();
}

void frmLanguage::Form_Load() {
  // Centres the form from the screen and form sizes; a failure leaves it where the constructor
  // placed it.
  CarryOn([&] { Move((forms::ScreenWidth() - Width()) / 2, (forms::ScreenHeight() - Height()) / 2); });
}

void frmLanguage::Command1_Click() {
  // Hiding ends the modal wait; DoEvents then processes pending window messages.
  CarryOn([&] { Hide(); });
  CarryOn([] { win::DoEvents(); });
}

// Closing only hides, like Continue; the shown code keeps no record of which button was used.
void frmLanguage::Beenden_Click() {
  CarryOn([&] { Hide(); });
}

// English means option 0 is not selected, so the answer is true when option 0 exists and is off. A
// missing option 0 or a null pointer gives false.
bool frmLanguage::EnglishChosen() const {
  const auto it = Option1.find(0);
  return it != Option1.end() && it->second && !it->second->Value();
}

}  // namespace zimview
