// The slider of the value panel as plain arithmetic: where the holder, the
// track, the knob, the value label and the ticks go for a panel size and a
// value, and what one drag step at a pointer height does to knob and value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace kevor::widgets {

inline constexpr int32_t kKnobSize = 21;        // the knob picture is 21 x 21
inline constexpr int32_t kDefaultMax = 100;     // what a Max of 0 becomes
inline constexpr double kHolderTop = 26;        // as placed on the panel

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};

struct SliderLayout {
  Box holder;  // in the panel
  // The rest in the holder's coordinates.
  Box label;
  Box track;
  double knobLeft = 0, knobTop = 0;
  std::array<double, 10> tickY{};  // ticks run from x 5 to holder width - 5
  double tickLeft = 0, tickRight = 0;
};

// W, H: the panel's inner size; labelHeight: LH; trackWidth: the track's own
// width. `max` must already be non-zero (the caller replaces 0 first).
SliderLayout LayoutSlider(double panelWidth, double panelHeight, double holderTop, double labelHeight,
                          double trackWidth, int32_t value, int32_t max);

// Knob top for a value: (HH - 21 - LH) / Max * (Max - Value).
double KnobTopForValue(double holderHeight, double labelHeight, int32_t value, int32_t max);

// One handled drag step at pointer height y in the holder (HH its height).
// Empty when y lies outside 11 < y <= HH - 11, where a step moves nothing.
struct DragResult {
  double knobTop = 0;
  // Empty when the value cannot be worked out (a holder too low for the
  // scale, or a result beyond 32 bits); the knob still moves then.
  std::optional<int32_t> value;
};
std::optional<DragResult> DragStep(double y, double holderHeight, double labelHeight, int32_t min, int32_t max);

// The pointer over the holder while the mouse moves: the custom hand inside
// 11 < y <= HH - 12, the arrow elsewhere.
bool HandPointerAt(double y, double holderHeight);

}  // namespace kevor::widgets
