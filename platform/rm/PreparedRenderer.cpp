#include "platform/rm/PreparedRenderer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/EglContext.h"
#include "platform/rm/TextureImage.h"

namespace rm {

namespace {

struct Preparation {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread thread;
  std::unique_ptr<GlRenderer> renderer;
  int width = 0, height = 0;  // the size wanted, 0 until told
  bool wanted = false;        // Take or Drop waits for the end
  bool started = false;
};

// Never destroyed: Take or Drop join the thread before the process ends.
Preparation& State() {
  static auto* state = new Preparation;
  return *state;
}

// A quad of two triangles at depth z, facing the camera, in one colour.
std::shared_ptr<Direct3DRMMeshBuilder> Quad(Direct3DRM& d3drm, float x, float z, D3DCOLOR color) {
  std::shared_ptr<Direct3DRMMeshBuilder> mb;
  d3drm.CreateMeshBuilder(mb);
  const int a = mb->AddVertex(x - 1, -1, z), b = mb->AddVertex(x - 1, 1, z);
  const int c = mb->AddVertex(x + 1, 1, z), d = mb->AddVertex(x + 1, -1, z);
  mb->SetTextureCoordinates(a, 0, 1);
  mb->SetTextureCoordinates(b, 0, 0);
  mb->SetTextureCoordinates(c, 1, 0);
  mb->SetTextureCoordinates(d, 1, 1);
  const D3DRMFACECORNER corners[] = {{uint32_t(a), -1}, {uint32_t(b), -1}, {uint32_t(c), -1}, {uint32_t(d), -1}};
  mb->AddFace(corners);
  mb->SetColor(color);
  return mb;
}

// Draws and reads back what a view of a house asks of the driver: lit by the
// ambient light and the sun, textured (with mipmaps) and plain faces, the
// depth test on; opaque faces, or blended ones (drawn after the opaque ones,
// with the texture still bound, as in a frame).
void DrawSample(GlRenderer& renderer, bool blended) {
  Direct3DRM d3drm;
  std::vector<std::shared_ptr<Direct3DRMMeshBuilder>> quads;
  if (blended) {
    quads.push_back(Quad(d3drm, 0, 8, 0x80FFFFFFu));
  } else {
    auto image = std::make_shared<TextureImage>();
    image->width = image->height = 16;
    image->pixels.assign(16 * 16, 0xFF806040u);
    std::shared_ptr<Direct3DRMMaterial> material;
    d3drm.CreateMaterial(5, material);
    quads = {Quad(d3drm, -2, 10, 0xFFFFFFFFu), Quad(d3drm, 2, 10, 0xFF808080u)};
    quads[0]->SetTexture(std::make_shared<Direct3DRMTexture>(image));
    quads[0]->SetMaterial(material);
  }
  SceneContents scene;
  for (const auto& q : quads) scene.meshes.push_back({q, nullptr, Matrix4()});
  scene.ambient = {0.5, 0.5, 0.5};
  scene.directional.push_back({{0, 0, 1}, {0.5, 0.5, 0.5}});
  RenderView view;
  view.width = view.height = 16;
  RenderOptions options;
  options.quality = D3DRMRENDER_GOURAUD;
  options.renderMode = D3DRMRENDERMODE_BLENDEDTRANSPARENCY | D3DRMRENDERMODE_SORTEDTRANSPARENCY;
  options.textureQuality = D3DRMTEXTURE_MIPLINEAR;
  renderer.Clear(view, D3DRMCLEAR_ALL, 0xFF000000u);
  renderer.Render(view, options, scene);
  std::vector<uint32_t> pixels(16 * 16);
  renderer.ReadFrame(pixels.data());
}

bool Wanted(Preparation& state) {
  std::lock_guard lock(state.mutex);
  return state.wanted;
}

void Prepare(Preparation& state, const PreparationHooks& hooks) {
  if (EglContext::HardwarePresent()) return;
  const auto step = [&](const char* name) {
    if (hooks.step) hooks.step(name);
  };
  if (hooks.loadingDriver) hooks.loadingDriver();
  auto context = EglContext::OpenSoftware();
  if (hooks.driverLoaded) hooks.driverLoaded();
  if (!context) return;
  step("driver");
  auto renderer = GlRenderer::Create(std::move(context), 16, 16);
  if (!renderer) return;
  DrawSample(*renderer, false);
  // The blended faces' variant only while nobody waits: a house without
  // them needs none, and one with them makes it as soon in its first frame.
  if (!Wanted(state)) DrawSample(*renderer, true);
  step("compiled");
  // Waits for the size the first device will have (the framebuffer is made
  // here, not on the thread that takes it) until the renderer is wanted.
  std::unique_lock lock(state.mutex);
  for (;;) {
    state.changed.wait(lock, [&] {
      return state.wanted || (state.width > 0 && (state.width != renderer->Width() || state.height != renderer->Height()));
    });
    const int width = state.width, height = state.height;
    if (width <= 0 || (width == renderer->Width() && height == renderer->Height())) break;
    lock.unlock();
    const bool resized = renderer->Resize(width, height);
    lock.lock();
    if (!resized) return;
  }
  renderer->Release();
  state.renderer = std::move(renderer);
  lock.unlock();
  step("prepared");
}

// What the preparation made, once it ended.
std::unique_ptr<GlRenderer> Finished() {
  Preparation& state = State();
  std::thread running;
  {
    std::lock_guard lock(state.mutex);
    state.wanted = true;
    running = std::move(state.thread);
  }
  state.changed.notify_all();
  if (running.joinable()) running.join();
  std::lock_guard lock(state.mutex);
  return std::move(state.renderer);
}

}  // namespace

void PrepareSoftwareRenderer(const PreparationHooks& hooks) {
  Preparation& state = State();
  std::lock_guard lock(state.mutex);
  if (state.started) return;
  state.started = true;
  state.thread = std::thread([&state, hooks] {
    if (hooks.first) hooks.first();
    Prepare(state, hooks);
  });
}

void PreferPreparedSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  Preparation& state = State();
  {
    std::lock_guard lock(state.mutex);
    state.width = width;
    state.height = height;
  }
  state.changed.notify_all();
}

std::unique_ptr<GlRenderer> TakePreparedRenderer(int width, int height) {
  PreferPreparedSize(width, height);
  auto renderer = Finished();
  if (renderer && (renderer->Width() != width || renderer->Height() != height) && !renderer->Resize(width, height))
    return nullptr;
  return renderer;
}

void DropPreparedRenderer() { Finished().reset(); }

void ResetPreparedRendererForTests() {
  DropPreparedRenderer();
  Preparation& state = State();
  std::lock_guard lock(state.mutex);
  state.width = state.height = 0;
  state.wanted = false;
  state.started = false;
}

bool PreparedRendererPending() {
  Preparation& state = State();
  std::lock_guard lock(state.mutex);
  return state.thread.joinable();
}

void WantPreparedRenderer(int width, int height) {
  PreferPreparedSize(width, height);
  Preparation& state = State();
  {
    std::lock_guard lock(state.mutex);
    state.wanted = true;
  }
  state.changed.notify_all();
}

}  // namespace rm
