// The gallery: one top-level window that shows samples of the controls built
// so far, so that a person can see and try them. A sample is a function that
// creates its child windows inside a given area of a page of the gallery
// window; register more with RegisterSample (a static GalleryRegistration in
// the sample's own source file does it at start-up). A row of option buttons
// at the top of the window chooses the page shown.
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
  std::string page;  // samples with the same page name are shown together
};

// The pages of the samples so far.
inline constexpr const char* kPageDrawing = "Drawing and input";
inline constexpr const char* kPageLists = "Lists and tool panels";
inline constexpr const char* kPageButtons = "Buttons and dialogs";
inline constexpr const char* kPageWidgets = "Widgets";

void RegisterSample(Sample sample);
const std::vector<Sample>& Samples();

struct GalleryRegistration {
  explicit GalleryRegistration(Sample sample) { RegisterSample(std::move(sample)); }
};

// The number of pages the registered samples fill.
int PageCount();

// Creates the gallery window with every registered sample laid out in rows
// on its page, showing page `page` (1 is the leftmost button); closing it
// ends the message loop. Returns the window, or 0 for a page that does not
// exist.
HWND CreateGalleryWindow(int page = 1);

}  // namespace gallery
