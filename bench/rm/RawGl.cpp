/*
 * Draws the house's meshes with a bare OpenGL 3.3 core program into an offscreen framebuffer on a
 * software EGL context. The constructor compiles a per-vertex lighting shader, reads the scene's
 * lights, background and camera once, and turns each mesh into one vertex buffer with its opaque
 * triangles first and its transparent ones after. It uploads each distinct texture once. Frame
 * draws every opaque range, then sorts the transparent faces back to front and blends them with
 * depth writes off, and finally reads the pixels back. SetCamera changes the matrices the next
 * Frame uses, and Frame needs Valid() to be true.
 */
#include "RawGl.h"

// Makes glcorearb.h declare the GL entry points as ordinary prototypes, so calls such as
// glClipControl can be made directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <map>

#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/SceneWalk.h"

namespace bench {

using namespace rm;

namespace {

// Lights each vertex with one directional light. The ambient term uses the material's ambient
// reflectance when hasAmbient is set and the vertex colour otherwise. The specular term uses the
// half vector between the light and the eye. The sum is clamped to 0..1, and alpha comes from the
// vertex colour.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 p;
layout(location = 1) in vec3 n;
layout(location = 2) in vec2 t;
layout(location = 3) in vec4 c;
uniform mat4 model, viewProj;
uniform mat3 normalMatrix;
uniform vec3 ambientLight, lightDir, lightColor, eye, emissive, specular, ambientRefl;
uniform bool hasAmbient;
uniform float power;
out vec4 color;
out vec2 uv;
void main() {
  vec4 w = model * vec4(p, 1.0);
  gl_Position = viewProj * w;
  uv = t;
  vec3 nn = normalize(normalMatrix * n);
  vec3 l = -lightDir;
  float ndl = dot(nn, l);
  vec3 diffuse = vec3(0.0), spec = vec3(0.0);
  if (ndl > 0.0) {
    diffuse = ndl * lightColor;
    spec = pow(max(dot(nn, normalize(l + normalize(eye - w.xyz))), 0.0), power) * lightColor;
  }
  vec3 a = hasAmbient ? ambientRefl : c.rgb;
  color = vec4(clamp(emissive + a * ambientLight + c.rgb * diffuse + specular * spec, 0.0, 1.0), c.a);
}
)";

// Multiplies the interpolated colour by the texture sample only when a texture is bound for the
// draw.
const char* kFs = R"(#version 330 core
in vec4 color;
in vec2 uv;
uniform sampler2D tex;
uniform bool textured;
out vec4 o;
void main() { o = textured ? color * texture(tex, uv) : color; }
)";

// Matches attribute locations 0 to 3. The colour bytes are stored R, G, B, A and normalised to
// 0..1 by the GL_TRUE at the pointer setup.
struct Vertex {
  float p[3], n[3], t[2];
  uint8_t c[4];
};

// Uses the corner's own normal when its index is not negative and the face normal otherwise.
// Texture coordinates are looked up by vertex index. The colour unpacks ARGB: 0x80FF8040 gives the
// bytes FF, 80, 40, 80, which is about r 1, g 0.5, b 0.25, a 0.5.
void Corner(const MeshGeometry& g, const FaceData& f, const D3DRMFACECORNER& k, const D3DVECTOR& faceNormal,
            std::vector<Vertex>& out) {
  const D3DVECTOR& p = g.vertices[k.vertex];
  const D3DVECTOR& n = k.normal >= 0 ? g.normals[size_t(k.normal)] : faceNormal;
  out.push_back({{p.x, p.y, p.z},
                 {n.x, n.y, n.z},
                 {g.texCoords[k.vertex][0], g.texCoords[k.vertex][1]},
                 {uint8_t(f.color >> 16), uint8_t(f.color >> 8), uint8_t(f.color), uint8_t(f.color >> 24)}});
}

// Fans out from corner 0, so a quad gives (0,1,2) and (0,2,3), which is 6 vertices. A triangle
// gives 3, and a face with fewer than three corners gives none.
void Triangles(const MeshGeometry& g, const FaceData& f, std::vector<Vertex>& out) {
  const D3DVECTOR fn = g.FaceNormal(f).ToD3D();
  for (size_t i = 1; i + 1 < f.corners.size(); ++i) {
    Corner(g, f, f.corners[0], fn, out);
    Corner(g, f, f.corners[i], fn, out);
    Corner(g, f, f.corners[i + 1], fn, out);
  }
}

