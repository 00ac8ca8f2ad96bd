#include "platform/present/X11Image.h"

#include <unistd.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

namespace present {

struct X11Image::Parts {
  ::Display* display = nullptr;
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  uint8_t depth = 0;
  // Shared: the server maps the picture.
  xcb_gcontext_t gc = 0;
  xcb_shm_seg_t segment = 0;
  bool reading = false;  // the server may still be reading the last put
  xcb_get_input_focus_cookie_t read{};  // answered once it has
  // Not shared: the picture is sent.
  GC plainGc = nullptr;
  XImage* plain = nullptr;  // over the picture's pixels, which it does not own
};

namespace {

// Whether the server maps memory files passed to it; asked once a connection.
struct Asked {
  xcb_connection_t* connection = nullptr;
  bool passes = false;
};
Asked& Answer() {
  static Asked a;
  return a;
}

bool PassesMemoryFiles(xcb_connection_t* c) {
  Asked& a = Answer();
  if (c == a.connection) return a.passes;
  a.connection = c;
  bool& passes = a.passes;
  passes = false;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (!shm || !shm->present) return false;
  xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  if (v) passes = v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2);
  std::free(v);
  return passes;
}

// The pixels of a visual of this depth are 32-bit words 0x00RRGGBB in this
// machine's order, as a Rgb32 surface holds them.
bool TakesRgb32(::Display* display, const Visual* visual, int depth) {
  if (!visual || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
    return false;
  const bool little = std::endian::native == std::endian::little;
  if ((ImageByteOrder(display) == LSBFirst) != little) return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool takes = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) takes = formats[i].bits_per_pixel == 32;
  if (formats) XFree(formats);
  return takes;
}

bool AttachShared(X11Image::Parts& p, const gdi::Surface& pixels) {
  if (!PassesMemoryFiles(p.connection)) return false;
  // The connection closes the descriptor it sends.
  const int fd = ::dup(pixels.ShareFd());
  if (fd < 0) return false;
  p.segment = xcb_generate_id(p.connection);
  // Read-only: the server never writes the picture.
  if (xcb_generic_error_t* e =
          xcb_request_check(p.connection, xcb_shm_attach_fd_checked(p.connection, p.segment, fd, 1))) {
    std::free(e);
    Answer().passes = false;  // a server that offers it and cannot (a remote one)
    return false;
  }
  p.gc = xcb_generate_id(p.connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(p.connection, p.gc, p.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return true;
}

}  // namespace

bool X11Image::DisplayTakesRgb32(_XDisplay* display) {
  return TakesRgb32(display, DefaultVisual(display, DefaultScreen(display)),
                    DefaultDepth(display, DefaultScreen(display)));
}

std::unique_ptr<X11Image> X11Image::Create(_XDisplay* display, unsigned long window, int width, int height) {
  // The server takes sizes of 16 bits.
  if (!display || !window || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || !TakesRgb32(display, a.visual, a.depth)) return nullptr;
  auto parts = std::make_unique<Parts>();
  parts->display = display;
  parts->connection = XGetXCBConnection(display);
  parts->window = static_cast<xcb_window_t>(window);
  parts->depth = static_cast<uint8_t>(a.depth);
  std::shared_ptr<gdi::Surface> pixels;
  try {
    if (PassesMemoryFiles(parts->connection)) pixels = gdi::Surface::CreateShareable(width, height);
    if (pixels && (pixels->Stride() != width * 4 || !AttachShared(*parts, *pixels))) pixels.reset();
    if (!pixels) pixels = gdi::Surface::Create(width, height);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!pixels || pixels->Stride() != width * 4) return nullptr;
  if (!parts->gc) {
    parts->plain = XCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0,
                                reinterpret_cast<char*>(pixels->Bits()), static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 32, width * 4);
    if (!parts->plain) return nullptr;
    parts->plainGc = XCreateGC(display, window, 0, nullptr);
  }
  return std::unique_ptr<X11Image>(new X11Image(std::move(parts), std::move(pixels)));
}

X11Image::X11Image(std::unique_ptr<Parts> parts, std::shared_ptr<gdi::Surface> pixels)
    : parts_(std::move(parts)), pixels_(std::move(pixels)) {}

X11Image::~X11Image() {
  finish();
  Parts& p = *parts_;
  if (p.plain) {
    p.plain->data = nullptr;  // the surface's
    XDestroyImage(p.plain);
    XFreeGC(p.display, p.plainGc);
    return;
  }
  xcb_free_gc(p.connection, p.gc);
  xcb_shm_detach(p.connection, p.segment);
  xcb_flush(p.connection);
}

bool X11Image::shared() const { return parts_->plain == nullptr; }

gdi::Surface& X11Image::pixels() {
  finish();
  return *pixels_;
}

void X11Image::put(const std::vector<win32::RECT>& areas) {
  Parts& p = *parts_;
  if (!p.plain) finish();
  bool put = false;
  for (const win32::RECT& area : areas) {
    const int left = std::max(0, area.left), top = std::max(0, area.top);
    const int right = std::min(width(), area.right), bottom = std::min(height(), area.bottom);
    if (left >= right || top >= bottom) continue;
    put = true;
    if (p.plain) {
      // Sent whole before the call returns (in as many requests as it takes).
      XPutImage(p.display, p.window, p.plainGc, p.plain, left, top, left, top, static_cast<unsigned>(right - left),
                static_cast<unsigned>(bottom - top));
      continue;
    }
    xcb_shm_put_image(p.connection, p.window, p.gc, static_cast<uint16_t>(width()), static_cast<uint16_t>(height()),
                      static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right - left),
                      static_cast<uint16_t>(bottom - top), static_cast<int16_t>(left), static_cast<int16_t>(top),
                      p.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, p.segment, 0);
  }
  if (!put) return;
  if (p.plain) {
    XFlush(p.display);
    return;
  }
  // The server answers requests in order: this one's answer comes once the
  // puts are through. Asked for only before the picture is drawn on again.
  p.read = xcb_get_input_focus(p.connection);
  p.reading = true;
  xcb_flush(p.connection);
}

void X11Image::finish() {
  if (!parts_->reading) return;
  parts_->reading = false;
  std::free(xcb_get_input_focus_reply(parts_->connection, parts_->read, nullptr));
}

}  // namespace present
