/*
 * Builds and runs the framework's message box. The constructor fixes the dialog frame, the pixel
 * scale and the caption, and presets the answer to what closing the box gives. Design lays out the
 * label, an optional painted icon and one command button per choice; each button stores its result
 * through Answer and hides the form. MsgBox loads the form, shows it modally, reads Result and
 * unloads it, so a box closed without a button returns the preset close result.
 */
#include "platform/forms/MsgBox.h"

#include <algorithm>

namespace forms {

namespace {

std::string& Title() {
  static std::string title;
  return title;
}

struct Choice {
  const char* caption;
  int32_t result;
};

std::vector<Choice> ChoicesOf(int32_t buttons) {
  // The low three bits choose the button set; any value other than OK-Cancel or Yes-No shows OK
  // alone.
  switch (buttons & 7) {
    case vbOKCancel: return {{"OK", vbOK}, {"Abbrechen", vbMsgCancel}};
    case vbYesNo: return {{"&Ja", vbYes}, {"&Nein", vbNo}};
    default: return {{"OK", vbOK}};
  }
}

int32_t ClosedResult(int32_t buttons) {
  // Escape-cancels takes precedence over the button set: vbYesNo + vbMsgEscapeCancels gives
  // vbMsgCancel, while plain vbYesNo gives vbNo.
  if (buttons & vbMsgEscapeCancels) return vbMsgCancel;
  switch (buttons & 7) {
    case vbOKCancel: return vbMsgCancel;
    case vbYesNo: return vbNo;
    default: return vbOK;
  }
}

// Layout sizes in pixels, matching the vbPixels scale the constructor sets.
constexpr int kMargin = 12, kIcon = 32, kButtonW = 88, kButtonH = 24, kGap = 8;

}  // namespace

void SetAppTitle(std::string title) { Title() = std::move(title); }
const std::string& AppTitle() { return Title(); }

MsgBoxForm::MsgBoxForm(std::string prompt, int32_t buttons, std::string title)
    : prompt_(std::move(prompt)), buttons_(buttons), result_(ClosedResult(buttons)) {
  SetBorderStyle(vbFixedDialog);
  SetMinButton(false);
  SetMaxButton(false);
  SetShowInTaskbar(false);
  SetScaleMode(vbPixels);
  SetFont(Font::Create("MS Sans Serif", 8.25));
  // An empty title falls back to the program title from SetAppTitle.
  SetCaption(title.empty() ? AppTitle() : std::move(title));
}

void MsgBoxForm::Design() {
  const bool icon = Icon() != 0;
  text_ = Add<Label>("Label1");
  text_->SetBackStyle(0);
  text_->SetUseMnemonic(false);
  text_->SetAutoSize(true);
  text_->SetCaption(prompt_);
  // With an icon the text starts at 12 + 32 + 12 = 56, without one at 12.
  const int textLeft = kMargin + (icon ? kIcon + kMargin : 0);
  text_->Move(textLeft, kMargin);
  const auto choices = ChoicesOf(buttons_);
  const int textW = static_cast<int>(text_->Width()), textH = static_cast<int>(text_->Height());
  // Button widths plus the gaps between them: two buttons give 2 * 88 + 8 = 184.
  const int buttonsW = static_cast<int>(choices.size()) * kButtonW + static_cast<int>(choices.size() - 1) * kGap;
  // The widest of text, buttons with margins, and 240. A 100-pixel text without an icon gives
  // max(124, 208, 240) = 240.
  const int innerW = std::max({textLeft + textW + kMargin, buttonsW + 2 * kMargin, 240});
  const int bodyH = std::max(textH, icon ? kIcon : 0);
  const int buttonsTop = kMargin + bodyH + 2 * kMargin;
  // Centres the buttons: (240 - 184) / 2 = 28 in the two-button example.
  int x = (innerW - buttonsW) / 2;
  for (const auto& c : choices) {
    auto b = Add<CommandButton>(std::string("Command") + std::to_string(commands_.size() + 1));
    b->SetCaption(c.caption);
    b->Move(x, buttonsTop, kButtonW, kButtonH);
    const int32_t result = c.result;
    // The result is captured by value because choices is local to Design and does not outlive it.
    b->Click.connectForSourceLife([this, result] { Answer(result); });
    commands_.push_back(b);
    x += kButtonW + kGap;
  }
  // The first button is the default; with a single button the same button is also the cancel
  // button below.
  SetDefaultButton(commands_.front());
  // Escape answers as the close box does.
  SetCancelButton(commands_.back(), [this] { Answer(ClosedResult(buttons_)); });
  // Outer size: the client area plus the dialog frame and caption.
  const double frameW = Width() - ScaleWidth() * 15, frameH = Height() - ScaleHeight() * 15;
  Move(Left(), Top(), innerW * 15 + frameW, (buttonsTop + kButtonH + kMargin) * 15 + frameH);
  CenterOnScreen();
  Paint.connectForSourceLife([this] { PaintIcon(); });
}

void MsgBoxForm::PaintIcon() {
  if (!Icon()) return;
  auto& s = Surface();
  const double l = kMargin, t = kMargin, r = kMargin + kIcon - 1, b = kMargin + kIcon - 1;
  const uint32_t colour = Icon() == vbCritical ? 0x0000C0 : Icon() == vbExclamation ? 0x00C0FF : 0xC06000;
  s.Line(l, t, r, b, colour, LineBox::BoxFilled);
  s.Line(l, t, r, b, 0x000000, LineBox::Box);
  const char* mark = Icon() == vbCritical ? "X" : Icon() == vbExclamation ? "!" : Icon() == vbQuestion ? "?" : "i";
  s.SetForeColor(Icon() == vbExclamation ? 0x000000 : 0xFFFFFF);
  // Centres the mark in the 32-pixel square using its measured width and height.
  s.SetCurrentX(l + (kIcon - s.TextWidth(mark)) / 2);
  s.SetCurrentY(t + (kIcon - s.TextHeight(mark)) / 2);
  s.Print(mark, false);
}

void MsgBoxForm::Answer(int32_t result) {
  result_ = result;
  // Only hides, so the form is still loaded when MsgBox reads Result before unloading it.
  Hide();
}

int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
  auto box = std::make_shared<MsgBoxForm>(prompt, buttons, title);
  box->Load();
  box->Show(1);
  const int32_t result = box->Result();
  box->Unload();
  return result;
}

}  // namespace forms
