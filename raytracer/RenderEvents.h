// The renderer's typed event interface: a sink that offers it beside its
// dispatch handler gets PixelDone through it, with the arguments and the
// by-reference Cancel of the dispatch event, while every sink connected to
// the renderer offers it; otherwise each sink gets the dispatch event. The
// only sink gets a row's pixels in runs.
#pragma once

#include <cstdint>

#include "platform/automation/Dispatch.h"

namespace kvrender {

class RenderEvents : public automation::EventInterface {
 public:
  // Color: red + 256 x green + 65536 x blue. Cancel arrives as the sinks
  // before left it (0 at the first); non-zero stops the job.
  virtual void PixelDone(int32_t X, int32_t Y, int32_t Color, int32_t& Cancel) = 0;
  // Pixels X to X + Count - 1 of row Y (3 bytes each: red, green, blue), as
  // PixelDone for each in turn, while the sink is the renderer's only one.
  // Returns how many it took (at least one): it stops after a pixel that
  // cancelled or ran other code (a row shown, messages pumped), and the
  // renderer hands over the rest in a new call. Here: the first pixel alone.
  virtual int32_t PixelsDone(int32_t X, int32_t Y, int32_t Count, const uint8_t* Rgb, int32_t& Cancel) {
    PixelDone(X, Y, Rgb[0] + 256 * Rgb[1] + 65536 * Rgb[2], Cancel);
    return 1;
  }
};

}  // namespace kvrender
