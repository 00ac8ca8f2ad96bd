// The floating palette panel: a chooser of six palettes and a list with one
// 60 x 60 swatch per row. Releasing the right mouse button over the list
// offers the selected swatch's drag text to the host, which drags the panel
// onto the 3D view.
#pragma once

#include <cstdint>
#include <memory>

#include <string>

#include "controls/panels/FramedList.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/PictureBox.h"

namespace kevor {

class ListPanel : public FramedList {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId Fill = 0x60030001;
    static constexpr automation::DispId SetLanguage = 0x68030000;
  };
  enum EventNumber { evOnStartDrag = 1, evOnCloseClick, evOnMove };

  ListPanel();

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  // True (-1) asks for the transparency palette, anything else for a colour palette.
  void Fill(int16_t nTransparency);

  // ---- the palette chooser Combo1: -1 for none; every selection refills ----
  int32_t PaletteIndex() const { return Combo1->ListIndex(); }
  void SelectPalette(int32_t index);
  forms::ComboBox& Chooser() { return *Combo1; }

 protected:
  void Design() override;
  void FL_Event(int number, std::vector<automation::Variant>& args) override;

 private:
  void Combo1_Click();
  void FillTransparency();
  void FillColours(int32_t palette);
  void DrawSwatch(uint32_t colour, const std::string& label);
  void AddRow(const std::string& payload, automation::ObjectRef picture);

  std::shared_ptr<forms::ComboBox> Combo1;
  std::shared_ptr<forms::PictureBox> mixer_;
  // Handlers connected to other objects; declared last so they end first.
  forms::Connections links_;
};

}  // namespace kevor
