// The renderer's typed event interface: a sink that offers it beside its
// dispatch handler gets PixelDone through it, with the arguments and the
// by-reference Cancel of the dispatch event, while every sink connected to
// the renderer offers it; otherwise each sink gets the dispatch event.
#pragma once

#include <cstdint>

#include "platform/automation/Dispatch.h"

namespace kvrender {

class RenderEvents : public automation::EventInterface {
 public:
  // Color: red + 256 x green + 65536 x blue. Cancel arrives as the sinks
  // before left it (0 at the first); non-zero stops the job.
  virtual void PixelDone(int32_t X, int32_t Y, int32_t Color, int32_t& Cancel) = 0;
};

}  // namespace kvrender
