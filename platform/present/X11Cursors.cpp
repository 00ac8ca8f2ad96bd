/*
 * Builds X mouse pointers as raw XCB requests on the given connection, in three ways: a
 * cursor-font glyph, a two-colour picture packed into one-bit bitmaps, or a colour picture through
 * the render extension. The render calls are looked up once a process through `dlopen`, and a
 * colour pointer also needs the picture format that `ArgbCursorFormat` finds. For a colour
 * pointer, pixels are premultiplied and put in the server's byte order, then uploaded in bands to
 * a depth-32 pixmap, which is wrapped in a picture to make the cursor. Every maker frees its
 * temporary pixmaps, pictures, fonts and GCs at once and returns only the cursor id, which the
 * caller releases with `FreeCursor`.
 */
#include "platform/present/X11Cursors.h"

#include <dlfcn.h>
#include <xcb/render.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace present {

namespace {

// One bit a pixel in the server's bitmap layout: rows padded to its
// scanline pad, bits in its bit order, bytes in its order within a unit.
class Bitmap {
 public:
  // Each row is rounded up to whole scanline pads of bits, then counted in bytes: a width of 20
  // with a pad of 32 gives 4 bytes a row. The vector starts all zero, so every pixel that is never
  // set stays clear.
  Bitmap(const xcb_setup_t* setup, int width, int height)
      : setup_(setup), width_(width), height_(height),
        stride_(((width + setup->bitmap_format_scanline_pad - 1) / setup->bitmap_format_scanline_pad) *
                setup->bitmap_format_scanline_pad / 8),
        bytes_(static_cast<size_t>(stride_) * static_cast<size_t>(height)) {}
  // For MSB-first bit order the bit index counts from the top of the byte. With multi-byte units
  // in MSB-first byte order, the byte is mirrored within its unit: with a 4-byte unit, x = 9 gives
  // byte 1, which becomes byte 2, and bit 1, which becomes bit 6.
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
    // Sends the whole bitmap in one XY-format request with depth 1 and no left pad. The GC is
    // freed at once, but the pixmap is returned and the caller must free it.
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

// Width and height must fit the 16-bit fields of the requests, and there must be exactly one ARGB
// value for each pixel.
bool Usable(const win::CursorImage& img) {
  return img.width > 0 && img.height > 0 && img.width <= 0xFFFF && img.height <= 0xFFFF &&
         img.argb.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
}

// The server takes no hot spot outside the picture.
std::pair<uint16_t, uint16_t> HotSpot(const win::CursorImage& img) {
  // A hot spot at x = 40 on a picture 32 wide becomes 31, and a negative one becomes 0.
  return {static_cast<uint16_t>(std::clamp(img.hotSpot.x, 0, img.width - 1)),
          static_cast<uint16_t>(std::clamp(img.hotSpot.y, 0, img.height - 1))};
}

// The render extension's calls, from its XCB library loaded at first need:
// linked, it would load before `main` for a pointer few starts show.
struct Render {
  xcb_extension_t* id;
  decltype(&xcb_render_query_version) queryVersion;
  decltype(&xcb_render_query_version_reply) queryVersionReply;
  decltype(&xcb_render_query_pict_formats) queryFormats;
  decltype(&xcb_render_query_pict_formats_reply) queryFormatsReply;
  decltype(&xcb_render_query_pict_formats_formats) formats;
  decltype(&xcb_render_query_pict_formats_formats_length) formatCount;
  decltype(&xcb_render_create_picture) createPicture;
  decltype(&xcb_render_free_picture) freePicture;
  decltype(&xcb_render_create_cursor) createCursor;
};

// The library handle is kept open for the process. The result is null unless the library loads and
// every symbol resolves.
const Render* LoadRender() {
  void* lib = dlopen("libxcb-render.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static Render r;
  bool all = true;
  auto get = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    all = all && fn;
  };
  get(r.id, "xcb_render_id");
  get(r.queryVersion, "xcb_render_query_version");
  get(r.queryVersionReply, "xcb_render_query_version_reply");
  get(r.queryFormats, "xcb_render_query_pict_formats");
  get(r.queryFormatsReply, "xcb_render_query_pict_formats_reply");
  get(r.formats, "xcb_render_query_pict_formats_formats");
  get(r.formatCount, "xcb_render_query_pict_formats_formats_length");
  get(r.createPicture, "xcb_render_create_picture");
  get(r.freePicture, "xcb_render_free_picture");
  get(r.createCursor, "xcb_render_create_cursor");
  return all ? &r : nullptr;
}

const Render* RenderCalls() {
  // Because this is a function-local static, the load is tried only once: a failure stays null for
  // the rest of the process.
  static const Render* const r = LoadRender();
  return r;
}

// Premultiplied ARGB in the server's byte order.
std::vector<uint32_t> ServerPixels(const xcb_setup_t* setup, const win::CursorImage& img) {
  // Each colour channel is scaled by alpha, with rounding: a channel of 200 at alpha 128 gives
  // (200·128 + 127) / 255 = 100. The bytes are swapped only when the server's image byte order
  // differs from the host's.
  std::vector<uint32_t> out(img.argb.size());
  const bool swap = (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) != (std::endian::native == std::endian::big);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = img.argb[i], a = p >> 24;
    auto mul = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    const uint32_t v = (a << 24) | mul(16) | mul(8) | mul(0);
    out[i] = swap ? __builtin_bswap32(v) : v;
  }
  return out;
}

// A depth-32 pixmap of the picture, sent in bands that fit a request.
uint32_t ArgbPixmap(xcb_connection_t* c, uint32_t root, const win::CursorImage& img) {
  const std::vector<uint32_t> pixels = ServerPixels(xcb_get_setup(c), img);
  const uint32_t p = xcb_generate_id(c), gc = xcb_generate_id(c);
  const auto w = static_cast<uint16_t>(img.width);
  xcb_create_pixmap(c, 32, p, root, w, static_cast<uint16_t>(img.height));
  xcb_create_gc(c, gc, p, 0, nullptr);
  // The maximum request length is counted in 4-byte units, and 64 bytes are kept free for the
  // request header. With 65535 units and a width of 64 (256 bytes a row), a band is 262076 / 256 =
  // 1023 rows, and it is never less than one row.
  const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
  const int band = std::max(1, static_cast<int>(maxBytes / (static_cast<size_t>(img.width) * 4)));
  for (int y = 0; y < img.height; y += band) {
    const int rows = std::min(band, img.height - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, p, gc, w, static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0,
                  32, static_cast<uint32_t>(rows) * w * 4, reinterpret_cast<const uint8_t*>(&pixels[y * img.width]));
  }
  xcb_free_gc(c, gc);
  return p;
}

}  // namespace

