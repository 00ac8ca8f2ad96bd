// The instance record of the 3D control: persisted settings, the
// retained-mode objects and frames, movement and display state, the project
// tables and the render state. The view, the project code and the render
// hand-off all work on it; KEVOR_3D derives from it, so its member functions
// use the fields by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/project/ProjectRecords.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMDevice.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMViewport.h"
#include "platform/rm/DirectDraw.h"

namespace kevor {

class cDIBSection;

// A table counted from 1. Reset leaves exactly one (empty) entry; Grow keeps
// the entries it has. The count of entries in use lives beside it in the
// record; entries above that count are ignored by every reader.
template <class T>
class Table1 {
 public:
  Table1() : items_(1) {}
  void Reset() { items_.assign(1, T{}); }
  // Makes room for entries 1..n, keeping the present ones (never shrinks below one).
  void Grow(int32_t n) {
    if (n > static_cast<int32_t>(items_.size())) items_.resize(static_cast<size_t>(n));
  }
  // Sets the size to exactly max(n, 1) entries, keeping what fits.
  void Resize(int32_t n) { items_.resize(static_cast<size_t>(n < 1 ? 1 : n)); }
  int32_t Size() const { return static_cast<int32_t>(items_.size()); }
  bool Has(int32_t i) const { return i >= 1 && i <= Size(); }
  // Entry i, from 1. Out of range is a programming error: check with Has.
  T& operator[](int32_t i) { return items_.at(static_cast<size_t>(i - 1)); }
  const T& operator[](int32_t i) const { return items_.at(static_cast<size_t>(i - 1)); }
  std::vector<T>& Items() { return items_; }
  const std::vector<T>& Items() const { return items_; }

 private:
  std::vector<T> items_;
};

// Movement modes (KV3D_MM).
enum KV3D_MM : int32_t { ROTATE_OBJECT = 0, WALK_TROUGH = 1 };
// Walk speed classes (KV3D_SCHRITTWEITE).
enum KV3D_SCHRITTWEITE : int32_t { STEP_AUTO = 0, STEP_1M = 1, STEP_2M = 2, STEP_3M = 3, STEP_5M = 4 };
// Landscape pictures (KV3D_LANDSCAPE).
enum KV3D_LANDSCAPE : int32_t { LANDSCAPE_NOT_USE = 0, LANDSCAPE_SUMMER = 1, LANDSCAPE_WINTER = 2 };
// Floor-map overlay (KV3D_MAP).
enum KV3D_MAP : int32_t { MAP_SHOW_NOTHING = 0, MAP_SHOW_OPAQUE = 1, MAP_SHOW_XFILES = 2 };

// The camera marker on the floor map and the end of its direction handle (pixels).
struct MapCameraRecord {
  bool Visible = false;
  int32_t X = 0, Y = 0;
  float Scale = 0;  // map pixels per scene unit
  int32_t DirX = 0, DirY = 0;
};

// One line of a furnishing footprint, in outline units.
struct FootprintLine {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct FootprintBoxRecord {
  rm::D3DVECTOR Min, Max;
};

// One furnishing object in the scene; rebuilt from the project's furnishing
// groups on every load, never stored itself.
struct PlacedObject {
  rm::D3DVECTOR Position;  // of Frame relative to ContentFrame; y is the floor level
  rm::D3DVECTOR Size;      // width (x), height (y), depth (z)
  float Angle = 0;         // radians; Frame is turned by minus this
  int32_t FloorKey1 = 0, FloorKey2 = 0;
  std::string File;
  std::string Name;
  std::string Description;
  int32_t Price = 0;
  uint8_t Flag = 0;
  std::shared_ptr<rm::Direct3DRMFrame> Frame;
  Table1<FootprintLine> Lines;
  int32_t LineCount = 0;
  FootprintBoxRecord FootprintBox;
  int32_t MapX = 0, MapY = 0;
  int32_t HandleX = 0, HandleY = 0;
  float FootprintScale = 0;
  std::string Id;  // 24 characters, the same as its FurnishingInstance's
};

struct KEVOR_3DRecord {
  // ---- persisted settings ----
  bool UseHAL = false;
  int32_t MoveMode = 0;
  float LensField = 0;
  float LensFront = 0;
  float LensBack = 0;
  float WalkStep = 0;
  int32_t LightAngle = 0;
  int32_t LightAmbient = 0;
  int32_t UseLandscape = 0;
  int32_t UseMap = 0;
  bool UseMapTransparent = false;

