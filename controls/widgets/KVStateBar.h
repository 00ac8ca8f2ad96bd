// The status bar the 3D control lays along the bottom of its view while it
// works: a brushed-metal strip with an icon and a (often two-line) text, laid
// out again whenever its size, text, alignment or font changes.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class KVStateBar final : public forms::UserControl {
 public:
  struct DispId {
    static constexpr automation::DispId Picture = 0x68030000;
    static constexpr automation::DispId ForeColor = 0x68030001;
    static constexpr automation::DispId Caption = 0x68030002;
    static constexpr automation::DispId Alignment = 0x68030003;
  };
  static constexpr uint32_t kWhite = 0x00FFFFFF;
  static constexpr uint32_t kGrey = 0x00808080;

  KVStateBar();
  ~KVStateBar() override;

  int16_t GetAlignment() const;
  void SetAlignment(int16_t v);
  std::string GetCaption() const;
  void SetCaption(std::string v);
  forms::FontRef GetFont() const;
  void SetFontProp(forms::FontRef f);
  uint32_t GetForeColor() const;
  void SetForeColor(uint32_t c);
  forms::PictureRef GetPicture() const;
  void SetPicture(forms::PictureRef p);

  forms::Image* Icon() const { return Image1.get(); }
  forms::Label* Text() const { return Label1.get(); }

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;

 private:
  void LayoutBar();

  std::shared_ptr<forms::Image> Image1;
  std::shared_ptr<forms::Label> Label1;
  std::shared_ptr<forms::LineControl> Line2[4];
};

}  // namespace kevor
