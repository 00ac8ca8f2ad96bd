/*
 * Builds pixel buffers, clamping negative sizes to zero, and counts every pixel constructed across
 * all images.
 */
#include "platform/pictures/Image.h"

#include <algorithm>
#include <atomic>

namespace pictures {

namespace {
std::atomic<uint64_t> pixelsAllocated{0};
}  // namespace

Image::Image(int32_t width, int32_t height, uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {
  pixelsAllocated += pixels_.size();
}

uint64_t Image::PixelsAllocated() { return pixelsAllocated.load(); }

bool Image::hasTransparency() const {
  // Any alpha other than 0xFF counts, so half-transparent pixels do too; an empty image reports
  // false.
  return std::any_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
}

}  // namespace pictures
