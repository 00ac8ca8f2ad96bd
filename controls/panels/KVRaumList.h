// The floating list of the open project's rooms grouped by floor: heading
// rows (item data 0 or less) and room rows (the room's number as item data).
// A double click on a room row reports the room's number.
#pragma once

#include <cstdint>
#include <string>

#include "controls/panels/PanelFL.h"
#include "controls/panels/PanelFrameLanguage.h"
#include "controls/widgets/PanelFrame.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class KVRaumList : public forms::UserControl {
 public:
  enum EventNumber { evOnSymbolClick = 1, evOnRaumClick, evOnMove };

  KVRaumList();
  ~KVRaumList() override;

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  void SetLanguage(int32_t value);
  void Add(const std::string& nText, int32_t nData, bool nBold, int32_t nColor, int32_t nRowColor,
           int16_t nIndent);
  void Clear();
  void Refresh();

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
};

}  // namespace kevor
