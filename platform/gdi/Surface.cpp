/*
 * Stores pixels top-down or bottom-up in PixelMemory, four bytes each (blue, green, red, zero pad)
 * or three, and passes them in and out as 0x00RRGGBB words. The run methods check no bounds, so
 * callers keep x, n and y inside the surface; only GetRgb and SetRgb clip. Touch records each
 * drawing against a generation counter in a short list of areas, and DrawnSince turns that list
 * back into the bounds drawn after a given generation.
 */
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace gdi {

namespace {

// Row bytes of a surface, or 0 when the size is refused.
size_t CheckedStride(int width, int height, int bytesPerPixel) {
  if (width <= 0 || height <= 0 || width > Surface::kMaxSide || height > Surface::kMaxSide) return 0;
  // Rows are padded to four bytes: width 5 at three bytes per pixel is 15 bytes, stored as 16.
  const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
  if (stride * static_cast<size_t>(height) > Surface::kMaxBytes) return 0;
  return stride;
}

#if defined(__x86_64__)
// 24-bit pixels widened to 32 bits four at a time (16 bytes read, 12 used,
// so at least two more pixels follow each group); returns how many were.
__attribute__((target("ssse3"))) int Widen24Ssse3(const uint8_t* s, uint8_t* d, int n) {
  // Each three-byte pixel moves to four bytes, and -1 writes zero into the pad byte.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int i = 0;
  // A 16-byte load at pixel i ends within the bytes of pixels i..i+5, so i + 6 <= n keeps it
  // inside the source. For n=10, groups start at 0 and 4, and 8 is returned.
  for (; i + 6 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + static_cast<size_t>(i) * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + static_cast<size_t>(i) * 4), _mm_shuffle_epi8(v, spread));
  }
  return i;
}
#endif

// 24-bit pixels widened to 32 bits, the pad byte 0.
void Widen24(const uint8_t* s, uint8_t* d, int n) {
  int i = 0;
#if defined(__x86_64__)
  // The CPU check runs once and is cached in the static.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) i = Widen24Ssse3(s, d, n);
#endif
  // Four bytes read a pixel, the fourth (the next pixel's blue) cleared;
  // the last pixel (every pixel on a big-endian machine) byte by byte.
  if constexpr (std::endian::native == std::endian::little) {
    // The four-byte read of pixel i takes the first byte of pixel i+1, so the last pixel is left
    // to the byte loop.
    for (; i + 1 < n; ++i) {
      uint32_t v;
      std::memcpy(&v, s + static_cast<size_t>(i) * 3, 4);
      v &= 0x00FFFFFF;
      std::memcpy(d + static_cast<size_t>(i) * 4, &v, 4);
    }
  }
  for (; i < n; ++i) {
    std::memcpy(d + static_cast<size_t>(i) * 4, s + static_cast<size_t>(i) * 3, 3);
    d[static_cast<size_t>(i) * 4 + 3] = 0;
  }
}

}  // namespace

// The pixel memory is stride times height bytes. PixelMemory throws std::bad_alloc when the memory
// cannot be had, so the factories throw in that case rather than return nullptr.
Surface::Surface(int width, int height, Format format, bool bottomUp, int stride, bool shareable)
    : width_(width), height_(height), format_(format), bottomUp_(bottomUp), stride_(stride),
      bytes_(shareable ? PixelMemory(static_cast<size_t>(stride) * static_cast<size_t>(height), PixelMemory::Shareable{})
                       : PixelMemory(static_cast<size_t>(stride) * static_cast<size_t>(height))) {}

std::shared_ptr<Surface> Surface::Create(int width, int height) {
  const size_t stride = CheckedStride(width, height, 4);
  // A refused size gives nullptr.
  if (stride == 0) return nullptr;
  return std::shared_ptr<Surface>(new Surface(width, height, Format::Rgb32, false, static_cast<int>(stride)));
}

std::shared_ptr<Surface> Surface::CreateShareable(int width, int height) {
  const size_t stride = CheckedStride(width, height, 4);
  if (stride == 0) return nullptr;
  return std::shared_ptr<Surface>(new Surface(width, height, Format::Rgb32, false, static_cast<int>(stride), true));
}

