// The viewer: stored viewpoints, the overview tilt, the two start views and
// LoadFrame, which makes a caller's frame the whole model.
#include <cmath>

#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Screen.h"
#include "platform/win/MessageLoop.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

constexpr float kPi = 3.1415927f;

// REPLACE with a zero translation clears the frame's whole transform, rotation included. The frame
// is then put at the origin of the reference frame, so later rotations and positions start from
// nothing.
void ResetFrame(rm::Direct3DRMFrame& frame, const std::shared_ptr<rm::Direct3DRMFrame>& reference) {
  frame.AddTranslation(rm::D3DRMCOMBINE_REPLACE, 0, 0, 0);
  frame.SetPosition(reference, 0, 0, 0);
}

}  // namespace

// Largest of the three model sizes, used to keep the camera far enough away to see the whole
// model; for X 10, Z 6, Y 3 it gives 10.
float KEVOR_3D::LargestModelExtent() const {
  float s = ModelSizeZ;
  if (ModelSizeX > s) s = ModelSizeX;
  if (ModelSizeY > s) s = ModelSizeY;
  return s;
}

// Reset keeps one empty entry, so the table is never empty, while the count of zero says none is
// in use.
void KEVOR_3D::CameraPositionClear() {
  CameraPositionCount = 0;
  CameraPositions.Reset();
}

// The count is raised first and the table grown to it, so the new entry is the one at the new
// count; names are not checked for duplicates.
void KEVOR_3D::CameraPositionAdd(float X, float Y, float Z, float a, int32_t d, int32_t t, const std::string& nName) {
  CameraPositionCount += 1;
  CameraPositions.Grow(CameraPositionCount);
  auto& p = CameraPositions[CameraPositionCount];
  p.X = X;
  p.Y = Y;
  p.Z = Z;
  p.a = a;
  p.d = d;
  p.t = t;
  p.Name = nName;
}

// Out-of-range indexes and a scene without device, viewport or scene frame are ignored. The record
// is copied before the frames are reset, and content, pivot and camera lose any earlier moves.
void KEVOR_3D::CameraPositionSelect(int32_t Index, bool NoRender) {
  if (Index < 1 || Index > CameraPositionCount || !CameraPositions.Has(Index)) return;
  if (!RMDevice || !RMViewport || !SceneFrame) return;
  const CameraPositionRecord p = CameraPositions[Index];
  if (ContentFrame) ResetFrame(*ContentFrame, SceneFrame);
  if (CameraPivotFrame) ResetFrame(*CameraPivotFrame, SceneFrame);
  if (CameraFrame) ResetFrame(*CameraFrame, CameraPivotFrame);
  if (CameraPivotFrame) {
    // The pivot turns by a about the y axis and stands at X, Y, Z in scene coordinates; the camera
    // follows it as its child.
    CameraPivotFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, p.a);
    CameraPivotFrame->SetPosition(SceneFrame, p.X, p.Y, p.Z);
  }
  PrivateCheckPanorama();
  if (!NoRender) RenderView();
}

// Each call puts the camera back on the pivot. Only when the project is a panorama and showing it
// is on does the camera tilt 1.0471976 radians (60 degrees) about x and rise 1.2 times the model
// height, e.g. 3.6 units for a model 3 units high.
void KEVOR_3D::PrivateCheckPanorama() {
  if (!RMDevice || !RMViewport || !CameraFrame) return;
  ResetFrame(*CameraFrame, CameraPivotFrame);
  if (!(ShowPanorama && PanoramaProject)) return;
  CameraFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 1, 0, 0, 1.0471976f);
  CameraFrame->SetPosition(CameraPivotFrame, 0, 1.2f * ModelSizeY, 0);
}