uint32_t ArgbCursorFormat(xcb_connection_t* c) {
  const Render* r = RenderCalls();
  if (!r) return 0;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, r->id);
  if (!ext || !ext->present) return 0;
  // The client offers version 0.11, and the server's reply must reach 0.5, the first version with
  // cursors made from pictures. Replies are allocated by XCB and are released with `free`.
  xcb_render_query_version_reply_t* v = r->queryVersionReply(c, r->queryVersion(c, 0, 11), nullptr);
  const bool cursors = v && (v->major_version > 0 || v->minor_version >= 5);
  free(v);
  if (!cursors) return 0;
  xcb_render_query_pict_formats_reply_t* f = r->queryFormatsReply(c, r->queryFormats(c), nullptr);
  if (!f) return 0;
  uint32_t found = 0;
  const xcb_render_pictforminfo_t* all = r->formats(f);
  // Takes the first direct depth-32 format whose alpha, red, green and blue channels are 8 bits
  // each at shifts 24, 16, 8 and 0.
  for (int i = 0, n = r->formatCount(f); i < n && !found; ++i) {
    const xcb_render_directformat_t& d = all[i].direct;
    if (all[i].type == XCB_RENDER_PICT_TYPE_DIRECT && all[i].depth == 32 && d.alpha_shift == 24 &&
        d.alpha_mask == 0xFF && d.red_shift == 16 && d.red_mask == 0xFF && d.green_shift == 8 &&
        d.green_mask == 0xFF && d.blue_shift == 0 && d.blue_mask == 0xFF)
      found = all[i].id;
  }
  free(f);
  return found;
}

uint32_t MakeColourCursor(xcb_connection_t* c, uint32_t root, uint32_t format, const win::CursorImage& img) {
  const Render* r = RenderCalls();
  if (!r || !format || !Usable(img)) return 0;
  const uint32_t pixmap = ArgbPixmap(c, root, img), picture = xcb_generate_id(c), cursor = xcb_generate_id(c);
  // The cursor keeps its own copy on the server, so the picture and pixmap are freed straight
  // after it is made.
  r->createPicture(c, picture, pixmap, format, 0, nullptr);
  const auto [hx, hy] = HotSpot(img);
  r->createCursor(c, cursor, picture, hx, hy);
  r->freePicture(c, picture);
  xcb_free_pixmap(c, pixmap);
  return cursor;
}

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
  if (!Usable(img)) return 0;
  const xcb_setup_t* setup = xcb_get_setup(c);
  Bitmap source(setup, img.width, img.height), mask(setup, img.width, img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = img.argb[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)];
      // A pixel with alpha below half leaves both its mask bit and its source bit clear, so it
      // shows what is below.
      if ((p >> 24) < 0x80) continue;
      mask.set(x, y);
      // Weights of 3:6:1 for red, green and blue: pure red gives 765 / 10 = 76, which is black,
      // while pure green gives 153, which is white.
      const uint32_t lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
      if (lum < 128) source.set(x, y);  // the foreground: black
    }
  const uint32_t src = source.pixmap(c, root), msk = mask.pixmap(c, root), cursor = xcb_generate_id(c);
  const auto [hx, hy] = HotSpot(img);
  xcb_create_cursor(c, cursor, src, msk, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, hx, hy);
  xcb_free_pixmap(c, src);
  xcb_free_pixmap(c, msk);
  return cursor;
}

void FreeCursor(xcb_connection_t* c, uint32_t cursor) {
  // A cursor of 0 stands for none, so no request is sent for it.
  if (cursor) xcb_free_cursor(c, cursor);
}

}  // namespace present
