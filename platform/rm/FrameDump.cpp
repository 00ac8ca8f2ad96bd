/*
 * Records one rendered frame's OpenGL state and data to a file and plays it back. FrameDump reads
 * state straight from the current context: Begin takes the frame-wide state and the uniforms of
 * the bound program, Draw is called once per draw call and adds its uniforms and the buffer and
 * texture it uses, and Finish reads those buffers and textures back and writes the file.
 * ReadFrameRecord parses and checks such a file, and FrameReplay rebuilds the objects and redraws
 * the frame into its own framebuffer.
 */
#include "platform/rm/FrameDump.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/rm/GlProgram.h"

namespace rm {

namespace {

// Eight fixed bytes that open every record file; ReadFrameRecord checks them first.
constexpr char kMagic[8] = {'K', 'V', 'F', 'R', 'A', 'M', 'E', '1'};
// Cap on any element count read back: 2^28, that is 268,435,456.
constexpr uint32_t kMaxCount = 1u << 28;

std::string& TestPath() {
  static std::string path;
  return path;
}

// The environment is read once per process. A path set for tests wins over it, and an empty
// variable counts as unset.
const char* DumpPath() {
  static const char* const env = std::getenv("KV_FRAME_DUMP");
  if (!TestPath().empty()) return TestPath().c_str();
  return env && *env ? env : nullptr;
}

// Every field in one order, for writing and for reading.
template <class IO>
void Fields(IO& io, FrameRecord& r) {
  // Writer and Reader both walk this one list, so the file layout follows its order; adding,
  // removing or reordering a field changes the format.
  io(r.width), io(r.height), io(r.reversedDepth), io(r.lit), io(r.lights), io(r.viewport), io(r.scissorBox);
  io(r.scissor), io(r.clearColor), io(r.clearDepth), io(r.depthTest), io(r.depthFunc), io(r.cull), io(r.cullFace);
  io(r.frontFace), io(r.polygonMode), io(r.colorMask), io(r.minFilter), io(r.magFilter), io(r.wrapS), io(r.wrapT);
  io(r.viewProj), io(r.ambient), io(r.eye), io(r.lightDir), io(r.lightColor), io(r.attribs), io(r.buffers);
  io(r.textures), io(r.draws);
}

struct Writer {
  FILE* f;
  bool ok = true;
  // ok stays false after the first failed write, so later writes are skipped and Finish sees the
  // failure once, at the end.
  void Bytes(const void* p, size_t n) { ok = ok && (n == 0 || std::fwrite(p, 1, n, f) == n); }
  template <class T>
  void operator()(const T& v) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // Plain values go out as their in-memory bytes, so a record reads back only where the types
      // have the same layout and byte order.
      Bytes(&v, sizeof v);
    } else if constexpr (std::is_same_v<T, FrameRecord::Level>) {
      (*this)(v.width), (*this)(v.height), (*this)(v.bgra);
    } else {  // a vector
      // A vector is stored as a 32-bit count followed by its elements, written in one block when
      // they are plain values.
      const uint32_t n = static_cast<uint32_t>(v.size());
      (*this)(n);
      if constexpr (std::is_trivially_copyable_v<typename T::value_type>)
        Bytes(v.data(), n * sizeof(typename T::value_type));
      else
        for (const auto& e : v) (*this)(e);
    }
  }
};

struct Reader {
  const std::vector<uint8_t>& data;
  size_t at = 0;
  bool ok = true;
  void Bytes(void* p, size_t n) {
    // Comparing n with what is left, instead of comparing at + n with the size, cannot overflow,
    // and at never passes the end.
    ok = ok && n <= data.size() - at;
    if (ok && n > 0) std::memcpy(p, data.data() + at, n), at += n;
  }
  template <class T>
  void operator()(T& v) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      Bytes(&v, sizeof v);
    } else if constexpr (std::is_same_v<T, FrameRecord::Level>) {
      (*this)(v.width), (*this)(v.height), (*this)(v.bgra);
      // A level's pixels must be exactly width × height × 4 bytes, for example 32 for a 4x2 level,
      // which Upload relies on.
      ok = ok && v.width > 0 && v.height > 0 && v.bgra.size() == size_t(v.width) * size_t(v.height) * 4;
    } else {
      uint32_t n = 0;
      (*this)(n);
      using E = typename T::value_type;
      // Each element takes at least one byte, so a count past the rest of the file is false.
      ok = ok && n < kMaxCount && n <= data.size() - at;
      if (!ok) return;
      v.resize(n);
      if constexpr (std::is_trivially_copyable_v<E>)
        Bytes(v.data(), n * sizeof(E));
      else
        for (auto& e : v) (*this)(e);
    }
  }
};

