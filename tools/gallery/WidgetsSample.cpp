// The widgets of the control library as their hosts set them up: two menu
// bars and a status line that names the chosen item, catalogue tiles that
// select on a click, and the slider panel, the colour picker and the status
// bar, which shows what the panels report.
#include <memory>
#include <string>
#include <vector>

#include "controls/widgets/KVPanel.h"
#include "controls/widgets/KVPicMenue.h"
#include "controls/widgets/KVStateBar.h"
#include "controls/widgets/UserButton.h"
#include "controls/widgets/WidgetResources.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Extender.h"
#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureFiles.h"
#include "tools/gallery/FormsHost.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

using automation::PropertyBag;
using automation::Variant;

// Controls placed in the same parent window share one FormsHost, found by a linear search; hosts
// are kept in a static vector and never removed.
FormsHost& HostOf(HWND parent) {
  static std::vector<std::unique_ptr<FormsHost>> hosts;
  for (auto& h : hosts)
    if (h->ContainerWindow() == parent) return *h;
  hosts.push_back(std::make_unique<FormsHost>(parent));
  return *hosts.back();
}

template <class T>
std::shared_ptr<T> Place(HWND parent, const char* name, RECT r, const PropertyBag* bag = nullptr) {
  auto control = std::make_shared<T>();
  if (!forms::PlaceUserControl(HostOf(parent), control, name, r.left, r.top, r.width(), r.height(), bag))
    return nullptr;
  return control;
}

// ---------------------------------------------------------------- menu bars

PropertyBag BarSettings(const char* caption, int width) {
  // The bag carries the settings the control reads when it is placed.
  PropertyBag bag;
  bag.WriteProperty("breit", Variant(int32_t(width)));
  bag.WriteProperty("backcolor", Variant(int32_t(0x00C08080)));
  bag.WriteProperty("height", Variant(26.0f));
  bag.WriteProperty("forecolor", Variant(int32_t(0x00FFFFFF)));
  bag.WriteProperty("mousepointer", Variant(int16_t(99)));
  // The status line passes an empty caption, so it gets no caption property at all.
  if (*caption) bag.WriteProperty("caption", Variant(caption));
  return bag;
}

void CreateMenus(HWND parent, const RECT& area) {
  const int x = area.left, y = area.top;
  const PropertyBag fileBag = BarSettings("Datei", 150), viewBag = BarSettings("Ansicht", 150),
                    lineBag = BarSettings("", 306);
  auto file = Place<kevor::KVPicMenue>(parent, "FileMenu", RECT{x, y, x + 150, y + 26}, &fileBag);
  auto view = Place<kevor::KVPicMenue>(parent, "ViewMenu", RECT{x + 156, y, x + 306, y + 26}, &viewBag);
  auto line = Place<kevor::KVPicMenue>(parent, "StatusLine", RECT{x, y + 124, x + 306, y + 150}, &lineBag);
  // If any one of the three controls fails to be placed, none of the menus are set up.
  if (!file || !view || !line) return;
  struct Menu {
    std::shared_ptr<kevor::KVPicMenue> bar;
    std::vector<std::string> items;
  };
  const std::vector<Menu> menus = {{file, {"\xC3\x96" "ffnen...", "Speichern", "Als Bild speichern...", "Beenden"}},
                                   {view, {"Grundriss", "Rundgang", "Panorama"}}};
  for (const auto& m : menus) {
    // Each menu is cleared, then filled with its items, and only then built with MenueCreate.
    m.bar->MenueClear();
    for (const auto& item : m.items) m.bar->MenueAdd(item);
    m.bar->MenueCreate();
  }
  line->SetCaption("Ein Men\xC3\xBC" "punkt erscheint hier");
  // As the main program does: a title click closes the other menus, an
  // item names itself in the status line.
  for (const auto& m : menus) {
    auto* self = m.bar.get();
    // A bar that loses focus hides its own menu.
    if (auto* ext = self->GetExtender()) ext->LostFocus.connectForSourceLife([self] { self->MenueHide(); });
    // others holds both bars, the current one included; the click handler skips the current one by
    // comparing pointers.
    auto others = std::vector<kevor::KVPicMenue*>{file.get(), view.get()};
    auto lineRaw = line.get();
    // The items are copied into the handler, because menus is a local vector that ends when
    // CreateMenus returns.
    auto items = m.items;
    self->advise([self, others, lineRaw, items](int event, std::vector<Variant>& args) {
      if (event == kevor::KVPicMenue::evClick)
        for (auto* o : others)
          if (o != self) o->MenueHide();
      if (event == kevor::KVPicMenue::evOnMenueClick) {
        // args[0] is a one-based index: index 2 on the bar captioned "Ansicht" writes "Ansicht:
        // Rundgang". An index out of range leaves the line unchanged, but the menu is still
        // hidden.
        const int32_t i = args[0].toI4();
        if (i >= 1 && i <= static_cast<int32_t>(items.size())) lineRaw->SetCaption(self->GetCaption() + ": " + items[i - 1]);
        self->MenueHide();
      }
    });
  }
}

