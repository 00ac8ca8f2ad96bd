/*
 * Keeps a tree of frames: each frame has a parent link, owned lists of children, visuals and
 * lights, and a local transform local_. A world transform is local_ multiplied by each ancestor's
 * local_ up to the root. Position, orientation and point conversions go through world space, using
 * the inverse of the reference or parent world matrix. The transform setters reject non-finite
 * values and singular matrices before changing local_, so a failed call leaves the frame as it
 * was.
 */
#include "platform/rm/Direct3DRMFrame.h"

#include <algorithm>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMLight.h"

namespace rm {

namespace {
template <class T>
bool Contains(const std::vector<std::shared_ptr<T>>& items, const std::shared_ptr<T>& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}
template <class T>
HRESULT Remove(std::vector<std::shared_ptr<T>>& items, const std::shared_ptr<T>& item) {
  // Only the first match is erased; the Add methods never insert a duplicate, so one match is
  // enough.
  const auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return D3DRMERR_NOTFOUND;
  items.erase(it);
  return D3DRM_OK;
}
}  // namespace

HRESULT Direct3DRMFrame::Create(const std::shared_ptr<Direct3DRMFrame>& parent, std::shared_ptr<Direct3DRMFrame>& out) {
  auto frame = std::make_shared<Direct3DRMFrame>();
  if (parent) {
    // If the parent refuses the child, the new frame is discarded and out is left untouched.
    const HRESULT hr = parent->AddChild(frame);
    if (FAILED(hr)) return hr;
  }
  out = std::move(frame);
  return D3DRM_OK;
}

std::shared_ptr<Direct3DRMFrame> Direct3DRMFrame::Self() {
  // The frame must be owned by a shared_ptr, which Create's make_shared ensures.
  return std::static_pointer_cast<Direct3DRMFrame>(shared_from_this());
}

bool Direct3DRMFrame::IsAncestorOrSelf(const Direct3DRMFrame* other) const {
  // Walks from this frame's parent up to the root. AddChild passes the candidate child to find
  // whether that child already sits at or above this frame.
  for (auto f = Parent(); f; f = f->Parent())
    if (f.get() == other) return true;
  return other == this;
}

// ---- hierarchy ----

HRESULT Direct3DRMFrame::AddChild(const std::shared_ptr<Direct3DRMFrame>& child) {
  if (!child) return D3DRMERR_BADOBJECT;
  // For example, adding a frame's own parent or grandparent as its child.
  if (IsAncestorOrSelf(child.get())) return D3DRMERR_BADVALUE;  // would make a cycle
  auto old = child->Parent();
  // Re-adding a current child does nothing and keeps its place in the list.
  if (old.get() == this) return D3DRM_OK;
  // A child with another parent is moved: it is removed there before being linked here.
  if (old) Remove(old->children_, child);
  child->parent_ = Self();
  children_.push_back(child);
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::DeleteChild(const std::shared_ptr<Direct3DRMFrame>& child) {
  if (!child) return D3DRMERR_BADOBJECT;
  const HRESULT hr = Remove(children_, child);
  // The parent link is cleared only when the child was in this list; otherwise D3DRMERR_NOTFOUND
  // is passed through.
  if (SUCCEEDED(hr)) child->parent_.reset();
  return hr;
}

HRESULT Direct3DRMFrame::GetChildren(std::shared_ptr<Direct3DRMFrameArray>& out) const {
  // The array copies the list of pointers, so later changes to the frame do not show in it.
  out = std::make_shared<Direct3DRMFrameArray>(children_);
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::GetParent(std::shared_ptr<Direct3DRMFrame>& out) const {
  out = Parent();
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::GetScene(std::shared_ptr<Direct3DRMFrame>& out) {
  auto f = Self();
  while (auto p = f->Parent()) f = p;
  out = f;
  return D3DRM_OK;
}

std::shared_ptr<const Direct3DRMFrame> Direct3DRMFrame::Root() const {
  auto f = std::static_pointer_cast<const Direct3DRMFrame>(shared_from_this());
  while (auto p = f->Parent()) f = p;
  return f;
}

// ---- contents ----

HRESULT Direct3DRMFrame::AddVisual(const std::shared_ptr<Direct3DRMVisual>& visual) {
  if (!visual) return D3DRMERR_BADOBJECT;
  // Adding the same visual twice keeps one entry and still succeeds.
  if (!Contains(visuals_, visual)) visuals_.push_back(visual);
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::DeleteVisual(const std::shared_ptr<Direct3DRMVisual>& visual) {
  if (!visual) return D3DRMERR_BADOBJECT;
  return Remove(visuals_, visual);
}

HRESULT Direct3DRMFrame::GetVisuals(std::shared_ptr<Direct3DRMVisualArray>& out) const {
  out = std::make_shared<Direct3DRMVisualArray>(visuals_);
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::AddLight(const std::shared_ptr<Direct3DRMLight>& light) {
  if (!light) return D3DRMERR_BADOBJECT;
  if (!Contains(lights_, light)) lights_.push_back(light);
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::DeleteLight(const std::shared_ptr<Direct3DRMLight>& light) {
  if (!light) return D3DRMERR_BADOBJECT;
  return Remove(lights_, light);
}

HRESULT Direct3DRMFrame::GetLights(std::shared_ptr<Direct3DRMLightArray>& out) const {
  out = std::make_shared<Direct3DRMLightArray>(lights_);
  return D3DRM_OK;
}

// ---- transform ----

HRESULT Direct3DRMFrame::Combine(D3DRMCOMBINETYPE type, const Matrix4& m) {
  Matrix4 next;
  switch (type) {
    // WorldMatrix multiplies child times parent, in row-vector order. In that order BEFORE applies
    // m ahead of the current transform, and AFTER applies it afterwards.
    case D3DRMCOMBINE_REPLACE: next = m; break;
    case D3DRMCOMBINE_BEFORE: next = m * local_; break;
    case D3DRMCOMBINE_AFTER: next = local_ * m; break;
    default: return D3DRMERR_BADVALUE;
  }
  // A result with NaN or infinity is rejected and local_ is kept.
  if (!next.IsFinite()) return D3DRMERR_BADVALUE;
  local_ = next;
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::AddRotation(D3DRMCOMBINETYPE type, D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE theta) {
  // A zero-length axis has no direction and fails; any other axis is scaled to unit length.
  const auto axis = Normalized(Vec3{x, y, z});
  if (!axis || !IsFinite(theta)) return D3DRMERR_BADVALUE;
  return Combine(type, Matrix4::Rotation(*axis, theta));
}

HRESULT Direct3DRMFrame::AddTranslation(D3DRMCOMBINETYPE type, D3DVALUE x, D3DVALUE y, D3DVALUE z) {
  const Vec3 t{x, y, z};
  if (!IsFinite(t)) return D3DRMERR_BADVALUE;
  return Combine(type, Matrix4::Translation(t));
}

HRESULT Direct3DRMFrame::AddScale(D3DRMCOMBINETYPE type, D3DVALUE sx, D3DVALUE sy, D3DVALUE sz) {
  const Vec3 s{sx, sy, sz};
  if (!IsFinite(s)) return D3DRMERR_BADVALUE;
  return Combine(type, Matrix4::Scaling(s));
}

HRESULT Direct3DRMFrame::AddTransform(D3DRMCOMBINETYPE type, const D3DRMMATRIX4D& matrix) {
  const Matrix4 m = Matrix4::FromD3D(matrix);
  if (!m.IsFinite() || !m.IsAffine()) return D3DRMERR_BADVALUE;
  return Combine(type, m);
}

HRESULT Direct3DRMFrame::GetTransform(D3DRMMATRIX4D& out) const {
  out = local_.ToD3D();
  return D3DRM_OK;
}

Matrix4 Direct3DRMFrame::WorldMatrix() const {
  Matrix4 m = local_;
  // Each ancestor's matrix is multiplied on the right, so the root's transform is applied last.
  for (auto f = Parent(); f; f = f->Parent()) m = m * f->local_;
  return m;
}

Matrix4 Direct3DRMFrame::WorldOf(const std::shared_ptr<Direct3DRMFrame>& frame) {
  // A null frame stands for world space, which is the identity.
  return frame ? frame->WorldMatrix() : Matrix4::Identity();
}

HRESULT Direct3DRMFrame::SetPosition(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVALUE x, D3DVALUE y,
                                     D3DVALUE z) {
  const Vec3 p{x, y, z};
  if (!IsFinite(p)) return D3DRMERR_BADVALUE;
  // Example: with no reference and a parent translated by (10, 0, 0), the point (1, 2, 3) becomes
  // the local origin (-9, 2, 3).
  const Vec3 target = WorldOf(reference).TransformPoint(p);
  const auto toParent = WorldOf(Parent()).Inverse();
  // A parent chain with a singular matrix, such as a zero scale, cannot be mapped back, and the
  // call fails.
  if (!toParent) return D3DRMERR_BADVALUE;
  const Vec3 origin = toParent->TransformPoint(target);
  if (!IsFinite(origin)) return D3DRMERR_BADVALUE;
  local_.SetOrigin(origin);
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::GetPosition(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVECTOR& out) const {
  const auto toReference = WorldOf(reference).Inverse();
  if (!toReference) return D3DRMERR_BADVALUE;
  // The frame's world origin is expressed in the reference's space, or in world space when the
  // reference is null.
  out = toReference->TransformPoint(WorldMatrix().Origin()).ToD3D();
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::SetOrientation(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVALUE dx, D3DVALUE dy,
                                        D3DVALUE dz, D3DVALUE ux, D3DVALUE uy, D3DVALUE uz) {
  const Matrix4 ref = WorldOf(reference);
  // Direction and up are given in the reference's space and are first taken to world space.
  const auto z = Normalized(ref.TransformVector(Vec3{dx, dy, dz}));
  const Vec3 upWorld = ref.TransformVector(Vec3{ux, uy, uz});
  if (!z) return D3DRMERR_BADVALUE;
  // Example: direction (0, 0, 1) and up (0, 1, 0) give x (1, 0, 0) and then y (0, 1, 0). An up
  // parallel to the direction gives a zero x and fails.
  const auto x = Normalized(Cross(upWorld, *z));  // left-handed: x = up x forward
  if (!x) return D3DRMERR_BADVALUE;
  const Vec3 y = Cross(*z, *x);
  const auto toParent = WorldOf(Parent()).Inverse();
  if (!toParent) return D3DRMERR_BADVALUE;
  // The new axes keep the frame's current world origin. Multiplying by the inverse parent world
  // turns that world matrix back into a local one.
  const Matrix4 next = Matrix4::FromAxes(*x, y, *z, WorldMatrix().Origin()) * *toParent;
  if (!next.IsFinite()) return D3DRMERR_BADVALUE;
  local_ = next;
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::GetOrientation(const std::shared_ptr<Direct3DRMFrame>& reference, D3DVECTOR& dir,
                                        D3DVECTOR& up) const {
  const auto toReference = WorldOf(reference).Inverse();
  if (!toReference) return D3DRMERR_BADVALUE;
  const Matrix4 world = WorldMatrix();
  // Rows 2 and 1 of the world matrix are the frame's z and y axes. They are renormalised because
  // scaling stretches them.
  const auto d = Normalized(toReference->TransformVector(world.Row(2)));
  const auto u = Normalized(toReference->TransformVector(world.Row(1)));
  if (!d || !u) return D3DRMERR_BADVALUE;
  dir = d->ToD3D();
  up = u->ToD3D();
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::Transform(D3DVECTOR& out, const D3DVECTOR& local) const {
  out = WorldMatrix().TransformPoint(Vec3(local)).ToD3D();
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::InverseTransform(D3DVECTOR& out, const D3DVECTOR& world) const {
  const auto inv = WorldMatrix().Inverse();
  // Fails when the frame or one of its ancestors has a singular matrix.
  if (!inv) return D3DRMERR_BADVALUE;
  out = inv->TransformPoint(Vec3(world)).ToD3D();
  return D3DRM_OK;
}

// ---- scene settings ----

HRESULT Direct3DRMFrame::SetSceneBackground(D3DCOLOR color) {
  background_ = color;
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::SetSceneBackgroundRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
  return SetSceneBackground(D3DRMCreateColorRGB(red, green, blue));
}

HRESULT Direct3DRMFrame::SetZbufferMode(D3DRMZBUFFERMODE mode) {
  if (mode < D3DRMZBUFFER_FROMPARENT || mode > D3DRMZBUFFER_DISABLE) return D3DRMERR_BADVALUE;
  zbufferMode_ = mode;
  return D3DRM_OK;
}

HRESULT Direct3DRMFrame::SetSortMode(D3DRMSORTMODE mode) {
  return mode < D3DRMSORT_FROMPARENT || mode > D3DRMSORT_BACKTOFRONT ? D3DRMERR_BADVALUE : D3DRM_OK;
}

}  // namespace rm
