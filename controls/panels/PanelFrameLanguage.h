// A panel's language (1 English, anything else German): asked for before the
// frame is built, it is applied once the frame exists.
#pragma once

#include <cstdint>

#include "controls/widgets/PanelFrame.h"

namespace kevor {

class PanelFrameLanguage {
 public:
  explicit PanelFrameLanguage(widgets::PanelFrame& frame) : frame_(frame) {}

  void Built() {
    built_ = true;
    if (english_) frame_.SetLanguage(1);
  }
  void Set(int32_t value) {
    english_ = value == 1;
    if (built_) frame_.SetLanguage(value);
  }
  bool IsBuilt() const { return built_; }

 private:
  widgets::PanelFrame& frame_;
  bool built_ = false;
  bool english_ = false;
};

}  // namespace kevor
