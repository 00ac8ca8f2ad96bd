// A frame's GL work kept as data, for the start-up benchmark's floor: when
// KV_FRAME_DUMP names a file, the renderer writes there every frame it draws
// of at least 64 x 64 pixels (so the last one drawn stays), and the floor
// replays it. The record is read back from GL as the frame was drawn:
// framebuffer and viewport, clear values, raster and sampler state, the
// program's uniforms, each draw's range, uniforms and blending, the vertex
// buffers and every mipmap level of the textures. Nothing of it runs unless
// the variable is set (read once per process).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rm {

struct FrameRecord {
  struct Attrib {
    int32_t size = 0, type = 0, normalized = 0, stride = 0, offset = 0;
  };
  struct Level {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;  // width x height x 4, as uploaded
  };
  struct Draw {
    int32_t buffer = 0, texture = -1, first = 0, count = 0, blend = 0, depthMask = 1;
    int32_t hasAmbient = 0, textured = 0;
    std::array<float, 16> model{};
    std::array<float, 9> normal{};
    std::array<float, 3> emissive{}, specular{}, ambientRefl{};
    float power = 1;
  };
  int32_t width = 0, height = 0;  // the framebuffer
  int32_t reversedDepth = 0, lit = 0, lights = 0;
  std::array<int32_t, 4> viewport{}, scissorBox{};
  int32_t scissor = 0;
  std::array<float, 4> clearColor{};
  double clearDepth = 1;
  int32_t depthTest = 1, depthFunc = 0, cull = 1, cullFace = 0, frontFace = 0, polygonMode = 0;
  std::array<int32_t, 4> colorMask{};
  int32_t minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  std::array<float, 16> viewProj{};
  std::array<float, 3> ambient{}, eye{};
  std::vector<float> lightDir, lightColor;  // 3 a light
  std::vector<Attrib> attribs;               // the vertex layout, the same for every buffer
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<std::vector<Level>> textures;
  std::vector<Draw> draws;
};

// Collects one frame as GlRenderer::Render draws it.
class FrameDump {
 public:
  // nullptr unless KV_FRAME_DUMP is set and the view is at least 64 x 64.
  static std::unique_ptr<FrameDump> ForView(int width, int height);
  // Tests: the file to write to instead of KV_FRAME_DUMP's ("" for none).
  static void SetPathForTests(const std::string& path);
  // Once the program, its frame-wide uniforms, the sampler and the raster
  // state are set, before the first draw.
  void Begin(int framebufferWidth, int framebufferHeight, bool reversedDepth, bool lit, int lights);
  // Just before each glDrawArrays, with its vertex array, uniforms and texture bound.
  void Draw(int first, int count);
  // Writes the record (replacing the file whole); false when it cannot.
  bool Finish();

 private:
  explicit FrameDump(std::string path) : path_(std::move(path)) {}
  std::string path_;
  FrameRecord record_;
  uint32_t program_ = 0;
  std::vector<uint32_t> bufferNames_, textureNames_;
};

// The record in a file written by FrameDump; false (and `why`) when it
// cannot be read or is not such a record.
bool ReadFrameRecord(const std::string& path, FrameRecord& out, std::string* why = nullptr);

// Draws a record in the current context (3.3 core) into a framebuffer of
// its size made as the renderer makes its own; the GL objects live as long
// as this object (the context current when it ends).
class FrameReplay {
 public:
  FrameReplay() = default;
  ~FrameReplay();
  FrameReplay(const FrameReplay&) = delete;
  FrameReplay& operator=(const FrameReplay&) = delete;
  // Uploads the buffers and textures and draws; false when the program or
  // the framebuffer cannot be made. The framebuffer stays bound.
  bool Draw(const FrameRecord& record);
  uint32_t Framebuffer() const { return framebuffer_; }

 private:
  void Upload(const FrameRecord& record);
  uint32_t framebuffer_ = 0, renderbuffers_[2] = {}, sampler_ = 0;
  std::vector<uint32_t> vaos_, buffers_, textures_;
};

}  // namespace rm
