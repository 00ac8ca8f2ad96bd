/*
 * Builds the dialog for editing an object's size, height above the floor and rotation. Design lays
 * out five text boxes with their labels and two hover buttons, and maps every way out to Close or
 * Apply. Loaded then runs Form_Load, which centres the form and sets the captions in the current
 * language. Close and Apply differ only in the Tag they leave before hiding, so the host must read
 * Tag after the form is hidden.
 */
#include "controls/widgets/frmSize.h"

#include "controls/services/Mod_Global.h"
#include "platform/forms/Scale.h"

namespace kevor {

namespace {

// Every layout figure below is in twips and is divided by this to give pixels.
constexpr double kTwips = forms::kTwipsPerPixel;

// All boxes share the left 2385, width 1215 and height 315 twips; only the top differs, so the
// five rows line up in one column.
std::shared_ptr<forms::TextBox> Box(forms::Form& f, const char* name, double topTwips) {
  auto t = f.Add<forms::TextBox>(name);
  t->Move(2385 / kTwips, topTwips / kTwips, 1215 / kTwips, 315 / kTwips);
  return t;
}

// The default index -1 gives a single label; Label5 passes 0 and 1 so both share one name.
// AutoSize lets the caption set the width, so only the position is given.
std::shared_ptr<forms::Label> SideLabel(forms::Form& f, const char* name, double topTwips, int index = -1) {
  auto l = f.Add(std::make_shared<forms::Label>(), name, index);
  l->SetBackStyle(0);
  l->SetAutoSize(true);
  l->Move(120 / kTwips, topTwips / kTwips);
  return l;
}

}  // namespace

frmSize::frmSize() { DialogFrame::SetupForm(*this, 0xF0E0E0, 3705, 3255); }

void frmSize::Design() {
  frame.Build(*this, 3345, true);
  Text1 = Box(*this, "Text1", 540);
  Text2 = Box(*this, "Text2", 900);
  Text3 = Box(*this, "Text3", 1260);
  Text4 = Box(*this, "Text4", 1860);
  Text5 = Box(*this, "Text5", 2220);
  Label1 = SideLabel(*this, "Label1", 585);
  Label3 = SideLabel(*this, "Label3", 945);
  Label4 = SideLabel(*this, "Label4", 1305);
  Label5[0] = SideLabel(*this, "Label5", 1905, 0);
  Label5[1] = SideLabel(*this, "Label5", 2265, 1);

  HoverButtonDesign button;
  // One design serves both buttons: Bag() is taken after each caption change, so each button gets
  // its own caption.
  button.disabledEdgeColor = 0;
  button.caption = "Schließen";
  Command2 = PlaceHoverButton(*this, "Command2", 585 / kTwips, 2760 / kTwips, 1500 / kTwips, 375 / kTwips, button.Bag());
  button.caption = "Übernehmen";
  Command3 = PlaceHoverButton(*this, "Command3", 2115 / kTwips, 2760 / kTwips, 1500 / kTwips, 375 / kTwips, button.Bag());

  OnHoverClick(Command2, [this] { Close(); });
  OnHoverClick(Command3, [this] { Apply(); });
  // The frame's own close control, Escape and a key press on Command2 all lead to Close, so every
  // exit except Apply leaves Tag "0".
  OnHoverClick(frame.Beenden, [this] { Close(); });
  SetDefaultButton(Command3, [this] { Apply(); });
  SetCancelButton(Command2, [this] { Close(); });
  SetKeyPress(Command2, [this] { Close(); });
  // Captions are set at each load from the LanguageCode current then, not when the form is
  // designed.
  Loaded.connectForSourceLife([this] { Form_Load(); });
}

void frmSize::Form_Load() {
  DialogFrame::Centre(*this);
  // Only code 1 selects English; any other value keeps German.
  const bool en = Mod_Global::LanguageCode == 1;
  frame.Label2->SetCaption(en ? "Change object dimensions" : "Objektgröße verändern");
  // The window's title, as task bars and window lists show it, is the drawn one.
  SetCaption(frame.Label2->Caption());
  Label1->SetCaption(en ? "Width of object in cm:" : "Breite des Objektes in cm:");
  Label3->SetCaption(en ? "Depth of object in cm:" : "Tiefe des Objektes in cm:");
  Label4->SetCaption(en ? "Height of object in cm:" : "Höhe des Objektes in cm:");
  // These two have no English text.
  Label5[0]->SetCaption("Höhe über Etagenbeginn cm:");
  Label5[1]->SetCaption("Objektdrehung in Grad:");
  // In German the buttons keep the captions given in Design.
  if (en) {
    SetHoverCaption(Command2, "Close");
    SetHoverCaption(Command3, "Apply");
  }
}

void frmSize::Close() {
  SetTag("0");
  Hide();
}

void frmSize::Apply() {
  SetTag("1");
  Hide();
}

}  // namespace kevor
