// The owner-drawn list of the tool panels: text rows with their own colour,
// face, picture, indent, row colour, check box and payloads, an optional
// header and row-number column, a scrolled list style and a one-row style.
// The panels drive it late-bound through the member table; the C++ members
// below carry the same names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/UserControl.h"

namespace kevor {

struct KVSFLPaint;

// One row: the eleven attributes that the item arrays hold in step.
struct KVSFLItem {
  std::string ItemText;
  automation::Variant ItemData;
  automation::Variant ItemDataEx;
  std::array<int32_t, 5> ItemDataLE{};
  int32_t ItemColor = 0;
  bool ItemBold = false;
  automation::ObjectRef ItemPicture;
  int16_t ItemIndent = 0;
  int32_t ItemRowColor = 0;
  int16_t ItemCheckBox = 0;
  int16_t ItemChecked = 0;
};

class KVSFL final : public forms::UserControl {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId ListStyle = 0x68030006;
    static constexpr automation::DispId AddItem = 0x6003003E;
    static constexpr automation::DispId RemoveItem = 0x6003003F;
    static constexpr automation::DispId SwapItem = 0x60030035;
    static constexpr automation::DispId Clear = 0x60030032;
    static constexpr automation::DispId Refresh = 0x60030034;
    static constexpr automation::DispId ListCount = 0x60030040;
    static constexpr automation::DispId NewIndex = 0x68030000;
    static constexpr automation::DispId ListIndex = 0x68030001;
    static constexpr automation::DispId SelCount = 0x60030025;
    static constexpr automation::DispId AddUserPic = 0x6003001A;
    static constexpr automation::DispId GetItemText = 0x60030030;
    static constexpr automation::DispId SetItemText = 0x6003002F;
    static constexpr automation::DispId GetItemData = 0x6003001C;
    static constexpr automation::DispId SetItemData = 0x60030026;
    static constexpr automation::DispId GetItemDataEx = 0x6003001D;
    static constexpr automation::DispId SetItemDataEx = 0x60030027;
    static constexpr automation::DispId GetItemDataLE = 0x6003001E;
    static constexpr automation::DispId SetItemDataLE = 0x60030028;
    static constexpr automation::DispId GetItemColor = 0x60030022;
    static constexpr automation::DispId SetItemColor = 0x6003002C;
    static constexpr automation::DispId GetItemBold = 0x60030023;
    static constexpr automation::DispId SetItemBold = 0x6003002D;
    static constexpr automation::DispId GetItemPicture = 0x60030024;
    static constexpr automation::DispId SetItemPicture = 0x6003002E;
    static constexpr automation::DispId GetItemIndent = 0x60030021;
    static constexpr automation::DispId SetItemIndent = 0x6003002A;
    static constexpr automation::DispId GetItemRowColor = 0x6003001F;
    static constexpr automation::DispId SetItemRowColor = 0x6003002B;
    static constexpr automation::DispId GetItemSelected = 0x60030020;
    static constexpr automation::DispId SetItemSelected = 0x60030029;
    static constexpr automation::DispId Balkenfarbe = 0x68030016;
    static constexpr automation::DispId Balkentextfarbe = 0x68030009;
    static constexpr automation::DispId RandfarbeVorn = 0x6803000B;
    static constexpr automation::DispId RandfarbeHinten = 0x6803000C;
    static constexpr automation::DispId Hintergrundfarbe = 0x68030008;
    static constexpr automation::DispId HeaderColor = 0x68030014;
    static constexpr automation::DispId HeaderEnabled = 0x68030013;
    static constexpr automation::DispId HeaderText = 0x68030012;
    static constexpr automation::DispId Numerierung = 0x68030010;
    static constexpr automation::DispId HorizontalScroll = 0x68030011;
    static constexpr automation::DispId Bildinhalt = 0x6803000F;
    static constexpr automation::DispId TreeStyle = 0x68030017;
    static constexpr automation::DispId CloseTable = 0x68030019;
    static constexpr automation::DispId FontScale = 0x68030015;
    static constexpr automation::DispId ShowLogo = 0x68030018;
    static constexpr automation::DispId InfoUeber = 0x6803000D;
    static constexpr automation::DispId Schriftart = 0x6803000A;
    static constexpr automation::DispId BorderStyle = 0x68030007;
    static constexpr automation::DispId ScrollValue = 0x6803000E;
    static constexpr automation::DispId Enabled = 0x68030005;
    static constexpr automation::DispId hWnd = 0x68030004;
    static constexpr automation::DispId MouseIcon = 0x68030003;
    static constexpr automation::DispId MousePointer = 0x68030002;
  };
  // The framework's refusal of a value that a property cannot take.
  static constexpr int32_t kErrInvalidPropertyValue = 380;

