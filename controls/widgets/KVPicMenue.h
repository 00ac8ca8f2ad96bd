// The drop-down menu bar: a title strip with a colour gradient, an icon and a
// caption in a recessed field, and under it a list of text items that opens
// when the title is clicked. The main program drives its bars only late-bound
// by the dispatch identifiers below. Hosts may place their own controls
// inside a bar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/PropertyBag.h"
#include "platform/forms/Image.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UserControl.h"

namespace kevor {

// Registered with the class id in the .cpp, so a bar can be created late-bound by these names.
inline constexpr const char* kKVPicMenueProgId = "KEVOR_3DZMX.KVPicMenue";
inline constexpr const char* kKVPicMenueClsid = "{3C9E5A71-8B2D-4F06-A1C4-7D5E9B20F318}";

class KVPicMenue final : public forms::UserControl {
 public:
  // The main program reaches the bar only through these numbers, so changing any of them breaks
  // its late-bound calls.
  struct DispId {
    static constexpr automation::DispId Caption = 0x68030000;
    static constexpr automation::DispId Picture = 0x68030001;
    static constexpr automation::DispId MousePointer = 0x68030002;
    static constexpr automation::DispId MouseIcon = 0x68030003;
    static constexpr automation::DispId hWnd = 0x68030004;
    static constexpr automation::DispId Enabled = 0x68030005;
    static constexpr automation::DispId TitleWidth = 0x68030006;
    static constexpr automation::DispId TitleHeight = 0x68030007;
    static constexpr automation::DispId ForeColor = 0x68030008;
    static constexpr automation::DispId BackColor = 0x68030009;
    static constexpr automation::DispId MenueAdd = 0x6003000A;
    static constexpr automation::DispId MenueClear = 0x6003000B;
    static constexpr automation::DispId MenueCreate = 0x6003000C;
    static constexpr automation::DispId MenueHide = 0x6003000D;
    static constexpr automation::DispId MenueShow = 0x6003000E;
    static constexpr automation::DispId Refresh = 0x6003000F;
  };
  // Numbered from 1 in this order. typeInfo gives the mouse events Button, Shift, X and Y, and
  // gives OnMenueClick an Index.
  enum Event : int { evDblClick = 1, evClick, evMouseDown, evMouseMove, evMouseUp, evOnMenueClick };

  KVPicMenue();
  ~KVPicMenue() override;

  // ---- methods ----
  int32_t MenueAdd(std::string nTitle);
  // Empties the list and hides it.
  void MenueClear();
  // Lays out and paints the list from the current items; items added with MenueAdd appear only
  // after this or Refresh.
  void MenueCreate();
  void MenueHide();
  // Does nothing while there are no items; otherwise it enlarges the control and opens the list
  // until a dismiss.
  void MenueShow();
  // Recomputes the edge colours, schedules the title repaint and rebuilds the list.
  void Refresh();

  // ---- properties ----
  uint32_t GetBackColor() const;
  void SetBackColor(uint32_t c);
  uint32_t GetForeColor() const { return ForeColor; }
  void SetForeColor(uint32_t c);
  int32_t GetTitleHeight() const;
  void SetTitleHeight(int32_t v);
  int32_t GetTitleWidth() const { return TitleWidth; }
  void SetTitleWidth(int32_t v);
  bool GetEnabled();
  void SetEnabledProp(bool v);
  forms::FontRef GetFont() const;
  void SetFontProp(forms::FontRef f);
  forms::PictureRef GetMouseIcon() const;
  void SetMouseIconProp(forms::PictureRef p);
  int16_t GetMousePointer() const;
  void SetMousePointerProp(int16_t v);
  forms::PictureRef GetPicture() const;
  void SetPicture(forms::PictureRef p);
  const std::string& GetCaption() const { return Caption; }
  void SetCaption(std::string c);

  // ---- state for tests and the gallery ----
  int32_t Count() const { return MenueCount; }
  // True only while the list picture exists and is visible.
  bool ListShown() const;
  uint32_t DarkEdge() const { return DarkEdgeColor; }
  uint32_t LightEdge() const { return LightEdgeColor; }
  // These pointers stay owned by the bar's shared_ptr members.
  forms::PictureBox* TitleBox() const { return Title.get(); }
  forms::PictureBox* ListBox() const { return MenuePic.get(); }

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;

 private:
  void stopWatching();
  void fitShape();
  // Id of the active dismiss watch; 0 means none.
  int dismissWatch_ = 0;
  void TitleResized();
  void PaintTitle();
  void PaintList();
  void TitleClicked();
  void ListPressed(float y);
  void RaiseMouse(int event, int16_t& button, int16_t& shift, float& x, float& y);
  double TitleHeightPx() const;
  double TextHeight(std::string_view s) const;

  // Always a TitleStrip once Design has run; Strip() depends on this.
  std::shared_ptr<forms::PictureBox> Title;
  std::shared_ptr<forms::Image> Image1;
  std::shared_ptr<forms::PictureBox> MenuePic;

  // MenueAdd and MenueClear keep MenueCount equal to the vector's size; PaintList uses the smaller
  // of the two.
  std::vector<std::string> MenueItems;
  int32_t MenueCount = 0;
  std::string Caption;
  uint32_t ForeColor = 0;
  // 0 means the width is taken from the control when properties are read; the value is kept even
  // when the strip's width is capped.
  int32_t TitleWidth = 0;
  // Set by Refresh and PaintTitle, and read by PaintList.
  uint32_t DarkEdgeColor = 0;
  uint32_t LightEdgeColor = 0;
};

}  // namespace kevor
