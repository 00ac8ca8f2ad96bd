/*
 * Provides an automation control that hosts one CHoverButton over a child picture box. Design
 * builds the visible surface Picture1 and the hidden StatePic and forwards Picture1's events.
 * Initialize creates the CHoverButton, attaches it to Picture1 and gives it StatePic, which
 * UpdateStatePic fills with the up, over or disabled picture as the pointer enters, leaves or
 * clicks. The property values live here, and the setters and ReadProperties push them into the
 * CHoverButton and the picture boxes. ReleaseButton, reached from Hide, Terminate and the
 * destructor, detaches and drops the CHoverButton.
 */
#include "buttons/HooverButton.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Settings.h"
#include "platform/forms/Scale.h"
#include "platform/win/Messages.h"

namespace btns {

using automation::Args;
using automation::CarryOn;
using automation::ReadSetting;
using automation::Variant;

namespace {

// One flag per thread, read by CHoverButton::Paint for every button. Setting DrawEdge on any
// control, or loading it from any property bag, changes every button on that thread.
thread_local bool g_DrawEdge = false;

constexpr uint32_t kSurfaceGrey = 0xC0C0C0;
constexpr uint32_t kEdgeGrey = 0x808080;



// An empty variant gives a null picture. An object that is not a pictures::Picture raises a
// type-mismatch error that names the control.
forms::PictureRef ToPicture(const Variant& v) {
  auto obj = v.toObject();
  if (!obj) return nullptr;
  auto pic = std::dynamic_pointer_cast<pictures::Picture>(obj);
  if (!pic) throw automation::Error(automation::kErrTypeMismatch, "HooverButton");
  return pic;
}

Variant FromPicture(const forms::PictureRef& p) { return Variant(automation::ObjectRef(p)); }

automation::AutoRegister g_register{kHooverButtonProgId, kHooverButtonClsid,
                                    [] { return std::make_shared<HooverButton>(); }};

}  // namespace

bool HooverButton::SharedDrawEdge() { return g_DrawEdge; }
void HooverButton::SetSharedDrawEdge(bool v) { g_DrawEdge = v; }

HooverButton::HooverButton() = default;
HooverButton::~HooverButton() { ReleaseButton(); }

// ---------------------------------------------------------------- lifecycle

void HooverButton::Design() {
  // With pixel scale mode, ScaleWidth, ScaleHeight and TextHeight all come in pixels, which
  // matches the GDI pixel arithmetic in CHoverButton.
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetFont(forms::Font::Create("Arial", 8.25));

  // Picture1 is the surface that CHoverButton subclasses and paints on.
  Picture1 = std::make_shared<forms::PictureBox>();
  Picture1->SetBorderStyle(0);
  Picture1->SetScaleMode(forms::vbPixels);
  Picture1->SetBackColor(kSurfaceGrey);
  Add(Picture1, "Picture1");

  // StatePic stays hidden and only holds the current state picture. AutoSize makes its scale size
  // equal to the picture's size, which PaintStatePicture uses to centre the blit from its DC.
  StatePic = std::make_shared<forms::PictureBox>();
  StatePic->SetVisible(false);
  StatePic->SetBorderStyle(0);
  StatePic->SetScaleMode(forms::vbPixels);
  StatePic->SetAutoRedraw(true);
  StatePic->SetAutoSize(true);
  StatePic->SetBackColor(kSurfaceGrey);
  Add(StatePic, "StatePic");

  // The surface's own events become the control's, arguments unchanged.
  Picture1->Click.connectForSourceLife([this] { raiseEvent(evClick); });
  Picture1->DblClick.connectForSourceLife([this] { raiseEvent(evDblClick); });
  // The mouse events go through RaiseMouse, so changes a handler makes to the arguments flow back
  // to Picture1's caller.
  Picture1->MouseDown.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseDown, b, s, x, y); });
  Picture1->MouseMove.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseMove, b, s, x, y); });
  Picture1->MouseUp.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseUp, b, s, x, y); });
  Picture1->Resize.connectForSourceLife([this] { raiseEvent(evResize); });
  // With the focus on the surface, its keys are the button's.
  Picture1->KeyDown.connectForSourceLife([this](int16_t& key, int16_t&) {
    if (key == win::VK_SPACE) SpaceKey(true);
  });
  Picture1->KeyUp.connectForSourceLife([this](int16_t& key, int16_t&) {
    if (key == win::VK_SPACE) SpaceKey(false);
  });
  // Losing the focus cancels a pending space press, so a later key-up cannot click.
  Picture1->LostFocus.connectForSourceLife([this] { spaceDown_ = false; });
}

