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

}  // namespace gdi