template <size_t N>
void GetUniform(uint32_t program, int location, std::array<float, N>& out) {
  // A uniform the program lacks has location -1 and leaves out at its prior value.
  if (location >= 0) glGetUniformfv(program, location, out.data());
}

// Gives GL names small indices in first-seen order: buffers 7, 3, 7 become 0, 1, 0. The names list
// is also the order in which Finish reads the objects back, so the indices match the stored data.
int32_t IndexOf(std::vector<uint32_t>& names, uint32_t name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  names.push_back(name);
  return static_cast<int32_t>(names.size() - 1);
}

}  // namespace

std::unique_ptr<FrameDump> FrameDump::ForView(int width, int height) {
  const char* path = DumpPath();
  // No dump is made without a path or for a view under 64 pixels on a side.
  if (!path || width < 64 || height < 64) return nullptr;
  return std::unique_ptr<FrameDump>(new FrameDump(path));
}

void FrameDump::SetPathForTests(const std::string& path) { TestPath() = path; }

void FrameDump::Begin(int framebufferWidth, int framebufferHeight, bool reversedDepth, bool lit, int lights) {
  FrameRecord& r = record_;
  r.width = framebufferWidth, r.height = framebufferHeight;
  r.reversedDepth = reversedDepth, r.lit = lit, r.lights = lights;
  GLint program = 0, sampler = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  // Draw reads per-draw uniforms from this same program, so Begin must run after the renderer has
  // bound its program and set the frame uniforms.
  program_ = static_cast<uint32_t>(program);
  glGetIntegerv(GL_VIEWPORT, r.viewport.data());
  glGetIntegerv(GL_SCISSOR_BOX, r.scissorBox.data());
  r.scissor = glIsEnabled(GL_SCISSOR_TEST);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, r.clearColor.data());
  glGetDoublev(GL_DEPTH_CLEAR_VALUE, &r.clearDepth);
  r.depthTest = glIsEnabled(GL_DEPTH_TEST);
  glGetIntegerv(GL_DEPTH_FUNC, &r.depthFunc);
  r.cull = glIsEnabled(GL_CULL_FACE);
  glGetIntegerv(GL_CULL_FACE_MODE, &r.cullFace);
  glGetIntegerv(GL_FRONT_FACE, &r.frontFace);
  // Two slots because the query may return a value for front and for back faces; only the first is
  // kept.
  GLint modes[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  r.polygonMode = modes[0];
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int i = 0; i < 4; ++i) r.colorMask[i] = mask[i];
  glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
  glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &r.minFilter);
  glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &r.magFilter);
  glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &r.wrapS);
  glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_T, &r.wrapT);
  const auto at = [&](const std::string& name) { return glGetUniformLocation(program_, name.c_str()); };
  GetUniform(program_, at("uViewProj"), r.viewProj);
  GetUniform(program_, at("uAmbientLight"), r.ambient);
  GetUniform(program_, at("uEye"), r.eye);
  // Light arrays are stored flat, three floats per light.
  for (int i = 0; i < lights; ++i) {
    std::array<float, 3> dir{}, color{};
    GetUniform(program_, at("uLightDir[" + std::to_string(i) + "]"), dir);
    GetUniform(program_, at("uLightColor[" + std::to_string(i) + "]"), color);
    r.lightDir.insert(r.lightDir.end(), dir.begin(), dir.end());
    r.lightColor.insert(r.lightColor.end(), color.begin(), color.end());
  }
}

