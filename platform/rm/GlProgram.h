// The shader program of the renderer: Gouraud lighting per vertex with the
// material equation of Direct3DRMMaterial, then the texture per pixel. One
// program per number of directional lights, so that the light loop has a
// fixed length (the software rasteriser shades vertices on the calling
// thread, where a loop of variable length costs a third of the frame), and
// one without lighting.
#pragma once

#include <cstdint>

namespace rm {

class GlProgram {
 public:
  // Compiles and links in the current context; Valid() tells whether it worked.
  GlProgram(bool lit, int lights);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool Valid() const { return program_ != 0; }
  void Use() const;

  // Uniform locations.
  int model = -1, viewProj = -1, normalMatrix = -1;
  int ambientLight = -1, lightDir = -1, lightColor = -1, eye = -1;
  int emissive = -1, specular = -1, ambientRefl = -1, hasAmbient = -1, power = -1;
  int textured = -1, texture = -1;

  static constexpr int kMaxLights = 8;

 private:
  uint32_t program_ = 0;
};

}  // namespace rm
