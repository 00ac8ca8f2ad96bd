#include "raytracer/VectorMath.h"

namespace kvrender {

namespace {
int StepCount(const TransformList& list) {
  return list.count < 0 ? 0 : (list.count > kMaxTransformSteps ? kMaxTransformSteps : list.count);
}
}  // namespace

void PrepareRotations(TransformList& list) {
  for (int i = 0; i < StepCount(list); ++i) PrepareRotation(list.steps[i]);
}

// Last step first: the list describes the way from the object into its parent.
void TransformRayToObjectSteps(RenderRay& ray, const TransformList& list) {
  Vector3D& o = ray.origin;
  Vector3D& d = ray.direction;
  for (int i = StepCount(list) - 1; i >= 0; --i) {
    const TransformStep& s = list.steps[i];
    switch (s.kind) {
      case kStepScale: {
        double fx = 1.0 / s.v.x, fy = 1.0 / s.v.y, fz = 1.0 / s.v.z;
        o.x = o.x * fx; o.y = o.y * fy; o.z = o.z * fz;
        d.x = d.x * fx; d.y = d.y * fy; d.z = d.z * fz;
        break;
      }
      case kStepMove:
        VectorSubtract(o, o, s.v);
        break;
      case kStepRotate:
        UnrotateByStep(o, s);
        UnrotateByStep(d, s);
        break;
      default:
        break;
    }
  }
}

namespace {
// One step of the way from the object into its parent, for a point.
void StepPointForward(Vector3D& p, const TransformStep& s) {
  switch (s.kind) {
    case kStepScale:
      p.x = p.x * s.v.x; p.y = p.y * s.v.y; p.z = p.z * s.v.z;
      break;
    case kStepMove:
      VectorAdd(p, p, s.v);
      break;
    case kStepRotate:
      RotateByStep(p, s);
      break;
    default:
      break;
  }
}
}  // namespace

// Normals divide where points multiply, so they stay perpendicular.
void TransformHitToParentSteps(Vector3D& point, Vector3D& normal, const TransformList& list) {
  int n = StepCount(list);
  for (int i = 0; i < n; ++i) {
    const TransformStep& s = list.steps[i];
    StepPointForward(point, s);
    if (s.kind == kStepScale) {
      normal.x = normal.x / s.v.x; normal.y = normal.y / s.v.y; normal.z = normal.z / s.v.z;
    } else if (s.kind == kStepRotate) {
      RotateByStep(normal, s);
    }
  }
}

void TransformPointForward(Vector3D& p, const TransformList& list) {
  int n = StepCount(list);
  for (int i = 0; i < n; ++i) StepPointForward(p, list.steps[i]);
}

}  // namespace kvrender