void HooverButton::OnFocus(forms::FocusInput& e) {
  // The redraw lets CHoverButton show or remove its focus mark for the new focus state.
  if (!e.gained) spaceDown_ = false;
  if (m_Button) m_Button->Redraw();
  e.ignore();
}

void HooverButton::OnKey(forms::KeyInput& e) {
  // Space reaching the control itself follows the same down-then-up rule as space on Picture1.
  if (e.vk == win::VK_SPACE) SpaceKey(e.down);
  e.ignore();
}

// The key must go down and up on the button, as a press and release must.
void HooverButton::SpaceKey(bool down) {
  // A space-down only arms the press; the click comes at key-up.
  if (down) {
    spaceDown_ = true;
    return;
  }
  // A click needs an earlier space-down, an enabled Picture1 and an existing button. The flag is
  // cleared first, so a second key-up clicks nothing. m_Button->Click runs the same handler as a
  // mouse click.
  const bool click = spaceDown_ && Picture1->Enabled() && m_Button;
  spaceDown_ = false;
  if (click) m_Button->Click();
}

void HooverButton::RaiseMouse(int event, int16_t& button, int16_t& shift, float& x, float& y) {
  // Button, Shift, X and Y go out as variants and are read back after the event, so the caller's
  // references get any values the handlers changed.
  auto args = raiseEvent(event, {Variant(button), Variant(shift), Variant(x), Variant(y)});
  CarryOn([&] {
    button = args[0].toI2();
    shift = args[1].toI2();
    x = args[2].toR4();
    y = args[3].toR4();
  });
}

void HooverButton::Initialize() {
  // This must follow Design, because it uses Picture1 and StatePic. Clearing StatePic removes any
  // earlier image. The handlers turn CHoverButton events into control events and set the state
  // picture: look 1 on enter, look 0 on leave and on click.
  StatePic->Surface().Cls();
  m_Button = std::make_shared<CHoverButton>();
  m_Button->Click.connectForSourceLife([this] {
    raiseEvent(evClick);
    UpdateStatePic(0);
  });
  m_Button->MouseEnter.connectForSourceLife([this] {
    raiseEvent(evMouseOver);
    UpdateStatePic(1);
  });
  m_Button->MouseLeave.connectForSourceLife([this] {
    raiseEvent(evMouseOut);
    UpdateStatePic(0);
  });
  // Attach only subclasses Picture1 if its window already exists at this point.
  m_Button->Attach(Picture1);
  m_Button->SetStatePic(StatePic);
}

void HooverButton::InitProperties() {
  // These are the starting values for a new instance. m_Button keeps its own defaults until a
  // setter or ReadProperties passes these values to it.
  pictureUp_ = pictures::Picture::Empty();
  pictureOver_ = pictures::Picture::Empty();
  pictureDisabled_ = pictures::Picture::Empty();
  caption_.clear();
  edgeColor_ = kEdgeGrey;
  disabledColor_ = kEdgeGrey;
}

