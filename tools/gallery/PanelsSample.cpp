// The floating tool panels of the 3D view as the 3D control shows them: the
// palette panel on the RAL colours, the viewpoint and room lists of a small
// house, and the texture catalogue over a sample catalogue made at start-up
// in a private temporary folder (a thumbnail without its texture file shows
// a red caption).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/panels/KVKameraList.h"
#include "controls/panels/KVRaumList.h"
#include "controls/panels/KVTomTextur.h"
#include "controls/panels/ListPanel.h"
#include "controls/panels/ListPanelPalettes.h"
#include "platform/fs/Paths.h"
#include "platform/pictures/PictureFiles.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

namespace stdfs = std::filesystem;
using automation::Variant;

std::vector<std::shared_ptr<forms::UserControl>>& Panels() {
  static std::vector<std::shared_ptr<forms::UserControl>> panels;
  return panels;
}

// The sample catalogue's folder, removed when the gallery ends.
struct SampleCatalogue {
  stdfs::path root;
  ~SampleCatalogue() {
    std::error_code ec;
    if (!root.empty()) stdfs::remove_all(root.parent_path(), ec);
  }
};

void Thumbnail(const stdfs::path& p, uint8_t r, uint8_t g, uint8_t b, bool stripes) {
  pictures::Image img(60, 60, pictures::Argb(r, g, b));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (stripes ? (x + y) / 6 % 2 : (x / 10 + y / 10) % 2)
        img.set(x, y, pictures::Argb(r * 3 / 4, g * 3 / 4, b * 3 / 4));
  pictures::SavePicture(*pictures::Picture::FromImage(img), winfs::ToWindows(p));
}

// Textures whose thumbnails lie beside them; "Schiefer" has no texture file.
std::string MakeCatalogue() {
  static SampleCatalogue catalogue;
  if (!catalogue.root.empty()) return winfs::ToWindows(catalogue.root);
  std::string pattern = (stdfs::temp_directory_path() / "kv-gallery-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  catalogue.root = stdfs::path(pattern) / "TEXTURES";
  const stdfs::path root = catalogue.root;
  std::error_code ec;
  stdfs::create_directories(root / "HOLZ UND STEIN", ec);
  stdfs::create_directories(root / "fliesen", ec);
  struct {
    const char* name;
    uint8_t r, g, b;
    bool stripes, texture;
  } items[] = {{"eiche_hell", 205, 160, 100, true, true},
               {"nussbaum", 120, 80, 50, true, true},
               {"marmor_weiss", 235, 235, 228, false, true},
               {"schiefer", 90, 95, 105, false, false},
               {"terracotta", 200, 105, 70, false, true}};
  for (const auto& i : items) {
    Thumbnail(root / (std::string(i.name) + ".thn"), i.r, i.g, i.b, i.stripes);
    if (i.texture) std::ofstream(root / (std::string(i.name) + ".BMP"), std::ios::binary) << "texture";
  }
  return winfs::ToWindows(root);
}

template <class T>
std::shared_ptr<T> Place(HWND parent, RECT r) {
  auto panel = std::make_shared<T>();
  if (!panel->CreateWindowIn(parent, r, true)) return nullptr;
  panel->Start(nullptr);
  Panels().push_back(panel);
  return panel;
}

void CreatePanels(HWND parent, const RECT& area) {
  const int x = area.left, y = area.top;
  if (auto colours = Place<kevor::ListPanel>(parent, RECT{x, y, x + 155, y + 260}))
    colours->SelectPalette(kevor::ListPanelPalettes::kRal);

  if (auto views = Place<kevor::KVKameraList>(parent, RECT{x + 163, y, x + 318, y + 125})) {
    views->Clear();
    for (const char* name : {"Eingang", "Wohnzimmer", "Küche", "Garten"}) views->Add(name);
    views->Redraw();
  }
  if (auto rooms = Place<kevor::KVRaumList>(parent, RECT{x + 163, y + 135, x + 318, y + 260})) {
    rooms->Clear();
    struct {
      const char* text;
      int32_t data;
    } rows[] = {{"Erdgeschoss", 0}, {"Wohnzimmer", 1}, {"Küche", 2}, {"Obergeschoss", 0}, {"Bad", 3}};
    for (const auto& r : rows)
      rooms->Add(r.text, r.data, r.data == 0, r.data == 0 ? 0x00FFFF : 0xFFFFFF, 0, r.data == 0 ? 2 : 14);
    rooms->Refresh();
  }

  const std::string root = MakeCatalogue();
  if (auto textures = Place<kevor::KVTomTextur>(parent, RECT{x + 326, y, x + 554, y + 260}); textures && !root.empty())
    textures->Init(root, root);
}

const GalleryRegistration kPanels{Sample{"Tool panels: palette, viewpoints, rooms, texture catalogue", 554, 260,
                                         CreatePanels, kPageLists}};

}  // namespace

}  // namespace gallery
