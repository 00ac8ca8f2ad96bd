// A decoded picture in memory: 32-bit pixels 0xAARRGGBB, top row first. The
// same layout as a 32-bit top-down device-independent bitmap, so the drawing
// layer can take it without conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

// Caps every decoder checks before it allocates. Hostile files may claim any
// size; a fuzzer lowers the caps to keep each run cheap.
struct DecodeLimits {
  int32_t maxDimension = 16384;
  uint64_t maxPixels = uint64_t{256} * 1024 * 1024 / 4;  // 256 MiB of 32-bit pixels

  bool allows(int64_t width, int64_t height) const {
    return width > 0 && height > 0 && width <= maxDimension && height <= maxDimension &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= maxPixels;
  }
};

inline constexpr uint32_t kOpaque = 0xFF000000u;

constexpr uint32_t Argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF) {
  return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

class Image {
 public:
  Image() = default;
  // Callers check the size against DecodeLimits first.
  Image(int32_t width, int32_t height, uint32_t fill = kOpaque);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  uint32_t at(int32_t x, int32_t y) const { return pixels_[index(x, y)]; }
  void set(int32_t x, int32_t y, uint32_t argb) { pixels_[index(x, y)] = argb; }
  uint32_t* row(int32_t y) { return pixels_.data() + index(0, y); }
  const uint32_t* row(int32_t y) const { return pixels_.data() + index(0, y); }
  const std::vector<uint32_t>& pixels() const { return pixels_; }

  // True when some pixel is not fully opaque (icons, transparent GIFs).
  bool hasTransparency() const;

  // Pixels made by the constructor so far, in all images: what decoders
  // allocate, for checking that hostile files stay within their caps.
  static uint64_t PixelsAllocated();

 private:
  size_t index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace pictures
