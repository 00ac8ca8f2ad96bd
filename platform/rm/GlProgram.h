// The one shader program of the renderer: Gouraud lighting per vertex with
// the material equation of Direct3DRMMaterial, then the texture per pixel.
#pragma once

#include <cstdint>

namespace rm {

class GlProgram {
 public:
  // Compiles and links in the current context; Valid() tells whether it worked.
  GlProgram();
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool Valid() const { return program_ != 0; }
  void Use() const;

  // Uniform locations.
  int model = -1, viewProj = -1, normalMatrix = -1;
  int lighting = -1, ambientLight = -1, lightCount = -1, lightDir = -1, lightColor = -1, eye = -1;
  int emissive = -1, specular = -1, ambientRefl = -1, hasAmbient = -1, power = -1;
  int textured = -1, texture = -1;

  static constexpr int kMaxLights = 8;

 private:
  uint32_t program_ = 0;
};

}  // namespace rm
