#include "raytracer/Shading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raytracer/ObjectBvh.h"
#include "raytracer/SurfaceTextures.h"

namespace kvrender {

namespace {

// Transparent surfaces of one object followed along one shadow ray; a
// degenerate object could otherwise be crossed in steps of RenderEpsilon.
constexpr int kMaxShadowSurfaces = 1000;
// Surfaces that both reflect and transmit double the rays at every level,
// so a deep recursion could take forever on one pixel. A full binary tree
// of 16 levels stays within this; past it further rays count as exhausted.
constexpr int64_t kMaxRaysPerSample = int64_t{1} << 17;

double ChannelSum(const Vector3D& c) { return c.x + c.y + c.z; }

// c to the highlight size: a whole size (the usual case) by squaring, which
// differs from pow by a few units in the last place.
double HighlightPower(double c, double size) {
  if (!(size >= 1 && size <= 4096 && size == std::floor(size))) return std::pow(c, size);
  auto n = static_cast<unsigned>(size);
  double r = 1;
  for (;;) {
    if (n & 1) r *= c;
    n >>= 1;
    if (n == 0) return r;
    c *= c;
  }
}

void EmptyColour(const RenderScene& scene, Vector3D& colour) {
  colour = scene.settings.fogDistance < 1e-7 ? scene.settings.background : scene.settings.fogColor;
}

// The shadow test of one object; true when it blocks the light entirely.
// Searches need not look past the light: a limit a little beyond what is
// left of the segment, so that rounding never hides a hit before it.
double SegmentLimit(double left) { return left * (1 + 1e-9) + 1e-12; }

bool ShadowThrough(const SceneObject& obj, Vector3D& trans, const RenderRay& ray) {
  RayHit hit;
  double t = IntersectObject(hit, ray, obj, SegmentLimit(1));
  if (!(hit.castsShadow == 1 && t > 1e-7 && t < 1)) return false;
  if (!hit.texture || ChannelSum(hit.texture->filter) <= 1e-7) {
    VectorSet(trans, 0, 0, 0);
    return true;
  }
  double travelled = t;
  RenderRay work = ray;
  for (int surface = 0; surface < kMaxShadowSurfaces; ++surface) {
    work.origin.x += t * work.direction.x;
    work.origin.y += t * work.direction.y;
    work.origin.z += t * work.direction.z;
    const Vector3D& f = hit.texture->filter;
    double cosine = VectorDot(hit.normal, work.direction) / (VectorLength(hit.normal) * VectorLength(work.direction));
    double s = std::sqrt(std::fabs(cosine));
    trans.x *= f.x * s;
    trans.y *= f.y * s;
    trans.z *= f.z * s;
    t = IntersectObject(hit, work, obj, SegmentLimit(1 - travelled));
    travelled += t;
    if (t <= 1e-7 || travelled >= 1) return false;
    if (!hit.texture || ChannelSum(hit.texture->filter) <= 1e-7) {
      VectorSet(trans, 0, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

int TraceShadowLinear(const RenderScene& scene, Vector3D& trans, const RenderRay& ray) {
  VectorSet(trans, 1, 1, 1);
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const SceneObject& obj = *scene.objects[i];
    if (obj.castsShadow != 1) continue;
    if (ShadowThrough(obj, trans, ray)) return static_cast<int>(i);
  }
  return -1;
}

int TraceShadow(const RenderScene& scene, Vector3D& trans, const RenderRay& ray, int32_t* lastBlocker,
                std::vector<int32_t>* scratch) {
  if (!scene.accelerate || !scene.objectBvh) return TraceShadowLinear(scene, trans, ray);
  // Neighbouring shadow rays to one light mostly meet the same blocker;
  // one that does not block this ray is not tested again below.
  int32_t tried = -1;
  if (lastBlocker && *lastBlocker >= 0 && static_cast<size_t>(*lastBlocker) < scene.objects.size()) {
    tried = *lastBlocker;
    if (BlocksSegment(*scene.objects[static_cast<size_t>(tried)], ray)) {
      VectorSet(trans, 0, 0, 0);
      return tried;
    }
  }
  // An opaque object that blocks ends the test whatever came before it, so
  // those (CSG objects whose operands are all opaque among them) are tried
  // in any order with the cheaper blocks-or-not test. The others multiply
  // the transmission and are followed afterwards in list order, as the
  // plain test does.
  std::vector<int32_t> own;
  std::vector<int32_t>& ordered = scratch ? *scratch : own;
  ordered.clear();
  int blocker = -1;
  scene.objectBvh->visitSegment(ray, 1.0, [&](int i) {
    const SceneObject& obj = *scene.objects[static_cast<size_t>(i)];
    if (obj.castsShadow != 1) return false;
    if (!scene.objectBvh->opaqueToShadows(i)) {
      ordered.push_back(i);
      return false;
    }
    if (i == tried || !BlocksSegment(obj, ray)) return false;
    blocker = i;
    return true;
  });
  if (lastBlocker) *lastBlocker = blocker;
  if (blocker >= 0) {
    VectorSet(trans, 0, 0, 0);
    return blocker;
  }
  VectorSet(trans, 1, 1, 1);
  std::sort(ordered.begin(), ordered.end());
  for (int i : ordered)
    if (ShadowThrough(*scene.objects[static_cast<size_t>(i)], trans, ray)) return i;
  return -1;
}

void ReflectDirection(Vector3D& out, const Vector3D& d, const Vector3D& n) {
  double f = 2 * VectorDot(d, n) / VectorDot(n, n);
  out.x = d.x - f * n.x;
  out.y = d.y - f * n.y;
  out.z = d.z - f * n.z;
}

void RefractDirection(Vector3D& out, const Vector3D& d, const Vector3D& n, double ior) {
  double c = VectorDot(d, n);
  bool leaving = c > 0;
  double eta;
  if (leaving) {
    eta = 1 / ior;
  } else {
    c = -c;
    eta = ior;
  }
  double nn = VectorDot(n, n);
  Vector3D dn;
  VectorCross(dn, d, n);
  double k = VectorDot(d, d) * eta * eta / nn - VectorDot(dn, dn) / (nn * nn);
  if (k < 0) {
    ReflectDirection(out, d, n);
    return;
  }
  double m = c / nn - std::sqrt(k);
  if (leaving) m = -m;
  out.x = d.x + m * n.x;
  out.y = d.y + m * n.y;
  out.z = d.z + m * n.z;
}

void SampleAreaLight(const RenderScene& scene, TraceState& state, Vector3D& trans, double& df, double& sf, const Vector3D& p,
                     const SurfaceTexture& tex, const Vector3D& facing, const Vector3D& mirror,
                     const SceneLight& light, double h, int16_t n, double jitter, int32_t* lastBlocker) {
  const Vector3D& c = light.location;
  Vector3D v, vz, a, b;
  VectorSubtract(v, p, c);
  VectorSet(vz, v.x, v.y, v.z + 1);
  VectorCross(a, vz, v);
  // Seen straight along z the square has no natural orientation; use x.
  if (!(VectorLength(a) > 0)) VectorSet(a, 1, 0, 0);
  VectorNormalize(a, a);
  VectorScale(a, h, a);
  VectorCross(b, v, a);
  if (VectorLength(b) > 0) {
    VectorNormalize(b, b);
    VectorScale(b, h, b);
  }
  Vector3D corner, stepA, stepB;
  VectorSet(corner, c.x - a.x - b.x, c.y - a.y - b.y, c.z - a.z - b.z);
  VectorScale(stepA, 2.0 / n, a);
  VectorScale(stepB, 2.0 / n, b);
  Vector3D sum{0, 0, 0};
  double dsum = 0, ssum = 0;
  double facingLen = VectorLength(facing), mirrorLen = VectorLength(mirror);
  for (int i = 0; i <= n; ++i) {
    for (int k = 0; k <= n; ++k) {
      double r1 = Random(state);
      double r2 = Random(state);
      double r3 = Random(state);
      Vector3D sample{corner.x + i * stepA.x + k * stepB.x + h * jitter * r1,
                      corner.y + i * stepA.y + k * stepB.y + h * jitter * r2,
                      corner.z + i * stepA.z + k * stepB.z + h * jitter * r3};
      RenderRay ls;
      RayFromPoints(ls, p, sample);
      Vector3D t;
      int blocker = TraceShadow(scene, t, ls, lastBlocker, &state.shadowScratch);
      VectorAdd(sum, sum, t);
      if (blocker != -1) continue;
      double lsLen = VectorLength(ls.direction);
      double cd = VectorDot(facing, ls.direction) / (facingLen * lsLen);
      if (cd > 0) {
        dsum += tex.diffuse * cd;
        double cr = VectorDot(mirror, ls.direction) / (mirrorLen * lsLen);
        if (cr > 0) ssum += tex.phong * HighlightPower(cr, tex.phongSize);
      }
    }
  }
  double count = static_cast<double>((n + 1) * (n + 1));
  VectorSet(trans, sum.x / count, sum.y / count, sum.z / count);
  df = dsum / count;
  sf = ssum / count;
}

namespace {

// The slot of a light's last blocker at this trace depth, or none.
int32_t* LastBlocker(const RenderScene& scene, TraceState& state, size_t light, int32_t depth) {
  size_t level = static_cast<size_t>(std::max(0, scene.settings.recursionDepth - depth));
  size_t slot = light * kBlockerDepths + std::min(level, kBlockerDepths - 1);
  return slot < state.lastBlockers.size() ? &state.lastBlockers[slot] : nullptr;
}

// `share` is the most the ray's colour counts in each channel of the pixel.
int TraceShared(const RenderScene& scene, TraceState& state, Vector3D& colour, const RenderRay& ray, int32_t depth,
                const Vector3D& share);

// Adds the colour along a secondary ray times `factor`, unless its share of
// the pixel is below the scene's bailout.
void AddSecondary(const RenderScene& scene, TraceState& state, Vector3D& colour, const RenderRay& ray, int32_t depth, const Vector3D& share,
                  const Vector3D& factor) {
  Vector3D next{share.x * factor.x, share.y * factor.y, share.z * factor.z};
  if (std::max({std::fabs(next.x), std::fabs(next.y), std::fabs(next.z)}) < scene.contributionBailout) return;
  Vector3D c;
  TraceShared(scene, state, c, ray, depth, next);
  colour.x += c.x * factor.x;
  colour.y += c.y * factor.y;
  colour.z += c.z * factor.z;
}

int TraceShared(const RenderScene& scene, TraceState& state, Vector3D& colour, const RenderRay& ray, int32_t depth,
                const Vector3D& share) {
  if (depth >= scene.settings.recursionDepth) state.raysThisSample = 0;  // a camera ray
  if (depth <= 0 || ++state.raysThisSample > kMaxRaysPerSample) {
    VectorSet(colour, 0, 0, 0);
    return -1;
  }
  ++state.raysTraced;
  RayHit hit;
  int index = FindNearestHit(scene, hit, ray);
  if (index < 0 || !hit.texture) {
    EmptyColour(scene, colour);
    return index;
  }
  const Vector3D& p = hit.point;
  if (std::fabs(p.x + p.y + p.z) > 300000) {
    EmptyColour(scene, colour);
    return -1;
  }
  const SurfaceTexture& tex = *hit.texture;
  const Vector3D& d = ray.direction;
  Vector3D s;
  EvaluateTexture(scene, s, tex, p, hit.hasTexCoords, hit.u, hit.v);
  Vector3D facing = hit.normal;
  if (VectorDot(hit.normal, d) > 0) VectorNegate(facing, hit.normal);
  Vector3D mirror;
  ReflectDirection(mirror, d, facing);
  VectorSet(colour, 0, 0, 0);

  if (!tex.lightDisabled) {
    double facingLen = VectorLength(facing), mirrorLen = VectorLength(mirror);
    for (size_t li = 0; li < scene.lights.size(); ++li) {
      const SceneLight& light = *scene.lights[li];
      double df = 0, sf = 0;
      Vector3D trans;
      if (light.softness > 0) {
        if (light.global) continue;  // a soft global light has no defined effect
        SampleAreaLight(scene, state, trans, df, sf, p, tex, facing, mirror, light, light.size / 2, light.softness,
                        light.jitter, LastBlocker(scene, state, li, depth));
      } else {
        RenderRay l;
        RayFromPoints(l, p, light.location);
        // A light behind the surface or adding nothing needs no shadow ray.
        double cd = VectorDot(facing, l.direction);
        if (!(cd > 0)) continue;
        double lLen = VectorLength(l.direction);
        df = tex.diffuse * cd / (facingLen * lLen);
        double cr = VectorDot(mirror, l.direction) / (mirrorLen * lLen);
        if (cr > 0) sf = tex.phong * HighlightPower(cr, tex.phongSize);
        if (df == 0 && sf == 0) continue;
        if (light.global) {
          trans = light.color;
        } else {
          int32_t* last = LastBlocker(scene, state, li, depth);
          if (TraceShadow(scene, trans, l, last, &state.shadowScratch) != -1) continue;
        }
      }
      colour.x += (s.x * df + sf) * light.color.x * trans.x;
      colour.y += (s.y * df + sf) * light.color.y * trans.y;
      colour.z += (s.z * df + sf) * light.color.z * trans.z;
    }
    if (ChannelSum(tex.reflect) > 1e-7) AddSecondary(scene, state, colour, {p, mirror}, depth - 1, share, tex.reflect);
    if (ChannelSum(tex.filter) > 1e-7) {
      RenderRay r{p, d};
      if (tex.ior > 1.0000001) RefractDirection(r.direction, d, hit.normal, tex.ior);
      AddSecondary(scene, state, colour, r, depth - 1, share, tex.filter);
    }
  }

  colour.x += s.x * tex.ambient;
  colour.y += s.y * tex.ambient;
  colour.z += s.z * tex.ambient;

  const RenderSettings& set = scene.settings;
  if (set.fogDistance > 1e-7) {
    Vector3D w;
    VectorSubtract(w, ray.origin, p);
    double f = std::exp(-VectorLength(w) / set.fogDistance);
    colour.x = (1 - f) * set.fogColor.x + f * colour.x;
    colour.y = (1 - f) * set.fogColor.y + f * colour.y;
    colour.z = (1 - f) * set.fogColor.z + f * colour.z;
  }

  if (!tex.lightDisabled && scene.lights.size() > 0) {
    double m = 0.9 - (colour.x + colour.y + colour.z) / 3;
    if (m > 0) {
      Vector3D v, n;
      VectorSubtract(v, scene.lights[0]->location, p);
      VectorNormalize(v, v);
      VectorNormalize(n, hit.normal);
      double c = VectorDot(n, v);
      double k = c * m * 0.3;
      if (c > 0) k *= 1.6;
      colour.x -= k;
      colour.y -= k;
      colour.z -= k;
      if (colour.x < 0) colour.x = 0;
      if (colour.y < 0) colour.y = 0;
      if (colour.z < 0) colour.z = 0;
    }
  }
  if (colour.x > 1) colour.x = 1;
  if (colour.y > 1) colour.y = 1;
  if (colour.z > 1) colour.z = 1;
  return index;
}

}  // namespace

int TraceRay(const RenderScene& scene, TraceState& state, Vector3D& colour, const RenderRay& ray, int32_t depth) {
  return TraceShared(scene, state, colour, ray, depth, {1, 1, 1});
}

void QuickScanRay(const RenderScene& scene, Vector3D& colour, const RenderRay& ray) {
  RayHit hit;
  if (FindNearestHit(scene, hit, ray) < 0 || !hit.texture) {
    colour = scene.settings.background;
    return;
  }
  Vector3D facing = hit.normal;
  if (VectorDot(hit.normal, ray.direction) > 0) VectorNegate(facing, hit.normal);
  Vector3D back;
  VectorNegate(back, ray.direction);
  double f = VectorDot(facing, back) / (VectorLength(facing) * VectorLength(ray.direction));
  VectorScale(colour, f, hit.texture->mapColor[0]);
}

}  // namespace kvrender
