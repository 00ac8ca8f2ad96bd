// Where a device's Update puts its frame: the client area of the window its
// clipper is bound to. The window layer installs a bridge that draws into
// the window's surface; until one is installed, frames are kept in memory
// per window handle, which is also what tests read back.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/rm/RmTypes.h"

namespace rm {

class WindowBridge {
 public:
  virtual ~WindowBridge() = default;
  // Copies a top-down image of 0x00RRGGBB pixels to (x, y) of the window's
  // client area. False when the handle names no window.
  virtual bool Present(HWND hwnd, int x, int y, int width, int height, const uint32_t* pixels) = 0;
};

class MemoryWindowBridge : public WindowBridge {
 public:
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  };

  bool Present(HWND hwnd, int x, int y, int width, int height, const uint32_t* pixels) override;
  // The last picture presented to hwnd (covering every presented area), if any.
  const Picture* Find(HWND hwnd) const;

 private:
  std::map<HWND, Picture> pictures_;
};

std::shared_ptr<WindowBridge> GetWindowBridge();
void SetWindowBridge(std::shared_ptr<WindowBridge> bridge);  // empty: back to memory

}  // namespace rm
