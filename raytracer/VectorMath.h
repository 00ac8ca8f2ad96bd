// Vectors, rays, rotations and transform lists of the renderer. Everything is
// 64-bit and computed in a fixed order so that two renders agree bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

namespace kvrender {

inline constexpr double RenderEpsilon = 1e-7;

struct Vector3D {
  double x = 0, y = 0, z = 0;
};

struct RenderRay {
  Vector3D origin;
  Vector3D direction;
};

inline void VectorSet(Vector3D& v, double x, double y, double z) { v.x = x; v.y = y; v.z = z; }
inline void VectorCopy(Vector3D& d, const Vector3D& s) { d = s; }
inline void VectorAdd(Vector3D& d, const Vector3D& a, const Vector3D& b) {
  d.x = a.x + b.x; d.y = a.y + b.y; d.z = a.z + b.z;
}
inline void VectorSubtract(Vector3D& d, const Vector3D& a, const Vector3D& b) {
  d.x = a.x - b.x; d.y = a.y - b.y; d.z = a.z - b.z;
}
inline void VectorNegate(Vector3D& d, const Vector3D& v) { d.x = -v.x; d.y = -v.y; d.z = -v.z; }
// The destination must be neither input.
inline void VectorCross(Vector3D& d, const Vector3D& a, const Vector3D& b) {
  d.x = a.y * b.z - a.z * b.y;
  d.y = a.z * b.x - a.x * b.z;
  d.z = a.x * b.y - a.y * b.x;
}
inline double VectorDot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline void VectorScale(Vector3D& d, double s, const Vector3D& v) { d.x = s * v.x; d.y = s * v.y; d.z = s * v.z; }
inline double VectorLength(const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// No test for the zero vector: its result is not finite.
inline void VectorNormalize(Vector3D& d, const Vector3D& v) {
  double f = 1.0 / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  d.x = v.x * f; d.y = v.y * f; d.z = v.z * f;
}
inline void RayFromPoints(RenderRay& r, const Vector3D& a, const Vector3D& b) {
  r.origin = a;
  VectorSubtract(r.direction, b, a);
}
inline void RotatePair(double& a, double& b, double c, double s) {
  double na = a * c - b * s;
  double nb = a * s + b * c;
  a = na;
  b = nb;
}
inline void RotatePair(double& a, double& b, double angle) {
  RotatePair(a, b, std::cos(angle), std::sin(angle));
}
// About X, then Y, then Z; exactly-zero angles are skipped.
inline void RotateVector(Vector3D& v, const Vector3D& r) {
  if (r.x != 0.0) RotatePair(v.y, v.z, r.x);
  if (r.y != 0.0) RotatePair(v.z, v.x, r.y);
  if (r.z != 0.0) RotatePair(v.x, v.y, r.z);
}
// About Z, then Y, then X; with negated angles the inverse of RotateVector.
inline void RotateVectorReverse(Vector3D& v, const Vector3D& r) {
  if (r.z != 0.0) RotatePair(v.x, v.y, r.z);
  if (r.y != 0.0) RotatePair(v.z, v.x, r.y);
  if (r.x != 0.0) RotatePair(v.y, v.z, r.x);
}
inline double TripleProduct(const Vector3D& a, const Vector3D& b, const Vector3D& c) {
  Vector3D bc;
  VectorCross(bc, b, c);
  return VectorDot(a, bc);
}

// Step kinds of a transform list.
enum TransformKind : int16_t { kStepNone = 0, kStepScale = 1, kStepMove = 2, kStepRotate = 3, kStepWhirl = 4, kStepTwist = 5 };

// A ROTATE step carries the cosine and sine of its three angles, so that
// rays and points turn without computing them again; MakeTransformStep and
// PrepareRotation fill them. Negated angles use the same values: cosine is
// even and sine odd to the last bit.
struct TransformStep {
  int16_t kind = kStepNone;
  Vector3D v;
  double cosine[3] = {1, 1, 1};
  double sine[3] = {0, 0, 0};
};

inline void PrepareRotation(TransformStep& s) {
  if (s.kind != kStepRotate) return;
  const double a[3] = {s.v.x, s.v.y, s.v.z};
  for (int i = 0; i < 3; ++i) {
    s.cosine[i] = std::cos(a[i]);
    s.sine[i] = std::sin(a[i]);
  }
}

inline TransformStep MakeTransformStep(int16_t kind, const Vector3D& v) {
  TransformStep s;
  s.kind = kind;
  s.v = v;
  PrepareRotation(s);
  return s;
}

// RotateVector by the step's angles.
inline void RotateByStep(Vector3D& v, const TransformStep& s) {
  if (s.v.x != 0.0) RotatePair(v.y, v.z, s.cosine[0], s.sine[0]);
  if (s.v.y != 0.0) RotatePair(v.z, v.x, s.cosine[1], s.sine[1]);
  if (s.v.z != 0.0) RotatePair(v.x, v.y, s.cosine[2], s.sine[2]);
}
// RotateVectorReverse by the step's negated angles: its inverse.
inline void UnrotateByStep(Vector3D& v, const TransformStep& s) {
  if (s.v.z != 0.0) RotatePair(v.x, v.y, s.cosine[2], -s.sine[2]);
  if (s.v.y != 0.0) RotatePair(v.z, v.x, s.cosine[1], -s.sine[1]);
  if (s.v.x != 0.0) RotatePair(v.y, v.z, s.cosine[0], -s.sine[0]);
}

inline constexpr int kMaxTransformSteps = 10;

struct TransformList {
  int16_t count = 0;
  TransformStep steps[kMaxTransformSteps];
};

// Fills the cosines and sines of every ROTATE step.
void PrepareRotations(TransformList& list);
void TransformRayToObjectSteps(RenderRay& ray, const TransformList& list);
void TransformHitToParentSteps(Vector3D& point, Vector3D& normal, const TransformList& list);
// Most objects and CSG operands have no steps: that costs no call.
inline void TransformRayToObject(RenderRay& ray, const TransformList& list) {
  if (list.count > 0) TransformRayToObjectSteps(ray, list);
}
inline void TransformHitToParent(Vector3D& point, Vector3D& normal, const TransformList& list) {
  if (list.count > 0) TransformHitToParentSteps(point, normal, list);
}
void TransformPointForward(Vector3D& point, const TransformList& list);

}  // namespace kvrender
