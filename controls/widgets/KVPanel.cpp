/*
 * Implements a vertical value slider inside a captioned panel frame, with a hidden colour scale
 * that can cover it. Design builds the child controls and wires their events. ReadProperties and
 * Resize hand the sizes, Value and Max to widgets::LayoutSlider and move every child to the
 * result. Drags, clicks on the scale, arrow and page keys and the wheel change Value, and a Change
 * event reports it. While the colour scale is shown, keys and the wheel do nothing, and a press on
 * the scale reports the picked colour through the same Change event.
 */
#include "controls/widgets/KVPanel.h"

#include <algorithm>
#include <cstdlib>

#include "controls/widgets/KVPanelSlider.h"
#include "controls/widgets/WidgetMath.h"
#include "controls/widgets/WidgetResources.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/Font.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/ScrollBar.h"
#include "platform/win/Messages.h"
#include "platform/pictures/PictureFiles.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using automation::ReadSetting;
using widgets::Try;

namespace {

constexpr uint32_t kHolderBack = 0x00404040;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr double kTrackWidth = 8;
constexpr double kLabelHeight = 14;

widgets::PanelFrameSpec Spec() {
  widgets::PanelFrameSpec s;
  s.captionGerman = "Farben";
  s.captionEnglish = "Colors";
  s.separatorGreyIndex = 11;
  s.separatorWhiteIndex = 10;
  return s;
}

// Sets a flag for the life of one drag step.
class BusyScope {
 public:
  // The flag is cleared on every exit from the scope, including the early return in DragStepAt;
  // HolderMove returns at once while it is set.
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

KVPanel::KVPanel() : frame_(*this, Spec()) {}
KVPanel::~KVPanel() = default;

// ---------------------------------------------------------------- lifecycle

void KVPanel::Design() {
  frame_.Build();
  Try([&] { HandPointer = pictures::LoadPictureFromBytes(widgets::resources::HandCursor()); });

  Holder = std::make_shared<forms::PictureBox>();
  Holder->SetBorderStyle(0);
  Holder->SetScaleMode(forms::vbPixels);
  Holder->SetBackColor(kHolderBack);
  Holder->SetMousePointer(forms::vbArrow);
  Holder->SetMouseIcon(HandPointer);
  Holder->SetFont(forms::Font::Create("MS Sans Serif", 8.25));
  Try([&] { Holder->SetPicture(pictures::LoadPictureFromBytes(widgets::resources::HolderTexture())); });
  Add(Holder, "Holder");
  // This first geometry is replaced by LayoutPanel on the first resize or property read.
  Holder->Move(3, widgets::kHolderTop, 59, 250);

  // Inside the holder, back to front: value label, ticks, track, knob.
  ValueLabel_ = std::make_shared<forms::Label>();
  ValueLabel_->SetBackStyle(0);
  ValueLabel_->SetForeColor(kWhite);
  ValueLabel_->SetAlignment(2);
  ValueLabel_->SetCaption("0");
  Holder->Add(ValueLabel_, "Label1", 2);
  ValueLabel_->Move(0, 236.0, 59, kLabelHeight);

  for (int i = 0; i < 10; ++i) {
    Ticks[i] = std::make_shared<forms::LineControl>();
    Ticks[i]->SetBorderColor(kWhite);
    Ticks[i]->SetEnabled(false);
    Holder->Add(Ticks[i], "Line1", i);
  }

  Shape2 = std::make_shared<forms::Shape>();
  Shape2->SetFillStyle(0);
  Shape2->SetFillColor(0);
  Shape2->SetBorderColor(kWhite);
  Shape2->SetEnabled(false);
  Holder->Add(Shape2, "Shape2");
  Shape2->Move(25.5, 5.0, kTrackWidth, 221);

  Image2 = std::make_shared<forms::Image>();
  Image2->SetEnabled(false);  // presses on the knob reach the holder
  Try([&] { Image2->SetPicture(pictures::LoadPictureFromBytes(widgets::resources::Knob())); });
  Holder->Add(Image2, "Image2");

  ColorPicker = std::make_shared<forms::PictureBox>();
  ColorPicker->SetBorderStyle(0);
  ColorPicker->SetScaleMode(forms::vbPixels);
  // LayoutPanel gives the colour scale the holder's rectangle, so once shown and brought to the
  // front it covers the slider.
  ColorPicker->SetVisible(false);
  Try([&] { ColorPicker->SetPicture(pictures::LoadPictureFromBytes(widgets::resources::ColorScale())); });
  Add(ColorPicker, "ColorPicker");

  // Each connection lasts as long as its source control. A press on the value label is passed to
  // the frame as a press on caption or background. The frame's close becomes OnSymbolClick, and
  // its move becomes OnMove with the new position.
  Holder->MouseDown.connectForSourceLife([this](int16_t& b, int16_t&, float&, float&) { HolderDown(b); });
  Holder->KeyDown.connectForSourceLife([this](int16_t& key, int16_t&) { HolderKey(key); });
  Holder->MouseMove.connectForSourceLife([this](int16_t& b, int16_t&, float&, float& y) { HolderMove(b, y); });
  Holder->MouseUp.connectForSourceLife([this](int16_t& b, int16_t&, float&, float& y) { HolderUp(b, y); });
  ColorPicker->MouseDown.connectForSourceLife([this](int16_t&, int16_t&, float& x, float& y) { PickColor(x, y); });
  ValueLabel_->MouseDown.connectForSourceLife([this](int16_t& b, int16_t&, float&, float&) { frame_.PressOnCaptionOrBackground(b); });
  frame_.Close.connectForSourceLife([this] { raiseEvent(evOnSymbolClick); });
  frame_.Moved.connectForSourceLife([this](int32_t x, int32_t y) { raiseEvent(evOnMove, {Variant(x), Variant(y)}); });
}

void KVPanel::Initialize() { frame_.LoadBackground(); }

// These defaults must match those used in ReadProperties and WriteProperties.
void KVPanel::InitProperties() {
  Value = 0;
  Min = 0;
  Max = 100;
}

// Saved values are assigned directly, with no range check and no PropertyChanged, before the
// layout and label are refreshed.
void KVPanel::ReadProperties(const automation::PropertyBag& bag) {
  ReadSetting(bag, "Value", Variant(int32_t(0)), [&](const Variant& v) { Value = v.toI4(); });
  ReadSetting(bag, "Min", Variant(int32_t(0)), [&](const Variant& v) { Min = v.toI4(); });
  ReadSetting(bag, "Max", Variant(int32_t(100)), [&](const Variant& v) { Max = v.toI4(); });
  Resize();
  ShowValue();
}

void KVPanel::WriteProperties(automation::PropertyBag& bag) {
  bag.WriteProperty("Value", Variant(Value), Variant(int32_t(0)));
  bag.WriteProperty("Min", Variant(Min), Variant(int32_t(0)));
  bag.WriteProperty("Max", Variant(Max), Variant(int32_t(100)));
}

void KVPanel::Resize() {
  frame_.Layout();
  LayoutPanel();
}

void KVPanel::LayoutPanel() {
  // A Max of zero is replaced through SetMax, so the property change is reported before the layout
  // is computed.
  if (Max == 0) SetMax(widgets::kDefaultMax);
  const widgets::SliderLayout l = widgets::LayoutSlider(ScaleWidth(), ScaleHeight(), Holder->Top(), kLabelHeight,
                                                        Shape2->Width(), Value, Max);
  Try([&] { Holder->Move(l.holder.left, l.holder.top, l.holder.width, l.holder.height); });
  Try([&] { ValueLabel_->Move(l.label.left, l.label.top, l.label.width); });
  Try([&] { Shape2->Move(l.track.left, l.track.top, l.track.width, l.track.height); });
  Try([&] { Image2->Move(l.knobLeft, widgets::ClampCoord(l.knobTop)); });
  Try([&] { ColorPicker->Move(l.holder.left, l.holder.top, l.holder.width, l.holder.height); });
  for (int i = 0; i < 10; ++i) Try([&] { Ticks[i]->SetPoints(l.tickLeft, l.tickY[i], l.tickRight, l.tickY[i]); });
}

void KVPanel::ShowValue() {
  Try([&] { ValueLabel_->SetCaption(std::to_string(Value)); });
}

// ---------------------------------------------------------------- slider

void KVPanel::HolderDown(int16_t button) {
  if (button != forms::vbLeftButton) return;
  // -1000 marks a press with no drag step yet. DragStepAt overwrites it, and HolderUp reads it to
  // tell a click from a drag.
  LastDragY = -1000;
  Holder->SetMousePointer(forms::vbCustom);
}

// The arrow keys move by one (Up and Right up), Page Up and Page Down by a
// page.
void KVPanel::HolderKey(int16_t key) {
  switch (key) {
    case win::VK_UP:
    case win::VK_RIGHT: StepValue(1); break;
    case win::VK_DOWN:
    case win::VK_LEFT: StepValue(-1); break;
    case win::VK_PRIOR: StepValue(PageSize()); break;
    case win::VK_NEXT: StepValue(-int64_t{PageSize()}); break;
    default: break;
  }
}

void KVPanel::OnMouse(forms::MouseInput& e) {
  // Anything other than a wheel turn with notches goes to the base class; a wheel turn steps by
  // notches times kWheelLines.
  if (e.kind != forms::MouseKind::Wheel || !e.notches) return UserControl::OnMouse(e);
  StepValue(int64_t{e.notches} * forms::kWheelLines);
}

// A page is a tenth of the span, at least one: Min 0 with Max 100 gives 10, and Max 5 gives 1. The
// difference is taken in 64 bits so extreme Min and Max cannot overflow it.
int32_t KVPanel::PageSize() const { return static_cast<int32_t>(std::max<int64_t>(1, std::llabs(int64_t{Max} - Min) / 10)); }

void KVPanel::StepValue(int64_t by) {
  if (ColorPicker->Visible()) return;
  // The sum is clamped in 64 bits to the range between Min and Max, whichever way round they are.
  // For example, Value 98, Max 100 and a page of 10 give 100. Change fires only when SetValue took
  // the value, and SetValue refuses every value when Min exceeds Max.
  const int32_t lo = std::min(Min, Max), hi = std::max(Min, Max);
  const auto to = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Value} + by, lo, hi));
  if (to == Value) return;
  SetValue(to);
  if (Value == to) raiseEvent(evChange, {Variant(Value)});
}

