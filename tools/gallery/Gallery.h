// The gallery: one top-level window that shows samples of the controls built
// so far, so that a person can see and try them. A sample is a function that
// creates its child windows inside a given area of the gallery window;
// register more with RegisterSample (a static GalleryRegistration in the
// sample's own source file does it at start-up).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace gallery {

using namespace win32;

struct Sample {
  std::string title;
  int width = 200;   // pixels the sample wants
  int height = 120;
  std::function<void(HWND parent, const RECT& area)> create;
};

void RegisterSample(Sample sample);
const std::vector<Sample>& Samples();

struct GalleryRegistration {
  explicit GalleryRegistration(Sample sample) { RegisterSample(std::move(sample)); }
};

// Creates the gallery window with every registered sample laid out in rows;
// closing it ends the message loop. Returns the window.
HWND CreateGalleryWindow();

}  // namespace gallery
