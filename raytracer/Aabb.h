// Axis-aligned boxes for the bounding hierarchies. Boxes are padded so that
// rounding never places a hit outside the box of the surface it lies on.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "raytracer/VectorMath.h"

namespace kvrender {

struct Aabb {
  double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::infinity()};
  double hi[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()};

  void add(const Vector3D& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], c[i]);
      hi[i] = std::max(hi[i], c[i]);
    }
  }
  void add(const Aabb& b) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], b.lo[i]);
      hi[i] = std::max(hi[i], b.hi[i]);
    }
  }
  bool finite() const {
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]) || lo[i] > hi[i]) return false;
    return true;
  }
  void pad() {
    double m = 0;
    for (int i = 0; i < 3; ++i) m = std::max({m, std::fabs(lo[i]), std::fabs(hi[i])});
    double p = m * 1e-7 + 1e-9;
    for (int i = 0; i < 3; ++i) {
      lo[i] -= p;
      hi[i] += p;
    }
  }
  double centre(int axis) const { return 0.5 * (lo[axis] + hi[axis]); }
};

// A ray as the slab test uses it, with the inverse of each direction
// component worked out once for all the boxes it meets.
struct SlabRay {
  explicit SlabRay(const RenderRay& ray)
      : o{ray.origin.x, ray.origin.y, ray.origin.z}, d{ray.direction.x, ray.direction.y, ray.direction.z} {
    for (int i = 0; i < 3; ++i) inv[i] = d[i] == 0 ? 0 : 1.0 / d[i];
  }
  double o[3], d[3], inv[3];
};

// Entry parameter of the ray into the box within [tmin, tmax], or false.
// Axes whose arithmetic is not finite do not narrow the interval, so the
// test errs only towards "maybe hit".
inline bool SlabTest(const Aabb& b, const SlabRay& r, double tmin, double tmax, double& entry) {
  for (int i = 0; i < 3; ++i) {
    if (r.d[i] == 0) {
      if (r.o[i] < b.lo[i] || r.o[i] > b.hi[i]) return false;
      continue;
    }
    double ta = (b.lo[i] - r.o[i]) * r.inv[i], tb = (b.hi[i] - r.o[i]) * r.inv[i];
    if (ta > tb) std::swap(ta, tb);
    if (ta > tmin) tmin = ta;
    if (tb < tmax) tmax = tb;
    if (tmin > tmax) return false;
  }
  entry = tmin;
  return true;
}

inline bool SlabTest(const Aabb& b, const RenderRay& ray, double tmin, double tmax, double& entry) {
  return SlabTest(b, SlabRay(ray), tmin, tmax, entry);
}

}  // namespace kvrender