void KVPanel::HolderMove(int16_t button, float y) {
  if (DragBusy) return;
  Holder->SetMousePointer(widgets::HandPointerAt(y, Holder->ScaleHeight()) ? forms::vbCustom : forms::vbArrow);
  // The pointer is updated on every move. A step follows only with the left button held and at a
  // position other than the one last stepped to.
  if (button != forms::vbLeftButton || y == static_cast<float>(LastDragY)) return;
  DragStepAt(y);
}

void KVPanel::DragStepAt(float y) {
  BusyScope busy(DragBusy);
  // The position is recorded before DragStep is asked, so a position that yields no step is not
  // retried by the next move.
  LastDragY = widgets::Nearest(y);
  const auto step = widgets::DragStep(y, Holder->ScaleHeight(), kLabelHeight, Min, Max);
  if (!step) return;
  Try([&] { Image2->Move(Image2->Left(), step->knobTop); });
  if (Max == 0) Max = widgets::kDefaultMax;
  // The drag writes Value directly, without SetValue's range check, PropertyChanged or relayout.
  // Only the knob and label move, and the Change event comes from HolderUp.
  if (step->value) Value = *step->value;
  ShowValue();
}

// A left click on the scale beside the knob (a press and a release with no
// drag step between) sets the value there, as a drag to it would.
void KVPanel::HolderUp(int16_t button, float y) {
  const double knob = Image2->Top();
  // A release on the knob itself, from its top to kKnobSize below, leaves the value alone.
  if (button == forms::vbLeftButton && LastDragY == -1000 && !DragBusy && (y < knob || y >= knob + widgets::kKnobSize))
    DragStepAt(y);
  // Every button release raises Change with the current Value, whether or not the value moved.
  raiseEvent(evChange, {Variant(Value)});
  Try([&] { Holder->SetMousePointer(forms::vbArrow); });
}

