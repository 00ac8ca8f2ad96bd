/*
 * Keeps the process-wide bridge that presented frames go to, starting with an in-memory one, and
 * implements that in-memory bridge. Each window handle gets one picture, which only ever grows.
 * Presenting outside its current size reallocates the picture, copies the old rows into the larger
 * grid and fills the new area with zero.
 */
#include "platform/rm/WindowBridge.h"

#include <algorithm>

namespace rm {

namespace {
std::shared_ptr<WindowBridge>& Current() {
  static std::shared_ptr<WindowBridge> bridge = std::make_shared<MemoryWindowBridge>();
  return bridge;
}
}  // namespace

bool MemoryWindowBridge::Present(HWND hwnd, int x, int y, int width, int height, const uint32_t* pixels) {
  if (hwnd == 0 || x < 0 || y < 0 || width <= 0 || height <= 0) return false;
  Picture& p = pictures_[hwnd];
  if (p.width < x + width || p.height < y + height) {
    Picture grown;
    grown.width = std::max(p.width, x + width);
    grown.height = std::max(p.height, y + height);
    grown.pixels.assign(static_cast<size_t>(grown.width) * grown.height, 0);
    for (int row = 0; row < p.height; ++row)
      std::copy_n(p.pixels.begin() + static_cast<size_t>(row) * p.width, p.width,
                  grown.pixels.begin() + static_cast<size_t>(row) * grown.width);
    p = std::move(grown);
  }
  for (int row = 0; row < height; ++row)
    std::copy_n(pixels + static_cast<size_t>(row) * width, width,
                p.pixels.begin() + static_cast<size_t>(y + row) * p.width + x);
  return true;
}

const MemoryWindowBridge::Picture* MemoryWindowBridge::Find(HWND hwnd) const {
  const auto it = pictures_.find(hwnd);
  return it == pictures_.end() ? nullptr : &it->second;
}

std::shared_ptr<WindowBridge> GetWindowBridge() { return Current(); }

void SetWindowBridge(std::shared_ptr<WindowBridge> bridge) {
  // An empty pointer installs a fresh memory bridge, so the current slot never holds null. The
  // fresh bridge starts with no pictures.
  Current() = bridge ? std::move(bridge) : std::make_shared<MemoryWindowBridge>();
}

}  // namespace rm
