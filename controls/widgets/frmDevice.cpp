/*
 * Shows a two-choice dialog, 3D hardware acceleration or software rendering, with the first choice
 * selected at start. The continue button and the frame's close button both hide the form.
 * Positions are given in twips and divided into pixels. Form_Load centres the form and sets
 * English texts when the language code is 1, German ones otherwise.
 */
#include "controls/widgets/frmDevice.h"

#include "controls/services/Mod_Global.h"
#include "platform/forms/Scale.h"
#include "platform/win/WindowSystem.h"

namespace kevor {

namespace {

constexpr double kTwips = forms::kTwipsPerPixel;
constexpr uint32_t kBack = 0xE8E0E0;

}  // namespace

frmDevice::frmDevice() { DialogFrame::SetupForm(*this, kBack, 4500, 1965); }

void frmDevice::Design() {
  frame.Build(*this, 4140, false);
  const double widths[2] = {4290, 4200}, tops[2] = {615, 975};
  for (int i = 0; i < 2; ++i) {
    auto o = Add(std::make_shared<forms::OptionButton>(), "Option1", i);
    o->SetFont(forms::Font::Create("Arial", 8.25, true));
    o->SetBackColor(kBack);
    o->Move(135 / kTwips, tops[i] / kTwips, widths[i] / kTwips, 270 / kTwips);
    Option1[i] = o;
  }
  Option1[0]->SetValue(true);

  HoverButtonDesign button;
  button.caption = "Weiter";
  button.disabledEdgeColor = 0;
  Command1 = PlaceHoverButton(*this, "Command1", 1470 / kTwips, 1485 / kTwips, 1500 / kTwips, 375 / kTwips,
                              button.Bag());

  OnHoverClick(Command1, [this] { Command1_Click(); });
  // No cancel: closing takes the selection as it stands.
  OnHoverClick(frame.Beenden, [this] { Hide(); });
  SetDefaultButton(Command1, [this] { Command1_Click(); });
  SetCancelButton(frame.Beenden, [this] { Hide(); });
  Loaded.connectForSourceLife([this] { Form_Load(); });
}

void frmDevice::Form_Load() {
  DialogFrame::Centre(*this);
  const bool en = Mod_Global::LanguageCode == 1;
  frame.Label2->SetCaption(en ? "Choose 3D options" : "3D-Optionen auswählen");
  // The window's title, as task bars and window lists show it, is the drawn one.
  SetCaption(frame.Label2->Caption());
  Option1[0]->SetCaption(en ? "3D Hardware acceleration" : "3D Hardwarebeschleunigung nutzen");
  Option1[1]->SetCaption(en ? "3D Software rendering (Safemode)" : "3D Software-Rendering (Kompatibilitätsmodus)");
  // Only the continue button needs a new caption here, because its German caption was set in
  // Design.
  if (en) SetHoverCaption(Command1, "Continue");
}

void frmDevice::Command1_Click() {
  // Pending window messages are processed right after hiding, before the click handler returns.
  Hide();
  win::DoEvents();
}

}  // namespace kevor