  // ---- project and view state ----
  bool Dirty = false;
  bool PanoramaProject = false;
  bool ShowPanorama = false;
  std::string LastPath;
  std::string ProjectFile;
  bool ProjectFromDisk = false;  // ProjectFile is the file the person opened or saved, not a download
  int32_t TextureCounter = 0;
  int32_t CameraDragMode = 0;  // 0 none, 1 move, 2 turn
  int32_t ObjectTextureCounter = 0;
  bool ClipboardFull = false;
  std::string ClipboardId;
  int32_t MenuObject = 0;
  float WorldAngle = 0;  // radians
  float RotateStep = 0;
  int32_t LastMouseX = 0, LastMouseY = 0;
  float ModelSizeX = 0, ModelSizeZ = 0, ModelSizeY = 0;
  int32_t WalkClass = 0;
  rm::D3DRMBOX ModelBox;
  float WalkSpeed = 0;
  int32_t WalkButton = 0;
  int32_t DeviceWidth = 0, DeviceHeight = 0;
  int32_t PanelMode = 0;
  bool RenderCancel = false;
  int32_t RenderPercent = 0, RenderRow = 0;
  std::string DatabasePath;
  std::string TextureFolder;
  std::string ObjectFolder;
  MapCameraRecord MapCamera;
  int32_t CurrentRoom = 0;
  int32_t RenderDC = 0;
  std::shared_ptr<cDIBSection> RenderPicture;

  // ---- retained-mode objects ----
  std::shared_ptr<rm::Direct3D> D3D;
  std::shared_ptr<rm::DirectDraw> DDraw;
  std::shared_ptr<rm::Direct3DRM> D3DRM;
  std::shared_ptr<rm::DirectDrawClipper> DDClipper;
  std::shared_ptr<rm::Direct3DRMDevice> RMDevice;
  std::shared_ptr<rm::Direct3DRMViewport> RMViewport;
  std::shared_ptr<rm::Direct3DRMFrame> SceneFrame;
  std::shared_ptr<rm::Direct3DRMFrame> CameraFrame;
  std::shared_ptr<rm::Direct3DRMFrame> CameraPivotFrame;
  std::shared_ptr<rm::Direct3DRMFrame> TargetFrame;
  std::shared_ptr<rm::Direct3DRMLight> CustomAmbientLight;
  std::shared_ptr<rm::Direct3DRMFrame> LightFrame;
  std::shared_ptr<rm::Direct3DRMFrame> WorldFrame;
  std::shared_ptr<rm::Direct3DRMFrame> ContentFrame;
  std::shared_ptr<rm::Direct3DRMFrame> BackdropFrame;
  std::shared_ptr<rm::Direct3DRMLight> AmbientLight;
  std::shared_ptr<rm::Direct3DRMLight> SunLight;
  std::shared_ptr<rm::Direct3DRMMeshBuilder> LandscapeSky, LandscapeTop, LandscapeGround;

  // ---- project tables (counted from 1, with their counts) ----
  Table1<FloorRecord> Floors;
  int32_t FloorCount = 0;
  int32_t CurrentFloor = 0;
  int32_t MapWidth = 0, MapHeight = 0;
  float MapScale = 0;
  Table1<CameraPositionRecord> CameraPositions;
  int32_t CameraPositionCount = 0;
  int32_t RoomCount = 0;
  Table1<RoomRecord> Rooms;
  Table1<FurnishingGroup> FurnishingGroups;
  int32_t FurnishingGroupCount = 0;
  // The file's furnishing when the person declined to load it: saving carries
  // its chunks over unchanged, and the first object placed takes its groups
  // into FurnishingGroups (not into the scene), so nothing of it is lost.
  bool FurnishingNotLoaded = false;
  std::vector<FurnishingGroup> KeptFurnishing;
  Table1<PlacedObject> PlacedObjects;
  int32_t PlacedObjectCount = 0;
  int32_t MapDragObject = 0;
  int32_t MapDragMode = 0;  // 1 move, 2 turn
  int32_t MapDragX = 0, MapDragY = 0;
  Table1<MeshOverride> MeshOverrides;
  int32_t MeshOverrideCount = 0;
};

}  // namespace kevor