void KVPanel::PickColor(float x, float y) {
  int32_t colour = 0;
  Try([&] {
    // The scale's surface is cleared before the colour under the press is read at the coordinates
    // from widgets::Nearest; colour stays 0 unless Point returns.
    ColorPicker->Surface().Cls();
    colour = ColorPicker->Surface().Point(widgets::Nearest(x), widgets::Nearest(y));
  });
  raiseEvent(evChange, {Variant(colour)});
}

// ---------------------------------------------------------------- members

void KVPanel::SetMax(int32_t v) {
  Max = v;
  PropertyChanged("Max");
}

void KVPanel::SetMin(int32_t v) {
  Min = v;
  PropertyChanged("Min");
}

void KVPanel::SetValue(int32_t v) {
  // Values outside Min to Max are ignored silently. An accepted value updates the label and moves
  // the knob through Resize.
  if (v < Min || v > Max) return;
  Value = v;
  PropertyChanged("Value");
  ShowValue();
  Resize();
}

void KVPanel::SetLanguage(int32_t code) { frame_.SetLanguage(code); }

void KVPanel::SetCaption(const std::string& nTxt) { frame_.SetCaption(nTxt); }

void KVPanel::ShowColorPicker(bool show) {
  ColorPicker->SetVisible(show);
  if (show) ColorPicker->ZOrder(0);
}

const automation::TypeInfo& KVPanel::typeInfo() const {
  using P = KVPanel;
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("KVPanel");
    // Every setter runs inside Try, and SetLanguage has no getter, so it can only be written.
    automation::Members<P>(t)
        .prop(DispId::Max, "Max", [](P& p, Args&) { return Variant(p.GetMax()); },
              [](P& p, Args&, const Variant& v) { Try([&] { p.SetMax(v.toI4()); }); })
        .prop(DispId::Min, "Min", [](P& p, Args&) { return Variant(p.GetMin()); },
              [](P& p, Args&, const Variant& v) { Try([&] { p.SetMin(v.toI4()); }); })
        .prop(DispId::Value, "Value", [](P& p, Args&) { return Variant(p.GetValue()); },
              [](P& p, Args&, const Variant& v) { Try([&] { p.SetValue(v.toI4()); }); })
        .prop(DispId::SetLanguage, "SetLanguage", nullptr,
              [](P& p, Args&, const Variant& v) { Try([&] { p.SetLanguage(v.toI4()); }); })
        .method(DispId::SetCaption, "SetCaption", [](P& p, Args& a) {
          Try([&] { p.SetCaption(a.str(0)); });
          return Variant();
        })
        .method(DispId::ShowColorPicker, "ShowColorPicker", [](P& p, Args& a) {
          Try([&] { p.ShowColorPicker(a.boolean(0)); });
          return Variant();
        })
        .event(evChange, "Change", {"Value"})
        .event(evOnSymbolClick, "OnSymbolClick")
        .event(evOnMove, "OnMove", {"X", "Y"});
    return t;
  }();
  return info;
}

}  // namespace kevor
