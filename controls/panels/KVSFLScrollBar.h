// The list's view of a scroll bar of the control framework: 16-bit range and
// value, steps, visibility, enabled state, placement and the Change notice.
// A value outside the range is refused, as the framework refuses it.
#pragma once

#include <cstdint>
#include <functional>

namespace kevor {

class KVSFLScrollBar {
 public:
  int16_t Min() const { return min_; }
  int16_t Max() const { return max_; }
  int16_t Value() const { return value_; }
  // A new maximum pulls the value into the range (raising Change).
  void SetMax(int16_t max);
  // False when the value lies outside Min .. Max (either order); raises
  // Change when the value moves.
  bool SetValue(int32_t value);
  bool InRange(int32_t value) const;

  int16_t SmallChange = 1;
  int16_t LargeChange = 1;
  bool Visible = true;
  bool Enabled = true;
  int Left = 0, Top = 0, Width = 16, Height = 16;
  void Move(int left, int top, int width, int height) {
    Left = left, Top = top, Width = width, Height = height;
  }

  std::function<void()> Change;

 private:
  int16_t min_ = 0;
  int16_t max_ = 32767;
  int16_t value_ = 0;
};

}  // namespace kevor
