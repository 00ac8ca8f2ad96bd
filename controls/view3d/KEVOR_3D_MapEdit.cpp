// Editing on the floor map with the mouse: furnishing moved and turned by its
// footprint's handles, the viewer moved and turned by the camera marker, the
// furnishing and floor menus. Drags draw rubber bands in invert mode; the
// scene changes at the release.
#include <cmath>

#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/MOD_DirextX.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/Form.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Numbers.h"
#include "platform/win/Input.h"

namespace kevor {

using widgets::Try;
using MOD_DirextX::kPi;

namespace {

constexpr int16_t kArrow = 1;

// A square hit test with strict bounds: with tolerance 7 and a point at (100, 50), a press at
// (106.9, 50) hits and one at (107, 50) misses.
bool Hit(int32_t a, int32_t b, double x, double y, int tolerance) {
  return std::abs(x - a) < tolerance && std::abs(y - b) < tolerance;
}

// When CheckedToI4 gives no value for v, the fallback is returned, so callers keep their previous
// coordinate rather than taking a bad one.
int32_t Round(float v, int32_t fallback) { return text::CheckedToI4(v).value_or(fallback); }

}  // namespace

// In R2_NOT mode, drawing the same figure twice restores the pixels, which lets a rubber band be
// erased by redrawing it. The copy pen mode is set back after the draw runs through Try.
void KEVOR_3D::Inverted(const std::function<void()>& draw) {
  Surface().SetDrawMode(gdi::R2_NOT);
  Try(draw);
  Surface().SetDrawMode(gdi::R2_COPYPEN);
}

// This is false when CurrentFloor is not an index in Floors; otherwise both floor keys must match.
bool KEVOR_3D::OnCurrentFloor(const PlacedObject& o) const {
  return Floors.Has(CurrentFloor) && o.FloorKey1 == Floors[CurrentFloor].Key1 &&
         o.FloorKey2 == Floors[CurrentFloor].Key2;
}

// With a form as host, the form shows the menu.
void KEVOR_3D::PopupAtPointer(forms::Menu& menu) {
  if (forms::Form* form = OwningForm()) {
    form->PopupMenu(menu);
    return;
  }
  // A host that is no form (a plain container window): the view owns the menu.
  win32::POINT p{};
  if (hWnd() && win::GetCursorPos(&p)) menu.Popup(hWnd(), p);
}

// ---------------------------------------------------------------- furnishing

void KEVOR_3D::MapPressFurnishing(int16_t Button, float X, float Y) {
  SetMousePointer(kArrow);
  // With no placed objects, neither a drag nor the furnishing menu starts, whichever button was
  // pressed.
  if (PlacedObjectCount < 1) return;
  // Object commands follow whether the press hit an object, Insert follows ClipboardFull, and both
  // delete-all items are always enabled.
  auto enable = [this](bool onObject) {
    for (forms::Menu* item : {M_Edit, M_Copy, M_Rotate, M_Delete})
      if (item) item->SetEnabled(onObject);
    if (M_Insert) M_Insert->SetEnabled(ClipboardFull);
    for (forms::Menu* item : {M_DeleteAll, M_DeleteComplete})
      if (item) item->SetEnabled(true);
  };
  // The index, mode, start point and Id are recorded so EndFurnishingDrag can measure the move and
  // check the object is still the same one. The repaint clears the map before the footprint is
  // drawn inverted on top.
  auto startDrag = [this](int32_t i, int32_t mode) {
    MapDragObject = i;
    MapDragMode = mode;
    MapDragX = PlacedObjects[i].MapX;
    MapDragY = PlacedObjects[i].MapY;
    mapDragId_ = PlacedObjects[i].Id;
    RepaintView();
    Inverted([&] { DrawObjectFootprint(i, 1); });
  };
  // Objects are scanned from index 1 and the scan stops at the first index PlacedObjects lacks.
  // The first object hit wins, and each object's centre is tested before its handle.
  for (int32_t i = 1; i <= PlacedObjectCount && PlacedObjects.Has(i); ++i) {
    const PlacedObject& o = PlacedObjects[i];
    if (!OnCurrentFloor(o)) continue;
    // Near the centre (within 7), the right button opens the menu and the left starts a move (mode
    // 1).
    if (Hit(o.MapX, o.MapY, X, Y, 7)) {
      if (Button == 2) {
        // The menu's command repaints while the menu still holds the mouse:
        // the object is no drag, so its footprint stays on the map.
        MapDragX = Round(X, MapDragX);
        MapDragY = Round(Y, MapDragY);
        MenuObject = i;
        enable(true);
        PopupAtPointer(MainObject);
      } else {
        startDrag(i, 1);
      }
      return;
    }
    // Only the left button turns an object, from within 10 of its handle (mode 2).
    if (Button == 1 && Hit(o.HandleX, o.HandleY, X, Y, 10)) {
      startDrag(i, 2);
      return;
    }
  }
  // A right press on no object opens the same menu with MenuObject 0 and the object commands
  // disabled.
  if (Button == 2) {
    MenuObject = 0;
    MapDragX = Round(X, MapDragX);
    MapDragY = Round(Y, MapDragY);
    enable(false);
    PopupAtPointer(MainObject);
  }
}

// ---------------------------------------------------------------- camera marker

void KEVOR_3D::MapPressCamera(int16_t Button, float X, float Y) {
  DropRenderCapture();
  HideSidePanels();
  SetMousePointer(kArrow);
  if (Button == 2) return;
  // The drag starts from the marker's own position, not the press point, so the release moves the
  // viewer by the marker-to-release offset.
  MapDragX = MapCamera.X;
  MapDragY = MapCamera.Y;
  if (Hit(MapCamera.X, MapCamera.Y, X, Y, 6)) {
    CameraDragMode = 1;
    RepaintView();
    Inverted([&] { PrivateDrawCamera(); });
  }
  // Both tests run: a press near the marker and its direction point ends with CameraDragMode 2,
  // after a second repaint and inverted draw.
  if (Hit(MapCamera.DirX, MapCamera.DirY, X, Y, 10)) {
    CameraDragMode = 2;
    RepaintView();
    Inverted([&] { PrivateDrawCamera(); });
  }
}

void KEVOR_3D::OpenFloorMenu() {
  DropRenderCapture();
  HideSidePanels();
  SetMousePointer(kArrow);
  // The loop is bounded by both FloorCount and the number of floor items, and only the current
  // floor gets a check mark.
  for (int32_t j = 1; j <= FloorCount && j <= M_EtageCount(); ++j) M_Etage(j)->SetChecked(j == CurrentFloor);
  PopupAtPointer(MainEtage);
}

// ---------------------------------------------------------------- drags

void KEVOR_3D::MapDragUpdate(int16_t Button, float X, float Y) {
  const bool objectDrag = MapDragObject > 0 && UseMap == MAP_SHOW_XFILES && PlacedObjects.Has(MapDragObject);
  if (objectDrag && Button == 1 && MapDragMode == 1) {
    PlacedObject& o = PlacedObjects[MapDragObject];
    // The first draw erases the band at the old place, and the second draws it at the pointer.
    Inverted([&] {
      DrawObjectFootprint(MapDragObject, 0);
      o.MapX = Round(X, o.MapX);
      o.MapY = Round(Y, o.MapY);
      DrawObjectFootprint(MapDragObject, 0);
    });
  }
  // Unlike a move, a turn follows the pointer with any button held. The angle is the direction
  // from the object's map point to the pointer plus pi/2.
  if (objectDrag && MapDragMode == 2) {
    PlacedObject& o = PlacedObjects[MapDragObject];
    Inverted([&] {
      DrawObjectFootprint(MapDragObject, 0);
      o.Angle = static_cast<float>(
          MOD_DirextX::DirectionAngle(static_cast<float>(o.MapX), static_cast<float>(o.MapY), X, Y) + kPi / 2);
      DrawObjectFootprint(MapDragObject, 0);
    });
  }
  // The marker can only be moved in walk mode; it can be turned in any mode.
  if (Button == 1 && CameraDragMode == 1 && UseMap == MAP_SHOW_OPAQUE && MoveMode == WALK_TROUGH) {
    Inverted([&] {
      PrivateDrawCamera();
      MapCamera.X = Round(X, MapCamera.X);
      MapCamera.Y = Round(Y, MapCamera.Y);
      PrivateDrawCamera();
    });
  }
  if (Button == 1 && CameraDragMode == 2 && UseMap == MAP_SHOW_OPAQUE) {
    Inverted([&] {
      PrivateDrawCamera();
      const double a = kPi / 2 - MOD_DirextX::DirectionAngle(static_cast<float>(MapCamera.X),
                                                             static_cast<float>(MapCamera.Y), X, Y);
      rm::D3DVECTOR p;
      // A REPLACE rotation also drops the frame's translation, so the position is read first and
      // set again after the turn.
      if (CameraPivotFrame && rm::SUCCEEDED(CameraPivotFrame->GetPosition(ContentFrame, p))) {
        CameraPivotFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, static_cast<float>(a));
        CameraPivotFrame->SetPosition(SceneFrame, p.x, p.y, p.z);
      }
      PrivateDrawCamera();
    });
  }
}

