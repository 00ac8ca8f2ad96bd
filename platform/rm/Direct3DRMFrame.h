// A frame of the scene graph. Its transform maps its own coordinates into its
// parent's (row vectors: world = local x parent x ... x root). A frame holds
// its children, visuals and lights; a child refers to its parent weakly, so a
// frame tree lives as long as someone holds its root or the frame itself.
#pragma once

#include <memory>
#include <vector>

#include "platform/rm/Direct3DRMArray.h"
#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/RmMath.h"

namespace rm {

class Direct3DRMLight;

class Direct3DRMFrame : public Direct3DRMVisual {
 public:
  // A new frame, made a child of parent when one is given.
  static HRESULT Create(const std::shared_ptr<Direct3DRMFrame>& parent, std::shared_ptr<Direct3DRMFrame>& out);

  // ---- hierarchy ----
  // Moves child under this frame (from wherever it was), keeping its own
  // transform. Refused for the frame itself and for its ancestors.
  HRESULT AddChild(const std::shared_ptr<Direct3DRMFrame>& child);
  HRESULT DeleteChild(const std::shared_ptr<Direct3DRMFrame>& child);
  HRESULT GetChildren(std::shared_ptr<Direct3DRMFrameArray>& out) const;
  HRESULT GetParent(std::shared_ptr<Direct3DRMFrame>& out) const;  // out empty for a root
  HRESULT GetScene(std::shared_ptr<Direct3DRMFrame>& out);         // the root of the tree

  // ---- contents ----
  // A visual is listed once however often it is added; visuals are shared.
  HRESULT AddVisual(const std::shared_ptr<Direct3DRMVisual>& visual);
  HRESULT DeleteVisual(const std::shared_ptr<Direct3DRMVisual>& visual);
  HRESULT GetVisuals(std::shared_ptr<Direct3DRMVisualArray>& out) const;
  HRESULT AddLight(const std::shared_ptr<Direct3DRMLight>& light);
  HRESULT DeleteLight(const std::shared_ptr<Direct3DRMLight>& light);
  HRESULT GetLights(std::shared_ptr<Direct3DRMLightArray>& out) const;

  // ---- transform ----
  // REPLACE sets the whole transform (translation included), BEFORE applies
  // the change in the frame's own axes, AFTER in its parent's. Angles are in
  // radians; non-finite values are refused and leave the frame unchanged.
  HRESULT AddRotation(D3DRMCOMBINETYPE type, D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE theta);
  HRESULT AddTranslation(D3DRMCOMBINETYPE type, D3DVALUE x, D3DVALUE y, D3DVALUE z);
  HRESULT AddScale(D3DRMCOMBINETYPE type, D3DVALUE sx, D3DVALUE sy, D3DVALUE sz);
  HRESULT AddTransform(D3DRMCOMBINETYPE type, const D3DRMMATRIX4D& matrix);  // affine matrices only
  HRESULT GetTransform(D3DRMMATRIX4D& out) const;

  // Positions and orientations relative to any frame (empty reference: the
  // root's coordinates), evaluated with the transforms as they stand at the
  // call, so the reference may be this frame or one of its descendants.
  HRESULT SetPosition(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVALUE x, D3DVALUE y, D3DVALUE z);
  HRESULT GetPosition(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVECTOR& out) const;
  // Turns the frame so that its +z axis runs along dir and its +y axis lies
  // in the plane of dir and up; the position stays.
  HRESULT SetOrientation(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz,
                         D3DVALUE ux, D3DVALUE uy, D3DVALUE uz);
  HRESULT GetOrientation(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVECTOR& dir, D3DVECTOR& up) const;
  // A point of this frame in root coordinates, and back.
  HRESULT Transform(D3DVECTOR& out, const D3DVECTOR& local) const;
  HRESULT InverseTransform(D3DVECTOR& out, const D3DVECTOR& world) const;

  // ---- scene settings, read from the root of a rendered tree ----
  HRESULT SetSceneBackground(D3DCOLOR color);
  HRESULT SetSceneBackgroundRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
  D3DCOLOR GetSceneBackground() const { return background_; }
  HRESULT SetZbufferMode(D3DRMZBUFFERMODE mode);
  D3DRMZBUFFERMODE GetZbufferMode() const { return zbufferMode_; }
  HRESULT SetSortMode(D3DRMSORTMODE mode);  // a hint: transparent faces are always sorted

  // ---- for the renderer and the picker ----
  const Matrix4& LocalMatrix() const { return local_; }
  Matrix4 WorldMatrix() const;
  std::shared_ptr<Direct3DRMFrame> Parent() const { return parent_.lock(); }
  std::shared_ptr<const Direct3DRMFrame> Root() const;
  const std::vector<std::shared_ptr<Direct3DRMFrame>>& Children() const { return children_; }
  const std::vector<std::shared_ptr<Direct3DRMVisual>>& Visuals() const { return visuals_; }
  const std::vector<std::shared_ptr<Direct3DRMLight>>& Lights() const { return lights_; }

 private:
  std::shared_ptr<Direct3DRMFrame> Self();
  bool IsAncestorOrSelf(const Direct3DRMFrame* other) const;
  HRESULT Combine(D3DRMCOMBINETYPE type, const Matrix4& m);
  static Matrix4 WorldOf(const std::shared_ptr<Direct3DRMFrame>& frame);

  std::weak_ptr<Direct3DRMFrame> parent_;
  std::vector<std::shared_ptr<Direct3DRMFrame>> children_;
  std::vector<std::shared_ptr<Direct3DRMVisual>> visuals_;
  std::vector<std::shared_ptr<Direct3DRMLight>> lights_;
  Matrix4 local_;
  D3DCOLOR background_ = 0xFF000000u;
  D3DRMZBUFFERMODE zbufferMode_ = D3DRMZBUFFER_FROMPARENT;
};

}  // namespace rm