// ---------------------------------------------------------------- tiles

std::shared_ptr<pictures::Picture> Thumb(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // The picture is a checkerboard of 8-pixel squares, with every odd square at half brightness:
  // (8, 0) is dark and (8, 8) is light.
  pictures::Image img(w, h, pictures::Argb(r, g, b));
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      if ((xx / 8 + yy / 8) % 2) img.set(xx, yy, pictures::Argb(r / 2, g / 2, b / 2));
  return pictures::Picture::FromImage(img);
}

void CreateTiles(HWND parent, const RECT& area) {
  struct Tile {
    const char* caption;
    int w, h;
    uint8_t r, g, b;
  } tiles[] = {{"Stuhl", 40, 30, 200, 120, 60}, {"Sofa breit", 100, 50, 60, 120, 200}, {"Regal", 200, 200, 90, 160, 90}};
  // All handlers share this list, and it is filled as the tiles are placed, so any click sees
  // every tile that was placed.
  auto all = std::make_shared<std::vector<kevor::UserButton*>>();
  int x = area.left;
  for (const auto& t : tiles) {
    auto tile = Place<kevor::UserButton>(parent, "BN", RECT{x, area.top, x + 99, area.top + 75});
    // A tile that cannot be placed also skips the advance of x, so the next tile takes its slot.
    if (!tile) continue;
    tile->SetCaption(t.caption);
    tile->SetPicture(Thumb(t.w, t.h, t.r, t.g, t.b));
    all->push_back(tile.get());
    auto* self = tile.get();
    tile->advise([self, all](int event, std::vector<Variant>&) {
      if (event != kevor::UserButton::evClick) return;
      for (auto* other : *all) {
        // The clicked tile gets -1 and every other tile gets 0, and each one is reset.
        other->SetSelected(other == self ? -1 : 0);
        other->Reset();
      }
    });
    // Tiles are 99 pixels wide on a 100-pixel step, which leaves a 1-pixel gap between them.
    x += 100;
  }
}

// ---------------------------------------------------------------- panels and status bar

void CreatePanels(HWND parent, const RECT& area) {
  const int x = area.left, y = area.top;
  PropertyBag sliderBag;
  // The slider starts at 90 with a maximum of 360.
  sliderBag.WriteProperty("value", Variant(int32_t(90)));
  sliderBag.WriteProperty("max", Variant(int32_t(360)));
  auto slider = Place<kevor::KVPanel>(parent, "Panel1", RECT{x, y, x + 65, y + 240}, &sliderBag);
  auto picker = Place<kevor::KVPanel>(parent, "Panel2", RECT{x + 73, y, x + 138, y + 240});
  PropertyBag barBag;
  // Saved as the 3D control saves its own: black text and the hourglass.
  barBag.WriteProperty("caption", Variant("Bitte etwas Geduld...\r\nEin Wert oder eine Farbe erscheint hier."));
  barBag.WriteProperty("forecolor", Variant(int32_t(0)));
  barBag.WriteProperty("picture", Variant(automation::ObjectRef(
                                      pictures::LoadPictureFromBytes(kevor::widgets::resources::Hourglass()))));
  // The status bar sits to the right of the two 65-pixel panels, along their bottom 37 pixels.
  auto bar = Place<kevor::KVStateBar>(parent, "StateBar", RECT{x + 146, y + 203, x + 571, y + 240}, &barBag);
  // If any of the three panels fails to be placed, no captions are set and no handlers are
  // connected.
  if (!slider || !picker || !bar) return;
  slider->SetCaption("Sonnenwinkel");
  picker->SetCaption("Lichtfarbe");
  picker->ShowColorPicker(true);
  auto* barRaw = bar.get();
  slider->advise([barRaw](int event, std::vector<Variant>& args) {
    if (event == kevor::KVPanel::evChange) barRaw->SetCaption("Sonnenwinkel: " + args[0].toString() + " Grad");
  });
  picker->advise([barRaw](int event, std::vector<Variant>& args) {
    if (event != kevor::KVPanel::evChange) return;
    // The colour is unpacked with red in the lowest byte, then green, then blue: 0x00FF8000 reads
    // as red 0, green 128, blue 255.
    const uint32_t c = static_cast<uint32_t>(args[0].toI4());
    barRaw->SetCaption("Lichtfarbe: rot " + std::to_string(c & 0xFF) + ", gr\xC3\xBCn " + std::to_string((c >> 8) & 0xFF) +
                       ", blau " + std::to_string((c >> 16) & 0xFF));
  });
}

// Each sample's width and height match the layout its creation function builds.
const GalleryRegistration kMenus{Sample{"Menu bars (click a title, then an item)", 306, 150, CreateMenus, kPageWidgets}};
const GalleryRegistration kTiles{Sample{"Catalogue tiles (click to select)", 300, 75, CreateTiles, kPageWidgets}};
const GalleryRegistration kPanels{
    Sample{"Slider panel, colour picker and status bar", 571, 240, CreatePanels, kPageWidgets}};

}  // namespace

}  // namespace gallery