// Drops any render capture and the world tilt, then puts the pivot straight back along minus z at
// 1.5 times the largest extent, e.g. z = -15 for an extent of 10. In rotate mode (0),
// ResetRotateView adds the tilt and does the render.
void KEVOR_3D::ResetCamera(bool NoRender) {
  DropRenderCapture();
  WorldAngle = 0;
  if (!RMViewport) return;
  const float S = LargestModelExtent();
  if (WorldFrame) ResetFrame(*WorldFrame, SceneFrame);
  if (CameraFrame) ResetFrame(*CameraFrame, CameraPivotFrame);
  if (CameraPivotFrame) {
    ResetFrame(*CameraPivotFrame, SceneFrame);
    CameraPivotFrame->SetPosition(SceneFrame, 0, 0, -1.5f * S);
  }
  if (MoveMode == 0) ResetRotateView(NoRender);
  else if (!NoRender) RenderView();
}

void KEVOR_3D::ResetRotateView(bool NoRender) {
  DropRenderCapture();
  if (!RMViewport) return;
  // -8 * 5 degrees, i.e. -40 degrees or about -0.698 radians, by which the world frame is tilted
  // about x.
  WorldAngle = -8 * 5 * kPi / 180.0f;
  const float S = 1.5f * LargestModelExtent();
  if (WorldFrame) ResetFrame(*WorldFrame, SceneFrame);
  if (CameraPivotFrame) ResetFrame(*CameraPivotFrame, SceneFrame);
  if (WorldFrame) WorldFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 1, 0, 0, WorldAngle);
  if (CameraPivotFrame) CameraPivotFrame->SetPosition(SceneFrame, 0, 0, -S);
  if (!NoRender) RenderView();
}

// Nothing happens for a null frame or one without visuals. ResetScene runs first and empties the
// project tables and the content frame, so the caller's frame becomes the whole model.
void KEVOR_3D::LoadFrame(const std::shared_ptr<rm::Direct3DRMFrame>& nFrame, bool NoMove, bool NoRender) {
  if (!nFrame || nFrame->Visuals().empty()) return;
  Try([] { forms::SetScreenMousePointer(forms::vbHourglass); });
  DropRenderCapture();
  ResetScene();
  if (UseLandscape == 0) DropLandscape();

  if (D3DRM) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> whole;
    D3DRM->CreateMeshBuilder(whole);
    rm::D3DRMBOX box;
    // The box is taken over only when building and measuring both succeed; otherwise the previous
    // ModelBox gives the sizes and the centre.
    if (whole && rm::SUCCEEDED(whole->AddFrame(nFrame)) && rm::SUCCEEDED(whole->GetBox(box))) ModelBox = box;
  }
  ModelSizeX = ModelBox.max.x - ModelBox.min.x;
  ModelSizeZ = ModelBox.max.z - ModelBox.min.z;
  ModelSizeY = ModelBox.max.y - ModelBox.min.y;

  // Centre of the box. With x from 2 to 12, cx is 7, and the meshes move by -7 to span -5 to 5, so
  // the model turns about its middle; NoMove keeps the caller's coordinates.
  const float cx = ModelBox.min.x + (ModelBox.max.x - ModelBox.min.x) / 2;
  const float cy = ModelBox.min.y + (ModelBox.max.y - ModelBox.min.y) / 2;
  const float cz = ModelBox.min.z + (ModelBox.max.z - ModelBox.min.z) / 2;
  for (const auto& visual : nFrame->Visuals()) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
    if (!visual || rm::FAILED(visual->QueryMeshBuilder(mesh)) || !mesh) continue;
    if (!NoMove) mesh->Translate(-cx, -cy, -cz);
    if (ContentFrame) ContentFrame->AddVisual(mesh);
  }
  if (UseLandscape > 0) BuildLandscape();
  // Same distance as ResetCamera uses: 1.5 times the largest extent, straight back along minus z.
  if (CameraPivotFrame && SceneFrame) CameraPivotFrame->SetPosition(SceneFrame, 0, 0, -1.5f * LargestModelExtent());
  PlaceSunLight();
  // NoRender is honoured: a caller that asks for no render gets none.
  if (MoveMode == 0) ResetRotateView(NoRender);
  else if (!NoRender) RenderView();
  Try([&] { StateBar->SetVisible(false); });
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  win::DoEvents();
}

}  // namespace kevor
