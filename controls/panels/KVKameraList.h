// The floating list of the viewpoints stored in the open project: one row
// per viewpoint in the order the host adds them, so that a double click
// reports the viewpoint's number in the host's table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/panels/PanelFL.h"
#include "controls/panels/PanelFrameLanguage.h"
#include "controls/widgets/PanelFrame.h"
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

  widgets::PanelFrame& Frame() { return frame_; }
  automation::Dispatch& FL() { return *fl_.object; }

 protected:
  void Design() override;
  void Initialize() override;
  void Resize() override;

 private:
  void FL_DblClick();

  PanelFL::List fl_;
  int flSink_ = 0;
  widgets::PanelFrame frame_;
  PanelFrameLanguage language_{frame_};
  std::optional<std::string> caption_;  // set before the frame was built
};

}  // namespace kevor
