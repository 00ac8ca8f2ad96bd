/*
 * Turns the slider's geometry into plain numbers: LayoutSlider places the holder in the panel and
 * then the value label, the track, the knob and the ten ticks inside the holder, using
 * KnobTopForValue for the knob. DragStep maps one pointer height to a new knob top and a value
 * kept within Min..Max.
 */
#include "controls/widgets/KVPanelSlider.h"

#include <algorithm>

#include "controls/widgets/WidgetMath.h"
#include "platform/automation/Settings.h"

namespace kevor::widgets {

// Example: HH 200, LH 20, Max 100, Value 25 gives (200 - 21 - 20) / 100 * 75 = 119.25. Value = Max
// puts the knob at 0, and Value 0 puts it at HH - 21 - LH, just above the label.
double KnobTopForValue(double holderHeight, double labelHeight, int32_t value, int32_t max) {
  return (holderHeight - kKnobSize - labelHeight) / max * (static_cast<double>(max) - value);
}

SliderLayout LayoutSlider(double panelWidth, double panelHeight, double holderTop, double labelHeight,
                          double trackWidth, int32_t value, int32_t max) {
  SliderLayout l;
  // The holder is inset 3 px at each side and ends 6 px above the panel's bottom, so a panel 200
  // wide gives a holder 194 wide.
  l.holder = {3, holderTop, panelWidth - 6, panelHeight - holderTop - 6};
  const double hw = l.holder.width, hh = l.holder.height;
  l.label = {0, hh - labelHeight, hw, labelHeight};
  l.track = {(hw - trackWidth) / 2, 5, trackWidth, hh - 10 - labelHeight};
  l.knobLeft = (hw - kKnobSize) / 2;
  l.knobTop = KnobTopForValue(hh, labelHeight, value, max);
  l.tickLeft = 5;
  l.tickRight = hw - 5;
  l.tickY[0] = l.track.top;
  // Ticks 1 to 8 fall on ninths of the track, and tick 9 sits on the track's last pixel row.
  for (int i = 1; i <= 8; ++i) l.tickY[i] = l.track.top + l.track.height / 9 * i;
  l.tickY[9] = l.track.top + l.track.height - 1;
  return l;
}

std::optional<DragResult> DragStep(double y, double holderHeight, double labelHeight, int32_t min, int32_t max) {
  if (!(y > 11 && y <= holderHeight - 11)) return std::nullopt;
  DragResult r;
  r.knobTop = std::max(0.0, y - 11);
  // Keeps the knob's bottom above the value label.
  if (holderHeight - labelHeight < r.knobTop + kKnobSize) r.knobTop = holderHeight - kKnobSize - labelHeight;
  if (max == 0) max = kDefaultMax;
  // The scale runs over HH - LH - 22 pixels; a holder that low has no scale
  // and the division gives no number, so the value stays.
  automation::CarryOn([&] {
    // Example: Max 100, HH 200, LH 20 gives a 158 px scale. At y 99 this is 100 - round(100 / 158
    // * 79) = 100 - 50 = 50.
    int64_t v = int64_t{max} - automation::RoundToI4(static_cast<double>(max) / (holderHeight - labelHeight - 22) * (y - labelHeight));
    if (v < min) v = min;
    if (v > max) v = max;
    r.value = static_cast<int32_t>(v);
  });
  return r;
}

bool HandPointerAt(double y, double holderHeight) { return y > 11 && y <= holderHeight - 12; }

}  // namespace kevor::widgets
