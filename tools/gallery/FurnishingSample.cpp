// The 3D control on the demo house with the object catalogue beside it, as
// the main program offers them: open the house, drag an object from the
// catalogue panel (right button) onto the view to furnish it, a colour from
// the palette onto a wall, jump to a viewpoint, switch the floor map off to
// walk, then save and open the saved project again with the buttons below.
#include <filesystem>
#include <memory>
#include <vector>

#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetResources.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Extender.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/pictures/PictureFiles.h"
#include "tools/demo_house/DemoContent.h"
#include "tools/gallery/FormsHost.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/View3DHost.h"

namespace gallery {

namespace {

using automation::Variant;

constexpr const char* kPageFurnishing = "3D furnishing";
constexpr const char* kFolder = "C:\\KEVOR\\GALLERY";

struct FurnishingDemo {
  std::unique_ptr<FormsHost> host;
  forms::ExtenderRef view;
  std::shared_ptr<kevor::KEVOR_3D> control;
  std::vector<std::shared_ptr<forms::CommandButton>> buttons;
  std::shared_ptr<forms::TextBox> count;
  std::unique_ptr<forms::Timer> refresh;
};

// The demo house and its catalogue on drive C:, the catalogue as the data root.
void WriteDemoFiles() {
  const std::filesystem::path dir = winfs::ToLinux(kFolder);
  kevor::demo::WriteDemoCatalogue(dir / "DATABASE");
  kevor::demo::WriteCompressed(dir / "DEMOHAUS.ZUV", kevor::demo::ProjectBody(kevor::demo::DemoHouse()));
  winfs::WriteFileBytes(kevor::Mod_Global::AddBackslash(kevor::Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                        std::string(kFolder) + "\\DATABASE\r\n");
}

// Shows the object catalogue; a right press on a tile drags it onto the view.
void ShowCatalogue(FurnishingDemo& d) {
  const auto& panel = d.control->TomObject;
  const std::string objects = std::string(kFolder) + "\\DATABASE\\OBJECTS";
  panel->call("Init", {Variant(objects), Variant(objects)});
  panel->SetVisible(true);
  panel->call("ZOrder");
}

void CreateFurnishing(HWND parent, const RECT& area) {
  static std::vector<std::unique_ptr<FurnishingDemo>> demos;
  auto demo = std::make_unique<FurnishingDemo>();
  FurnishingDemo& d = *demo;
  demos.push_back(std::move(demo));
  WriteDemoFiles();
  d.host = std::make_unique<FormsHost>(parent);
  d.view = PlaceView3D(*d.host, area);
  if (!d.view) return;
  d.control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(d.view->Object());
  d.view->put("UseLandscape", Variant(int32_t(1)));
  d.view->put("MoveMode", Variant(int32_t(1)));  // walk through the house
  d.view->put("UseMap", Variant(int32_t(2)));    // the floor map with the furniture
  d.view->call("Start");

  FurnishingDemo* self = &d;
  // The palette's drag icon, which all three panels drag with (a saved
  // control reads its own; this one is new).
  d.control->ListPanel->SetDragIcon(pictures::LoadPictureFromBytes(kevor::widgets::resources::HandCursor()));

  const std::string house = std::string(kFolder) + "\\DEMOHAUS.ZUV", saved = std::string(kFolder) + "\\SAVED.ZUV";
  const int x = PlaceButtonRow(*d.host, area, {
      {"Demohaus \xC3\xB6" "ffnen", [self, house] { self->view->call("LoadFile", {Variant(house)}); }},
      {"Objekte", [self] { ShowCatalogue(*self); }},
      {"Farben", [self] { self->view->call("ShowEditColor"); }},
      {"Standorte", [self] { self->view->call("ShowEditCamera"); }},
      {"Karte", [self] {  // furniture map, none (walk with the mouse), camera map
         const int32_t m = self->view->get("UseMap").toI4();
         self->view->put("UseMap", Variant(int32_t(m == 2 ? 0 : (m == 0 ? 1 : 2))));
         self->view->call("Render");
       }},
      {"Speichern", [self, saved] { self->view->call("SaveAsFile", {Variant(saved)}); }},
      {"Gespeichertes", [self, saved] { self->view->call("LoadFile", {Variant(saved)}); }},
  }, d.buttons, 80, 82);
  // How much furniture the project holds, and whether it is changed.
  d.count = std::make_shared<forms::TextBox>();
  d.host->Add(d.count, "Count");
  d.count->SetLocked(true);
  d.count->Move(x, area.bottom - 27, area.right - x - 4, 24);
  d.refresh = std::make_unique<forms::Timer>();
  d.refresh->SetInterval(500);
  d.refresh->TimerEvent().connectForSourceLife([self] {
    const auto& r = self->control->Record();
    self->count->SetText("Objekte: " + std::to_string(r.PlacedObjectCount) + (r.Dirty ? " (ge\xC3\xA4ndert)" : ""));
  });
  d.refresh->SetEnabled(true);
}

const GalleryRegistration kFurnishing{
    Sample{"3D view: the demo house, furnished from the object catalogue", 660, 560, CreateFurnishing, kPageFurnishing}};

}  // namespace

}  // namespace gallery