void KEVOR_3D::MapDragEnd(float X, float Y) {
  // Both endings can run on one release when both drag states are set.
  if (MapDragObject > 0 && UseMap == MAP_SHOW_XFILES) EndFurnishingDrag(X, Y);
  if (CameraDragMode > 0 && UseMap == MAP_SHOW_OPAQUE) EndCameraDrag(X, Y);
}

void KEVOR_3D::EndFurnishingDrag(float X, float Y) {
  SetMousePointer(kArrow);
  // An object deleted (or replaced) since the press ends the drag untouched.
  const bool same = MapDragObject <= PlacedObjectCount && PlacedObjects.Has(MapDragObject) &&
                    PlacedObjects[MapDragObject].Id == mapDragId_;
  if (same) {
    PlacedObject& o = PlacedObjects[MapDragObject];
    const float scale = MapCamera.Scale;
    // A map offset becomes a scene offset divided by the map scale, with map y running opposite to
    // z. At scale 2, a drag from (100, 100) to (120, 90) adds 10 to x and 5 to z.
    if (MapDragMode == 1 && scale != 0 && std::isfinite(scale)) {
      o.Position.x += (X - static_cast<float>(MapDragX)) / scale;
      o.Position.z -= (Y - static_cast<float>(MapDragY)) / scale;
    }
    // The frame is given the object's angle and position, which also applies a turn made during
    // the drag.
    Try([&] {
      if (!o.Frame) return;
      o.Frame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, -o.Angle);
      o.Frame->SetPosition(ContentFrame, o.Position.x, o.Position.y, o.Position.z);
    });
    if (MapDragMode == 1 || MapDragMode == 2) Dirty = true;
  }
  // The drag state is cleared whether or not the object was still the same one.
  MapDragObject = 0;
  MapDragMode = 0;
  CameraDragMode = 0;
  mapDragId_.clear();
  RenderView();
}