GLuint Shader(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Uploads the row-major floats without transposing them, so GLSL's column-vector product M*v
// equals the row-vector product v*M this math uses. That is why the view matrix comes before the
// projection in viewProj_.
void Mat4(GLint at, const Matrix4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, m.ToFloatRowMajor().data()); }

}  // namespace

// One per mesh. Its buffer holds `opaque` opaque vertices followed by the transparent ones.
// Material and texture come from the last opaque face that set them, and texture 0 means
// untextured.
struct RawGl::Draw {
  GLuint vao = 0, vbo = 0;
  GLsizei opaque = 0;
  Matrix4 model;
  float normal[9];
  GLuint texture = 0;
  const Direct3DRMMaterial* material = nullptr;
};

// One per transparent face. `first` is the face's vertex offset inside the buffer of draws_[draw].
// `centre` is the mean of its corners in mesh-local space.
struct RawGl::Transparent {
  size_t draw;
  GLint first;
  Vec3 centre;
};

RawGl::RawGl(const HouseScene& house, int width, int height, const Lens& lens)
    : context_(EglContext::OpenSoftware()), width_(width), height_(height) {
  // Any failure here leaves valid_ false, with no GL objects made.
  if (!context_ || !context_->MakeCurrent() || !context_->ClipControl()) return;
  // Zero-to-one depth with this projection is reversed. Depth at the front plane maps to 1 and
  // depth at the back plane maps to 0, which is why Frame clears depth to 0 and tests GEQUAL.
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  program_ = glCreateProgram();
  glAttachShader(program_, Shader(GL_VERTEX_SHADER, kVs));
  glAttachShader(program_, Shader(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(program_);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // The scene's lights and camera, once.
  const SceneContents lights = WalkScene(*house.scene);
  ambient_ = lights.ambient;
  // at(0) throws std::out_of_range when the scene has no directional light.
  lightDir_ = lights.directional.at(0).direction;
  lightColor_ = lights.directional.at(0).color;
  const D3DCOLOR bg = house.scene->GetSceneBackground();
  // The background is read as xRGB. Alpha is ignored, and the clear always uses 1.
  background_[0] = float((bg >> 16) & 0xFF) / 255, background_[1] = float((bg >> 8) & 0xFF) / 255,
  background_[2] = float(bg & 0xFF) / 255;
  const double aspect = double(width) / height, n = lens.front, f = lens.back;
  // At the front plane x == field maps to the edge, so field is the half-width there. With the
  // defaults 0.5 and 0.6 at 1024 x 768, x scales by 1.2 and y by 1.6.
  proj_(0, 0) = n / lens.field;
  proj_(1, 1) = aspect * n / lens.field;
  proj_(2, 2) = n / (n - f);
  proj_(3, 2) = n * f / (f - n);
  proj_(2, 3) = 1;
  proj_(3, 3) = 0;
  // Must follow the projection, because SetCamera multiplies by proj_.
  SetCamera(house.camera->WorldMatrix());

  // Shares one GL texture among all faces and meshes that use the same texture object.
  std::map<const Direct3DRMTexture*, GLuint> textureNames;
  for (const auto& [frame, mesh] : house.meshes) {
    const MeshGeometry& g = mesh->Geometry();
    std::vector<Vertex> opaque, blended;
    Draw d;
    std::vector<Vec3> centres;
    for (const FaceData& f : g.faces) {
      if (f.Transparent()) {
        Triangles(g, f, blended);
        Vec3 c;
        for (const auto& k : f.corners) c = c + Vec3(g.vertices[k.vertex]);
        centres.push_back(c * (1.0 / double(f.corners.size())));
      } else {
        Triangles(g, f, opaque);
        d.material = f.material.get();
        if (f.texture) {
          auto [it, inserted] = textureNames.try_emplace(f.texture.get(), 0);
          if (inserted) {
            const TextureImage& img = f.texture->Image();
            glGenTextures(1, &it->second);
            glBindTexture(GL_TEXTURE_2D, it->second);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         img.pixels.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            textures_.push_back(it->second);
          }
          d.texture = it->second;
        }
      }
    }
    // Each transparent face is taken to give 6 vertices, as a quad does. With 120 opaque vertices
    // and two panes, the faces start at 120 and 126.
    d.opaque = GLsizei(opaque.size());
    for (size_t i = 0; i < centres.size(); ++i)
      transparent_.push_back({draws_.size(), GLint(opaque.size() + i * 6), centres[i]});
    opaque.insert(opaque.end(), blended.begin(), blended.end());
    d.model = frame->WorldMatrix();
    const Matrix4 nm = *d.model.NormalMatrix();
    // Copies the 3x3 part row by row. It is uploaded untransposed, keeping the same convention as
    // Mat4.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) d.normal[r * 3 + c] = float(nm(r, c));
    glGenVertexArrays(1, &d.vao);
    glBindVertexArray(d.vao);
    glGenBuffers(1, &d.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(opaque.size() * sizeof(Vertex)), opaque.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, p));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, n));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, t));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, c));
    draws_.push_back(d);
  }
  // The framebuffer bound at the start is still bound here, so this checks the offscreen target.
  valid_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