void FrameDump::Draw(int first, int count) {
  FrameRecord::Draw d;
  d.first = first, d.count = count;
  const auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
  GetUniform(program_, at("uModel"), d.model);
  GetUniform(program_, at("uNormalMatrix"), d.normal);
  GetUniform(program_, at("uEmissive"), d.emissive);
  GetUniform(program_, at("uSpecular"), d.specular);
  GetUniform(program_, at("uAmbientRefl"), d.ambientRefl);
  std::array<float, 1> power{1};
  GetUniform(program_, at("uPower"), power);
  d.power = power[0];
  if (at("uHasAmbient") >= 0) glGetUniformiv(program_, at("uHasAmbient"), &d.hasAmbient);
  if (at("uTextured") >= 0) glGetUniformiv(program_, at("uTextured"), &d.textured);
  d.blend = glIsEnabled(GL_BLEND);
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  d.depthMask = depthMask;
  GLint buffer = 0;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
  d.buffer = IndexOf(bufferNames_, static_cast<uint32_t>(buffer));
  // The layout of the four attributes is taken from the first draw only; ReadFrameRecord later
  // requires them to share one stride.
  if (record_.attribs.empty())
    for (GLuint i = 0; i < 4; ++i) {
      FrameRecord::Attrib a;
      void* offset = nullptr;
      glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
      glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
      glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
      glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
      glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
      // With a buffer bound, the attribute pointer is a byte offset into that buffer.
      a.offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(offset));
      record_.attribs.push_back(a);
    }
  if (d.textured) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    d.texture = IndexOf(textureNames_, static_cast<uint32_t>(texture));
  }
  record_.draws.push_back(d);
}

bool FrameDump::Finish() {
  // The bindings and pack alignment changed below are saved here and restored after the readback,
  // so the renderer's state ends as it was.
  GLint arrayBuffer = 0, texture2d = 0, packAlignment = 4;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2d);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  for (const uint32_t name : bufferNames_) {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    auto& bytes = record_.buffers.emplace_back(static_cast<size_t>(size));
    if (size > 0) glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes.data());
  }
  // With 4-byte texels each row is a multiple of 4 bytes, so alignment 4 adds no padding and the
  // sizes computed above match.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (const uint32_t name : textureNames_) {
    glBindTexture(GL_TEXTURE_2D, name);
    auto& levels = record_.textures.emplace_back();
    // Levels are read until one has no size or a 1x1 level is reached. A 64x32 texture with a full
    // chain gives 7 levels; one with only level 0 gives 1.
    for (int level = 0;; ++level) {
      FrameRecord::Level l;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
      if (l.width <= 0 || l.height <= 0) break;
      l.bgra.resize(size_t(l.width) * size_t(l.height) * 4);
      glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, l.bgra.data());
      levels.push_back(std::move(l));
      if (levels.back().width == 1 && levels.back().height == 1) break;
    }
  }
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2d));

  // The record goes to a .part file that is renamed only when everything succeeded, so the path
  // never holds a half-written record; a failed attempt's .part is removed.
  const std::string part = path_ + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  Writer w{f};
  w.Bytes(kMagic, sizeof kMagic);
  Fields(w, record_);
  // fclose is checked because buffered writes may first fail when they are flushed at close.
  const bool ok = std::fclose(f) == 0 && w.ok && std::rename(part.c_str(), path_.c_str()) == 0;
  if (!ok) std::remove(part.c_str());
  return ok;
}