void KEVOR_3D::EndCameraDrag(float X, float Y) {
  SetMousePointer(kArrow);
  rm::D3DVECTOR p{};
  const bool havePosition = CameraPivotFrame && rm::SUCCEEDED(CameraPivotFrame->GetPosition(ContentFrame, p));
  const float scale = MapCamera.Scale;
  // The move uses the same map-to-scene conversion as a furnishing move.
  if (CameraDragMode == 1 && havePosition && scale != 0 && std::isfinite(scale)) {
    p.x += (X - static_cast<float>(MapDragX)) / scale;
    p.z -= (Y - static_cast<float>(MapDragY)) / scale;
    CameraPivotFrame->SetPosition(SceneFrame, p.x, p.y, p.z);
  }
  if (CameraDragMode == 2 && havePosition) {
    const double a = kPi / 2 - MOD_DirextX::DirectionAngle(static_cast<float>(MapCamera.X),
                                                           static_cast<float>(MapCamera.Y), X, Y);
    Try([&] {
      // The pivot and camera frames are reset to no rotation at the origin, and then the pivot
      // gets the new heading and its saved position back.
      CameraPivotFrame->AddTranslation(rm::D3DRMCOMBINE_REPLACE, 0, 0, 0);
      CameraPivotFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, 0);
      CameraPivotFrame->SetPosition(SceneFrame, 0, 0, 0);
      if (CameraFrame) {
        CameraFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 1, 0, 0, 0);
        CameraFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, 0);
        CameraFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 0, 1, 0);
        CameraFrame->SetPosition(CameraPivotFrame, 0, 0, 0);
      }
      CameraPivotFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, static_cast<float>(a));
      CameraPivotFrame->SetPosition(SceneFrame, p.x, p.y, p.z);
    });
  }
  CameraDragMode = 0;
  MapDragObject = 0;
  MapDragMode = 0;
  // The check runs after all drag state is cleared.
  Try([&] { PrivateCheckPanorama(); });
  RenderView();
}

}  // namespace kevor
