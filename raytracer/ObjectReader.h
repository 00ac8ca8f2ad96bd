// Reading object sections: shapes with their parameters, object options,
// bounding volumes and CSG chains.
#pragma once

#include <memory>
#include <string>

#include "raytracer/RenderScene.h"
#include "raytracer/SceneLexer.h"

namespace kvrender {

// Deepest nesting of CSG objects (chain links and nested CSG: operands
// together). Deeper trees fail the read: intersecting them recurses once
// per level.
inline constexpr int kMaxCsgDepth = 64;

// Reads one object section after its keyword; null when the section fails.
std::unique_ptr<SceneObject> ReadObject(SceneFile& f, std::string& tok, RenderScene& scene, int16_t kind,
                                        int depth = 0);
// Reads a top-level object and appends it to the object list.
bool AppendSceneObject(SceneFile& f, std::string& tok, RenderScene& scene, int16_t kind);

void PropagateTextureTransform(SceneObject& csg, const TransformList& list);
void PropagateShadow(SceneObject& csg, int16_t casts);
// Carries a bounding volume through a transform list.
void BoundUnderTransforms(SceneObject& obj, const TransformList& list);

}  // namespace kvrender