std::shared_ptr<Surface> Surface::CreateDib(int width, int height, int bitsPerPixel, bool bottomUp) {
  // Only 24- and 32-bit layouts are supported; any other depth gives nullptr.
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  const size_t stride = CheckedStride(width, height, bitsPerPixel / 8);
  if (stride == 0) return nullptr;
  const Format f = bitsPerPixel == 32 ? Format::Rgb32 : Format::Bgr24;
  return std::shared_ptr<Surface>(new Surface(width, height, f, bottomUp, static_cast<int>(stride)));
}

uint32_t Surface::GetRgb(int x, int y) const {
  // Out-of-range reads give 0, and out-of-range writes below are ignored.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint32_t v;
  ReadRun(x, y, 1, &v);
  return v;
}

void Surface::SetRgb(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  WriteRun(x, y, 1, &rgb);
}

void Surface::ReadRun(int x, int y, int n, uint32_t* out) const {
  const uint8_t* p = Row(y);
  if (format_ == Format::Rgb32) {
    const uint8_t* s = p + static_cast<size_t>(x) * 4;
    if constexpr (std::endian::native == std::endian::little) {
      // Whole pixels (the loop vectorises): blue, green, red, unused.
      for (int i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, s + static_cast<size_t>(i) * 4, 4);
        // The pad byte is dropped, so stray pad values never reach callers.
        out[i] = v & 0x00FFFFFF;
      }
    } else {
      for (int i = 0; i < n; ++i, s += 4) out[i] = s[0] | (s[1] << 8) | (s[2] << 16);
    }
  } else {
    const uint8_t* s = p + static_cast<size_t>(x) * 3;
    for (int i = 0; i < n; ++i, s += 3) out[i] = s[0] | (s[1] << 8) | (s[2] << 16);
  }
}

void Surface::WriteRun(int x, int y, int n, const uint32_t* in) {
  uint8_t* p = Row(y);
  if (format_ == Format::Rgb32) {
    uint8_t* d = p + static_cast<size_t>(x) * 4;
    if constexpr (std::endian::native == std::endian::little) {
      for (int i = 0; i < n; ++i) {
        // The pad byte is written as zero, whatever the caller's top byte holds.
        const uint32_t v = in[i] & 0x00FFFFFF;
        std::memcpy(d + static_cast<size_t>(i) * 4, &v, 4);
      }
    } else {
      for (int i = 0; i < n; ++i, d += 4) {
        d[0] = in[i] & 0xFF;
        d[1] = (in[i] >> 8) & 0xFF;
        d[2] = (in[i] >> 16) & 0xFF;
        d[3] = 0;
      }
    }
  } else {
    uint8_t* d = p + static_cast<size_t>(x) * 3;
    for (int i = 0; i < n; ++i, d += 3) {
      d[0] = in[i] & 0xFF;
      d[1] = (in[i] >> 8) & 0xFF;
      d[2] = (in[i] >> 16) & 0xFF;
    }
  }
}

void Surface::FillRun(int x, int y, int n, uint32_t rgb) {
  if (n <= 0) return;
  uint8_t* d = Row(y);
  if (format_ == Format::Rgb32 && std::endian::native == std::endian::little) {
    // Whole 32-bit words are filled, since on a little-endian machine a pixel's bytes are exactly
    // the word.
    uint32_t* p = reinterpret_cast<uint32_t*>(d) + x;  // rows of a 32-bit surface are word-aligned
    std::fill(p, p + n, rgb & 0x00FFFFFF);
    return;
  }
  d += static_cast<size_t>(x) * static_cast<size_t>(BitsPerPixel() / 8);
  const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const int step = BitsPerPixel() / 8;
  for (int i = 0; i < n; ++i, d += step) {
    d[0] = b;
    d[1] = g;
    d[2] = r;
    // The pad byte of 32-bit pixels is zeroed as well.
    if (step == 4) d[3] = 0;
  }
}