void HooverButton::ReadProperties(const automation::PropertyBag& bag) {
  // Each setting falls back to the given default when the bag lacks it, and is applied through its
  // lambda.
  ReadSetting(bag, "BackColor", Variant(int32_t(kSurfaceGrey)), [&](const Variant& v) { Picture1->SetBackColor(static_cast<uint32_t>(v.toI4())); });
  ReadSetting(bag, "MouseIcon", Variant::nothing(), [&](const Variant& v) { SetMouseIcon(ToPicture(v)); });
  ReadSetting(bag, "MousePointer", Variant(int16_t(0)), [&](const Variant& v) { Picture1->SetMousePointer(v.toI2()); });
  ReadSetting(bag, "PictureUp", Variant::nothing(), [&](const Variant& v) { pictureUp_ = ToPicture(v); });
  ReadSetting(bag, "PictureOver", Variant::nothing(), [&](const Variant& v) { pictureOver_ = ToPicture(v); });
  ReadSetting(bag, "Enabled", Variant::boolean(true), [&](const Variant& v) { Picture1->SetEnabled(v.toBool()); });
  // The bag key DisabledEdgeColor fills disabledColor_, which the automation property calls
  // DisabledColor. It colours both the disabled frame and the disabled text.
  ReadSetting(bag, "DisabledEdgeColor", Variant(int32_t(kEdgeGrey)), [&](const Variant& v) { disabledColor_ = static_cast<uint32_t>(v.toI4()); });
  ReadSetting(bag, "ForeColor", Variant(int32_t(0)), [&](const Variant& v) { foreColor_ = static_cast<uint32_t>(v.toI4()); });
  // This runs after Enabled, ForeColor and DisabledEdgeColor are read, because it chooses between
  // foreColor_ and disabledColor_ by Picture1's enabled state.
  CarryOn([&] { ApplyTextColour(); });
  // Loading one instance sets this flag for every button on the thread.
  ReadSetting(bag, "DrawEdge", Variant::boolean(true), [&](const Variant& v) { g_DrawEdge = v.toBool(); });
  ReadSetting(bag, "PictureDisabled", Variant::nothing(), [&](const Variant& v) { pictureDisabled_ = ToPicture(v); });
  ReadSetting(bag, "Caption", Variant(""), [&](const Variant& v) { caption_ = v.toString(); });
  ReadSetting(bag, "FontBold", Variant::boolean(false), [&](const Variant& v) { fontBold_ = v.toBoolI2(); });
  ReadSetting(bag, "EdgeColor", Variant(int32_t(kEdgeGrey)), [&](const Variant& v) { edgeColor_ = static_cast<uint32_t>(v.toI4()); });
  ReadSetting(bag, "TextMode", Variant(int16_t(0)), [&](const Variant& v) { textMode_ = v.toI2(); });
  CarryOn([&] { ApplyFontBold(); });
  // These values only reach the button if Initialize has already created it.
  if (m_Button) {
    CarryOn([&] { m_Button->SetCaption(caption_); });
    CarryOn([&] { m_Button->SetEdgeColor(edgeColor_); });
    CarryOn([&] { m_Button->SetDisabledEdgeColor(disabledColor_); });
    CarryOn([&] { m_Button->SetFontBold(fontBold_); });
    // The button expects -1 for enabled and 0 for disabled, and its idle frame colour depends on
    // that.
    CarryOn([&] { m_Button->SetEnabled(Picture1->Enabled() ? -1 : 0); });
    CarryOn([&] { m_Button->SetTextMode(textMode_); });
  }
  CarryOn([&] { UpdateStatePic(0); });
}

void HooverButton::WriteProperties(automation::PropertyBag& bag) {
  // Each value is written against the same default that ReadProperties uses, so a new property
  // needs a matching entry in both lists.
  bag.WriteProperty("BackColor", Variant(int32_t(Picture1->BackColor())), Variant(int32_t(kSurfaceGrey)));
  bag.WriteProperty("MouseIcon", FromPicture(Picture1->MouseIcon()), Variant::nothing());
  bag.WriteProperty("MousePointer", Variant(Picture1->MousePointer()), Variant(int16_t(0)));
  bag.WriteProperty("PictureUp", FromPicture(pictureUp_), Variant::nothing());
  bag.WriteProperty("PictureOver", FromPicture(pictureOver_), Variant::nothing());
  bag.WriteProperty("Enabled", Variant::boolean(Picture1->Enabled()), Variant::boolean(true));
  bag.WriteProperty("DrawEdge", Variant::boolean(g_DrawEdge), Variant::boolean(true));
  bag.WriteProperty("PictureDisabled", FromPicture(pictureDisabled_), Variant::nothing());
  bag.WriteProperty("Caption", Variant(caption_), Variant(""));
  bag.WriteProperty("FontBold", Variant::boolean(fontBold_ != 0), Variant::boolean(false));
  bag.WriteProperty("EdgeColor", Variant(int32_t(edgeColor_)), Variant(int32_t(kEdgeGrey)));
  bag.WriteProperty("ForeColor", Variant(int32_t(foreColor_)), Variant(int32_t(0)));
  bag.WriteProperty("DisabledEdgeColor", Variant(int32_t(disabledColor_)), Variant(int32_t(kEdgeGrey)));
  bag.WriteProperty("TextMode", Variant(textMode_), Variant(int16_t(0)));
}

void HooverButton::Resize() {
  // Picture1 always fills the whole control, and refreshing the state picture also repaints the
  // button at its new size.
  CarryOn([&] { Picture1->Move(0, 0.0, ScaleWidth(), ScaleHeight()); });
  CarryOn([&] { UpdateStatePic(0); });
}

void HooverButton::ReleaseButton() {
  // Once m_Button is null, further calls do nothing. Detach removes the subclass before the button
  // is dropped. After Hide, the surface no longer tracks the mouse until Initialize runs again.
  if (!m_Button) return;
  m_Button->Detach();
  m_Button.reset();
}

