// The page's pixels: the engine draws into an off-screen window; what it
// redrew is copied out when the host paints.
#include <algorithm>

#include "platform/webengine/EngineViewImpl.h"

namespace webengine {

namespace {

using Impl = EngineView::Impl;

gboolean OnDamage(GtkWidget*, GdkEventExpose* event, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (self->damage.width <= 0 || self->damage.height <= 0)
    self->damage = event->area;
  else
    gdk_rectangle_union(&self->damage, &event->area, &self->damage);
  if (!self->dirty) {
    self->dirty = true;
    self->Later([](Impl& s) { s.client.Damaged(); });
  }
  return FALSE;
}

}  // namespace

void ConnectSnapshot(Impl& m) { g_signal_connect(m.window, "damage-event", G_CALLBACK(OnDamage), &m); }

Picture EngineView::Snapshot() const {
  Picture out;
  Impl& m = *impl_;
  if (!m.window) return out;
  cairo_surface_t* source = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(m.window));
  GdkWindow* window = gtk_widget_get_window(m.window);
  if (!source || !window) return out;
  const int w = gdk_window_get_width(window);
  const int h = gdk_window_get_height(window);
  if (w <= 0 || h <= 0) return out;
  // A copy kept between calls; only what the engine redrew since the last
  // call is read back from the window's surface (the X server's memory).
  const bool whole = !m.picture || cairo_image_surface_get_width(m.picture) != w ||
                     cairo_image_surface_get_height(m.picture) != h;
  if (whole) {
    if (m.picture) cairo_surface_destroy(m.picture);
    m.picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  }
  GdkRectangle area = m.damage;
  if (whole) area = GdkRectangle{0, 0, w, h};
  if (area.width > 0 && area.height > 0) {
    cairo_t* cr = cairo_create(m.picture);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m.picture);
  }
  m.damage = GdkRectangle{0, 0, 0, 0};
  m.dirty = false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  const unsigned char* data = cairo_image_surface_get_data(m.picture);
  const int stride = cairo_image_surface_get_stride(m.picture);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) out.pixels[static_cast<size_t>(y) * w + x] = row[x] & 0xFFFFFF;
  }
  return out;
}

}  // namespace webengine
