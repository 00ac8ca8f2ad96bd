#include "platform/present/X11Cursors.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace present {

namespace {

// One bit a pixel in the server's bitmap layout: rows padded to its
// scanline pad, bits in its bit order, bytes in its order within a unit.
class Bitmap {
 public:
  Bitmap(const xcb_setup_t* setup, int width, int height)
      : setup_(setup), width_(width), height_(height),
        stride_(((width + setup->bitmap_format_scanline_pad - 1) / setup->bitmap_format_scanline_pad) *
                setup->bitmap_format_scanline_pad / 8),
        bytes_(static_cast<size_t>(stride_) * static_cast<size_t>(height)) {}
  void set(int x, int y) {
    int bit = x % 8;
    if (setup_->bitmap_format_bit_order == XCB_IMAGE_ORDER_MSB_FIRST) bit = 7 - bit;
    int byte = x / 8;
    const int unit = setup_->bitmap_format_scanline_unit / 8;
    if (unit > 1 && setup_->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST)
      byte = byte - byte % unit + (unit - 1 - byte % unit);
    bytes_[static_cast<size_t>(y) * stride_ + static_cast<size_t>(byte)] |= static_cast<uint8_t>(1u << bit);
  }
  // A depth-1 pixmap of the bits.
  uint32_t pixmap(xcb_connection_t* c, uint32_t root) const {
    const uint32_t p = xcb_generate_id(c), gc = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, p, root, static_cast<uint16_t>(width_), static_cast<uint16_t>(height_));
    xcb_create_gc(c, gc, p, 0, nullptr);
    xcb_put_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, p, gc, static_cast<uint16_t>(width_),
                  static_cast<uint16_t>(height_), 0, 0, 0, 1, static_cast<uint32_t>(bytes_.size()), bytes_.data());
    xcb_free_gc(c, gc);
    return p;
  }

 private:
  const xcb_setup_t* setup_;
  int width_, height_, stride_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

uint32_t MakeFontCursor(xcb_connection_t* c, unsigned shape) {
  const uint32_t font = xcb_generate_id(c), cursor = xcb_generate_id(c);
  static const char kName[] = "cursor";
  xcb_open_font(c, font, static_cast<uint16_t>(std::strlen(kName)), kName);
  // The shape and its mask, the glyph after it.
  xcb_create_glyph_cursor(c, cursor, font, font, static_cast<uint16_t>(shape), static_cast<uint16_t>(shape + 1), 0,
                          0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  xcb_close_font(c, font);
  return cursor;
}

uint32_t MakeTwoColourCursor(xcb_connection_t* c, uint32_t root, const win::CursorImage& img) {
  if (img.width <= 0 || img.height <= 0 || img.width > 0xFFFF || img.height > 0xFFFF ||
      img.argb.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height))
    return 0;
  const xcb_setup_t* setup = xcb_get_setup(c);
  Bitmap source(setup, img.width, img.height), mask(setup, img.width, img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = img.argb[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)];
      if ((p >> 24) < 0x80) continue;
      mask.set(x, y);
      const uint32_t lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
      if (lum < 128) source.set(x, y);  // the foreground: black
    }
  const uint32_t src = source.pixmap(c, root), msk = mask.pixmap(c, root), cursor = xcb_generate_id(c);
  // The server takes no hot spot outside the picture.
  const int hx = std::clamp(img.hotSpot.x, 0, img.width - 1), hy = std::clamp(img.hotSpot.y, 0, img.height - 1);
  xcb_create_cursor(c, cursor, src, msk, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, static_cast<uint16_t>(hx),
                    static_cast<uint16_t>(hy));
  xcb_free_pixmap(c, src);
  xcb_free_pixmap(c, msk);
  return cursor;
}

void FreeCursor(xcb_connection_t* c, uint32_t cursor) {
  if (cursor) xcb_free_cursor(c, cursor);
}

}  // namespace present