bool ReadFrameRecord(const std::string& path, FrameRecord& out, std::string* why) {
  const auto fail = [why](const char* what) {
    if (why) *why = what;
    return false;
  };
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail("cannot open the file");
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  Reader r{data};
  char magic[sizeof kMagic] = {};
  r.Bytes(magic, sizeof magic);
  if (!r.ok || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return fail("not a frame record");
  FrameRecord rec;
  Fields(r, rec);
  // Every byte must be consumed, so trailing data is rejected just as a short file is.
  if (!r.ok || r.at != data.size()) return fail("the record is cut short or too long");
  const size_t lights = size_t(rec.lights);
  // These checks cover the counts and indices that replay indexes with: at most kMaxLights lights
  // with 3 floats each, and exactly 4 attributes.
  bool sound = rec.width > 0 && rec.height > 0 && rec.lights >= 0 && rec.lights <= GlProgram::kMaxLights &&
               rec.lightDir.size() == lights * 3 && rec.lightColor.size() == lights * 3 && rec.attribs.size() == 4;
  const int64_t stride = sound ? rec.attribs[0].stride : 0;
  for (const auto& a : rec.attribs) {
    const int bytes = a.type == GL_FLOAT ? 4 : (a.type == GL_UNSIGNED_BYTE ? 1 : 0);
    // Each attribute must be floats or unsigned bytes, share attribute 0's stride and fit inside
    // it. With stride 32, three floats at offset 20 end at 32 and pass; at offset 24 they end at
    // 36 and fail.
    sound = sound && bytes && a.stride == stride && stride > 0 && a.offset >= 0 && a.size >= 1 && a.size <= 4 &&
            a.offset + a.size * bytes <= stride;
  }
  // A draw's vertices, from first to first + count, must lie inside its buffer at that stride,
  // computed in 64 bits; texture -1 is allowed and replay binds nothing for it.
  for (const auto& d : rec.draws)
    sound = sound && d.buffer >= 0 && size_t(d.buffer) < rec.buffers.size() && d.texture >= -1 &&
            d.texture < int32_t(rec.textures.size()) && d.first >= 0 && d.count >= 0 &&
            (int64_t(d.first) + d.count) * stride <= int64_t(rec.buffers[size_t(d.buffer)].size());
  if (!sound) return fail("the record's sizes or indices do not agree");
  // out is changed only when every check has passed.
  out = std::move(rec);
  return true;
}

FrameReplay::~FrameReplay() {
  // Only objects that were created are deleted; renderbuffers are generated as a pair, so a set
  // first name stands for both.
  if (!vaos_.empty()) glDeleteVertexArrays(GLsizei(vaos_.size()), vaos_.data());
  if (!buffers_.empty()) glDeleteBuffers(GLsizei(buffers_.size()), buffers_.data());
  if (!textures_.empty()) glDeleteTextures(GLsizei(textures_.size()), textures_.data());
  if (sampler_) glDeleteSamplers(1, &sampler_);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (renderbuffers_[0]) glDeleteRenderbuffers(2, renderbuffers_);
}

void FrameReplay::Upload(const FrameRecord& r) {
  // One vertex array per recorded buffer, each with the same four-attribute layout pointing into
  // its own buffer.
  vaos_.resize(r.buffers.size());
  buffers_.resize(r.buffers.size());
  glGenVertexArrays(GLsizei(vaos_.size()), vaos_.data());
  glGenBuffers(GLsizei(buffers_.size()), buffers_.data());
  for (size_t i = 0; i < buffers_.size(); ++i) {
    glBindVertexArray(vaos_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[i]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.buffers[i].size()), r.buffers[i].data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < r.attribs.size(); ++a) {
      const auto& at = r.attribs[a];
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, at.size, GLenum(at.type), GLboolean(at.normalized), at.stride,
                            reinterpret_cast<const void*>(uintptr_t(at.offset)));
    }
  }
  textures_.resize(r.textures.size());
  glGenTextures(GLsizei(textures_.size()), textures_.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (size_t i = 0; i < textures_.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, textures_[i]);
    for (size_t level = 0; level < r.textures[i].size(); ++level) {
      const auto& l = r.textures[i][level];
      // Each recorded level is uploaded as its own mip level, BGRA bytes into an RGBA8 texture.
      glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, l.width, l.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                   l.bgra.data());
    }
  }
}

