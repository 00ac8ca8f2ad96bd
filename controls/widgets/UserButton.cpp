/*
 * Builds a catalogue tile from an image and a caption label on a white, pixel-scaled surface.
 * Clicks and mouse actions on either the surface or the caption become automation events, and the
 * tile tracks whether a button is held. The setters change the child controls and report
 * PropertyChanged. typeInfo maps dispatch ids onto these getters and setters and wraps each setter
 * in Try, so a failing conversion does not reach the caller. Design must run before any setter,
 * because the setters use Image1 and Label1 without checking them.
 */
#include "controls/widgets/UserButton.h"

#include "controls/widgets/UserButtonFit.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/Font.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using widgets::Try;

namespace {
// The caption's design box; it stays centred there whatever its text.
constexpr double kCaptionLeft = 32, kCaptionTop = 61, kCaptionWidth = 37, kCaptionHeight = 11;
}  // namespace

UserButton::UserButton() = default;
UserButton::~UserButton() = default;

void UserButton::Design() {
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetBackColor(kWhite);

  Image1 = std::make_shared<forms::Image>();
  Image1->SetEnabled(false);  // presses over the picture reach the tile
  Add(Image1, "Image1");
  // Placeholder box; SetPicture replaces it with the fitted position, whose top offset of 2
  // matches this one.
  Image1->Move(18, 2.0, 60, 60);

  Label1 = std::make_shared<forms::Label>();
  Label1->SetBackStyle(0);
  Label1->SetAlignment(2);
  Label1->SetFont(forms::Font::Create("Small Fonts", 6.75));
  Add(Label1, "Label1");
  Label1->Move(kCaptionLeft, kCaptionTop, kCaptionWidth, kCaptionHeight);
  // AutoSize is turned on after the design move and before the caption is set, so the label's
  // width follows the text and CentreCaption can read it.
  Label1->SetAutoSize(true);
  Label1->SetCaption("Button g");
  CentreCaption();

  // The surface's own events are forwarded here; the caption label gets its own connections below.
  Click.connectForSourceLife([this] { raiseEvent(evClick); });
  DblClick.connectForSourceLife([this] { raiseEvent(evDblClick); });
  MouseDown.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseDown, b, s, x, y); });
  MouseMove.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseMove, b, s, x, y); });
  MouseUp.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseUp, b, s, x, y); });
  // The caption reports its own coordinates and no double click.
  Label1->Click.connectForSourceLife([this] { raiseEvent(evClick); });
  Label1->MouseDown.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseDown, b, s, x, y); });
  Label1->MouseMove.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseMove, b, s, x, y); });
  Label1->MouseUp.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseUp, b, s, x, y); });
}

// Down sets and up clears the pressed flag before the event is raised, so a handler already sees
// the new state. Moves leave the flag alone, and Reset clears it from outside.
void UserButton::RaiseMouse(int event, int16_t& button, int16_t& shift, float& x, float& y) {
  if (event == evMouseDown) IsPressed = 1;
  if (event == evMouseUp) IsPressed = 0;
  raiseEvent(event, {Variant(button), Variant(shift), Variant(x), Variant(y)});
}

// Keeps the label's size and shifts it so its centre stays at 32 + 37 / 2 = 50.5. A 25-pixel
// caption moves to 38; a 45-pixel one moves to 28, left of the box.
void UserButton::CentreCaption() {
  const double w = Label1->Width();
  Label1->Move(kCaptionLeft + (kCaptionWidth - w) / 2, kCaptionTop);
}

// Getters check the child for null, so they answer with empty values even before Design has run.
std::string UserButton::GetCaption() const { return Label1 ? Label1->Caption() : std::string(); }

// The same text goes to the tooltip; c is moved only after the label has taken its copy.
void UserButton::SetCaption(std::string c) {
  Label1->SetCaption(c);
  Label1->SetToolTipText(std::move(c));
  CentreCaption();
  PropertyChanged("Caption");
}

forms::PictureRef UserButton::GetPicture() const { return Image1 ? Image1->Picture() : nullptr; }

