// The furnishing editor's menu commands: delete one object, all objects of
// the floor or of the project, edit size, height and turn, change the turn,
// go to another floor, and copy and paste an object (also onto another
// floor). Placed objects and their saved instances are linked by Id.
#include <cmath>

#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "controls/widgets/frmSize.h"
#include "platform/forms/Extender.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Scale.h"
#include "platform/text/Format.h"
#include "platform/win/MessageLoop.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

// Converts between the degrees shown to the user and the radians that are stored. For example, 90°
// becomes about 1.5707964.
constexpr double kPi = 3.1415927;

bool English() { return Mod_Global::LanguageCode == 1; }

// Formats a value with one decimal, so 12.34 gives "12.3".
std::string OneDecimal(double v) { return text::Format(v, "0.0"); }

// The box of a frame's meshes; false when it has no vertex.
bool MeshBox(rm::Direct3DRM& d3drm, const std::shared_ptr<rm::Direct3DRMFrame>& frame, rm::D3DRMBOX& box) {
  // A temporary mesh builder takes all of the frame's meshes, so the box spans every one of them.
  // It returns false when the builder cannot be made or GetBox fails.
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
  if (rm::FAILED(d3drm.CreateMeshBuilder(mb)) || !mb) return false;
  mb->AddFrame(frame);
  return !rm::FAILED(mb->GetBox(box));
}

// Calls f on each of the frame's own visuals that is a mesh builder; other visuals are skipped.
template <class F>
void ForEachMesh(const std::shared_ptr<rm::Direct3DRMFrame>& frame, F f) {
  for (const auto& v : frame->Visuals())
    if (auto mb = std::dynamic_pointer_cast<rm::Direct3DRMMeshBuilder>(v)) f(*mb);
}

}  // namespace

// Wires up the object menu, the first floor item and drops from the tool panels.
void KEVOR_3D::ConnectFurnishingCommands() {
  M_Delete->Click.connectForSourceLife([this] { M_Delete_Click(); });
  M_DeleteAll->Click.connectForSourceLife([this] { M_DeleteAll_Click(); });
  M_DeleteComplete->Click.connectForSourceLife([this] { M_DeleteComplete_Click(); });
  M_Edit->Click.connectForSourceLife([this] { M_Edit_Click(); });
  M_Rotate->Click.connectForSourceLife([this] { M_Rotate_Click(); });
  M_Copy->Click.connectForSourceLife([this] { M_Copy_Click(); });
  M_Insert->Click.connectForSourceLife([this] { M_Insert_Click(); });
  ConnectFloorItem(1);
  if (forms::Extender* ext = GetExtender()) {
    // Drop coordinates arrive in the container's mouse scale mode and are turned into pixels
    // before DropFromPanel picks with them. Without an extender, drops are not handled.
    ext->DragDrop.connectForSourceLife([this, ext](forms::Control& source, float x, float y) {
      const int16_t mode = ext->MouseScaleMode();
      DropFromPanel(source, static_cast<float>(forms::UnitsToPixels(x, mode)),
                    static_cast<float>(forms::UnitsToPixels(y, mode)));
    });
  }
}

// A floor item that does not exist gets no handler.
void KEVOR_3D::ConnectFloorItem(int Index) {
  if (forms::Menu* item = M_Etage(Index))
    item->Click.connectForSourceLife([this, Index] { M_Etage_Click(static_cast<int16_t>(Index)); });
}

// ---------------------------------------------------------------- removal

