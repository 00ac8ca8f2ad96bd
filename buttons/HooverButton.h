// The hover-button control of the button library: a push button drawn from
// up to three pictures and a caption. The control holds the pictures,
// colours and saved settings and raises the events; its CHoverButton draws
// and tracks the surface Picture1.
#pragma once

#include <memory>
#include <string>

#include "buttons/CHoverButton.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UserControl.h"

namespace btns {

inline constexpr const char* kHooverButtonProgId = "KV_Buttons.HooverButton";
inline constexpr const char* kHooverButtonClsid = "{6F1C2B9A-4D3E-4A57-9B0C-2E8D71A4C5F3}";
inline constexpr const char* kButtonsTypeLibrary = "KV_Buttons";
inline constexpr const char* kButtonsTypeLibraryDescription = "Kevor ActiveX Buttons ControlSet 1.01";

// How picture and caption share the surface. The gaps in the member names
// are no-break spaces.
enum BTNS_TextModeFlag : int16_t {
  PictureOverText = 0,
  PictureWithCenteredText = 1,
};
inline constexpr const char* kTextModeFlagNames[] = {"Picture\u00A0over\u00A0text",
                                                     "Picture\u00A0with\u00A0centered\u00A0text"};

namespace dispid {
inline constexpr automation::DispId Caption = 0x68030000;
inline constexpr automation::DispId PictureDisabled = 0x68030001;
inline constexpr automation::DispId Enabled = 0x68030002;
inline constexpr automation::DispId PictureOver = 0x68030003;
inline constexpr automation::DispId PictureUp = 0x68030004;
inline constexpr automation::DispId MousePointer = 0x68030005;
inline constexpr automation::DispId MouseIcon = 0x68030006;
inline constexpr automation::DispId HWnd = 0x68030007;
inline constexpr automation::DispId BackColor = 0x68030008;
inline constexpr automation::DispId DrawEdge = 0x68030009;
inline constexpr automation::DispId ForeColor = 0x6803000A;
inline constexpr automation::DispId DisabledColor = 0x6803000B;
inline constexpr automation::DispId EdgeColor = 0x6803000C;
inline constexpr automation::DispId FontBold = 0x6803000D;
inline constexpr automation::DispId TextMode = 0x6803000E;
}  // namespace dispid

// Events of the control, numbered from 1.
enum HooverButtonEvent : int {
  evClick = 1,
  evDblClick = 2,
  evMouseOver = 3,
  evMouseOut = 4,
  evMouseDown = 5,
  evMouseMove = 6,
  evMouseUp = 7,
  evResize = 8,
};

class HooverButton final : public forms::UserControl {
 public:
  using PictureRef = forms::PictureRef;

  HooverButton();
  ~HooverButton() override;

  // Draw frames and edges at all: one value per thread for every button.
  static bool SharedDrawEdge();
  static void SetSharedDrawEdge(bool v);

  // ---- properties ----
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  const PictureRef& PictureDisabled() const { return pictureDisabled_; }
  void SetPictureDisabled(PictureRef p);
  bool GetEnabled() const;
  void LetEnabled(bool v);
  const PictureRef& PictureOver() const { return pictureOver_; }
  void SetPictureOver(PictureRef p);
  const PictureRef& PictureUp() const { return pictureUp_; }
  void SetPictureUp(PictureRef p);
  int16_t GetMousePointer() const;
  void LetMousePointer(int16_t v);
  PictureRef MouseIcon() const;
  void SetMouseIcon(PictureRef p);
  uint32_t BackColor() const;
  void SetBackColor(uint32_t c);
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c);
  uint32_t DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(uint32_t c);
  uint32_t EdgeColor() const { return edgeColor_; }
  void SetEdgeColor(uint32_t c);
  int16_t FontBold() const { return fontBold_; }
  void SetFontBold(int16_t v);
  int16_t TextMode() const { return textMode_; }
  void SetTextMode(int16_t v);

  // The constituents, for hosts and tests that look inside.
  const std::shared_ptr<forms::PictureBox>& Surface1() const { return Picture1; }
  const std::shared_ptr<forms::PictureBox>& StatePicture() const { return StatePic; }
  const std::shared_ptr<CHoverButton>& Button() const { return m_Button; }

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void Initialize() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;
  void Hide() override;
  void Terminate() override;
  // The focus coming or going redraws the button (its focus mark).
  void OnFocus(forms::FocusInput& e) override;
  // Space clicks the focused button when it comes up.
  void OnKey(forms::KeyInput& e) override;

 private:
  void UpdateStatePic(uint8_t look);
  void ApplyTextColour();
  void ApplyFontBold();
  void ReleaseButton();
  void RaiseMouse(int event, int16_t& button, int16_t& shift, float& x, float& y);
  void SpaceKey(bool down);

  std::shared_ptr<forms::PictureBox> Picture1;
  std::shared_ptr<forms::PictureBox> StatePic;
  std::shared_ptr<CHoverButton> m_Button;
  std::string caption_;
  PictureRef pictureUp_, pictureOver_, pictureDisabled_;
  uint32_t foreColor_ = 0;
  uint32_t disabledColor_ = 0;
  uint32_t edgeColor_ = 0;
  int16_t fontBold_ = 0;
  int16_t textMode_ = 0;
  bool spaceDown_ = false;  // Space went down on the button
};

}  // namespace btns
