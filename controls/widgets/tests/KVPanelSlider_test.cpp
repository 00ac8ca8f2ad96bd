#include <gtest/gtest.h>

#include "controls/widgets/KVPanelSlider.h"

using namespace kevor::widgets;

// The worked drag of a 250-pixel holder with a 14-pixel label on 0 .. 360.
TEST(SliderDrag, WorkedStepAndTheKnobItLeaves) {
  const auto r = DragStep(100, 250, 14, 0, 360);
  ASSERT_TRUE(r && r->value);
  EXPECT_EQ(*r->value, 215);
  EXPECT_DOUBLE_EQ(r->knobTop, 89);
  EXPECT_NEAR(KnobTopForValue(250, 14, 215, 360), 86.6, 0.01);
}

TEST(SliderDrag, StepsAtTheEndsOfTheScale) {
  struct {
    double y;
    bool moves;
    int32_t value;
    double knobTop;
  } cases[] = {
      {11, false, 0, 0},     // the first rows move nothing
      {240, false, 0, 0},    // HH - 10
      {239, true, 0, 215},   // HH - 11: knob held above the label
      {12, true, 360, 1},    // [-3.4] = -3 gives Max + 3, held at Max
      {228, true, 0, 215},   // HH - 22: the scale ends at 0
      {235, true, 0, 215},   // below it the value would be negative: Min
  };
  for (const auto& c : cases) {
    const auto r = DragStep(c.y, 250, 14, 0, 360);
    ASSERT_EQ(r.has_value(), c.moves) << c.y;
    if (!r) continue;
    ASSERT_TRUE(r->value) << c.y;
    EXPECT_EQ(*r->value, c.value) << c.y;
    EXPECT_DOUBLE_EQ(r->knobTop, c.knobTop) << c.y;
  }
}

TEST(SliderDrag, RangeAndDegenerateHolders) {
  // A minimum above the scale's result wins, then the maximum wins over it.
  EXPECT_EQ(*DragStep(228, 250, 14, 5, 360)->value, 5);
  EXPECT_EQ(*DragStep(228, 250, 14, 500, 360)->value, 360);
  // Max 0 counts as 100.
  EXPECT_EQ(*DragStep(12, 250, 14, 0, 0)->value, 100);
  // A holder exactly as low as its scale: no value, but the knob still moves.
  const auto flat = DragStep(12, 36, 14, 0, 100);
  ASSERT_TRUE(flat);
  EXPECT_FALSE(flat->value);
  // A value beyond 32 bits is no value either.
  // A scale of one pixel multiplies a large Max beyond 32 bits: no value.
  const auto huge = DragStep(26, 37, 14, 0, 2147483647);
  ASSERT_TRUE(huge);
  EXPECT_FALSE(huge->value);
}

TEST(SliderLayout, PartsForAPanelSize) {
  // Panel 65 x 282: holder 59 x 250 at (3, 26).
  const SliderLayout l = LayoutSlider(65, 282, 26, 14, 8, 360, 360);
  EXPECT_DOUBLE_EQ(l.holder.left, 3);
  EXPECT_DOUBLE_EQ(l.holder.width, 59);
  EXPECT_DOUBLE_EQ(l.holder.height, 250);
  EXPECT_DOUBLE_EQ(l.label.top, 236);
  EXPECT_DOUBLE_EQ(l.label.width, 59);
  EXPECT_DOUBLE_EQ(l.track.left, 25.5);
  EXPECT_DOUBLE_EQ(l.track.top, 5);
  EXPECT_DOUBLE_EQ(l.track.height, 226);
  EXPECT_DOUBLE_EQ(l.knobLeft, 19);
  EXPECT_DOUBLE_EQ(l.knobTop, 0);  // Value = Max: at the top
  EXPECT_DOUBLE_EQ(LayoutSlider(65, 282, 26, 14, 8, 0, 360).knobTop, 215);
  EXPECT_DOUBLE_EQ(l.tickY[0], 5);
  EXPECT_DOUBLE_EQ(l.tickY[3], 5 + 226.0 / 9 * 3);
  EXPECT_DOUBLE_EQ(l.tickY[9], 230);
  EXPECT_DOUBLE_EQ(l.tickRight, 54);
}

TEST(SliderPointer, HandOnlyInsideTheScale) {
  EXPECT_FALSE(HandPointerAt(11, 250));
  EXPECT_TRUE(HandPointerAt(11.5, 250));
  EXPECT_TRUE(HandPointerAt(238, 250));
  EXPECT_FALSE(HandPointerAt(238.5, 250));
}