void KEVOR_3D::RemovePlacedObject(int32_t p) {
  // p is 1-based. An index outside the count or the list does nothing.
  if (p < 1 || p > PlacedObjectCount || !PlacedObjects.Has(p)) return;
  const std::string id = PlacedObjects[p].Id;

  // Its instance, and the group when that was its last one.
  bool found = false;
  // Only the first instance with the object's Id is removed; found ends the outer loop once it is
  // hit.
  for (int32_t g = 1; g <= FurnishingGroupCount && g <= FurnishingGroups.Size() && !found; ++g) {
    FurnishingGroup& group = FurnishingGroups[g];
    const int32_t n = std::min<int32_t>(group.InstanceCount, static_cast<int32_t>(group.Instances.size()));
    for (int32_t j = 0; j < n; ++j) {
      if (group.Instances[static_cast<size_t>(j)].Id != id) continue;
      found = true;
      group.Instances.erase(group.Instances.begin() + j);
      --group.InstanceCount;
      // Spare entries beyond the count go with it.
      if (group.InstanceCount > 0 && group.Instances.size() > static_cast<size_t>(group.InstanceCount))
        group.Instances.resize(static_cast<size_t>(group.InstanceCount));
      // A group left with no instances is erased from the 0-based Items, so every later group
      // moves down one index.
      if (group.InstanceCount <= 0) {
        FurnishingGroups.Items().erase(FurnishingGroups.Items().begin() + (g - 1));
        --FurnishingGroupCount;
        if (FurnishingGroupCount <= 0) {
          FurnishingGroupCount = 0;
          FurnishingGroups.Reset();
        } else {
          FurnishingGroups.Resize(FurnishingGroupCount);
        }
      }
      break;
    }
  }

  // Deleting the copied object empties the clipboard, so a paste no longer looks for a missing Id.
  if (id == ClipboardId) {
    ClipboardId.clear();
    ClipboardFull = false;
  }
  if (ContentFrame && PlacedObjects[p].Frame) ContentFrame->DeleteChild(PlacedObjects[p].Frame);

  // Every later placed object moves down one slot, so callers looping over indices must not step
  // past the slot they just removed.
  PlacedObjects.Items().erase(PlacedObjects.Items().begin() + (p - 1));
  --PlacedObjectCount;
  // The groups of objects that are not in the scene (not loaded) stay.
  if (PlacedObjectCount <= 0) {
    PlacedObjectCount = 0;
    PlacedObjects.Reset();
  } else {
    PlacedObjects.Resize(PlacedObjectCount);
  }
}

// MenuObject is cleared before the removal because the indices shift.
void KEVOR_3D::M_Delete_Click() {
  // Nothing is deleted while no floor is current.
  if (PlacedObjectCount == 0 || CurrentFloor == 0) return;
  if (MenuObject < 1 || MenuObject > PlacedObjectCount) return;
  const int32_t p = MenuObject;
  MenuObject = 0;
  RemovePlacedObject(p);
  DropRenderCapture();
  RenderView();
  Dirty = true;
}

void KEVOR_3D::M_DeleteAll_Click() {
  if (PlacedObjectCount == 0 || CurrentFloor == 0) return;
  const Variant answer =
      English() ? Mod_Global::ShowMessageBox("Are you sure to remove all 3D-Objects of this floor?", 36, "Delete")
                : Mod_Global::ShowMessageBox("Sind Sie wirklich sicher, da\u00df Sie alle eingef\u00fcgten 3D-Objekte "
                                             "dieser Etage entfernen m\u00f6chten?",
                                             36, "Sicherheitsabfrage L\u00f6schen");
  if (!Mod_Global::AnsweredYes(answer)) return;
  if (Floors.Has(CurrentFloor)) {
    const int32_t k1 = Floors[CurrentFloor].Key1, k2 = Floors[CurrentFloor].Key2;
    // i moves on only when it keeps an object, because a removal shifts the next object into slot
    // i. With objects 1 and 2 on the floor and 3 elsewhere, slot 1 is removed twice, and then i
    // becomes 2, which is above the count of 1, and the loop ends.
    int32_t i = 1;
    while (i <= PlacedObjectCount && PlacedObjects.Has(i)) {
      // An object belongs to the floor only when both of its keys match.
      if (PlacedObjects[i].FloorKey1 == k1 && PlacedObjects[i].FloorKey2 == k2)
        RemovePlacedObject(i);
      else
        ++i;
    }
  }
  Dirty = true;
  DropRenderCapture();
  RenderView();
}

