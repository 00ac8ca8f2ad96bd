// The floating list of the viewpoints stored in the open project: one row
// per viewpoint in the order the host adds them, so that a double click
// reports the viewpoint's number in the host's table.
#pragma once

#include <cstdint>
#include <string>

#include "controls/panels/PanelFL.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class KVKameraList : public forms::UserControl {
 public:
  static constexpr const char* kProgId = "KEVOR_3DZMX.KVKameraList";
  enum EventNumber { evOnSymbolClick = 1, evOnKameraClick, evOnMove };

  KVKameraList();
  ~KVKameraList() override;

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  void Clear();
  void Add(const std::string& nText);
  void Redraw();
  void SetCaption(const std::string& nTxt);
  void SetLanguage(int32_t value);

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
  void FL_DblClick();

  PanelFL::List fl_;
  int flSink_ = 0;
  std::string caption_ = "Kamerastandorte";
  std::string listToolTip_ = "Doppelklicken, um zu dieser Position zu wechseln";
  std::string closeToolTip_ = "Schließen";
};

}  // namespace kevor