namespace {

// The framebuffer, the clear and the frame-wide state, as the renderer sets them.
void SetFrameState(const FrameRecord& r, const GlProgram& p) {
  glViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
  // The scissor is enabled before the clear, so, as in the recorded frame, only the scissor box is
  // cleared.
  if (r.scissor) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.scissorBox[0], r.scissorBox[1], r.scissorBox[2], r.scissorBox[3]);
  }
  glClearColor(r.clearColor[0], r.clearColor[1], r.clearColor[2], r.clearColor[3]);
  glClearDepth(r.clearDepth);
  // Both masks are forced on so the clear reaches every channel and the depth; the recorded colour
  // mask is applied afterwards.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  p.Use();
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, r.viewProj.data());
  glUniform3fv(p.ambientLight, 1, r.ambient.data());
  if (r.lights > 0) {
    glUniform3fv(p.lightDir, r.lights, r.lightDir.data());
    glUniform3fv(p.lightColor, r.lights, r.lightColor.data());
  }
  glUniform3fv(p.eye, 1, r.eye.data());
  glUniform1i(p.texture, 0);
  if (r.depthTest) glEnable(GL_DEPTH_TEST);
  glDepthFunc(GLenum(r.depthFunc));
  if (r.cull) glEnable(GL_CULL_FACE);
  glCullFace(GLenum(r.cullFace));
  glFrontFace(GLenum(r.frontFace));
  glColorMask(GLboolean(r.colorMask[0]), GLboolean(r.colorMask[1]), GLboolean(r.colorMask[2]),
              GLboolean(r.colorMask[3]));
  glPolygonMode(GL_FRONT_AND_BACK, GLenum(r.polygonMode));
}

// Each draw's uniforms, texture and blending, set only where they change.
void DrawAll(const FrameRecord& r, const GlProgram& p, const std::vector<uint32_t>& vaos,
             const std::vector<uint32_t>& textures) {
  const FrameRecord::Draw* last = nullptr;
  for (const auto& d : r.draws) {
    // Compares raw bytes with the previous draw; the first draw has none, so everything is set.
    const auto differs = [&](const auto& mine, const auto& before) {
      return !last || std::memcmp(&mine, &before, sizeof mine) != 0;
    };
    if (!last || last->buffer != d.buffer) glBindVertexArray(vaos[size_t(d.buffer)]);
    if (differs(d.model, last ? last->model : d.model)) glUniformMatrix4fv(p.model, 1, GL_FALSE, d.model.data());
    if (differs(d.normal, last ? last->normal : d.normal))
      glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, d.normal.data());
    glUniform3fv(p.emissive, 1, d.emissive.data());
    glUniform3fv(p.specular, 1, d.specular.data());
    glUniform3fv(p.ambientRefl, 1, d.ambientRefl.data());
    glUniform1i(p.hasAmbient, d.hasAmbient);
    glUniform1f(p.power, d.power);
    glUniform1i(p.textured, d.textured);
    // Untextured draws keep whatever texture was bound last, and their uTextured value of 0 is
    // what the shader receives.
    if (d.texture >= 0) glBindTexture(GL_TEXTURE_2D, textures[size_t(d.texture)]);
    if (!last || last->blend != d.blend) {
      if (d.blend) {
        glEnable(GL_BLEND);
        // A recorded draw holds only whether blending was on, so replay always uses source-alpha
        // blending.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glDisable(GL_BLEND);
      }
    }
    if (!last || last->depthMask != d.depthMask) glDepthMask(GLboolean(d.depthMask));
    glDrawArrays(GL_TRIANGLES, d.first, d.count);
    last = &d;
  }
}

}  // namespace

bool FrameReplay::Draw(const FrameRecord& r) {
  // The program is rebuilt from the lighting flag and light count, which are all the record keeps
  // of it.
  const GlProgram program(r.lit, r.lights);
  if (!program.Valid()) return false;
  // Reversed depth needs 0-to-1 clip depth and a float depth buffer, as recorded from a context
  // with clip control; otherwise a 24-bit depth buffer is used.
  if (r.reversedDepth) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(2, renderbuffers_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, r.width, r.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, r.reversedDepth ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24, r.width,
                        r.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
  // Nothing is uploaded to an incomplete framebuffer; the destructor still deletes whatever was
  // generated.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  Upload(r);
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, r.wrapS);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, r.wrapT);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, r.minFilter);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, r.magFilter);
  glActiveTexture(GL_TEXTURE0);
  // Unit 0 gets a sampler carrying the recorded filters and wrap modes; it is the unit
  // SetFrameState points the shader at.
  glBindSampler(0, sampler_);
  SetFrameState(r, program);
  DrawAll(r, program, vaos_, textures_);
  // The framebuffer stays bound, so the caller can read the replayed image from it.
  glBindVertexArray(0);
  return true;
}

}  // namespace rm
