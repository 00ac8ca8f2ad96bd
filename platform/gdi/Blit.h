// The one routine behind every block transfer: a source rectangle (or none)
// combined with the destination and the DC's brush by a ternary raster
// operation, scaled and mirrored as asked.
#pragma once

#include "platform/gdi/DeviceContext.h"

namespace gdi {

struct BlitRequest {
  RECT dest{};                  // device coordinates of the DC, normalised
  const Surface* src = nullptr;  // may be the destination's own surface
  RECT srcRect{};               // source surface coordinates, normalised
  bool mirrorX = false;
  bool mirrorY = false;
  DWORD rop = 0;
};

// False when nothing could be drawn for lack of a target or source.
bool Blit(DeviceContext& dc, const BlitRequest& request);

// The pixels from (x0, y0) towards (x1, y1): [x0, x1) for a positive extent,
// [x1 + 1, x0 + 1) for a negative one; likewise for y.
RECT SignedRect(int x0, int y0, int x1, int y1);

// A logical rectangle given by corner and signed extents, in device pixels,
// with the axes whose device extent is negative.
struct DeviceSpan {
  RECT rect;
  bool negX, negY;
};
DeviceSpan SpanToDevice(const DeviceContext& dc, int x, int y, int w, int h);

}  // namespace gdi