// Unlike RemovePlacedObject, this also clears the groups of objects that are not loaded in the
// scene.
void KEVOR_3D::M_DeleteComplete_Click() {
  if (PlacedObjectCount == 0) return;
  const Variant answer =
      English() ? Mod_Global::ShowMessageBox("Are you sure to delete all 3D-Objects?", 36, "Delete")
                : Mod_Global::ShowMessageBox("Sind Sie wirklich sicher, da\u00df Sie alle eingef\u00fcgten 3D-Objekte "
                                             "entfernen m\u00f6chten?",
                                             36, "Sicherheitsabfrage L\u00f6schen");
  if (!Mod_Global::AnsweredYes(answer)) return;
  for (int32_t i = 1; i <= PlacedObjectCount && PlacedObjects.Has(i); ++i)
    if (ContentFrame && PlacedObjects[i].Frame) ContentFrame->DeleteChild(PlacedObjects[i].Frame);
  FurnishingGroupCount = 0;
  FurnishingGroups.Reset();
  PlacedObjectCount = 0;
  PlacedObjects.Reset();
  ClipboardId.clear();
  ClipboardFull = false;
  Dirty = true;
  DropRenderCapture();
  RenderView();
}

// ---------------------------------------------------------------- size and turn

void KEVOR_3D::M_Edit_Click() {
  if (MenuObject < 1 || MenuObject > PlacedObjectCount || !PlacedObjects.Has(MenuObject)) return;
  if (CurrentFloor == 0 || !Floors.Has(CurrentFloor)) return;
  PlacedObject& o = PlacedObjects[MenuObject];
  const float level = Floors[CurrentFloor].FloorBox[1];

  auto form = std::make_shared<frmSize>();
  form->Load();
  form->Text1->SetText(OneDecimal(static_cast<float>(o.Size.x * 10)));
  form->Text2->SetText(OneDecimal(static_cast<float>(o.Size.z * 10)));
  form->Text3->SetText(OneDecimal(static_cast<float>(o.Size.y * 10)));
  form->Text4->SetText(OneDecimal(static_cast<float>((o.Position.y - level) * 10 - 9)));
  form->Text5->SetText(OneDecimal(static_cast<float>(o.Angle * 180.0 / kPi)));
  // The form is shown modally. A Tag that reads as 0 means no change, and the form is unloaded
  // untouched.
  form->Show(1);
  win::DoEvents();
  if (Mod_Global::StrToDouble(form->Tag()) == 0) {
    form->Unload();
    return;
  }

  // The box is measured from the meshes before the new sizes are read, so the scale factors
  // compare the old extent with the new size.
  rm::D3DRMBOX old{};
  const bool hadBox = D3DRM && o.Frame && MeshBox(*D3DRM, o.Frame, old);
  o.Size.x = static_cast<float>(Mod_Global::StrToDouble(form->Text1->Text()) / 10);
  o.Size.z = static_cast<float>(Mod_Global::StrToDouble(form->Text2->Text()) / 10);
  o.Size.y = static_cast<float>(Mod_Global::StrToDouble(form->Text3->Text()) / 10);
  o.Position.y = static_cast<float>((Mod_Global::StrToDouble(form->Text4->Text()) + 9) / 10 + level);
  o.Angle = static_cast<float>(Mod_Global::StrToDouble(form->Text5->Text()) / 180 * kPi);
  form->Unload();

  // Each axis is scaled by new size ÷ old extent; an old width of 2.0 with a new Size.x of 3.0
  // gives 1.5. The meshes are then moved so the bottom centre sits at the frame's origin.
  if (o.Frame && hadBox) {
    // An axis without extent (collapsed to 0 before) is left unscaled.
    auto factor = [](float lo, float hi, float size) {
      const float extent = hi - lo;
      return extent > 0 && std::isfinite(extent) ? size / extent : 1.0f;
    };
    const float sx = factor(old.min.x, old.max.x, o.Size.x), sy = factor(old.min.y, old.max.y, o.Size.y),
                sz = factor(old.min.z, old.max.z, o.Size.z);
    ForEachMesh(o.Frame, [&](rm::Direct3DRMMeshBuilder& mb) { mb.Scale(sx, sy, sz); });
    rm::D3DRMBOX now{};
    if (MeshBox(*D3DRM, o.Frame, now))
      ForEachMesh(o.Frame, [&](rm::Direct3DRMMeshBuilder& mb) {
        mb.Translate(-(now.min.x + now.max.x) / 2, -now.min.y, -(now.min.z + now.max.z) / 2);
      });
  }
  // A replacing rotation also resets the frame's position, so the position is set again right
  // after it.
  if (o.Frame) {
    o.Frame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, -o.Angle);
    o.Frame->SetPosition(ContentFrame, o.Position.x, o.Position.y, o.Position.z);
  }
  DropRenderCapture();
  RenderView();
  MenuObject = 0;
  Dirty = true;
}

