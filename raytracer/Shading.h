// The colour seen along a ray: lights with shadows, soft area lights,
// highlights, reflection, refraction, ambient light and fog.
#pragma once

#include <cstdint>
#include <vector>

#include "raytracer/Intersect.h"

namespace kvrender {

int TraceRay(const RenderScene& scene, TraceState& state, Vector3D& colour, const RenderRay& ray, int32_t depth);
void QuickScanRay(const RenderScene& scene, Vector3D& colour, const RenderRay& ray);
void SampleAreaLight(const RenderScene& scene, TraceState& state, Vector3D& transmission, double& df, double& sf, const Vector3D& point,
                     const SurfaceTexture& texture, const Vector3D& facing, const Vector3D& mirror,
                     const SceneLight& light, double halfSize, int16_t n, double jitter,
                     int32_t* lastBlocker = nullptr);
// Index of an opaque blocker between the ray's origin and t = 1, or -1 with
// the light's share that transparent objects let through. `lastBlocker`,
// when given, names an object tried first and is set to the opaque blocker
// found (-1 for none). `scratch`, when given, is kept for its capacity.
int TraceShadow(const RenderScene& scene, Vector3D& transmission, const RenderRay& ray,
                int32_t* lastBlocker = nullptr, std::vector<int32_t>* scratch = nullptr);
int TraceShadowLinear(const RenderScene& scene, Vector3D& transmission, const RenderRay& ray);
void ReflectDirection(Vector3D& out, const Vector3D& d, const Vector3D& n);
void RefractDirection(Vector3D& out, const Vector3D& d, const Vector3D& n, double ior);

}  // namespace kvrender
