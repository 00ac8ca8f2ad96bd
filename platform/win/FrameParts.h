// Presenting only what changed in a top-level window's frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Surface.h"

namespace win {

using namespace win32;

// ComposeFrame of Paint.h composing only `area` (frame coordinates) anew: the
// rest of the reused surface keeps what the last composition put there.
std::shared_ptr<gdi::Surface> ComposeFrame(HWND topLevel, const RECT& area);
// The same into a presenter's own surface of the frame's size, which keeps
// the rest; false when there is no such window or dst is not of its size.
bool ComposeFrameInto(HWND topLevel, const RECT& area, gdi::Surface& dst);
// What a presenter last took from a top-level window's frame: the windows
// drawn into it, each with its surface, the surface's generation and the
// part of the frame it shows.
struct FrameRecord {
  struct Part {
    HWND hwnd = 0;
    const void* surface = nullptr;
    uint64_t generation = 0;
    RECT rect;
  };
  std::vector<Part> parts;
};
// The parts of the frame that may differ from the one `record` describes,
// as a few rectangles: none when no window drew, what the windows drew since
// (not their whole parts), all of it when windows were moved, resized,
// shown, hidden, restacked or replaced. `record` then describes the frame
// as it is now.
std::vector<RECT> FrameChangesSince(HWND topLevel, FrameRecord& record);
// The one window surface that shows all of `area` of the frame with nothing
// drawn over it there (a 3D view), so that a presenter may take the area
// from it as composed; `at` gets the area's top left corner on it. Null
// when the area shows more than one window.
std::shared_ptr<gdi::Surface> SoleSurface(HWND topLevel, const RECT& area, POINT* at);

}  // namespace win
