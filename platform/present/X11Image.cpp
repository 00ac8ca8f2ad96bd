#include "platform/present/X11Image.h"

#include <SDL2/SDL_syswm.h>
#include <unistd.h>

#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>


namespace present {

struct X11Image::Parts {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  xcb_shm_seg_t segment = 0;
  uint8_t depth = 0;
  bool reading = false;  // the server may still be reading the last put
  xcb_get_input_focus_cookie_t read{};  // answered once it has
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

// The window's pixels are 32-bit words 0x00RRGGBB in this machine's order,
// as a Rgb32 surface holds them.
bool TakesRgb32(::Display* display, ::Window window, xcb_connection_t* c, int* depth) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || !a.visual) return false;
  if (a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF) return false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const bool little = std::endian::native == std::endian::little;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != little) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == a.depth) {
      *depth = a.depth;
      return it.data->bits_per_pixel == 32;
    }
  return false;
}

}  // namespace

std::unique_ptr<X11Image> X11Image::Create(SDL_Window* window, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return nullptr;
  // The server takes sizes of 16 bits.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  ::Display* display = info.info.x11.display;
  xcb_connection_t* c = XGetXCBConnection(display);
  int depth = 0;
  if (!c || !PassesMemoryFiles(c) || !TakesRgb32(display, info.info.x11.window, c, &depth)) return nullptr;
  std::shared_ptr<gdi::Surface> pixels;
  try {
    pixels = gdi::Surface::CreateShareable(width, height);
  } catch (const std::bad_alloc&) {
  }
  if (!pixels || pixels->Stride() != width * 4) return nullptr;
  // The connection closes the descriptor it sends.
  const int fd = ::dup(pixels->ShareFd());
  if (fd < 0) return nullptr;
  auto parts = std::make_unique<Parts>();
  parts->connection = c;
  parts->window = static_cast<xcb_window_t>(info.info.x11.window);
  parts->depth = static_cast<uint8_t>(depth);
  parts->segment = xcb_generate_id(c);
  // Read-only: the server never writes the picture.
  if (xcb_generic_error_t* e = xcb_request_check(c, xcb_shm_attach_fd_checked(c, parts->segment, fd, 1))) {
    std::free(e);
    Answer().passes = false;  // a server that offers it and cannot (a remote one)
    return nullptr;
  }
  parts->gc = xcb_generate_id(c);
  const uint32_t noExposures = 0;
  xcb_create_gc(c, parts->gc, parts->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return std::unique_ptr<X11Image>(new X11Image(std::move(parts), std::move(pixels)));
#else
  (void)window;
  (void)width;
  (void)height;
  return nullptr;
#endif
}

X11Image::X11Image(std::unique_ptr<Parts> parts, std::shared_ptr<gdi::Surface> pixels)
    : parts_(std::move(parts)), pixels_(std::move(pixels)) {}

X11Image::~X11Image() {
  finish();
  xcb_free_gc(parts_->connection, parts_->gc);
  xcb_shm_detach(parts_->connection, parts_->segment);
  xcb_flush(parts_->connection);
}

gdi::Surface& X11Image::pixels() {
  finish();
  return *pixels_;
}

void X11Image::put(const std::vector<win32::RECT>& areas) {
  Parts& p = *parts_;
  finish();
  bool put = false;
  for (const win32::RECT& area : areas) {
    const int left = std::max(0, area.left), top = std::max(0, area.top);
    const int right = std::min(width(), area.right), bottom = std::min(height(), area.bottom);
    if (left >= right || top >= bottom) continue;
    xcb_shm_put_image(p.connection, p.window, p.gc, static_cast<uint16_t>(width()), static_cast<uint16_t>(height()),
                      static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right - left),
                      static_cast<uint16_t>(bottom - top), static_cast<int16_t>(left), static_cast<int16_t>(top),
                      p.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, p.segment, 0);
    put = true;
  }
  if (!put) return;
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