  enum EventNumber {
    evClick = 1,
    evDblClick,
    evMouseDown,
    evMouseMove,
    evMouseUp,
    evKeyDown,
    evKeyUp,
    evKeyPress,
    evOnTextChange,
  };

  // Creation: the state every instance starts from.
  KVSFL();
  ~KVSFL() override;

  const automation::TypeInfo& typeInfo() const override;
  static const automation::TypeInfo& Type();
  // ListStyle takes its argument by reference even when written as a property.
  automation::Variant Invoke(automation::DispId id, automation::InvokeKind kind,
                             std::vector<automation::Variant>& args) override;

  // ---- host lifecycle ----
  void Design() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override { UserControl_Resize(); }

  // ---- items ----
  void AddItem(std::string clText, automation::Variant clData = automation::Variant::missing(),
               int32_t clColor = 0, bool clBold = false, bool clNoRedraw = false,
               automation::ObjectRef clPicture = {}, int16_t clIndent = 0, int32_t clRowColor = 0,
               uint8_t clCheckBox = 0, uint8_t clChecked = 0,
               automation::Variant clData2 = automation::Variant::missing());
  void RemoveItem(int32_t clIndex);
  void SwapItem(int32_t Item1, int32_t Item2);
  void Clear();
  void Refresh() { DrawList(); }
  int32_t ListCount() const { return LastIndex + 1; }
  int32_t SelCount() const;
  void AddUserPic(automation::ObjectRef nPic);

  std::string GetItemText(int32_t nIndex) const;
  void SetItemText(int32_t nIndex, std::string nText);
  automation::Variant GetItemData(int32_t nIndex) const;
  void SetItemData(int32_t nIndex, automation::Variant nData);
  automation::Variant GetItemDataEx(int32_t nIndex) const;
  void SetItemDataEx(int32_t nIndex, automation::Variant nData);
  // False (and nothing copied) for an invalid index.
  bool GetItemDataLE(int32_t nIndex, std::array<int32_t, 5>& v) const;
  void SetItemDataLE(int32_t nIndex, const std::array<int32_t, 5>& v);
  int32_t GetItemColor(int32_t nIndex) const;
  void SetItemColor(int32_t nIndex, int32_t nColor);
  bool GetItemBold(int32_t nIndex) const;
  void SetItemBold(int32_t nIndex, bool nBold);
  automation::ObjectRef GetItemPicture(int32_t nIndex) const;
  void SetItemPicture(int32_t nIndex, automation::ObjectRef nPicture);
  int32_t GetItemIndent(int32_t nIndex) const;
  void SetItemIndent(int32_t nIndex, int32_t nPixels);
  int32_t GetItemRowColor(int32_t nIndex) const;
  void SetItemRowColor(int32_t nIndex, int32_t nColor);
  uint8_t GetItemSelected(int32_t nIndex) const;
  void SetItemSelected(int32_t nIndex, uint8_t nSelected);

  // ---- selection and settings ----
  void SetListIndex(int32_t clListIndex);
  void SetBalkenfarbe(int32_t c) { Store(Balkenfarbe, c, "Balkenfarbe"); }
  void SetBalkentextfarbe(int32_t c) { Store(Balkentextfarbe, c, "Balkentextfarbe"); }
  void SetRandfarbeVorn(int32_t c) { Store(RandfarbeVorn, c); }
  void SetRandfarbeHinten(int32_t c) { Store(RandfarbeHinten, c); }
  int32_t Hintergrundfarbe() const { return static_cast<int32_t>(Surface().BackColor()); }
  void SetHintergrundfarbe(int32_t c);  // raises error 380 for an invalid colour
  int32_t HeaderColor() const { return Picture2BackColor; }
  void SetHeaderColor(int32_t c);
  void SetHeaderEnabled(bool v) { Store(HeaderEnabled, v); }
  void SetHeaderText(std::string v) { Store(HeaderText, std::move(v)); }
  void SetNumerierung(bool v) { Store(Numerierung, v); }
  void SetHorizontalScroll(bool v);
  void SetBildinhalt(int32_t nMode);
  void SetSchriftart(int32_t clFont);
  // Returns the clamped style the caller's variable receives.
  int32_t SetListStyle(int32_t clStyle);
  void SetBorderStyle(int32_t clBorderStyle);
  int32_t ScrollValue() const { return VS->Value(); }
  void SetScrollValue(int32_t nValue);
  void LetEnabled(bool v);
  void LetMousePointer(int32_t v);
  const automation::ObjectRef& MouseIcon() const { return MouseIcon_; }
  void SetMouseIcon(automation::ObjectRef v);

  // The control's outer height in twips (its extender's, once placed).
  int32_t ControlHeight() const;
  void SetControlHeight(int32_t twips);
  // OLE colours: plain RGB and system colour references.
  static bool IsColour(uint32_t oleColor);

