// A viewport: a rectangle of a device seen through a camera frame. The camera
// looks along its +z axis with +y up; the field is the half-extent of the
// front plane at the front distance and applies to the longer side, so the
// view widens when the front plane comes nearer.
#pragma once

#include <memory>

#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/Direct3DRMPickedArray.h"
#include "platform/rm/GlRenderer.h"

namespace rm {

class Direct3DRMDevice;
class Direct3DRMFrame;

class Direct3DRMViewport : public Direct3DRMObject {
 public:
  Direct3DRMViewport(std::shared_ptr<Direct3DRMDevice> device, std::shared_ptr<Direct3DRMFrame> camera, int x, int y,
                     int width, int height);

  // Positive finite values only; a back plane not beyond the front one draws nothing.
  HRESULT SetField(D3DVALUE field);
  D3DVALUE GetField() const { return field_; }
  HRESULT SetFront(D3DVALUE front);
  D3DVALUE GetFront() const { return front_; }
  HRESULT SetBack(D3DVALUE back);
  D3DVALUE GetBack() const { return back_; }
  HRESULT SetCamera(const std::shared_ptr<Direct3DRMFrame>& camera);
  HRESULT GetCamera(std::shared_ptr<Direct3DRMFrame>& out) const;
  HRESULT GetDevice(std::shared_ptr<Direct3DRMDevice>& out) const;
  uint32_t GetWidth() const { return static_cast<uint32_t>(width_); }
  uint32_t GetHeight() const { return static_cast<uint32_t>(height_); }

  // D3DRMCLEAR_TARGET fills with the background of the camera's scene.
  HRESULT Clear(uint32_t flags);
  // Draws frame and everything below it.
  HRESULT Render(const std::shared_ptr<Direct3DRMFrame>& frame);
  // The visuals under pixel (x, y) of the viewport, nearest first, in the
  // scene last rendered (or the camera's). Empty outside 0..width-1, 0..height-1.
  HRESULT Pick(int32_t x, int32_t y, std::shared_ptr<Direct3DRMPickedArray>& out) const;

 private:
  bool View(RenderView& out) const;

  std::shared_ptr<Direct3DRMDevice> device_;
  std::shared_ptr<Direct3DRMFrame> camera_;
  std::weak_ptr<Direct3DRMFrame> lastRendered_;
  int x_, y_, width_, height_;
  D3DVALUE field_ = 0.5f, front_ = 1.0f, back_ = 100.0f;
};

}  // namespace rm
