// The floating palette panel: a chooser of six palettes and a list with one
// 60 x 60 swatch per row. Releasing the right mouse button over the list
// offers the selected swatch's drag text to the host, which drags the panel
// onto the 3D view.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/panels/PanelFL.h"
#include "controls/panels/PanelFrameLanguage.h"
#include "controls/widgets/PanelFrame.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class ListPanel : public forms::UserControl {
 public:
  enum EventNumber { evOnStartDrag = 1, evOnCloseClick, evOnMove };

  ListPanel();
  ~ListPanel() override;

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  // True (-1) asks for the transparency palette, anything else for a colour palette.
  void Fill(int16_t nTransparency);
  void SetLanguage(int32_t value);

  // ---- the palette chooser Combo1: -1 for none; every selection refills ----
  int32_t PaletteIndex() const { return Combo1->ListIndex(); }
  void SelectPalette(int32_t index);
  forms::ComboBox& Chooser() { return *Combo1; }

  widgets::PanelFrame& Frame() { return frame_; }
  automation::Dispatch& FL() { return *fl_.object; }

 protected:
  void Design() override;
  void Initialize() override;
  void Resize() override;

 private:
  void Combo1_Click();
  void FillTransparency();
  void FillColours(int32_t palette);
  void DrawSwatch(uint32_t colour, const std::string& label);
  void AddRow(const std::string& payload, automation::ObjectRef picture);
  void FL_MouseUp(int16_t button);

  PanelFL::List fl_;
  int flSink_ = 0;
  std::shared_ptr<forms::ComboBox> Combo1;
  std::shared_ptr<forms::PictureBox> mixer_;
  widgets::PanelFrame frame_;
  PanelFrameLanguage language_{frame_};
};

}  // namespace kevor
