// The floating palette panel: a chooser of six palettes and a list with one
// 60 x 60 swatch per row. Releasing the right mouse button over the list
// offers the selected swatch's drag text to the host, which drags the panel
// onto the 3D view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/panels/PanelFL.h"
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
  int32_t PaletteIndex() const { return combo1Index_; }
  void SelectPalette(int32_t index);

  // ---- the frame's notices ----
  void CloseSymbolClick();
  void Moved(int32_t x, int32_t y);

  // ---- what the frame shows ----
  const std::string& Caption() const { return caption_; }
  const std::string& ListToolTip() const { return listToolTip_; }
  const std::string& CloseToolTip() const { return closeToolTip_; }
  automation::Dispatch& FL() { return *fl_.object; }

 protected:
  void Design() override;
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
  int32_t combo1Index_ = -1;
  std::shared_ptr<forms::PictureBox> mixer_;
  std::string caption_ = "Farben";
  std::string listToolTip_ = "Rechts klicken, um die markierte Farbe auf des Objekt zu ziehen...";
  std::string closeToolTip_ = "Schließen";
};

}  // namespace kevor
