/*
 * Sets up the owner-drawn list's start state, settings and input routing. The constructor sets
 * defaults and scroll bar ranges, and wires the bars' change and key events and the surface's
 * mouse events to the UserControl_ handlers; Design then adds the bars as children. Most setters
 * store the value, report it through PropertyChanged and repaint with DrawList. A change of
 * selection raises OnTextChange, copies back what handlers assign, then raises Click. Raise
 * swallows automation errors from host handlers.
 */
#include "controls/panels/KVSFL.h"

#include <algorithm>

#include "platform/automation/Settings.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/MousePointer.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Numbers.h"
#include "platform/win/WindowSystem.h"

namespace kevor {

using automation::Variant;

namespace {

struct FontChoice {
  const char* name;
  double size;
};
// Schriftart 0 to 3 indexes this table; any other value is ignored by ApplyFont and SetSchriftart.
constexpr FontChoice kFonts[] = {{"MS Sans Serif", 8}, {"Arial", 8}, {"Courier New", 8}, {"Fixedsys", 9}};

}  // namespace

KVSFL::KVSFL() {
  // Creation: the values every instance starts from, at design and run time.
  ListIndex = NewIndex = LastIndex = -1;
  // Before the control is placed, ControlHeight has no extender and gives 0.
  SavedHeight = ControlHeight();
  Bildinhalt = 18;
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetAutoRedraw(true);
  Surface().SetLineEndPoint(gdi::EndPoint::Include);
  Surface().SetBackColor(0xFFFFFF);
  Surface().SetFont(forms::Font::Create("Arial", 8.25));
  // Starting sizes only; UserControl_Resize lays the bars out later.
  VS->Move(0, 0, 16, 100);
  HS->Move(0, 0, 32, 16);
  HS2->Move(0, 0, 100, 16);
  VS->SetEnabled(false);
  // VS starts disabled with Max 0; HS2 starts hidden with Max 4000 and steps of 10 and 50.
  VS->SetMax(0);
  VS->SetSmallChange(1);
  VS->SetLargeChange(10);
  HS->SetVisible(false);
  HS->SetEnabled(false);
  HS->SetMax(0);
  HS2->SetVisible(false);
  HS2->SetMax(4000);
  HS2->SetSmallChange(10);
  HS2->SetLargeChange(50);

  VS->Change.connectForSourceLife([this] { VS_Change(); });
  HS->Change.connectForSourceLife([this] { HS_Change(); });
  HS2->Change.connectForSourceLife([this] { HS2_Change(); });
  // Key preview: keys meant for the scroll bars reach the list's events first.
  for (const auto& bar : {VS, HS, HS2}) {
    bar->KeyDown.connectForSourceLife([this](int16_t& k, int16_t& s) { UserControl_KeyDown(k, s); });
    bar->KeyUp.connectForSourceLife([this](int16_t& k, int16_t& s) { UserControl_KeyUp(k, s); });
    bar->KeyPress.connectForSourceLife([this](int16_t& k) { UserControl_KeyPress(k); });
  }
  MouseDown.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { UserControl_MouseDown(b, s, x, y); });
  MouseMove.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { UserControl_MouseMove(b, s, x, y); });
  MouseUp.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { UserControl_MouseUp(b, s, x, y); });
  DblClick.connectForSourceLife([this] { UserControl_DblClick(); });
}

KVSFL::~KVSFL() = default;

void KVSFL::Design() {
  Add(VS, "VS");
  Add(HS, "HS");
  Add(HS2, "HS2");
}

// CheckedToI2 refuses values beyond 16 bits, such as 40000. The range check uses min and max, so a
// bar with Min above Max still accepts values between them.
bool KVSFL::SetBar(forms::ScrollBar& bar, int32_t value) {
  const auto v = text::CheckedToI2(value);
  if (!v || *v < std::min(bar.Min(), bar.Max()) || *v > std::max(bar.Min(), bar.Max())) return false;
  bar.SetValue(*v);
  return true;
}

void KVSFL::Place(forms::ScrollBar& bar, int left, int top, int width, int height) {
  // A negative width or height leaves the bar where it is.
  if (width >= 0 && height >= 0) bar.Move(left, top, width, height);
}

// Defaults for a newly placed control; ListIndex, NewIndex, LastIndex and Bildinhalt match the
// constructor.
void KVSFL::InitProperties() {
  ListIndex = NewIndex = LastIndex = -1;
  ListStyle = 0;
  BorderStyle = 0;
  RandfarbeVorn = 0xFFFFFF;
  RandfarbeHinten = 0x808080;
  Balkenfarbe = 0x800000;
  Balkentextfarbe = 0xFFFFFF;
  Schriftart = 0;
  Bildinhalt = 18;
}

std::vector<Variant> KVSFL::Raise(int number, std::vector<Variant> args) {
  // A host handler's automation error must not unwind through the input
  // handling: the arguments stay as they were.
  std::vector<Variant> out = args;
  // out starts as a copy, so when a handler throws, the caller gets the arguments unchanged.
  automation::CarryOn([&] { out = raiseEvent(number, std::move(args)); });
  return out;
}

