/*
 * Splits an image into a mask pass and a colour pass and draws them with AND then XOR, so each
 * pixel ends fully transparent or fully opaque.
 */
#include "platform/pictures/MaskedDraw.h"

#include "platform/gdi/Gdi.h"

namespace pictures {

MaskedImage MaskedImage::From(const Image& img) {
  MaskedImage m{Image(img.width(), img.height()), Image(img.width(), img.height())};
  for (int32_t y = 0; y < img.height(); ++y) {
    for (int32_t x = 0; x < img.width(); ++x) {
      uint32_t p = img.at(x, y);
      // A hard threshold with no blending: alpha 0x7F is transparent, 0x80 opaque.
      bool transparent = (p >> 24) < 0x80;
      m.mask.set(x, y, transparent ? 0xFFFFFFFFu : kOpaque);
      m.colour.set(x, y, transparent ? kOpaque : (p | kOpaque));
    }
  }
  return m;
}

void DrawImage(win32::HDC dc, const Image& img, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh,
               win32::DWORD rop) {
  gdi::BITMAPINFO info;
  info.bmiHeader.biWidth = img.width();
  // The negative height marks the rows as top row first, matching the image's layout.
  info.bmiHeader.biHeight = -img.height();  // top-down
  info.bmiHeader.biBitCount = 32;
  const auto& px = img.pixels();
  std::span<const uint8_t> bits(reinterpret_cast<const uint8_t*>(px.data()), px.size() * sizeof(uint32_t));
  gdi::StretchDIBits(dc, x, y, cx, cy, sx, sy, sw, sh, bits, info, gdi::DIB_RGB_COLORS, rop);
}

void DrawMasked(win32::HDC dc, const MaskedImage& m, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh) {
  // Order matters: the mask must clear opaque pixels to black before XOR writes colours into them;
  // transparent colour is black, so XOR leaves those pixels unchanged.
  DrawImage(dc, m.mask, x, y, cx, cy, sx, sy, sw, sh, gdi::SRCAND);
  DrawImage(dc, m.colour, x, y, cx, cy, sx, sy, sw, sh, gdi::SRCINVERT);
}

}  // namespace pictures