// The angle is offered in degrees. An empty answer leaves everything as it was.
void KEVOR_3D::M_Rotate_Click() {
  if (MenuObject < 1 || MenuObject > PlacedObjectCount || !PlacedObjects.Has(MenuObject)) return;
  PlacedObject& o = PlacedObjects[MenuObject];
  const std::string shown = OneDecimal(o.Angle * 180.0 / kPi);
  const std::string answer =
      English() ? Mod_Global::ShowInputBox("Please specify a new rotation-angle in \u00b0 for the choosen object!",
                                           "Objectrotation", shown, 0)
                : Mod_Global::ShowInputBox("Bitte geben Sie den neuen Drehungswinkel in \u00b0 f\u00fcr das "
                                           "gew\u00e4hlte 3D-Objekt ein!",
                                           "Objektrotation", shown, 0);
  if (answer.empty()) return;
  o.Angle = static_cast<float>(Mod_Global::StrToDouble(answer) / 180 * kPi);
  if (o.Frame) {
    o.Frame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, -o.Angle);
    o.Frame->SetPosition(ContentFrame, o.Position.x, o.Position.y, o.Position.z);
  }
  DropRenderCapture();
  RenderView();
  Dirty = true;
}

// ---------------------------------------------------------------- floors

void KEVOR_3D::M_Etage_Click(int16_t Index) {
  // The camera pivot goes to the floor's level plus 16. With no room chosen, it is also centred on
  // the floor box in x and z. Drag states are reset before the floor changes.
  if (Index < 1 || Index > FloorCount || !Floors.Has(Index)) return;
  const auto& B = Floors[Index].FloorBox;
  rm::D3DVECTOR p{};
  if (CameraPivotFrame && SceneFrame) {
    CameraPivotFrame->GetPosition(SceneFrame, p);
    if (CurrentRoom == 0) {
      p.x = (B[0] + B[3]) / 2;
      p.z = (B[2] + B[5]) / 2;
    }
    p.y = B[1] + 16;
    CameraPivotFrame->SetPosition(SceneFrame, p.x, p.y, p.z);
  }
  CameraDragMode = 0;
  MapDragObject = 0;
  MapDragMode = 0;
  PrivateChangeEtage(Index);
  RenderView();
}

// ---------------------------------------------------------------- copy and paste

void KEVOR_3D::M_Copy_Click() {
  // Only the Id is kept. The copy is built at paste time from whatever then carries that Id.
  if (MenuObject < 1 || MenuObject > PlacedObjectCount || !PlacedObjects.Has(MenuObject)) return;
  ClipboardFull = true;
  ClipboardId = PlacedObjects[MenuObject].Id;
  MenuObject = 0;
}

