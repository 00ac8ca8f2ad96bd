/*
 * Ties a designed list FL to its floating frame. The constructor subscribes to FL's events and the
 * destructor unsubscribes. Design builds the frame, sites the list in it and re-raises the frame's
 * close and move notices as the panel's own numbered events.
 */
#include "controls/panels/FramedList.h"

namespace kevor {

FramedList::FramedList(const PanelFL::Design& list, widgets::PanelFrameSpec frame, FrameEvents events)
    : fl_(PanelFL::Create(list)), frame_(*this, std::move(frame)), events_(events) {
  flSink_ = fl_.object->advise([this](int number, std::vector<automation::Variant>& args) { FL_Event(number, args); });
}

FramedList::~FramedList() { fl_.object->unadvise(flSink_); }

void FramedList::Design() {
  frame_.Build();
  PanelFL::Site(*this, fl_);
  frame_.SetList(fl_.extender);
  frame_.Close.connect(links_, [this] { raiseEvent(events_.close); });
  frame_.Moved.connect(links_, [this](int32_t x, int32_t y) { raiseEvent(events_.move, {x, y}); });
  language_.Built();
}

void FramedList::Initialize() { frame_.LoadBackground(); }

void FramedList::Resize() { frame_.Layout(); }

}  // namespace kevor