// Stretch is switched off first so the image control takes the picture's natural size, which
// FitTilePicture reads back. For 120 x 40 the fit gives 60 x 40, stretched, at (19, 12).
void UserButton::SetPicture(forms::PictureRef p) {
  Image1->SetStretch(false);
  Image1->SetPicture(std::move(p));
  const widgets::TileFit fit = widgets::FitTilePicture(Image1->Width(), Image1->Height());
  if (fit.stretch) Image1->SetStretch(true);
  Image1->Move(fit.left, fit.top, fit.width, fit.height);
  PropertyChanged("Picture");
}

uint32_t UserButton::GetForeColor() const { return Label1 ? Label1->ForeColor() : 0; }

void UserButton::SetForeColor(uint32_t c) {
  Label1->SetForeColor(c);
  PropertyChanged("ForeColor");
}

uint32_t UserButton::GetBackColor() const { return Surface().BackColor(); }

void UserButton::SetBackColor(uint32_t c) {
  Surface().SetBackColor(c);
  Surface().Refresh();
  PropertyChanged("BackColor");
}

// Overwrites any BackColor set earlier with white or the selection blue, and sends no
// PropertyChanged.
void UserButton::SetSelected(int16_t v) {
  selected_ = v;
  Surface().SetBackColor(v ? kSelectedBlue : kWhite);
  Surface().Refresh();
}

void UserButton::SetBorderStyle(int16_t v) {
  borderStyle_ = v;
  Surface().Cls();
  PropertyChanged("BorderStyle");
}

const automation::TypeInfo& UserButton::typeInfo() const {
  using B = UserButton;
  // Built once, on the first call, and shared by every tile.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("UserButton");
    automation::Members<B>(t)
        .prop(DispId::Caption, "Caption", [](B& b, Args&) { return Variant(b.GetCaption()); },
              [](B& b, Args&, const Variant& v) { Try([&] { b.SetCaption(v.toString()); }); })
        .propRef(DispId::Picture, "Picture", [](B& b, Args&) { return widgets::FromPicture(b.GetPicture()); },
                 [](B& b, Args&, const Variant& v) { Try([&] { b.SetPicture(widgets::ToPicture(v)); }); })
        .prop(DispId::hWnd, "hWnd", [](B& b, Args&) { return Variant(static_cast<int32_t>(b.hWnd())); })
        .prop(DispId::ForeColor, "ForeColor", [](B& b, Args&) { return widgets::FromColor(b.GetForeColor()); },
              [](B& b, Args&, const Variant& v) { Try([&] { b.SetForeColor(widgets::ToColor(v)); }); })
        .prop(DispId::BackColor, "BackColor", [](B& b, Args&) { return widgets::FromColor(b.GetBackColor()); },
              [](B& b, Args&, const Variant& v) { Try([&] { b.SetBackColor(widgets::ToColor(v)); }); })
        .prop(DispId::Selected, "Selected", [](B& b, Args&) { return Variant::boolean(b.GetSelected() != 0); },
              [](B& b, Args&, const Variant& v) { Try([&] { b.SetSelected(v.toBoolI2()); }); })
        .prop(DispId::BorderStyle, "BorderStyle", [](B& b, Args&) { return Variant(b.GetBorderStyle()); },
              [](B& b, Args&, const Variant& v) { Try([&] { b.SetBorderStyle(v.toI2()); }); })
        .method(DispId::Reset, "Reset", [](B& b, Args&) {
          // Clears only the pressed flag; the automation call gets an empty Variant back.
          b.Reset();
          return Variant();
        })
        .event(evClick, "Click")
        .event(evDblClick, "DblClick")
        .event(evMouseDown, "MouseDown", {"Button", "Shift", "X", "Y"})
        .event(evMouseMove, "MouseMove", {"Button", "Shift", "X", "Y"})
        .event(evMouseUp, "MouseUp", {"Button", "Shift", "X", "Y"});
    return t;
  }();
  return info;
}

}  // namespace kevor