void HooverButton::Hide() { ReleaseButton(); }
void HooverButton::Terminate() { ReleaseButton(); }

// ---------------------------------------------------------------- looks

void HooverButton::UpdateStatePic(uint8_t look) {
  // Look 1 means the pointer is over the button. When enabled, PictureOver is used for look 1 if
  // it is set, otherwise PictureUp. When disabled, PictureDisabled is used if set, otherwise
  // PictureUp, so a disabled button with no disabled picture shows PictureUp.
  if (!StatePic) return;
  PictureRef chosen;
  if (Picture1->Enabled()) chosen = (pictureOver_ && look == 1) ? pictureOver_ : pictureUp_;
  else chosen = pictureDisabled_ ? pictureDisabled_ : pictureUp_;
  StatePic->SetPicture(chosen);
  // The redraw makes CHoverButton repaint from the picture StatePic now holds.
  if (m_Button) m_Button->Redraw();
}

void HooverButton::ApplyTextColour() {
  // The same colour goes to the control surface, to Picture1, whose DC draws the caption, and to
  // StatePic.
  const uint32_t c = Picture1->Enabled() ? foreColor_ : disabledColor_;
  Surface().SetForeColor(c);
  Picture1->SetForeColor(c);
  StatePic->SetForeColor(c);
}

void HooverButton::ApplyFontBold() {
  // Bold is set on all three fonts so that the caption height measured through StatePic matches
  // the caption drawn on Picture1.
  const bool bold = fontBold_ != 0;
  Surface().Font()->SetBold(bold);
  Picture1->GetFont()->SetBold(bold);
  StatePic->GetFont()->SetBold(bold);
}

// ---------------------------------------------------------------- properties

void HooverButton::SetCaption(std::string v) {
  caption_ = std::move(v);
  PropertyChanged("Caption");
  if (m_Button) m_Button->SetCaption(caption_);
}

void HooverButton::SetPictureDisabled(PictureRef p) {
  pictureDisabled_ = std::move(p);
  PropertyChanged("PictureDisabled");
  UpdateStatePic(0);
}

// Reads false before Design has created Picture1.
bool HooverButton::GetEnabled() const { return Picture1 && Picture1->Enabled(); }

void HooverButton::LetEnabled(bool v) {
  // The text colour, the button's frame flag and the state picture all follow the new enabled
  // state; the last two only once the button exists.
  Picture1->SetEnabled(v);
  PropertyChanged("Enabled");
  ApplyTextColour();
  if (m_Button) {
    m_Button->SetEnabled(Picture1->Enabled() ? -1 : 0);
    UpdateStatePic(0);
  }
}

void HooverButton::SetPictureOver(PictureRef p) {
  pictureOver_ = std::move(p);
  PropertyChanged("PictureOver");
  UpdateStatePic(0);
}

void HooverButton::SetPictureUp(PictureRef p) {
  pictureUp_ = std::move(p);
  PropertyChanged("PictureUp");
  UpdateStatePic(0);
}

int16_t HooverButton::GetMousePointer() const { return Picture1 ? Picture1->MousePointer() : 0; }

void HooverButton::LetMousePointer(int16_t v) {
  Picture1->SetMousePointer(v);
  PropertyChanged("MousePointer");
}

forms::PictureRef HooverButton::MouseIcon() const { return Picture1 ? Picture1->MouseIcon() : nullptr; }

void HooverButton::SetMouseIcon(PictureRef p) {
  Picture1->SetMouseIcon(std::move(p));
  PropertyChanged("MouseIcon");
}

// Before Picture1 exists, the fallback is the same colour as the saved default.
uint32_t HooverButton::BackColor() const { return Picture1 ? Picture1->BackColor() : kSurfaceGrey; }

void HooverButton::SetBackColor(uint32_t c) {
  Picture1->SetBackColor(c);
  PropertyChanged("BackColor");
  if (m_Button) m_Button->Redraw();
}

void HooverButton::SetForeColor(uint32_t c) {
  foreColor_ = c;
  ApplyTextColour();
}

void HooverButton::SetDisabledColor(uint32_t c) {
  disabledColor_ = c;
  // With a button present, this colour feeds the disabled frame and, through ApplyTextColour, the
  // disabled text. SetEnabled is resent so the frame repaints.
  if (!m_Button) return;
  m_Button->SetDisabledEdgeColor(c);
  ApplyTextColour();
  m_Button->SetEnabled(Picture1->Enabled() ? -1 : 0);
}

