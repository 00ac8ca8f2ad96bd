// Reading a scene file into the records of a RenderScene: the top level and
// the texture, image, transform, light, camera and globals blocks. Objects
// and CSG chains are read by ObjectReader.
#pragma once

#include <string>

#include "raytracer/RenderScene.h"
#include "raytracer/SceneLexer.h"

namespace kvrender {

// Reader state shared by every control of the process: the defaults that
// DEFTEXTURE: and DEFTRANSFORM: change for the objects that follow.
struct ReaderDefaults {
  SurfaceTexture texture;
  TransformList transform;
};
ReaderDefaults& ProcessReaderDefaults();

// 1 on success; 0 when the file cannot be opened, a section fails, or the
// scene lacks an object or a light. What was read stays in the lists.
int ReadScene(RenderScene& scene, const std::string& path);
int ReadSceneFrom(RenderScene& scene, SceneFile& file);

// The blocks; `tok` holds the last token read, so that a failing block
// leaves the token it failed on to its caller.
bool ReadTexture(SceneFile& f, std::string& tok, RenderScene& scene, SurfaceTexture& t);
bool ReadImage(SceneFile& f, std::string& tok, RenderScene& scene, int32_t& index);
bool ReadTransform(SceneFile& f, std::string& tok, TransformList& list);
bool ReadLight(SceneFile& f, std::string& tok, RenderScene& scene);
bool ReadCamera(SceneFile& f, std::string& tok, RenderScene& scene);
bool ReadGlobals(SceneFile& f, std::string& tok, RenderScene& scene);

}  // namespace kvrender
