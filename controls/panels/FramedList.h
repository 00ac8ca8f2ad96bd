// What the palette, viewpoint and room panels share: the floating frame
// around an owner-drawn list FL, the frame's close and move notices raised
// as the panel's own numbered events, and the switch to English.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/panels/PanelFL.h"
#include "controls/panels/PanelFrameLanguage.h"
#include "controls/widgets/PanelFrame.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class FramedList : public forms::UserControl {
 public:
  ~FramedList() override;

  void SetLanguage(int32_t value) { language_.Set(value); }

  widgets::PanelFrame& Frame() { return frame_; }
  automation::Dispatch& FL() { return *fl_.object; }

 protected:
  // The panel's numbers of the close and move events.
  struct FrameEvents {
    int close;
    int move;
  };
  FramedList(const PanelFL::Design& list, widgets::PanelFrameSpec frame, FrameEvents events);

  // The frame's parts, then the list over them.
  void Design() override;
  void Initialize() override;
  void Resize() override;
  // An event of the list.
  virtual void FL_Event(int number, std::vector<automation::Variant>& args) = 0;

  PanelFL::List fl_;
  widgets::PanelFrame frame_;
  PanelFrameLanguage language_{frame_};

 private:
  FrameEvents events_;
  int flSink_ = 0;
  // Handlers connected to other objects; declared last so they end first.
  forms::Connections links_;
};

}  // namespace kevor
