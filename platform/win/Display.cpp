#include "platform/win/Display.h"

namespace win {

namespace {

std::shared_ptr<Display>& Installed() {
  static std::shared_ptr<Display>& d = *new std::shared_ptr<Display>;  // outlives the destructors run at exit
  return d;
}

}  // namespace

Display::~Display() = default;

void SetDisplay(std::shared_ptr<Display> display) { Installed() = std::move(display); }

Display* GetDisplay() { return Installed().get(); }

}  // namespace win
