// The scene text handed to the ray tracer: the globals block, one material
// block per texture-and-colour group followed by the group's triangles, the
// two lights at the sun and the camera. Every line ends with CR LF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/render_export/MeshOrganizer.h"
#include "platform/rm/RmTypes.h"

namespace kevor {

inline constexpr const char* kWhitePictureName = "DUMMY_WHITE.BMP";
inline constexpr const char* kBoundingBoxName = "BOUNDINGBOX";

struct RenderSceneInputs {
  int32_t width = 0, height = 0;  // the view in pixels
  rm::D3DCOLOR ambient = 0;       // AmbientLight's colour
  rm::D3DCOLOR sun = 0;           // SunLight's colour
  rm::D3DVECTOR light;            // LightFrame, CameraFrame, TargetFrame relative to WorldFrame
  rm::D3DVECTOR camera;
  rm::D3DVECTOR target;
  float lensField = 0.7f, lensFront = 0.6f;
  // Prefix of every picture path: the working folder with its separator.
  std::string pictureFolder;
};

// What the writer left out because a value was not finite.
struct RenderSceneOmissions {
  int32_t lights = 0;
  bool camera = false;
};

std::string GlobalsBlock(int32_t width, int32_t height);
// The ambient level m: the mean of the ambient colour's channels.
float AmbientLevel(rm::D3DCOLOR ambient);
// The group key: texture, "|", the colour as a signed number of 16 digits.
std::string GroupKey(const MeshOrganizer& o);
// Takes the text written so far and empties `out`; false stops the writing.
using SceneTextFlush = std::function<bool(std::string_view)>;

// Appends groups, lights and camera; organizers[0] is organizer number 1.
// With `flush`, the text is handed on in pieces of about a megabyte (the
// rest stays in `out`), so the whole scene never sits in memory twice.
RenderSceneOmissions AppendSceneBody(std::string& out, const std::vector<MeshOrganizer>& organizers,
                                     const RenderSceneInputs& in, const SceneTextFlush& flush = nullptr);

}  // namespace kevor