// ---------------------------------------------------------------- selection

void KVSFL::SetListIndex(int32_t clListIndex) {
  // -1 clears the selection; an index above LastIndex is ignored, and the same index returns
  // without events.
  if (clListIndex < -1 || clListIndex > LastIndex) return;
  if (clListIndex == ListIndex) return;
  PropertyChanged("ListIndex");
  if (ListStyle == 1) {
    // In the one-row style, HS's value is the shown row.
    SetBar(*HS, clListIndex);
  } else if (ListStyle == 0 && VS->Visible() && clListIndex >= 0) {
    // Rows that fit the height: 180 pixels at Bildinhalt 18 gives 10. With VS at 5, selecting row
    // 3 scrolls up to 3, and row 16 scrolls so that it becomes the top row.
    const int32_t visible = text::CheckedToI4(ScaleHeight()).value_or(0);
    if (clListIndex < VS->Value())
      SetBar(*VS, clListIndex);
    else if (Bildinhalt != 0 && clListIndex > VS->Value() + visible / Bildinhalt)
      SetBar(*VS, clListIndex);
  }
  // The index is stored after the scrolling and before the repaint, which therefore draws the new
  // selection.
  ListIndex = clListIndex;
  DrawList();
  NotifySelection();
}

void KVSFL::NotifySelection() {
  // With no valid selection, neither OnTextChange nor Click is raised.
  if (!ValidIndex(ListIndex)) return;
  const int32_t row = ListIndex;
  {
    // The reference lives only until the event. A handler may remove rows, so the row is checked
    // again and fetched anew before anything is copied back.
    KVSFLItem& item = Items[static_cast<size_t>(row)];
    auto args = Raise(evOnTextChange, {Variant(item.ItemText), item.ItemData, Variant(item.ItemColor),
                                       Variant::boolean(item.ItemBold), Variant(item.ItemPicture)});
    // The arguments are the item's own values: what a handler assigns stays.
    if (ValidIndex(row) && args.size() == 5) {
      KVSFLItem& it = Items[static_cast<size_t>(row)];
      // A returned value that does not convert leaves that field unchanged; ItemData takes any
      // variant as it is.
      try {
        it.ItemText = args[0].toString();
      } catch (const automation::Error&) {
      }
      it.ItemData = args[1];
      try {
        it.ItemColor = args[2].toI4();
      } catch (const automation::Error&) {
      }
      try {
        it.ItemBold = args[3].toBool();
      } catch (const automation::Error&) {
      }
      try {
        it.ItemPicture = args[4].toObject();
      } catch (const automation::Error&) {
      }
    }
  }
  // Click follows OnTextChange whether or not a handler changed anything.
  Raise(evClick);
}

// ----------------------------------------------------------------- settings

void KVSFL::SetHintergrundfarbe(int32_t c) {
  // An invalid colour raises error 380 before anything changes.
  if (!IsColour(static_cast<uint32_t>(c))) throw automation::Error(kErrInvalidPropertyValue);
  Surface().SetBackColor(static_cast<uint32_t>(c));
  PropertyChanged("BackColor");
  DrawList();
}

void KVSFL::SetHeaderColor(int32_t c) {
  if (!IsColour(static_cast<uint32_t>(c))) throw automation::Error(kErrInvalidPropertyValue);
  Picture2BackColor = c;
  DrawList();
}

void KVSFL::SetHorizontalScroll(bool v) {
  HorizontalScroll = v;
  HS2->SetVisible(v);
  DrawList();
}

void KVSFL::SetBildinhalt(int32_t nMode) {
  // The low 16 bits are read as signed: 65535 gives -1 and 70000 gives 4464.
  Bildinhalt = static_cast<int16_t>(static_cast<uint16_t>(nMode & 0xFFFF));
  // The row height changed, so the layout runs again.
  UserControl_Resize();
}

void KVSFL::ApplyFont(int32_t choice) {
  if (choice < 0 || choice > 3) return;
  Surface().SetFont(forms::Font::Create(kFonts[choice].name, kFonts[choice].size));
}

void KVSFL::SetSchriftart(int32_t clFont) {
  if (clFont < 0 || clFont > 3) return;
  ApplyFont(clFont);
  // Stored only after the font was applied, so Schriftart always holds 0 to 3.
  Schriftart = clFont;
  DrawList();
}

int32_t KVSFL::SetListStyle(int32_t clStyle) {
  // Clamped: 5 gives 1 and -2 gives 0, and the caller's variable receives that value.
  const int32_t style = std::clamp(clStyle, 0, 1);
  if (style == ListStyle) return style;
  ListStyle = style;
  if (style == 1) {
    // The full height is saved before the one-row resize so that leaving this style can restore
    // it.
    SavedHeight = ControlHeight();
    if (ListIndex >= 0) SetBar(*HS, ListIndex);
    UserControl_Resize();
  } else {
    // Back in the list style, VS shows the selected row when visible, otherwise it goes back to 0.
    if (ListIndex >= 0) SetBar(*VS, VS->Visible() ? ListIndex : 0);
    // A height below the saved one is restored; otherwise the layout is run directly.
    if (ControlHeight() < SavedHeight)
      SetControlHeight(SavedHeight);
    else
      UserControl_Resize();
  }
  return style;
}

