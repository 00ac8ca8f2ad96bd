// Between reading and rendering: merged transform lists, automatic bounds
// for triangle lists, texture transforms that cannot matter dropped, the
// noise lattice and the random seed; and releasing the scene afterwards.
#pragma once

#include "raytracer/RenderScene.h"

namespace kvrender {

// Gives the scene its contribution bailout and last-blocker slots, besides
// the steps above.
void PrepareScene(RenderScene& scene);
// Whether leaving a ray out would change later pseudo-random numbers that
// move sample positions (jittered area lights), so every ray is traced.
bool RandomStreamShapesPicture(const RenderScene& scene);
void MergeObjectTransforms(SceneObject& obj);
void MakeAutomaticBounds(RenderScene& scene);
void MakeTriangleListBounds(SceneObject& obj);
void DropUnusedTextureTransforms(RenderScene& scene);
// Builds the bounding hierarchies (a no-op when the scene is not accelerated).
void BuildAcceleration(RenderScene& scene);
void FreeScene(RenderScene& scene);

}  // namespace kvrender
