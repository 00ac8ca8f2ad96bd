// A ray-traced photo of the demo house through the 3D control: load the
// house, then ask for a photo and watch it grow row by row over the frozen
// view; a press on the view or the cancel button stops it.
#include <filesystem>
#include <memory>
#include <vector>

#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Extender.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "tools/gallery/FormsHost.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/View3DHost.h"

namespace gallery {

namespace {

using automation::Variant;

// The demo content the build writes beside the programs' folder.
std::filesystem::path DemoFolder() {
  std::error_code ec;
  return std::filesystem::canonical("/proc/self/exe", ec).parent_path().parent_path() / "demo";
}

struct PhotoDemo {
  std::unique_ptr<FormsHost> host;
  forms::ExtenderRef view;
  std::vector<std::shared_ptr<forms::CommandButton>> buttons;
};

void LoadDemoHouse(PhotoDemo& d) {
  const auto demo = DemoFolder();
  // The catalogue of the demo furnishing, as the installer would name it.
  winfs::WriteFileBytes(kevor::Mod_Global::AddBackslash(kevor::Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                        winfs::ToWindows(demo / "DATABASE") + "\r\n");
  d.view->call("LoadFile", {Variant(winfs::ToWindows(demo / "DEMOHAUS.ZUV"))});
}

void CreatePhoto(HWND parent, const RECT& area) {
  static std::vector<std::unique_ptr<PhotoDemo>> demos;
  auto& d = *demos.emplace_back(std::make_unique<PhotoDemo>());
  d.host = std::make_unique<FormsHost>(parent);
  d.view = PlaceView3D(*d.host, area);
  if (!d.view) return;
  d.view->call("Start");

  PhotoDemo* self = &d;
  PlaceButtonRow(*d.host, area, {
      {"Demohaus laden", [self] { LoadDemoHouse(*self); }},
      {"Foto", [self] { self->view->call("ShowRenderer"); }},
      {"Abbrechen", [self] { self->view->call("RenderAbort"); }},
      {"Ansicht", [self] { self->view->put("MoveMode", Variant(int32_t(1))); }},
  }, d.buttons);
}

const GalleryRegistration kPhoto{
    Sample{"Photo: the demo house ray-traced through the 3D control", 640, 480, CreatePhoto, "Photo"}};

}  // namespace

}  // namespace gallery
