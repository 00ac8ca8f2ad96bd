// The page download control in both colour schemes: its speed graph scrolls
// once a second and its info strip says "Inaktiv" while nothing loads.
#include <memory>
#include <vector>

#include "download_control/PublicHTTP.h"
#include "platform/automation/PropertyBag.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

std::vector<std::shared_ptr<kvpublic::PublicHTTP>>& Controls() {
  static std::vector<std::shared_ptr<kvpublic::PublicHTTP>> controls;
  return controls;
}

void Place(HWND parent, const RECT& r, bool grey) {
  auto c = std::make_shared<kvpublic::PublicHTTP>();
  if (!c->CreateWindowIn(parent, r, true)) return;
  automation::PropertyBag bag;
  c->Start(&bag);
  if (grey) {
    c->SetGraytone(true);
    c->SetInset(true);
  }
  Controls().push_back(c);
}

void CreateDownloadControls(HWND parent, const RECT& area) {
  const int x = area.left + 8, y = area.top + 8;
  Place(parent, RECT{x, y, x + 365, y + 40}, false);
  Place(parent, RECT{x, y + 52, x + 365, y + 92}, true);
}

GalleryRegistration registration{
    Sample{"Download control (blue; grey with inset)", 385, 104, CreateDownloadControls, kPageButtons}};

}  // namespace

}  // namespace gallery
