// Between reading and rendering: merged transform lists, automatic bounds
// for triangle lists, texture transforms that cannot matter dropped, the
// noise lattice and the random seed; and releasing the scene afterwards.
#pragma once

#include "raytracer/RenderScene.h"

namespace kvrender {

void PrepareScene(RenderScene& scene);
void MergeObjectTransforms(SceneObject& obj);
void MakeAutomaticBounds(RenderScene& scene);
void MakeTriangleListBounds(SceneObject& obj);
void DropUnusedTextureTransforms(RenderScene& scene);
// Builds the bounding hierarchies (a no-op when the scene is not accelerated).
void BuildAcceleration(RenderScene& scene);
void FreeScene(RenderScene& scene);

}  // namespace kvrender
