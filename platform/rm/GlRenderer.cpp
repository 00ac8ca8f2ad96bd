/*
 * Draws scenes into its own framebuffer of colour and depth renderbuffers in the context it owns.
 * Create makes the context current, builds the one-light program, the mesh cache and, when clip
 * control is available, a zero-to-one depth range used as reversed depth, then sizes the buffers
 * through Resize. Render sets the viewport, picks a program by lighting and light count, sets the
 * frame-wide uniforms, sampler and raster state, draws each mesh's opaque ranges, gathers
 * transparent ranges, optionally sorts and blends them, then frees expired cache entries.
 * ReadFrame copies the colour buffer out; an optional FrameDump records the frame alongside the
 * drawing.
 */
#include "platform/rm/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>

#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/FrameDump.h"

namespace rm {

namespace {

// Row-major floats are passed untransposed, which GLSL reads as the transpose, matching the
// shader's row-vector convention.
void UniformMatrix4(int location, const Matrix4& m) {
  const auto f = m.ToFloatRowMajor();
  glUniformMatrix4fv(location, 1, GL_FALSE, f.data());
}

// Only the upper-left 3 x 3 is taken, in the same row-major order.
void UniformMatrix3(int location, const Matrix4& m) {
  float f[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) f[r * 3 + c] = static_cast<float>(m(r, c));
  glUniformMatrix3fv(location, 1, GL_FALSE, f);
}

void Uniform3(int location, const Vec3& v) {
  glUniform3f(location, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// Row-vector perspective matrix: (x, y, z) goes to (x sx, -y sy, z', z), the
// picture upside down in GL's rows.
Matrix4 Projection(const RenderView& v, bool reversed) {
  // Worked with n = 1, f = 100: normally p(2,2) = 101/99 and p(3,2) = -200/99, so z = 1 maps to -1
  // and z = 100 to 1 after dividing by w = z; reversed gives p(2,2) = -1/99 and p(3,2) = 100/99,
  // so z = 1 maps to 1 and z = 100 to 0.
  Matrix4 p;
  const double n = v.front, f = v.back;
  p(0, 0) = v.scaleX;
  p(1, 1) = -v.scaleY;
  p(2, 3) = 1;
  p(3, 3) = 0;
  if (reversed) {  // depth n/z: 1 at the front plane, 0 at the back
    p(2, 2) = n / (n - f);
    p(3, 2) = n * f / (f - n);
  } else {
    p(2, 2) = (f + n) / (f - n);
    p(3, 2) = -2 * f * n / (f - n);
  }
  return p;
}

}  // namespace

GlRenderer::GlRenderer(std::unique_ptr<EglContext> context, int width, int height)
    : context_(std::move(context)), width_(width), height_(height) {}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::unique_ptr<EglContext> context, int width, int height) {
  // A null context, one that cannot be made current or a size that is not positive gives nullptr.
  if (!context || !context->MakeCurrent() || width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<GlRenderer> r(new GlRenderer(std::move(context), width, height));
  // Building the one-light program here also checks that the shaders compile in this context.
  if (!r->Program(true, 1)) return nullptr;
  r->cache_ = std::make_unique<GlMeshCache>();
  r->reversedDepth_ = r->context_->ClipControl();
  if (r->reversedDepth_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  glGenFramebuffers(1, &r->framebuffer_);
  glGenRenderbuffers(1, &r->colorBuffer_);
  glGenRenderbuffers(1, &r->depthBuffer_);
  // Resize needs the framebuffer and renderbuffer names generated above; it also fails when the
  // size exceeds GL_MAX_RENDERBUFFER_SIZE or the framebuffer is incomplete.
  if (!r->Resize(width, height)) return nullptr;
  glGenSamplers(1, &r->sampler_);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return r;
}

bool GlRenderer::Resize(int width, int height) {
  if (!context_->MakeCurrent()) return false;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // A rejected size leaves the previous storage and width_ and height_ as they were.
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return false;
  width_ = width;
  height_ = height;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  // Reversed depth gets a 32-bit float depth buffer, otherwise 24 bits.
  glRenderbufferStorage(GL_RENDERBUFFER, reversedDepth_ ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24, width,
                        height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // A fresh framebuffer is black with the depth buffer at its far value.
  RenderView all;
  all.width = width;
  all.height = height;
  // Clear always writes alpha 0, so the colour becomes (0, 0, 0, 0) whatever the background's top
  // byte.
  Clear(all, D3DRMCLEAR_ALL, 0xFF000000u);
  return true;
}

void GlRenderer::Release() {
  if (!context_->MakeCurrent()) return;
  cache_->Collect();
  // glFinish waits for all queued GL work before the context is unbound.
  glFinish();
  context_->Unbind();
}

GlRenderer::~GlRenderer() {
  if (!context_ || !context_->MakeCurrent()) return;
  // The cache and programs are released while the context is current, before the framebuffer
  // objects are deleted.
  cache_.reset();
  for (auto& p : programs_) p.reset();
  glDeleteSamplers(1, &sampler_);
  glDeleteRenderbuffers(1, &colorBuffer_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  glDeleteFramebuffers(1, &framebuffer_);
}

void GlRenderer::Bind(const RenderView& area) {
  context_->MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Rows run top-down here too: the picture is drawn upside down.
  glViewport(area.x, area.y, area.width, area.height);
  // The scissor only keeps a clear inside a partial viewport; the rasteriser
  // is quicker without it.
  if (area.x == 0 && area.y == 0 && area.width == width_ && area.height == height_) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, area.width, area.height);
  }
}

// The colour and depth masks are turned on first because SetRasterState leaves alpha writes off
// and the blended pass turns depth writes off, either of which would stop glClear writing.
void GlRenderer::Clear(const RenderView& area, uint32_t flags, D3DCOLOR background) {
  Bind(area);
  GLbitfield bits = 0;
  if (flags & D3DRMCLEAR_TARGET) {
    // Background 0xFF336699 clears to (0.2, 0.4, 0.6, 0).
    glClearColor(((background >> 16) & 0xFF) / 255.0f, ((background >> 8) & 0xFF) / 255.0f,
                 (background & 0xFF) / 255.0f, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DRMCLEAR_ZBUFFER) {
    // The clear value is the far depth of each mode: 0 when reversed, 1 otherwise.
    glClearDepth(reversedDepth_ ? 0.0 : 1.0);
    glDepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits) glClear(bits);
}

// Qualities not listed keep nearest filtering both ways; the sampler on unit 0 overrides the
// texture's own filter and wrap settings, and the mipmap filters use the full chain
// GlMeshCache::Texture uploads.
void GlRenderer::ApplySampler(int32_t quality) {
  GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
  switch (quality) {
    case D3DRMTEXTURE_LINEAR: minFilter = GL_LINEAR; magFilter = GL_LINEAR; break;
    case D3DRMTEXTURE_MIPNEAREST: minFilter = GL_NEAREST_MIPMAP_NEAREST; break;
    case D3DRMTEXTURE_MIPLINEAR: minFilter = GL_LINEAR_MIPMAP_NEAREST; magFilter = GL_LINEAR; break;
    case D3DRMTEXTURE_LINEARMIPNEAREST: minFilter = GL_NEAREST_MIPMAP_LINEAR; break;
    case D3DRMTEXTURE_LINEARMIPLINEAR: minFilter = GL_LINEAR_MIPMAP_LINEAR; magFilter = GL_LINEAR; break;
    default: break;
  }
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, minFilter);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, magFilter);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sampler_);
}

const GlProgram* GlRenderer::Program(bool lit, int lights) {
  // Lit programs sit at their light count, the unlit one at kMaxLights + 1; a program that failed
  // stays stored, so it is not recompiled and returns nullptr each time.
  auto& p = programs_[lit ? lights : GlProgram::kMaxLights + 1];
  if (!p) p = std::make_unique<GlProgram>(lit, lights);
  return p->Valid() ? p.get() : nullptr;
}

void GlRenderer::ApplyMaterial(const GlProgram& p, const GpuRange& range) {
  // Without a material, hasAmbient 0 makes the shader use the vertex colour as ambient
  // reflectance, so uAmbientRefl is left as it was.
  if (const auto* m = range.material.get()) {
    Uniform3(p.emissive, m->Emissive());
    Uniform3(p.specular, m->Specular());
    Uniform3(p.ambientRefl, m->Ambient());
    glUniform1i(p.hasAmbient, m->HasAmbient());
    glUniform1f(p.power, m->GetPower());
  } else {
    Uniform3(p.emissive, {});
    Uniform3(p.specular, {});
    glUniform1i(p.hasAmbient, 0);
    glUniform1f(p.power, 1);
  }
  // A range without a texture, or with one too large to upload, is drawn untextured; the texture
  // binds to unit 0, which ApplySampler made active.
  const uint32_t texture = range.texture ? cache_->Texture(range.texture) : 0;
  glUniform1i(p.textured, texture != 0);
  if (texture) glBindTexture(GL_TEXTURE_2D, texture);
}

namespace {

// The first `lights` directional lights of the scene as the program's uniforms.
void SetLights(const GlProgram& p, const SceneContents& scene, int lights) {
  // With 0 lights no uniforms are set and the shader's light loop runs zero times.
  if (lights <= 0) return;
  float dirs[GlProgram::kMaxLights * 3], colors[GlProgram::kMaxLights * 3];
  for (int i = 0; i < lights; ++i)
    for (int a = 0; a < 3; ++a) {
      dirs[i * 3 + a] = static_cast<float>(scene.directional[i].direction[a]);
      colors[i * 3 + a] = static_cast<float>(scene.directional[i].color[a]);
    }
  glUniform3fv(p.lightDir, lights, dirs);
  glUniform3fv(p.lightColor, lights, colors);
}

// Depth test, culling, fill mode and colour writes for the opaque faces.
void SetRasterState(const RenderOptions& o, bool reversedDepth) {
  // Reversed depth puts nearer points at larger values, hence GEQUAL instead of LEQUAL.
  if (o.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(reversedDepth ? GL_GEQUAL : GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);  // clockwise on the screen, drawn upside down
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);  // alpha stays 0 from the clear
  const uint32_t fill = o.quality & D3DRMFILL_MASK;
  // The fill bits of quality choose lines, points or filled triangles.
  glPolygonMode(GL_FRONT_AND_BACK, fill == D3DRMFILL_WIREFRAME ? GL_LINE : (fill == D3DRMFILL_POINTS ? GL_POINT : GL_FILL));
  glDisable(GL_BLEND);
}

}  // namespace

void GlRenderer::Render(const RenderView& v, const RenderOptions& o, const SceneContents& scene) {
  Bind(v);
  // A front plane at or behind 0, or a back plane not beyond it, would break the projection's
  // divisions, so nothing is drawn.
  if (!(v.front > 0 && v.back > v.front)) return;
  const bool lit = (o.quality & D3DRMLIGHT_MASK) == D3DRMLIGHT_ON;
  // Scene lights beyond kMaxLights are ignored: 10 lights select the 8-light program.
  const int lights = lit ? static_cast<int>(std::min<size_t>(scene.directional.size(), GlProgram::kMaxLights)) : 0;
  const GlProgram* program = Program(lit, lights);
  if (!program) return;
  const GlProgram& p = *program;
  p.Use();
  // With row vectors the view is applied first, then the projection.
  UniformMatrix4(p.viewProj, v.view * Projection(v, reversedDepth_));
  Uniform3(p.ambientLight, scene.ambient);
  SetLights(p, scene, lights);
  Uniform3(p.eye, v.eye);
  glUniform1i(p.texture, 0);
  ApplySampler(o.textureQuality);
  SetRasterState(o, reversedDepth_);
  const auto dump = FrameDump::ForView(v.width, v.height);  // benchmarks only
  if (dump) dump->Begin(width_, height_, reversedDepth_, lit, lights);

  struct Pending {
    double depth;
    size_t mesh;
    const GpuRange* range;
  };
  std::vector<Pending> transparent;
  // The pointers stay valid because references into an unordered_map survive later insertions;
  // Collect runs only after the last draw.
  std::vector<const GpuMesh*> gpus(scene.meshes.size());
  const auto placeMesh = [&](size_t i) {
    UniformMatrix4(p.model, scene.meshes[i].world);
    // When NormalMatrix gives no value, a zero matrix makes every normal zero, which the shader
    // turns into no diffuse light.
    UniformMatrix3(p.normalMatrix, scene.meshes[i].world.NormalMatrix().value_or(Matrix4::Scaling({0, 0, 0})));
    glBindVertexArray(gpus[i]->vao);
  };
  for (size_t i = 0; i < scene.meshes.size(); ++i) {
    gpus[i] = &cache_->Get(scene.meshes[i].mesh);
    placeMesh(i);
    for (const GpuRange& r : gpus[i]->opaque) {
      ApplyMaterial(p, r);
      if (dump) dump->Draw(r.first, r.count);
      glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    for (const GpuRange& r : gpus[i]->transparent) {
      // The centre goes through world and view transforms; its view-space z is the sort depth.
      const Vec3 c = v.view.TransformPoint(scene.meshes[i].world.TransformPoint(r.centre));
      transparent.push_back({c.z, i, &r});
    }
  }

  const bool blended = o.renderMode & D3DRMRENDERMODE_BLENDEDTRANSPARENCY;
  // Only with sorted transparency is the order changed, far first; stable_sort keeps mesh and face
  // order for equal depths, and without sorting that order is used as is.
  if (o.renderMode & D3DRMRENDERMODE_SORTEDTRANSPARENCY)
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Pending& a, const Pending& b) { return a.depth > b.depth; });  // far first
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes are off while blending so transparent faces do not hide one another, while the
    // depth test against opaque faces stays.
    glDepthMask(GL_FALSE);
  }
  // SIZE_MAX matches no mesh index, so the first face places its mesh and later ones rebind only
  // when the mesh changes.
  size_t placed = SIZE_MAX;
  for (const Pending& t : transparent) {
    if (t.mesh != placed) placeMesh(placed = t.mesh);
    ApplyMaterial(p, *t.range);
    if (dump) dump->Draw(t.range->first, t.range->count);
    glDrawArrays(GL_TRIANGLES, t.range->first, t.range->count);
  }
  // Blending and depth writes are restored for Clear and the next frame.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (dump) dump->Finish();
  glBindVertexArray(0);
  cache_->Collect();
}

void GlRenderer::ReadFrame(uint32_t* out, int stride) {
  context_->MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // stride is in pixels; a row length is set only when it exceeds the width, and it is reset
  // afterwards so later reads pack tightly.
  glPixelStorei(GL_PACK_ROW_LENGTH, stride > width_ ? stride : 0);
  // BGRA with 8_8_8_8_REV gives 0xAARRGGBB words; since the picture is drawn upside down, GL's
  // bottom row is the picture's top row.
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

}  // namespace rm
