#include "controls/panels/KVSFL.h"

#include <algorithm>

#include "platform/text/Numbers.h"

namespace kevor {

using automation::Variant;

namespace {

struct FontChoice {
  const char* name;
  double size;
};
constexpr FontChoice kFonts[] = {{"MS Sans Serif", 8}, {"Arial", 8}, {"Courier New", 8}, {"Fixedsys", 9}};

}  // namespace

KVSFL::KVSFL() {
  // Creation: the values every instance starts from, at design and run time.
  ListIndex = NewIndex = LastIndex = -1;
  SavedHeight = UserControl.Height();
  Bildinhalt = 18;
  UserControl.SetBackColor(0xFFFFFF);
  UserControl.SetFont("Arial", 8.25);
  VS.Enabled = false;
  VS.SetMax(0);
  VS.SmallChange = 1;
  VS.LargeChange = 10;
  HS.Visible = false;
  HS.Enabled = false;
  HS.SetMax(0);
  HS.Width = 32;
  HS2.Visible = false;
  HS2.SetMax(4000);
  HS2.SmallChange = 10;
  HS2.LargeChange = 50;

  VS.Change = [this] { VS_Change(); };
  HS.Change = [this] { HS_Change(); };
  HS2.Change = [this] { HS2_Change(); };
  UserControl.Resize = [this] { UserControl_Resize(); };
  UserControl.MouseDown = [this](int16_t b, int16_t s, float x, float y) { MouseDown(b, s, x, y); };
  UserControl.MouseMove = [this](int16_t b, int16_t s, float x, float y) { MouseMove(b, s, x, y); };
  UserControl.MouseUp = [this](int16_t b, int16_t s, float x, float y) { MouseUp(b, s, x, y); };
  UserControl.DblClick = [this] { DblClick(); };
  UserControl.KeyDown = [this](int16_t k, int16_t s) { KeyDown(k, s); };
  UserControl.KeyUp = [this](int16_t k, int16_t s) { KeyUp(k, s); };
  UserControl.KeyPress = [this](int16_t k) { KeyPress(k); };
}

KVSFL::~KVSFL() = default;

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

void KVSFL::PropertyChanged(std::string_view name) {
  if (UserControl.PropertyChanged) UserControl.PropertyChanged(name);
}

std::vector<Variant> KVSFL::Raise(int number, std::vector<Variant> args) {
  // A failing host handler must not unwind through the input handling.
  try {
    return raiseEvent(number, args);
  } catch (...) {
    return args;
  }
}

// ---------------------------------------------------------------- selection

void KVSFL::SetListIndex(int32_t clListIndex) {
  if (clListIndex < -1 || clListIndex > LastIndex) return;
  if (clListIndex == ListIndex) return;
  PropertyChanged("ListIndex");
  if (ListStyle == 1) {
    HS.SetValue(clListIndex);
  } else if (ListStyle == 0 && VS.Visible && clListIndex >= 0) {
    const int32_t visible = text::CheckedToI4(UserControl.ScaleHeight()).value_or(0);
    if (clListIndex < VS.Value())
      VS.SetValue(clListIndex);
    else if (Bildinhalt != 0 && clListIndex > VS.Value() + visible / Bildinhalt)
      VS.SetValue(clListIndex);
  }
  ListIndex = clListIndex;
  DrawList();
  NotifySelection();
}

void KVSFL::NotifySelection() {
  if (!ValidIndex(ListIndex)) return;
  const int32_t row = ListIndex;
  {
    KVSFLItem& item = Items[static_cast<size_t>(row)];
    auto args = Raise(evOnTextChange, {Variant(item.ItemText), item.ItemData, Variant(item.ItemColor),
                                       Variant::boolean(item.ItemBold), Variant(item.ItemPicture)});
    // The arguments are the item's own values: what a handler assigns stays.
    if (ValidIndex(row) && args.size() == 5) {
      KVSFLItem& it = Items[static_cast<size_t>(row)];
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
  Raise(evClick);
}

// ----------------------------------------------------------------- settings

void KVSFL::SetBalkenfarbe(int32_t c) {
  Balkenfarbe = c;
  PropertyChanged("Balkenfarbe");
  DrawList();
}

void KVSFL::SetBalkentextfarbe(int32_t c) {
  Balkentextfarbe = c;
  PropertyChanged("Balkentextfarbe");
  DrawList();
}

void KVSFL::SetRandfarbeVorn(int32_t c) {
  RandfarbeVorn = c;
  DrawList();
}

void KVSFL::SetRandfarbeHinten(int32_t c) {
  RandfarbeHinten = c;
  DrawList();
}

void KVSFL::SetHintergrundfarbe(int32_t c) {
  if (!UserControl.SetBackColor(static_cast<uint32_t>(c))) throw automation::Error(kErrInvalidPropertyValue);
  PropertyChanged("BackColor");
  DrawList();
}

void KVSFL::SetHeaderColor(int32_t c) {
  if (!KVSFLSurface::Resolve(static_cast<uint32_t>(c))) throw automation::Error(kErrInvalidPropertyValue);
  Picture2BackColor = c;
  DrawList();
}

void KVSFL::SetHeaderEnabled(bool v) {
  HeaderEnabled = v;
  DrawList();
}

void KVSFL::SetHeaderText(std::string v) {
  HeaderText = std::move(v);
  DrawList();
}

void KVSFL::SetNumerierung(bool v) {
  Numerierung = v;
  DrawList();
}

void KVSFL::SetHorizontalScroll(bool v) {
  HorizontalScroll = v;
  HS2.Visible = v;
  DrawList();
}

void KVSFL::SetBildinhalt(int32_t nMode) {
  Bildinhalt = static_cast<int16_t>(static_cast<uint16_t>(nMode & 0xFFFF));
  UserControl_Resize();
}

void KVSFL::ApplyFont(int32_t choice) {
  if (choice < 0 || choice > 3) return;
  UserControl.SetFont(kFonts[choice].name, kFonts[choice].size);
}

void KVSFL::SetSchriftart(int32_t clFont) {
  if (clFont < 0 || clFont > 3) return;
  ApplyFont(clFont);
  Schriftart = clFont;
  DrawList();
}

int32_t KVSFL::SetListStyle(int32_t clStyle) {
  const int32_t style = std::clamp(clStyle, 0, 1);
  if (style == ListStyle) return style;
  ListStyle = style;
  if (style == 1) {
    SavedHeight = UserControl.Height();
    if (ListIndex >= 0) HS.SetValue(ListIndex);
    UserControl_Resize();
  } else {
    if (ListIndex >= 0) VS.SetValue(VS.Visible ? ListIndex : 0);
    if (UserControl.Height() < SavedHeight)
      UserControl.SetHeight(SavedHeight);
    else
      UserControl_Resize();
  }
  return style;
}

void KVSFL::ApplyWindowBorder() { UserControl.SetWindowBorder(BorderStyle == 3); }

void KVSFL::SetBorderStyle(int32_t clBorderStyle) {
  if (clBorderStyle == BorderStyle) return;
  BorderStyle = std::clamp(clBorderStyle, 0, 3);
  ApplyWindowBorder();
  PropertyChanged("BorderStyle");
  UserControl_Resize();
}

void KVSFL::SetScrollValue(int32_t nValue) {
  if (nValue >= VS.Min() && nValue <= VS.Max() && VS.Visible) VS.SetValue(nValue);
}

void KVSFL::SetEnabled(bool v) {
  UserControl.SetEnabled(v);
  PropertyChanged("Enabled");
}

void KVSFL::SetMousePointer(int32_t v) {
  const auto kind = text::CheckedToI2(v);
  if (!kind) throw automation::Error(kErrInvalidPropertyValue);
  UserControl.SetMousePointer(*kind);
  PropertyChanged("MousePointer");
}

void KVSFL::SetMouseIcon(automation::ObjectRef v) {
  UserControl.SetMouseIcon(std::move(v));
  PropertyChanged("MouseIcon");
}

}  // namespace kevor
