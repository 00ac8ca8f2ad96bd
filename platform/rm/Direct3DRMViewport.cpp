/*
 * Turns the viewport's rectangle, camera frame and field/front/back settings into the RenderView
 * that both drawing and picking use, so what Pick finds matches what Render drew. View inverts the
 * camera's world matrix into the view matrix and works out per-axis lens scales. Clear and Render
 * pass that view to the device's GlRenderer and tell the device a frame changed. Render also keeps
 * a weak link to the frame it drew, which later picks use.
 */
#include "platform/rm/Direct3DRMViewport.h"

#include "platform/rm/Direct3DRMDevice.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Picker.h"
#include "platform/rm/SceneWalk.h"

namespace rm {

namespace {
// NaN and infinities fail IsFinite, so each setter rejects them along with zero and negatives, and
// the old value stays.
bool Positive(D3DVALUE v) { return IsFinite(v) && v > 0; }
}  // namespace

Direct3DRMViewport::Direct3DRMViewport(std::shared_ptr<Direct3DRMDevice> device, std::shared_ptr<Direct3DRMFrame> camera,
                                       int x, int y, int width, int height)
    : device_(std::move(device)), camera_(std::move(camera)), x_(x), y_(y), width_(width), height_(height) {}

HRESULT Direct3DRMViewport::SetField(D3DVALUE field) {
  if (!Positive(field)) return D3DRMERR_BADVALUE;
  field_ = field;
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::SetFront(D3DVALUE front) {
  if (!Positive(front)) return D3DRMERR_BADVALUE;
  front_ = front;
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::SetBack(D3DVALUE back) {
  if (!Positive(back)) return D3DRMERR_BADVALUE;
  back_ = back;
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::SetCamera(const std::shared_ptr<Direct3DRMFrame>& camera) {
  if (!camera) return D3DRMERR_BADOBJECT;
  camera_ = camera;
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::GetCamera(std::shared_ptr<Direct3DRMFrame>& out) const {
  out = camera_;
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::GetDevice(std::shared_ptr<Direct3DRMDevice>& out) const {
  out = device_;
  return D3DRM_OK;
}

// The rectangle is filled before any check, so a caller that ignores false, as Clear does, still
// gets the area. False means there is no camera or the camera matrix has no inverse.
bool Direct3DRMViewport::View(RenderView& v) const {
  v.x = x_;
  v.y = y_;
  v.width = width_;
  v.height = height_;
  if (!camera_) return false;
  const Matrix4 cameraWorld = camera_->WorldMatrix();
  const auto view = cameraWorld.Inverse();
  if (!view) return false;
  v.view = *view;
  v.eye = cameraWorld.Origin();
  // The field is the half-extent of the front plane at the front distance:
  // the tangent of half the angle of view is field / front.
  const double aspect = double(width_) / double(height_);
  // Example: a 640x480 viewport with field 0.5 and front 1 gives aspect 1.333 and lens 2, so
  // scaleX = 2 and scaleY = 2.667. A point at z = 1 then reaches the side edge at x = 0.5 and the
  // top edge at y = 0.375. For 480x640 the roles swap: scaleX = 2.667 and scaleY = 2.
  const double lens = double(front_) / double(field_);
  v.scaleX = (aspect >= 1 ? 1.0 : 1.0 / aspect) * lens;
  v.scaleY = (aspect >= 1 ? aspect : 1.0) * lens;
  v.front = front_;
  v.back = back_;
  return true;
}

HRESULT Direct3DRMViewport::Clear(uint32_t flags) {
  RenderView area;
  View(area);
  D3DCOLOR background = 0xFF000000u;
  // With no camera the clear uses opaque black.
  if (camera_) background = camera_->Root()->GetSceneBackground();
  GlRenderer* renderer = device_->Renderer();
  if (!renderer) return D3DRMERR_BADDEVICE;
  renderer->Clear(area, flags, background);
  device_->FrameChanged();
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::Render(const std::shared_ptr<Direct3DRMFrame>& frame) {
  if (!frame) return D3DRMERR_BADOBJECT;
  RenderView v;
  if (!View(v)) return D3DRMERR_BADVALUE;
  RenderOptions options = device_->Options();
  // Depth testing follows the Z-buffer mode of the drawn frame's root and overrides the device's
  // option.
  options.depthTest = frame->Root()->GetZbufferMode() != D3DRMZBUFFER_DISABLE;
  GlRenderer* renderer = device_->Renderer();
  if (!renderer) return D3DRMERR_BADDEVICE;
  renderer->Render(v, options, WalkScene(*frame));
  device_->FrameChanged();
  // Held weakly, so the viewport does not keep the scene alive; once it is gone, Pick falls back
  // to the camera's scene.
  lastRendered_ = frame;
  return D3DRM_OK;
}

HRESULT Direct3DRMViewport::Pick(int32_t x, int32_t y, std::shared_ptr<Direct3DRMPickedArray>& out) const {
  // out is set to an empty array before any return, so callers always get an array.
  out = std::make_shared<Direct3DRMPickedArray>(std::vector<Direct3DRMPickedArray::Entry>{});
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return D3DRM_OK;
  RenderView v;
  if (!View(v)) return D3DRMERR_BADVALUE;
  if (!(v.back > v.front)) return D3DRM_OK;
  std::shared_ptr<Direct3DRMFrame> scene = lastRendered_.lock();
  if (!scene) camera_->GetScene(scene);
  // The ray through the pixel's centre, with z = 1 in camera space, so that
  // the ray parameter is the depth the renderer clips against.
  const double sx = ((x + 0.5) / width_) * 2 - 1;
  const double sy = 1 - ((y + 0.5) / height_) * 2;
  const Matrix4 cameraWorld = camera_->WorldMatrix();
  PickRay ray;
  ray.origin = cameraWorld.Origin();
  // Dividing by the lens scales undoes View's projection. For pixel (0, 0) of a 640x480 viewport
  // with scales 2 and 2.667, sx = -0.998 and the camera-space direction is (-0.499, 0.374, 1).
  ray.direction = cameraWorld.TransformVector({sx / v.scaleX, sy / v.scaleY, 1});
  ray.tMin = v.front;
  ray.tMax = v.back;
  ray.cameraMirrored = cameraWorld.Determinant3() < 0;
  out = std::make_shared<Direct3DRMPickedArray>(PickScene(WalkScene(*scene), ray));
  return D3DRM_OK;
}

}  // namespace rm
