// Mouse events out of window messages, shared by controls, forms and user
// controls: MouseDown, MouseMove, MouseUp with button, shift and position in
// the object's scale, Click for a left press released inside, and DblClick
// for the second press of a double click. A press captures the mouse to the
// window until every button is up, so moves and the release outside still
// arrive.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/forms/Event.h"
#include "platform/forms/InputEvents.h"

namespace forms {

using namespace win32;

using MouseEvent = Event<int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/>;

// The shift keys as the events report them (1 shift, 2 control, 4 alt).
int16_t CurrentShiftState();

class MouseSource {
 public:
  virtual ~MouseSource();

  MouseEvent MouseDown;
  MouseEvent MouseMove;
  MouseEvent MouseUp;
  Event<> Click;
  Event<> DblClick;

  // One press, release, double click or move at a point of the object
  // (client pixels); the wheel raises nothing.
  void RouteMouse(const MouseInput& e);

 protected:
  // The window that takes the capture (0 for windowless objects).
  virtual HWND MouseWindow() const = 0;
  virtual float ToMouseUnits(int px) const = 0;
  virtual SIZE MouseArea() const = 0;
  // A press may move the focus here.
  virtual void TakeFocusOnPress() {}
  // A left press that starts an automatic drag instead of events.
  virtual bool StartsAutomaticDrag() { return false; }
  // A left press and release inside, before Click.
  virtual void OnLeftClick() { Click(); }

 private:
  int buttonsDown_ = 0;
  bool leftDown_ = false;
};

}  // namespace forms