void Surface::CopyRun(int x, int y, int n, const Surface& from, int fx, int fy) {
  if (n <= 0) return;
  const uint8_t* s = from.Row(fy);
  uint8_t* d = Row(y);
  if (from.format_ == format_) {
    const size_t px = static_cast<size_t>(BitsPerPixel() / 8);
    std::memcpy(d + static_cast<size_t>(x) * px, s + static_cast<size_t>(fx) * px, static_cast<size_t>(n) * px);
    // The pad bytes are zeroed after a raw copy so the source's pad values do not carry over.
    if (format_ == Format::Rgb32)
      for (int i = 0; i < n; ++i) d[(static_cast<size_t>(x) + i) * 4 + 3] = 0;
    return;
  }
  s += static_cast<size_t>(fx) * static_cast<size_t>(from.BitsPerPixel() / 8);
  d += static_cast<size_t>(x) * static_cast<size_t>(BitsPerPixel() / 8);
  if (format_ == Format::Rgb32) {
    Widen24(s, d, n);
  } else {
    // 32 to 24 bits keeps the three colour bytes of each pixel and drops the pad.
    for (int i = 0; i < n; ++i) std::memcpy(d + static_cast<size_t>(i) * 3, s + static_cast<size_t>(i) * 4, 3);
  }
}

win32::COLORREF Surface::GetPixel(int x, int y) const { return ColorRefFromRgb(GetRgb(x, y)); }

void Surface::SetPixel(int x, int y, win32::COLORREF c) { SetRgb(x, y, RgbFromColorRef(c)); }

namespace {

int64_t Area(const win32::RECT& r) {
  // Empty or inverted rectangles have area 0.
  return r.right > r.left && r.bottom > r.top ? int64_t{r.right - r.left} * (r.bottom - r.top) : 0;
}

win32::RECT Bounds(const win32::RECT& a, const win32::RECT& b) {
  // An empty side is ignored rather than widening the bounds toward its corners.
  if (Area(a) == 0) return b;
  if (Area(b) == 0) return a;
  return win32::RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

}  // namespace

void Surface::Touch(const win32::RECT& area) {
  // Every call advances the generation. An entry records the generation before its drawing (after)
  // and after it (upTo), so a reader holding generation g finds its drawings where upTo > g.
  const uint64_t before = generation_++;
  const win32::RECT a{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width_),
                      std::min(area.bottom, height_)};
  // A drawing that adds nothing to the last one's bounds (the next row of a
  // band, a line over a fill) joins it, unless a presenter has taken the
  // surface since: it would get the older drawing again with the new one.
  if (drawnCount_ > 0 && !taken_) {
    Drawn& last = drawn_[drawnCount_ - 1];
    const win32::RECT joined = Bounds(last.area, a);
    // Joins when the bounds are no bigger than the two areas together. The last entry {0,0,100,10}
    // plus the row {0,10,100,11} gives 1100 <= 1000 + 100, so they join; {0,0,10,10} and
    // {90,90,100,100} give 10000 > 200, so a new entry is made.
    if (Area(joined) <= Area(last.area) + Area(a)) {
      last.area = joined;
      // The entry keeps its after and extends its upTo, so it now covers both drawings.
      last.upTo = generation_;
      return;
    }
  }
  if (drawnCount_ == kDrawnKept) {
    // When the list is full, the two oldest entries merge into one spanning both generations and
    // both areas. The list still reaches back as far, at the cost of coarser bounds.
    drawn_[1] = Drawn{drawn_[0].after, drawn_[1].upTo, Bounds(drawn_[0].area, drawn_[1].area)};
    std::copy(drawn_ + 1, drawn_ + kDrawnKept, drawn_);
    --drawnCount_;
  }
  drawn_[drawnCount_++] = Drawn{before, generation_, a};
  // The new entry was not yet taken by a presenter, so later drawings may join it.
  taken_ = false;
}

win32::RECT Surface::DrawnSince(uint64_t since) const {
  // Nothing has been drawn since that generation.
  if (since >= generation_) return win32::RECT{};
  // When the list does not reach back to since, the changes cannot be bounded and the whole
  // surface is reported.
  if (drawnCount_ == 0 || drawn_[0].after > since) return win32::RECT{0, 0, width_, height_};
  win32::RECT r{};
  for (int i = 0; i < drawnCount_; ++i)
    if (drawn_[i].upTo > since) r = Bounds(r, drawn_[i].area);
  return r;
}

void Surface::Clear(win32::COLORREF c) {
  std::vector<uint32_t> row(static_cast<size_t>(width_), RgbFromColorRef(c));
  // One prepared row is written to every line, and the drawing is then recorded with Touch.
  for (int y = 0; y < height_; ++y) WriteRun(0, y, width_, row.data());
  Touch();
}

}  // namespace gdi