  // ---- input from the control surface (pixels from the top-left corner) ----
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_DblClick();
  void UserControl_KeyDown(int16_t KeyCode, int16_t Shift);
  void UserControl_KeyUp(int16_t KeyCode, int16_t Shift);
  void UserControl_KeyPress(int16_t KeyAscii);

  // ---- painting and layout ----
  void DrawList();
  void UserControl_Resize();
  uint64_t PaintCount() const { return paints_; }

  // ---- state (names as the panels and the painting know them) ----
  std::vector<KVSFLItem> Items;  // LastIndex + 1 rows
  int32_t ListIndex = -1;
  int32_t NewIndex = -1;
  int32_t LastIndex = -1;
  std::vector<automation::ObjectRef> UserPictures;  // picture n is element n - 1
  int32_t UserPictureCount = 0;
  int32_t SavedHeight = 0;

  int32_t Balkenfarbe = 0x800000;
  int32_t Balkentextfarbe = 0xFFFFFF;
  int32_t RandfarbeVorn = 0xFFFFFF;
  int32_t RandfarbeHinten = 0x808080;
  int32_t Schriftart = 0;
  int32_t ListStyle = 0;
  int32_t BorderStyle = 0;
  int16_t Bildinhalt = 18;
  bool Numerierung = false;
  bool HeaderEnabled = false;
  bool HorizontalScroll = false;
  bool TreeStyle = false;
  bool CloseTable = false;
  bool ShowLogo = false;
  std::string HeaderText;
  float FontScale = 0;
  int32_t TextLeft = 0;

  // Child controls: the first visible row, the row of the one-row style, and
  // the sideways offset of the item column.
  std::shared_ptr<forms::ScrollBar> VS = std::make_shared<forms::ScrollBar>(true);
  std::shared_ptr<forms::ScrollBar> HS = std::make_shared<forms::ScrollBar>(false);
  std::shared_ptr<forms::ScrollBar> HS2 = std::make_shared<forms::ScrollBar>(false);
  int32_t Picture2BackColor = static_cast<int32_t>(0x8000000Fu);
  automation::ObjectRef MouseIcon_;

 protected:
  void TakeFocusOnPress() override;
  // Keys and characters go through the form's key preview, then to the
  // list's own handling and events.
  void OnKey(forms::KeyInput& e) override;
  void OnChar(forms::CharInput& e) override;
  // The framework shows the stock pointers; a custom one comes from MouseIcon.
  void OnCursorQuery(forms::CursorQueryInput& e) override;

 private:
  // Stores a setting and repaints; `report` names the property the host is
  // told about.
  template <class T>
  void Store(T& field, T value, std::string_view report = {}) {
    field = std::move(value);
    if (!report.empty()) PropertyChanged(report);
    DrawList();
  }
  // Raises an event; returns the arguments as the handlers left them.
  std::vector<automation::Variant> Raise(int number, std::vector<automation::Variant> args = {});
  bool ValidIndex(int32_t i) const { return i >= 0 && i <= LastIndex; }
  // A scroll bar refuses a value outside its range and a negative size: the
  // step is skipped. SetBar is false when refused.
  static bool SetBar(forms::ScrollBar& bar, int32_t value);
  static void Place(forms::ScrollBar& bar, int left, int top, int width, int height);
  void SetScrollRanges();
  void NotifySelection();
  void ApplyFont(int32_t choice);
  void ApplyWindowBorder();
  void ToggleCheck(int32_t r);
  int32_t ParentOf(int32_t r) const;
  void VS_Change();
  void HS_Change();
  void HS2_Change();

  // Drawing verbs in pixels; a value that is no colour skips the step.
  void Line(int x1, int y1, int x2, int y2, uint32_t colour, forms::LineBox box = forms::LineBox::None);
  void Print(std::string_view text);
  void PaintPicture(const automation::ObjectRef& picture, int x, int y, int width, int height,
                    win32::DWORD rop = 0x00CC0020);
  void SetFontBold(bool on);
  void SetFontItalic(bool on);

  // Painting steps.
  void DrawRow(KVSFLPaint& p, int32_t i, int y);
  void DrawCheckBox(int cx, int cy, bool checked);
  void DrawRowText(const KVSFLPaint& p, int32_t i, int x, int ty, int tx, int y);
  void DrawPictureMarks(const KVSFLPaint& p, const std::string& text, int y);
  void DrawRule(const KVSFLPaint& p, const std::string& text, int ty, int tx, bool twice);
  void DrawColumns(const KVSFLPaint& p, const std::string& stored, const std::string& text, int ty, int tx);
  void DrawHeaderMarks(const KVSFLPaint& p);

  uint64_t paints_ = 0;
};

}  // namespace kevor
