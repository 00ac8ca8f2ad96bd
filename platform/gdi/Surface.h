// A block of pixel memory that device contexts draw on and that callers may
// also read and write directly (DIB sections, the presentation backends, the
// 3D renderer's read-back). Drawing and direct access share the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include "platform/base/WinTypes.h"
#include "platform/gdi/PixelMemory.h"

namespace gdi {

class Surface {
 public:
  // Layout of one pixel in memory. Rgb32: bytes blue, green, red, unused
  // (a little-endian 0x00RRGGBB word); Bgr24: bytes blue, green, red.
  enum class Format { Rgb32, Bgr24 };

  // Largest accepted side and pixel memory; bigger requests are refused.
  static constexpr int kMaxSide = 32768;
  static constexpr size_t kMaxBytes = size_t{512} << 20;

  // A 32-bit top-down surface (rows of width * 4 bytes), cleared to black.
  // nullptr for a non-positive or too large size.
  static std::shared_ptr<Surface> Create(int width, int height);
  // A device-independent bitmap's memory: 24 or 32 bits per pixel, rows padded
  // to 4 bytes, first row in memory the bottom row when bottomUp is set.
  // Cleared to zero. nullptr for an unsupported depth or a bad size.
  // Create's surface in memory that another process may map (ShareFd).
  static std::shared_ptr<Surface> CreateShareable(int width, int height);
  static std::shared_ptr<Surface> CreateDib(int width, int height, int bitsPerPixel, bool bottomUp);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  Format PixelFormat() const { return format_; }
  int BitsPerPixel() const { return format_ == Format::Rgb32 ? 32 : 24; }
  bool BottomUp() const { return bottomUp_; }
  int Stride() const { return stride_; }  // bytes from one memory row to the next

  // The pixel memory as the bitmap layout sees it (first memory row first).
  uint8_t* Bits() { return bytes_.data(); }
  const uint8_t* Bits() const { return bytes_.data(); }
  size_t SizeBytes() const { return bytes_.size(); }
  // The memory file holding the pixels of a shareable surface (owned by the
  // surface), else -1.
  int ShareFd() const { return bytes_.fd(); }

  // Picture row y (0 = top) whatever the memory order.
  uint8_t* Row(int y) { return bytes_.data() + RowOffset(y); }
  const uint8_t* Row(int y) const { return bytes_.data() + RowOffset(y); }

  // Pixels as 0x00RRGGBB words; out-of-range reads give 0 and writes do nothing.
  uint32_t GetRgb(int x, int y) const;
  void SetRgb(int x, int y, uint32_t rgb);
  // A run of n pixels of row y from column x, clamped by the caller.
  void ReadRun(int x, int y, int n, uint32_t* out) const;
  void WriteRun(int x, int y, int n, const uint32_t* in);
  // n pixels of one colour (0x00RRGGBB) into row y from column x, clamped
  // by the caller.
  void FillRun(int x, int y, int n, uint32_t rgb);
  // n pixels of row fy of `from` from column fx into row y from column x,
  // converted to this surface's format; both clamped by the caller, and
  // `from` another surface.
  void CopyRun(int x, int y, int n, const Surface& from, int fx, int fy);

  // The same in COLORREF order (red in the low byte).
  win32::COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, win32::COLORREF c);

  // Fills every pixel with one colour.
  void Clear(win32::COLORREF c);

  // Incremented by every drawing call on the surface, so that presenters can
  // tell whether anything changed. Direct writes through Bits() do not count.
  uint64_t Generation() const { return generation_; }
  // Marks the whole surface, or the rectangle `area` of it, drawn.
  void Touch() { Touch(win32::RECT{0, 0, width_, height_}); }
  void Touch(const win32::RECT& area);
  // The bounds of what was drawn since generation `since`: empty when
  // nothing was, the whole surface when that is no longer known. Drawings
  // are told apart at the points a presenter marked with Taken(); the last
  // few such stretches are kept, older ones merged, so a `since` between
  // two marks gets the stretch it falls in whole.
  win32::RECT DrawnSince(uint64_t since) const;
  // Marks that a presenter has taken the surface as it is now.
  void Taken() const { taken_ = true; }

 private:
  Surface(int width, int height, Format format, bool bottomUp, int stride, bool shareable = false);
  size_t RowOffset(int y) const {
    const int memRow = bottomUp_ ? height_ - 1 - y : y;
    return static_cast<size_t>(memRow) * static_cast<size_t>(stride_);
  }

  int width_;
  int height_;
  Format format_;
  bool bottomUp_;
  int stride_;
  uint64_t generation_ = 0;
  // What the latest drawings covered: generations (after, upTo] drew `area`.
  struct Drawn {
    uint64_t after, upTo;
    win32::RECT area;
  };
  static constexpr int kDrawnKept = 8;
  Drawn drawn_[kDrawnKept] = {};
  int drawnCount_ = 0;
  mutable bool taken_ = false;  // Taken() since the last drawing
  PixelMemory bytes_;
};

// COLORREF (0x00BBGGRR) <-> pixel word (0x00RRGGBB).
constexpr uint32_t RgbFromColorRef(win32::COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr win32::COLORREF ColorRefFromRgb(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace gdi
