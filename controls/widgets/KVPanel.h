// The value slider panel: a floating panel (see PanelFrame) with a vertical
// slider that edits one whole number between a minimum and a maximum, and a
// colour picker that covers the slider when shown. The 3D control holds one,
// sets it up late-bound and takes the value or the picked colour from Change.
#pragma once

#include <memory>

#include "controls/widgets/PanelFrame.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Shape.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class KVPanel final : public forms::UserControl {
 public:
  struct DispId {
    static constexpr automation::DispId Max = 0x68030000;
    static constexpr automation::DispId Min = 0x68030001;
    static constexpr automation::DispId Value = 0x68030002;
    static constexpr automation::DispId SetLanguage = 0x68030003;
    static constexpr automation::DispId SetCaption = 0x60030004;
    static constexpr automation::DispId ShowColorPicker = 0x60030005;
  };
  enum Event : int { evChange = 1, evOnSymbolClick, evOnMove };

  KVPanel();
  ~KVPanel() override;

  int32_t GetMax() const { return Max; }
  void SetMax(int32_t v);
  int32_t GetMin() const { return Min; }
  void SetMin(int32_t v);
  int32_t GetValue() const { return Value; }
  void SetValue(int32_t v);
  void SetLanguage(int32_t code);
  void SetCaption(const std::string& nTxt);
  void ShowColorPicker(bool show);

  // For tests and the gallery.
  widgets::PanelFrame& Frame() { return frame_; }
  forms::PictureBox* HolderBox() const { return Holder.get(); }
  forms::PictureBox* Picker() const { return ColorPicker.get(); }
  forms::Image* Knob() const { return Image2.get(); }
  forms::Shape* Track() const { return Shape2.get(); }
  forms::Label* ValueLabel() const { return ValueLabel_.get(); }
  forms::LineControl* Tick(int i) const { return Ticks[i].get(); }

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void Initialize() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;
  // A wheel notch over the slider moves the value as three arrow keys do.
  void OnMouse(forms::MouseInput& e) override;

 private:
  void LayoutPanel();
  void HolderDown(int16_t button);
  void HolderKey(int16_t key);
  // Moves the value by `by` within Min..Max (slider mode only) and reports
  // it with Change.
  void StepValue(int64_t by);
  int32_t PageSize() const;
  void HolderMove(int16_t button, float y);
  void HolderUp(int16_t button, float y);
  void DragStepAt(float y);
  void PickColor(float x, float y);
  void ShowValue();

  widgets::PanelFrame frame_;
  std::shared_ptr<forms::PictureBox> Holder;
  std::shared_ptr<forms::Shape> Shape2;
  std::shared_ptr<forms::Image> Image2;
  std::shared_ptr<forms::LineControl> Ticks[10];  // Line1(0) .. Line1(9)
  std::shared_ptr<forms::Label> ValueLabel_;      // Label1(2)
  std::shared_ptr<forms::PictureBox> ColorPicker;
  forms::PictureRef HandPointer;

  int32_t Value = 0;
  int32_t Min = 0;
  int32_t Max = 100;
  bool DragBusy = false;
  int32_t LastDragY = -1000;
};

}  // namespace kevor