RawGl::~RawGl() {
  // Deletion needs the context current, and it is skipped when there is no context.
  if (!context_ || !context_->MakeCurrent()) return;
  for (const Draw& d : draws_) {
    glDeleteBuffers(1, &d.vbo);
    glDeleteVertexArrays(1, &d.vao);
  }
  glDeleteTextures(GLsizei(textures_.size()), textures_.data());
  glDeleteSamplers(1, &sampler_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteProgram(program_);
}

void RawGl::Frame(std::vector<uint32_t>& pixels) {
  context_->MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  glClearColor(background_[0], background_[1], background_[2], 1);
  // Clearing to 0, the far end of reversed depth, lets anything drawn pass GEQUAL.
  glClearDepth(0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
  glEnable(GL_CULL_FACE);
  // Clockwise triangles face the viewer, so counter-clockwise ones are culled.
  glFrontFace(GL_CW);
  glUseProgram(program_);
  const auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
  // Being static, these locations are looked up on the first Frame call only and are then reused.
  static const GLint model = at("model"), viewProj = at("viewProj"), normalMatrix = at("normalMatrix"),
                     ambientLight = at("ambientLight"), lightDir = at("lightDir"), lightColor = at("lightColor"),
                     eye = at("eye"), emissive = at("emissive"), specular = at("specular"),
                     ambientRefl = at("ambientRefl"), hasAmbient = at("hasAmbient"), power = at("power"),
                     textured = at("textured"), tex = at("tex");
  const auto vec3 = [](GLint loc, const Vec3& v) { glUniform3f(loc, float(v.x), float(v.y), float(v.z)); };
  Mat4(viewProj, viewProj_);
  vec3(ambientLight, ambient_);
  vec3(lightDir, lightDir_);
  vec3(lightColor, lightColor_);
  vec3(eye, eye_);
  glUniform1i(tex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sampler_);
  // A draw with no material gets zero emissive, specular and ambient reflectance, uses the vertex
  // colour as ambient, and gets power 1.
  const auto use = [&](const Draw& d) {
    Mat4(model, d.model);
    glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, d.normal);
    const Direct3DRMMaterial* m = d.material;
    vec3(emissive, m ? m->Emissive() : Vec3{});
    vec3(specular, m ? m->Specular() : Vec3{});
    vec3(ambientRefl, m ? m->Ambient() : Vec3{});
    glUniform1i(hasAmbient, m && m->HasAmbient());
    glUniform1f(power, m ? m->GetPower() : 1.0f);
    glUniform1i(textured, d.texture != 0);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glBindVertexArray(d.vao);
  };
  for (const Draw& d : draws_) {
    // Meshes that hold only panes have no opaque range, but their transparent faces are still
    // drawn below.
    if (d.opaque == 0) continue;
    use(d);
    glDrawArrays(GL_TRIANGLES, 0, d.opaque);
  }
  std::vector<std::pair<double, const Transparent*>> order;
  for (const Transparent& t : transparent_)
    order.push_back({view_.TransformPoint(draws_[t.draw].model.TransformPoint(t.centre)).z, &t});
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Keeps depth testing against the opaque scene, but stops a nearer pane's depth from hiding a
  // farther pane drawn after it.
  glDepthMask(GL_FALSE);
  for (const auto& [depth, t] : order) {
    use(draws_[t->draw]);
    // Panes are drawn without their mesh's texture.
    glUniform1i(textured, 0);
    glDrawArrays(GL_TRIANGLES, t->first, 6);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  pixels.resize(size_t(width_) * height_);
  // The packed type gives each pixel as 0xAARRGGBB in a uint32, with rows starting at the bottom.
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
}

// view_ is the inverse of the camera's world matrix, and eye_ feeds the shader's specular term.
void RawGl::SetCamera(const Matrix4& camera) {
  view_ = *camera.Inverse();
  eye_ = camera.Origin();
  viewProj_ = view_ * proj_;
}

}  // namespace bench