void KVSFL::ApplyWindowBorder() {
  if (!hWnd()) return;
  const auto style = static_cast<win32::DWORD>(win::GetWindowLong(hWnd(), win::GWL_STYLE));
  // Only style 3 adds the window border; styles 0 to 2 remove it.
  const win32::DWORD want = BorderStyle == 3 ? style | win::WS_BORDER : style & ~win::WS_BORDER;
  // The client area shrinks or grows at once, which runs the resize routine.
  if (want != style) win::SetWindowLong(hWnd(), win::GWL_STYLE, static_cast<win32::LONG>(want));
}

void KVSFL::SetBorderStyle(int32_t clBorderStyle) {
  // The comparison comes before clamping: with BorderStyle 3, a value of 7 clamps to 3 and still
  // reports and re-lays out.
  if (clBorderStyle == BorderStyle) return;
  BorderStyle = std::clamp(clBorderStyle, 0, 3);
  ApplyWindowBorder();
  PropertyChanged("BorderStyle");
  UserControl_Resize();
}

void KVSFL::SetScrollValue(int32_t nValue) {
  // Ignored while VS is hidden or when the value is outside its range.
  if (nValue >= VS->Min() && nValue <= VS->Max() && VS->Visible()) SetBar(*VS, nValue);
}

void KVSFL::LetEnabled(bool v) {
  SetEnabled(v);
  PropertyChanged("Enabled");
}

void KVSFL::LetMousePointer(int32_t v) {
  const auto kind = text::CheckedToI2(v);
  // A value beyond 16 bits raises error 380.
  if (!kind) throw automation::Error(kErrInvalidPropertyValue);
  SetMousePointer(*kind);
  PropertyChanged("MousePointer");
}

void KVSFL::SetMouseIcon(automation::ObjectRef v) {
  MouseIcon_ = std::move(v);
  PropertyChanged("MouseIcon");
}

// ----------------------------------------------------------- the surface

bool KVSFL::IsColour(uint32_t oleColor) {
  // A high byte of 0 is plain RGB. Otherwise only the system colour flag with an index below
  // COLOR_COUNT passes, for example the default header colour 0x8000000F.
  if ((oleColor & 0xFF000000u) == 0) return true;
  return (oleColor & 0xFFFFFF00u) == forms::kSysColorFlag && (oleColor & 0xFF) < gdi::COLOR_COUNT;
}

int32_t KVSFL::ControlHeight() const {
  const forms::Extender* e = GetExtender();
  // The pixel height times twips per pixel; 0 until the control has an extender.
  return e ? e->PixelRect().height() * forms::kTwipsPerPixel : 0;
}

void KVSFL::SetControlHeight(int32_t twips) {
  forms::Extender* e = GetExtender();
  if (!e) return;
  win32::RECT r = e->PixelRect();
  // Twips become pixels, clamped to 0 through kMaxSide; a value that does not fit 32 bits becomes
  // 0.
  const int32_t pixels = text::CheckedToI4(twips / double{forms::kTwipsPerPixel}).value_or(0);
  r.bottom = r.top + std::clamp(pixels, 0, gdi::Surface::kMaxSide);
  e->SetPixelRect(r);
}

void KVSFL::TakeFocusOnPress() {
  if (hWnd()) win::SetFocus(hWnd());
}

void KVSFL::OnKey(forms::KeyInput& e) {
  // When the form's key preview takes the key, the list's own handling is skipped.
  if (forms::Form* f = OwningForm(); f && f->PreviewKey(e.message, e.wParam)) return;
  const auto key = static_cast<int16_t>(e.vk & 0xFFFF);
  if (e.down) UserControl_KeyDown(key, forms::CurrentShiftState());
  else UserControl_KeyUp(key, forms::CurrentShiftState());
}

void KVSFL::OnChar(forms::CharInput& e) {
  if (forms::Form* f = OwningForm(); f && f->PreviewKey(e.message, e.wParam)) return;
  UserControl_KeyPress(static_cast<int16_t>(e.wParam & 0xFFFF));
}

void KVSFL::OnCursorQuery(forms::CursorQueryInput& e) {
  forms::UserControl::OnCursorQuery(e);
  // Null when MouseIcon holds no Picture.
  const auto icon = std::dynamic_pointer_cast<pictures::Picture>(MouseIcon_);
  // The base class runs first for stock pointers; the custom cursor is set only for vbCustom over
  // the client area.
  if (MousePointer() == forms::vbCustom && win::LOWORD(static_cast<uint32_t>(e.lParam)) == win::HTCLIENT)
    if (const win32::HCURSOR c = forms::CursorForPointer(forms::vbCustom, icon)) win::SetCursor(c);
}

}  // namespace kevor
