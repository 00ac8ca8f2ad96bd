// A panel's switch to English, which stays for the panel's life: asked for
// before the frame is built, it is applied once the frame exists.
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
  // 1 switches to English; any other value changes nothing.
  void Set(int32_t value) {
    if (value != 1) return;
    english_ = true;
    if (built_) frame_.SetLanguage(1);
  }
  bool IsBuilt() const { return built_; }

 private:
  widgets::PanelFrame& frame_;
  bool built_ = false;
  bool english_ = false;
};

}  // namespace kevor
