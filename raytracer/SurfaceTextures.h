// Surface colour of a texture at a point: colour maps, the procedural
// patterns, value noise and turbulence.
#pragma once

#include <cstdint>

#include "raytracer/RenderScene.h"

namespace kvrender {

void EvaluateTexture(const RenderScene& scene, Vector3D& out, const SurfaceTexture& t, const Vector3D& point,
                     int16_t hasTexCoords, double u, double v);
// Carries a point through a transform list inversely (last step first),
// with the texture-only steps WHIRL and TWIST.
void ApplyTextureTransformSteps(Vector3D& out, const TransformList& list, const Vector3D& point);
inline void ApplyTextureTransform(Vector3D& out, const TransformList& list, const Vector3D& point) {
  if (list.count > 0) ApplyTextureTransformSteps(out, list, point);
  else out = point;
}
// The pattern value of a point in texture space; 0 for NONE.
double PatternValue(int16_t pattern, const Vector3D& q);
void Turbulence(Vector3D& out, const Vector3D& point, double amount);
double Noise(const Vector3D& point);
void NoiseVector(Vector3D& out, const Vector3D& point);
// Makes the process-wide noise lattice unless it is made already; Noise
// makes it on first use otherwise.
void PrepareNoise();
uint16_t NoiseLatticeValue(int a, int b, int c);

}  // namespace kvrender
