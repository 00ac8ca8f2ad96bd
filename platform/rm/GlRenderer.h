// Draws scenes into an off-screen framebuffer of one EGL context: colour plus
// a depth buffer that keeps its precision from 0.6 to 64000 (32-bit float
// with depth running from 1 at the front plane to 0 at the back where the
// driver allows, else 24-bit). The picture is drawn upside down in GL's
// bottom-up rows and with alpha left at 0, so that reading it back gives the
// top-down 0x00RRGGBB frame without another pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rm/EglContext.h"
#include "platform/rm/GlMeshCache.h"
#include "platform/rm/GlProgram.h"
#include "platform/rm/RmMath.h"
#include "platform/rm/SceneWalk.h"

namespace rm {

// The part of the device a viewport covers and how it looks into the scene.
struct RenderView {
  int x = 0, y = 0, width = 0, height = 0;  // device pixels, top-left origin
  Matrix4 view;                             // world to camera coordinates
  Vec3 eye;                                 // camera position in the world
  double scaleX = 1, scaleY = 1;            // x_screen = x * scaleX / z, in -1..1
  double front = 1, back = 100;
};

struct RenderOptions {
  uint32_t quality = D3DRMRENDER_GOURAUD;
  uint32_t renderMode = 0;
  int32_t textureQuality = D3DRMTEXTURE_NEAREST;
  bool depthTest = true;
};

class GlRenderer {
 public:
  // nullptr when the context cannot give a framebuffer of this size.
  static std::unique_ptr<GlRenderer> Create(std::unique_ptr<EglContext> context, int width, int height);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void Clear(const RenderView& area, uint32_t flags, D3DCOLOR background);
  void Render(const RenderView& view, const RenderOptions& options, const SceneContents& scene);
  // The whole framebuffer as 0x00RRGGBB words, top row first, into
  // height rows of width words at out, `stride` words apart (0: width).
  void ReadFrame(uint32_t* out, int stride = 0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A framebuffer of another size, cleared; false when the context cannot
  // give one (the renderer is then unusable).
  bool Resize(int width, int height);
  // Frees what nobody holds any more and leaves the context current on no
  // thread, so that another thread can draw with it.
  void Release();

 private:
  GlRenderer(std::unique_ptr<EglContext> context, int width, int height);
  void Bind(const RenderView& area);
  void ApplyMaterial(const GlProgram& program, const GpuRange& range);
  const GlProgram* Program(bool lit, int lights);
  void ApplySampler(int32_t textureQuality);

  std::unique_ptr<EglContext> context_;  // first: destroyed last, after the GL objects below
  std::unique_ptr<GlProgram> programs_[GlProgram::kMaxLights + 2];  // lit by 0..8 lights, unlit
  std::unique_ptr<GlMeshCache> cache_;
  int width_, height_;
  bool reversedDepth_ = false;
  uint32_t framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0, sampler_ = 0;
};

}  // namespace rm
