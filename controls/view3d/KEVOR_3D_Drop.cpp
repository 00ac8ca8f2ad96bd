// Drops of the tool panels' payloads on the view: a palette colour or
// transparency and a catalogue texture change the project mesh under the
// point; a catalogue object becomes new furnishing on the current floor at
// the map point under the drop. Placeholder catalogue files are fetched
// first.
#include "controls/panels/DragPayload.h"
#include "controls/project/CatalogueFetch.h"
#include "controls/project/CataloguePaths.h"
#include "controls/project/WorldObject.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/ProjectScene.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/MousePointer.h"
#include "platform/fs/Files.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/RmDispatch.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

bool English() { return Mod_Global::LanguageCode == 1; }

// The dropped file's path below the catalogue data root: the path without
// the root's length of characters, trimmed.
std::string RelativeToRoot(const std::string& path, const std::string& root) {
  return text::Trim(path.size() > root.size() ? path.substr(root.size()) : std::string());
}

// A catalogue path as compared between a drop and the furnishing groups:
// upper case, backslashes, one leading backslash, no surrounding blanks.
std::string Normalised(std::string_view path) {
  std::string s = text::UCase(text::Trim(std::string(path)));
  for (char& c : s)
    if (c == '/') c = '\\';
  const size_t start = s.find_first_not_of('\\');
  return start == std::string::npos ? std::string() : "\\" + s.substr(start);
}

}  // namespace

// Fetches a placeholder (missing or under 100 bytes) of the dropped
// catalogue file in place. True when the file is there to use.
bool KEVOR_3D::FetchDroppedFile(const std::string& path, bool texture) {
  if (winfs::FileLen(path).value_or(0) >= 100) return true;
  if (DatabasePath.empty()) return false;
  Try([] { forms::SetScreenMousePointer(forms::vbHourglass); });
  const std::string url = ContentServerBase() + Mod_Global::PathToURL(text::LCase(RelativeToRoot(path, DatabasePath)));
  const bool en = English();
  const std::string status =
      texture ? (en ? "Loading texture:" : "Nachladen der Textur:") + Mod_Global::PathFileName(url)
              : (en ? "Loading object:" : "Nachladen des Objektes:") + Mod_Global::PathFileName(path);
  Try([&] {
    StateBar->put("Caption", Variant(status));
    StateBar->SetVisible(true);
    StateBar->call("ZOrder");
    HTTP->SetVisible(true);
    HTTP->call("ZOrder");
  });
  bool fetched = false;
  // Written only beneath the catalogue root, never through a link.
  const winfs::Beneath target = winfs::ResolveBeneath(DatabasePath, path);
  if (target.ok())
    Try([&] {
      fetched =
          FetchCatalogueFile(*HTTP, url, target, work_.Path(), 1, LargestCatalogueFile(target.parts.back())).taken;
    });
  if (fetched) return true;
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  if (texture)
    Mod_Global::ShowMessageBox(
        en ? "This texture couldn't be loaded in full in full quality. Either you are not online or the "
             "Textureserver isn't reachable!"
           : "Diese Textur konnte nicht in voller Qualit\u00e4t geladen werden. Entweder sind Sie nicht online, oder "
             "der Texturserver ist nicht erreichbar!",
        48, en ? "No connection" : "Keine Verbindung");
  else
    Mod_Global::ShowMessageBox(en ? "This object couldn't be loaded. Either you are not online or the "
                                    "3D-Objectserver isn't reachable!"
                                  : "Dieses Object konnte nicht geladen werden. Entweder sind Sie nicht online, "
                                    "oder der 3D-Objektserver ist nicht erreichbar!",
                               48, en ? "No connection" : "Keine Verbindung");
  Try([&] {
    StateBar->SetVisible(false);
    HTTP->SetVisible(false);
  });
  return false;
}

void KEVOR_3D::DropFromPanel(forms::Control& Source, float X, float Y) {
  if (ProjectFile.empty() || !RMViewport || !ContentFrame) return;
  const DragPayload::Source from = DragPayload::SourceOf(Source.Name());
  if (from == DragPayload::Source::Other) return;
  DropRenderCapture();
  const auto parts = DragPayload::Split(Source.Tag().toString());
  if (!parts) return;
  int32_t number = 0;
  std::string path;
  if (from == DragPayload::Source::ListPanel) {
    const auto n = DragPayload::NumberValue(parts->value);
    if (!n) return;
    number = *n;
  } else {
    path = DragPayload::PathValue(parts->value);
  }

  // The mesh material change of a palette or texture drop.
  auto setMaterial = [&](bool useTexture, const std::shared_ptr<rm::Direct3DRMTexture>& texture, bool useOle,
                         int32_t ole, bool useRgba, float alpha, bool alphaOnly, bool noImported,
                         const std::string& texturePath) {
    std::vector<Variant> a{Variant(X),
                           Variant(Y),
                           Variant::boolean(useTexture),
                           rm::ToVariant(texture),
                           Variant::boolean(useOle),
                           Variant(ole),
                           Variant::boolean(useRgba),
                           Variant(0.0f),
                           Variant(0.0f),
                           Variant(0.0f),
                           Variant(alpha),
                           Variant::boolean(alphaOnly),
                           Variant::boolean(noImported),
                           Variant(std::string()),
                           Variant(texturePath)};
    automation::Args args(a);
    if (PickedMeshSetMaterial(X, Y, args)) {
      Dirty = true;
      RenderView();
    }
  };

  if (parts->kind == DragPayload::kColor) {
    setMaterial(false, nullptr, true, number, false, 0, false, false, {});
  } else if (parts->kind == DragPayload::kTransparency) {
    const auto alpha = static_cast<float>(1 - (number - 1) / 10.0);
    setMaterial(false, nullptr, false, 0, true, alpha, true, false, {});
  } else if (parts->kind == DragPayload::kTexture) {
    if (!FetchDroppedFile(path, true)) return;
    Try([&] {
      StateBar->SetVisible(false);
      HTTP->SetVisible(false);
    });
    if (const auto texture = LoadDroppedTexture(path)) setMaterial(true, texture, false, 0, false, 0, false, true, path);
    Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  } else if (parts->kind == DragPayload::kObject) {
    if (!FetchDroppedFile(path, false)) return;
    Try([&] { HTTP->SetVisible(false); });
    DropObject(path, X, Y);
  }
}