void HooverButton::SetEdgeColor(uint32_t c) {
  edgeColor_ = c;
  if (m_Button) m_Button->SetEdgeColor(c);
}

void HooverButton::SetFontBold(int16_t v) {
  fontBold_ = v;
  ApplyFontBold();
  if (m_Button) m_Button->SetFontBold(v);
}

void HooverButton::SetTextMode(int16_t v) {
  textMode_ = v;
  if (m_Button) m_Button->SetTextMode(v);
}

const automation::TypeInfo& HooverButton::typeInfo() const {
  using B = HooverButton;
  // Built once on the first call and shared by all instances. Each setter runs inside CarryOn,
  // hWnd has no setter, and DrawEdge reads and writes the thread-wide flag rather than this
  // instance. The three mouse events declare the four arguments that RaiseMouse reads back.
  static automation::TypeInfo info = [] {
    automation::TypeInfo t("HooverButton", kHooverButtonProgId, kHooverButtonClsid);
    automation::Members<B>(t)
        .prop(dispid::Caption, "Caption", [](B& b, Args&) { return Variant(b.Caption()); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetCaption(v.toString()); }); })
        .propRef(dispid::PictureDisabled, "PictureDisabled", [](B& b, Args&) { return FromPicture(b.PictureDisabled()); },
                 [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetPictureDisabled(ToPicture(v)); }); })
        .prop(dispid::Enabled, "Enabled", [](B& b, Args&) { return Variant::boolean(b.GetEnabled()); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.LetEnabled(v.toBool()); }); })
        .propRef(dispid::PictureOver, "PictureOver", [](B& b, Args&) { return FromPicture(b.PictureOver()); },
                 [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetPictureOver(ToPicture(v)); }); })
        .propRef(dispid::PictureUp, "PictureUp", [](B& b, Args&) { return FromPicture(b.PictureUp()); },
                 [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetPictureUp(ToPicture(v)); }); })
        .prop(dispid::MousePointer, "MousePointer", [](B& b, Args&) { return Variant(b.GetMousePointer()); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.LetMousePointer(v.toI2()); }); })
        .propRef(dispid::MouseIcon, "MouseIcon", [](B& b, Args&) { return FromPicture(b.MouseIcon()); },
                 [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetMouseIcon(ToPicture(v)); }); })
        .prop(dispid::HWnd, "hWnd", [](B& b, Args&) { return Variant(static_cast<int32_t>(b.hWnd())); })
        .prop(dispid::BackColor, "BackColor", [](B& b, Args&) { return Variant(static_cast<int32_t>(b.BackColor())); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetBackColor(static_cast<uint32_t>(v.toI4())); }); })
        .prop(dispid::DrawEdge, "DrawEdge", [](B&, Args&) { return Variant::boolean(SharedDrawEdge()); },
              [](B&, Args&, const Variant& v) { CarryOn([&] { SetSharedDrawEdge(v.toBool()); }); })
        .prop(dispid::ForeColor, "ForeColor", [](B& b, Args&) { return Variant(static_cast<int32_t>(b.ForeColor())); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetForeColor(static_cast<uint32_t>(v.toI4())); }); })
        .prop(dispid::DisabledColor, "DisabledColor",
              [](B& b, Args&) { return Variant(static_cast<int32_t>(b.DisabledColor())); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetDisabledColor(static_cast<uint32_t>(v.toI4())); }); })
        .prop(dispid::EdgeColor, "EdgeColor", [](B& b, Args&) { return Variant(static_cast<int32_t>(b.EdgeColor())); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetEdgeColor(static_cast<uint32_t>(v.toI4())); }); })
        .prop(dispid::FontBold, "FontBold", [](B& b, Args&) { return Variant::boolean(b.FontBold() != 0); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetFontBold(v.toBoolI2()); }); })
        .prop(dispid::TextMode, "TextMode", [](B& b, Args&) { return Variant(b.TextMode()); },
              [](B& b, Args&, const Variant& v) { CarryOn([&] { b.SetTextMode(v.toI2()); }); })
        .event(evClick, "Click")
        .event(evDblClick, "DblClick")
        .event(evMouseOver, "MouseOver")
        .event(evMouseOut, "MouseOut")
        .event(evMouseDown, "MouseDown", {"Button", "Shift", "X", "Y"})
        .event(evMouseMove, "MouseMove", {"Button", "Shift", "X", "Y"})
        .event(evMouseUp, "MouseUp", {"Button", "Shift", "X", "Y"})
        .event(evResize, "Resize");
    return t;
  }();
  return info;
}

}  // namespace btns
