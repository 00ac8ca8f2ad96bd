// The same triangles drawn by a minimal OpenGL program with the same states
// (shading, textures with mipmaps, depth buffer, culling, sorted blending),
// world matrices worked out once: the peer the layer is measured against.
#pragma once

#include <memory>
#include <vector>

#include "HouseScene.h"
#include "platform/rm/EglContext.h"
#include "platform/rm/RmMath.h"

namespace bench {

struct Lens {
  double field = 0.5, front = 0.6, back = 64000;
};

class RawGl {
 public:
  RawGl(const HouseScene& house, int width, int height, const Lens& lens);
  ~RawGl();
  bool Valid() const { return valid_; }
  // Clears, draws and reads the frame back.
  void Frame(std::vector<uint32_t>& pixels);
  // Moves the camera (its world matrix) for the next frames.
  void SetCamera(const rm::Matrix4& cameraWorld);

 private:
  struct Draw;
  struct Transparent;
  std::unique_ptr<rm::EglContext> context_;
  bool valid_ = false;
  int width_, height_;
  uint32_t program_ = 0, framebuffer_ = 0, color_ = 0, depth_ = 0, sampler_ = 0;
  std::vector<Draw> draws_;
  std::vector<Transparent> transparent_;
  std::vector<uint32_t> textures_;
  rm::Matrix4 viewProj_, view_, proj_;
  rm::Vec3 eye_, ambient_, lightDir_, lightColor_;
  float background_[3] = {0, 0, 0};
};

}  // namespace bench