// A working copy of the dropped texture file, loaded; null when it does not load.
std::shared_ptr<rm::Direct3DRMTexture> KEVOR_3D::LoadDroppedTexture(const std::string& path) {
  ++TextureCounter;
  const std::string copy = work_.File("CMT" + text::Format(TextureCounter, "00000") + ".BMP");
  winfs::Kill(copy);
  winfs::FileCopy(path, copy);
  std::shared_ptr<rm::Direct3DRMTexture> texture;
  if (D3DRM) D3DRM->LoadTexture(copy, texture);
  return texture;
}

// The group of the dropped object's file: the one whose path is the file's,
// else a new one described by the object.
int32_t KEVOR_3D::FurnishingGroupOf(const std::string& relative, const WorldObject& object, int64_t length) {
  for (int32_t i = 1; i <= FurnishingGroupCount && i <= FurnishingGroups.Size(); ++i)
    if (Normalised(FurnishingGroups[i].Path) == Normalised(relative)) return i;
  ++FurnishingGroupCount;
  if (FurnishingGroupCount == 1) FurnishingGroups.Reset();
  FurnishingGroups.Grow(FurnishingGroupCount);
  FurnishingGroup& group = FurnishingGroups[FurnishingGroupCount];
  group = FurnishingGroup{};
  group.Description = object.Description();
  group.Path = relative;
  group.FileSize = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
  group.Name = object.Name();
  group.Price = object.Price();
  return FurnishingGroupCount;
}

// A new instance of the fetched object file, placed where it was dropped on
// the map (the viewer's place before any map was drawn) on the current floor.
void KEVOR_3D::DropObject(const std::string& path, float X, float Y) {
  const int64_t length = winfs::FileLen(path).value_or(0);
  Try([&] {
    StateBar->put("Caption", Variant((English() ? "Insert new 3D-Object:" : "F\u00fcge neues 3D-Objekt ein:") +
                                     std::string("\r\n") + Mod_Global::PathFileName(text::LCase(path)) + "\r\n" +
                                     text::Format(length / 1024.0, "0.00") + " kByte"));
  });
  const std::string relative = RelativeToRoot(path, DatabasePath);
  project::TakeInKeptFurnishing(*this);
  WorldObject object;
  object.SetWorkFolder(work_.Path());
  Mod_Global::SetZipControl(CZIP);
  object.Load(path, ObjectTextureCounter);
  FurnishingGroup& group = FurnishingGroups[FurnishingGroupOf(relative, object, length)];

  FurnishingInstance inst;
  inst.Id = Mod_Global::CreateUniqueID();
  inst.Angle = 0;
  inst.Size = {object.OriginalSizeX(), object.OriginalSizeY(), object.OriginalSizeZ()};
  if (Floors.Has(CurrentFloor) && CurrentFloor > 0) inst.Position[1] = Floors[CurrentFloor].FloorBox[1];
  rm::D3DVECTOR p{};
  if (CameraFrame) CameraFrame->GetPosition(ContentFrame, p);
  // Before any map was drawn there is no map position: the viewer's place.
  inst.Position[0] = MapCamera.Scale != 0 ? static_cast<float>(p.x + (X - MapCamera.X) / MapCamera.Scale) : p.x;
  inst.Position[2] = MapCamera.Scale != 0 ? static_cast<float>(p.z - (Y - MapCamera.Y) / MapCamera.Scale) : p.z;
  const int32_t floor = CurrentFloor > 0 ? CurrentFloor : (FloorCount > 0 ? 1 : 0);
  if (floor > 0 && Floors.Has(floor)) {
    inst.FloorKey1 = Floors[floor].Key1;
    inst.FloorKey2 = Floors[floor].Key2;
  }
  group.Instances.resize(static_cast<size_t>(std::max(group.InstanceCount, 0)));
  group.Instances.push_back(inst);
  ++group.InstanceCount;

  project::PlaceInstance(*this, group, group.Instances.back(), path, object);
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  Try([&] { StateBar->SetVisible(false); });
  Dirty = true;
  RenderView();
}

}  // namespace kevor
