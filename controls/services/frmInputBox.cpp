/*
 * Builds and drives a modal prompt with one text line, Close and Apply. Design places the controls
 * and wires clicks and keys, Form_Load centres it and switches captions to English for language
 * code 1, and each button stores its answer in Tag before hiding.
 */
#include "controls/services/frmInputBox.h"

#include "controls/services/Mod_Global.h"
#include "platform/forms/Scale.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

constexpr double kTwips = forms::kTwipsPerPixel;

HoverButtonDesign InputButton(const char* caption) {
  HoverButtonDesign d;
  d.caption = caption;
  d.disabledEdgeColor = 0;
  return d;
}

}  // namespace

// The form's back colour, then width and height in twips.
frmInputBox::frmInputBox() { DialogFrame::SetupForm(*this, 0xEAE0E0, 5790, 2160); }

void frmInputBox::Design() {
  frame.Build(*this, 5445, true);

  Label1 = Add<forms::Label>("Label1");
  Label1->SetBackStyle(0);
  Label1->SetWordWrap(true);
  // Layout figures are twips; dividing by kTwips gives the pixels the controls take.
  Label1->Move(90 / kTwips, 450 / kTwips, 4035 / kTwips, 945 / kTwips);

  Text1 = Add<forms::TextBox>("Text1");
  Text1->SetBackColor(0xFFFFFF);
  Text1->Move(75 / kTwips, 1305 / kTwips, 5640 / kTwips, 330 / kTwips);

  Command2 = PlaceHoverButton(*this, "Command2", 2700 / kTwips, 1725 / kTwips, 1500 / kTwips, 375 / kTwips,
                              InputButton("Schließen").Bag());
  Command3 = PlaceHoverButton(*this, "Command3", 4230 / kTwips, 1725 / kTwips, 1500 / kTwips, 375 / kTwips,
                              InputButton("Übernehmen").Bag());

  OnHoverClick(Command2, [this] { Command2_Click(); });
  OnHoverClick(Command3, [this] { Command3_Click(); });
  // The frame's close symbol answers like Close, so it also leaves Tag "0".
  OnHoverClick(frame.Beenden, [this] { Command2_Click(); });
  // Enter applies and Escape closes.
  SetDefaultButton(Command3, [this] { Command3_Click(); });
  SetCancelButton(Command2, [this] { Command2_Click(); });
  SetKeyPress(Command2, [this] { Command2_Click(); });
  // The text goes where the keys go once the box shows.
  Activate.connectForSourceLife([this] { Text1->SetFocus(); });
  Loaded.connectForSourceLife([this] { Form_Load(); });
}

void frmInputBox::Form_Load() {
  DialogFrame::Centre(*this);
  if (Mod_Global::LanguageCode == 1) {
    SetHoverCaption(Command2, "Close");
    SetHoverCaption(Command3, "Apply");
  }
}

void frmInputBox::Command2_Click() {
  SetTag("0");
  Hide();
}

void frmInputBox::Command3_Click() {
  // Text of blanks only trims to empty, so "   " gives "0" just like Close.
  SetTag(text::Trim(Text1->Text()).empty() ? "0" : "1");
  Hide();
}

}  // namespace kevor
