/*
 * Builds and runs a colour picker form. Its left part holds a fixed grid of 48 basic colours, the
 * caller's 16 custom colours and the buttons. A right part, reached only by widening the form,
 * holds a preview, red, green and blue boxes and an add button. The current colour lives in
 * current_ and is shown through show(), which writes the boxes and matches the basic grid. Typing
 * in the boxes goes back through rgbTyped. Run loads the form, shows it with the request's owner,
 * and returns answer_, which Confirm or Cancel fill in before hiding the form.
 */
#include "platform/commdlg/ColorDialog.h"

#include <charconv>

#include "platform/commdlg/CommDlg.h"
#include "platform/commdlg/Placing.h"
#include "platform/forms/Scale.h"
#include "platform/text/Strings.h"

namespace commdlg {

namespace {

// At the folded width, only controls that end at x 224 (8 + 216) fit. The right part starts at x
// 240 and ends at x 444 (240 + 204), so it becomes visible only at kOpenWidth.
constexpr int kFoldedWidth = 232;
constexpr int kOpenWidth = 452;
constexpr int kClientHeight = 300;

// Eight hues in five shades, then eight greys.
std::array<COLORREF, 48> MakeBasicColors() {
  struct Rgb {
    int r, g, b;
  };
  const Rgb hues[8] = {{255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 192, 0},
                       {0, 255, 255}, {0, 0, 255}, {128, 0, 255}, {255, 0, 255}};
  // Moves c toward a target by num/den using integer division; mix(128, 255, 1, 2) = 128 + 127 / 2
  // = 191.
  auto mix = [](int c, int toward, int num, int den) { return c + (toward - c) * num / den; };
  std::array<COLORREF, 48> out{};
  for (int col = 0; col < 8; ++col) {
    const Rgb h = hues[col];
    // The rows run: halfway to white, the pure hue, then 3/4, 1/2 and 1/4 of it. For hue
    // (255,128,0) this gives (255,191,127), (255,128,0), (191,96,0), (127,64,0) and (63,32,0).
    const Rgb shades[5] = {{mix(h.r, 255, 1, 2), mix(h.g, 255, 1, 2), mix(h.b, 255, 1, 2)},
                           h,
                           {h.r * 3 / 4, h.g * 3 / 4, h.b * 3 / 4},
                           {h.r / 2, h.g / 2, h.b / 2},
                           {h.r / 4, h.g / 4, h.b / 4}};
    // Row-major with 8 columns, so row 2, column 1 lands at index 17.
    for (int row = 0; row < 5; ++row)
      out[static_cast<size_t>(row * 8 + col)] = RGB(static_cast<BYTE>(shades[row].r), static_cast<BYTE>(shades[row].g),
                                                    static_cast<BYTE>(shades[row].b));
    // The greys fill the sixth row; column 3 gets 3 * 255 / 7 = 109, and column 7 gets pure white.
    const int grey = col * 255 / 7;
    out[static_cast<size_t>(40 + col)] = RGB(static_cast<BYTE>(grey), static_cast<BYTE>(grey), static_cast<BYTE>(grey));
  }
  return out;
}

// A typed colour part: a whole number from 0 to 255, blanks around it allowed.
std::optional<int> Part(const std::string& typed) {
  const std::string t = text::Trim(typed);
  int v = 0;
  // Rejects empty text, trailing characters such as "4x", and a leading "+" (from_chars does not
  // accept it). A parsed "-5" or "300" fails the range check instead.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || v < 0 || v > 255) return std::nullopt;
  return v;
}

}  // namespace

const std::array<COLORREF, 48>& BasicColors() {
  // Built once, on first use, and shared by the grid, show and PickBasic.
  static const std::array<COLORREF, 48> colors = MakeBasicColors();
  return colors;
}

ColorDialog::ColorDialog(ColorRequest request) : request_(std::move(request)) {
  SetupDialogForm(*this, Say("Colour", "Farbe"));
  // custom_ is a working copy; Cancel hands back request_.custom, so edits count only on Confirm.
  custom_ = request_.custom;
  // Without CC_RGBINIT the dialog starts on black.
  current_ = request_.preselect ? request_.initial & 0x00FFFFFFu : 0;
}

void ColorDialog::Design() {
  SetClientSize(*this, kFoldedWidth, kClientHeight);
  CenterOnScreen();

  PlaceLabel(*this, "BasicLabel", 8, 6, Say("Basic colours:", "Grundfarben:"));
  basic_ = PlaceControl(*this, std::make_shared<SwatchGrid>(8), "Basic", 8, 22, 216, 132);
  // Passes only the colour values; the grid and BasicColors() must stay in the same order, because
  // PickBasic maps grid indexes back through BasicColors().
  basic_->SetColors({BasicColors().begin(), BasicColors().end()});
  PlaceLabel(*this, "CustomLabel", 8, 160, Say("Custom colours:", "Eigene Farben:"));
  customGrid_ = PlaceControl(*this, std::make_shared<SwatchGrid>(8), "Custom", 8, 176, 216, 44);
  customGrid_->SetColors({custom_.begin(), custom_.end()});
  define_ = PlaceControl<forms::CommandButton>(*this, "Define", 8, 228, 216, 23);
  define_->SetCaption(Say("Define custom colours >>", "Eigene Farben definieren >>"));
  define_->SetEnabled(!request_.preventFullOpen);
  ok_ = PlaceControl<forms::CommandButton>(*this, "OK", 8, 264, 104, 25);
  ok_->SetCaption("OK");
  cancel_ = PlaceControl<forms::CommandButton>(*this, "Cancel", 120, 264, 104, 25);
  cancel_->SetCaption(Say("Cancel", "Abbrechen"));

  preview_ = PlaceControl<forms::PictureBox>(*this, "Preview", 240, 22, 204, 100);
  PlaceLabel(*this, "RedLabel", 240, 135, Say("Red:", "Rot:"));
  PlaceLabel(*this, "GreenLabel", 240, 163, Say("Green:", "Grün:"));
  PlaceLabel(*this, "BlueLabel", 240, 191, Say("Blue:", "Blau:"));
  red_ = PlaceControl<forms::TextBox>(*this, "Red", 290, 132, 60, 21);
  green_ = PlaceControl<forms::TextBox>(*this, "Green", 290, 160, 60, 21);
  blue_ = PlaceControl<forms::TextBox>(*this, "Blue", 290, 188, 60, 21);
  add_ = PlaceControl<forms::CommandButton>(*this, "Add", 240, 228, 204, 23);
  add_->SetCaption(Say("Add to custom colours", "Zu eigenen Farben hinzufügen"));

  basic_->SelectionChanged.connectForSourceLife([this](int i) { PickBasic(i); });
  customGrid_->SelectionChanged.connectForSourceLife([this](int i) { PickCustom(i); });
  define_->Click.connectForSourceLife([this] { Unfold(); });
  add_->Click.connectForSourceLife([this] { AddToCustom(); });
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
  ok_->Click.connectForSourceLife([this] { Confirm(); });
  cancel_->Click.connectForSourceLife([this] { Cancel(); });
  for (auto* box : {&red_, &green_, &blue_}) (*box)->Change.connectForSourceLife([this] { rgbTyped(); });

  // show needs red_, preview_ and basic_, so it must run after every control above exists.
  show(current_);
  if (request_.fullOpen) Unfold();
}

ColorAnswer ColorDialog::Run() {
  Load();
  // The current custom_ here still equals the caller's colours.
  if (!IsLoaded()) return ColorAnswer{Outcome::Failed, 0, custom_};
  Show(1, request_.owner);
  if (IsLoaded()) Unload();
  return answer_;
}

// Shows a colour as the current one: preview, the three parts and the
// basic swatch that holds it, if any.
void ColorDialog::show(COLORREF c) {
  // Clearing the top byte lets the colour compare equal to RGB() values in the basic table.
  current_ = c & 0x00FFFFFFu;
  // syncing_ makes rgbTyped return early for any Change these writes raise, so half-written boxes
  // are never read back.
  syncing_ = true;
  red_->SetText(std::to_string(GetRValue(current_)));
  green_->SetText(std::to_string(GetGValue(current_)));
  blue_->SetText(std::to_string(GetBValue(current_)));
  syncing_ = false;
  preview_->SetBackColor(current_);
  // Keeps the last index whose colour matches, or -1 when none matches.
  int match = -1;
  for (size_t i = 0; i < BasicColors().size(); ++i)
    if (BasicColors()[i] == current_) match = static_cast<int>(i);
  // Selects only on a difference, so a selection the grid already shows is not set again.
  if (basic_->Selected() != match) basic_->Select(match);
}

void ColorDialog::rgbTyped() {
  if (syncing_) return;
  const auto r = Part(red_->Text()), g = Part(green_->Text()), b = Part(blue_->Text());
  // Any box that is not a whole number from 0 to 255 leaves the colour as it was.
  if (!r || !g || !b) return;
  current_ = RGB(static_cast<BYTE>(*r), static_cast<BYTE>(*g), static_cast<BYTE>(*b));
  preview_->SetBackColor(current_);
}

void ColorDialog::PickBasic(int index) {
  if (index < 0 || index >= static_cast<int>(BasicColors().size())) return;
  // A basic pick clears the custom selection, so that only one grid shows a selection.
  customGrid_->Select(-1);
  show(BasicColors()[static_cast<size_t>(index)]);
}

void ColorDialog::PickCustom(int index) {
  if (index < 0 || index >= static_cast<int>(custom_.size())) return;
  customGrid_->Select(index);
  // Makes the next AddToCustom overwrite the slot just picked.
  nextCustom_ = index;
  show(custom_[static_cast<size_t>(index)]);
}

// Goes through the text boxes, so the colour changes only through their Change handlers and the
// same range checks.
void ColorDialog::SetRgb(int red, int green, int blue) {
  red_->SetText(std::to_string(red));
  green_->SetText(std::to_string(green));
  blue_->SetText(std::to_string(blue));
}

void ColorDialog::Unfold() {
  // This check also blocks direct calls when CC_PREVENTFULLOPEN was given.
  if (unfolded_ || request_.preventFullOpen) return;
  unfolded_ = true;
  define_->SetEnabled(false);
  SetClientSize(*this, kOpenWidth, kClientHeight);
  CenterOnScreen();
}

void ColorDialog::AddToCustom() {
  custom_[static_cast<size_t>(nextCustom_)] = current_;
  customGrid_->SetColor(nextCustom_, current_);
  // Cycles through the 16 slots, so after slot 15 the next add writes slot 0.
  nextCustom_ = (nextCustom_ + 1) % static_cast<int>(custom_.size());
}

void ColorDialog::Confirm() {
  // Records the answer Run returns, then hides the form.
  answer_ = ColorAnswer{Outcome::Confirmed, current_, custom_};
  Hide();
}

void ColorDialog::Cancel() {
  answer_ = ColorAnswer{Outcome::Cancelled, 0, request_.custom};
  Hide();
}

}  // namespace commdlg