// Needs both the saved instance and the placed object with the clipboard Id. If either is missing,
// the clipboard is emptied and nothing is pasted.
void KEVOR_3D::M_Insert_Click() {
  if (CurrentFloor == 0 || !Floors.Has(CurrentFloor)) return;
  FurnishingGroup* group = nullptr;
  size_t instance = 0;
  for (int32_t g = 1; g <= FurnishingGroupCount && g <= FurnishingGroups.Size() && !group; ++g) {
    FurnishingGroup& candidate = FurnishingGroups[g];
    const size_t n = static_cast<size_t>(
        std::max(0, std::min<int32_t>(candidate.InstanceCount, static_cast<int32_t>(candidate.Instances.size()))));
    for (size_t j = 0; j < n; ++j)
      if (candidate.Instances[j].Id == ClipboardId) {
        group = &candidate;
        instance = j;
        break;
      }
  }
  int32_t source = 0;
  for (int32_t k = 1; k <= PlacedObjectCount && PlacedObjects.Has(k); ++k)
    if (PlacedObjects[k].Id == ClipboardId) {
      source = k;
      break;
    }
  if (!group || source == 0) {
    ClipboardFull = false;
    ClipboardId.clear();
    return;
  }

  // The new instance: the copied one with a new Id, at the clicked map point
  // on the current floor.
  FurnishingInstance copy = group->Instances[instance];
  copy.Id = Mod_Global::CreateUniqueID();
  rm::D3DVECTOR p{};
  if (CameraFrame && ContentFrame) CameraFrame->GetPosition(ContentFrame, p);
  // The map point is turned into world units. With p.x = 10, MapDragX = 150, MapCamera.X = 100 and
  // Scale = 25, x becomes 12. z falls as the map Y grows. With no map scale, the viewer's place is
  // used.
  if (MapCamera.Scale != 0) {
    copy.Position[0] = static_cast<float>(p.x + (MapDragX - MapCamera.X) / MapCamera.Scale);
    copy.Position[2] = static_cast<float>(p.z - (MapDragY - MapCamera.Y) / MapCamera.Scale);
  } else {
    copy.Position[0] = p.x;
    copy.Position[2] = p.z;
  }
  // The copy keeps its size and angle but takes the current floor's keys and level.
  const FloorRecord& floor = Floors[CurrentFloor];
  copy.FloorKey1 = floor.Key1;
  copy.FloorKey2 = floor.Key2;
  copy.Position[1] = floor.FloorBox[1];
  // Spare entries beyond the count are dropped before the copy is appended.
  group->Instances.resize(static_cast<size_t>(std::max(group->InstanceCount, 0)));
  group->Instances.push_back(copy);
  ++group->InstanceCount;

  // The new placed object shares the copied object's meshes.
  PlacedObject placed = PlacedObjects[source];
  // The copy gets a frame of its own but shares the source's visuals. Scaling the meshes of either
  // one in M_Edit_Click therefore changes both.
  placed.Frame.reset();
  if (D3DRM) D3DRM->CreateFrame(nullptr, placed.Frame);
  if (placed.Frame) {
    if (const auto& from = PlacedObjects[source].Frame)
      for (const auto& v : from->Visuals()) placed.Frame->AddVisual(v);
    if (ContentFrame) ContentFrame->AddChild(placed.Frame);
    placed.Frame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, -placed.Angle);
    placed.Frame->SetPosition(ContentFrame, copy.Position[0], copy.Position[1], copy.Position[2]);
  }
  placed.FloorKey1 = copy.FloorKey1;
  placed.FloorKey2 = copy.FloorKey2;
  placed.Id = copy.Id;
  placed.Position = {copy.Position[0], copy.Position[1], copy.Position[2]};
  // The new object is appended and so gets the highest index.
  ++PlacedObjectCount;
  PlacedObjects.Grow(PlacedObjectCount);
  PlacedObjects[PlacedObjectCount] = std::move(placed);

  // Resets the pointer and hides the status bar, as DropObject does when a dropped object is
  // placed.
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  Try([&] { StateBar->SetVisible(false); });
  RenderView();
  Dirty = true;
}

}  // namespace kevor
