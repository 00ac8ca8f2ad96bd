// One tile of the catalogue browser: a white cell with a picture fitted into
// a 60 x 60 box and a one-line caption under it. Selection shows as a light
// blue background; every mouse action is passed on to the owner, which
// reaches the tile only late-bound. The tile keeps no settings.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class UserButton final : public forms::UserControl {
 public:
  struct DispId {
    static constexpr automation::DispId Caption = 0x68030000;
    static constexpr automation::DispId Picture = 0x68030001;
    static constexpr automation::DispId hWnd = 0x68030002;
    static constexpr automation::DispId ForeColor = 0x68030003;
    static constexpr automation::DispId BackColor = 0x68030004;
    static constexpr automation::DispId Selected = 0x68030005;
    static constexpr automation::DispId BorderStyle = 0x68030006;
    static constexpr automation::DispId Reset = 0x60030007;
  };
  enum Event : int { evClick = 1, evDblClick, evMouseDown, evMouseMove, evMouseUp };

  static constexpr uint32_t kWhite = 0x00FFFFFF;
  static constexpr uint32_t kSelectedBlue = 0x00FFB0B0;  // blue FF, green B0, red B0

  UserButton();
  ~UserButton() override;

  std::string GetCaption() const;
  void SetCaption(std::string c);
  forms::PictureRef GetPicture() const;
  void SetPicture(forms::PictureRef p);
  uint32_t GetForeColor() const;
  void SetForeColor(uint32_t c);
  uint32_t GetBackColor() const;
  void SetBackColor(uint32_t c);
  int16_t GetSelected() const { return selected_; }
  void SetSelected(int16_t v);
  int16_t GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t v);
  void Reset() { IsPressed = 0; }

  uint8_t Pressed() const { return IsPressed; }
  forms::Image* Picture1() const { return Image1.get(); }
  forms::Label* CaptionLabel() const { return Label1.get(); }

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;

 private:
  void RaiseMouse(int event, int16_t& button, int16_t& shift, float& x, float& y);
  void CentreCaption();

  std::shared_ptr<forms::Image> Image1;
  std::shared_ptr<forms::Label> Label1;
  int16_t selected_ = 0;
  int16_t borderStyle_ = 0;
  uint8_t IsPressed = 0;
};

}  // namespace kevor
