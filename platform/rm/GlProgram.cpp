/*
 * Builds one linked shader program from vertex shader text prefixed with a version line and LIT
 * and LIGHTS defines, plus a fixed fragment shader, and looks up its uniform locations. On any
 * compile or link failure program_ stays 0 and every location stays -1, which Valid reports. The
 * shader objects are deleted once linking is done either way; the destructor deletes the program.
 */
#include "platform/rm/GlProgram.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <string>

namespace rm {

namespace {

// Matrices arrive row-major from row-vector maths, which GLSL reads as their
// transposes: M^T * p is the row-vector p * M.
// Zero vectors stay zero when scaled by inversesqrt of a clamped length, so
// a zero normal gets no diffuse light, without a branch.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uAmbientLight;
uniform vec3 uLightDir[LIGHTS + 1];
uniform vec3 uLightColor[LIGHTS + 1];
uniform vec3 uEye;
uniform vec3 uEmissive;
uniform vec3 uSpecular;
uniform vec3 uAmbientRefl;
uniform bool uHasAmbient;
uniform float uPower;
out vec4 vColor;
out vec2 vUv;
vec3 Unit(vec3 v) { return v * inversesqrt(max(dot(v, v), 1e-30)); }
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  vUv = aUv;
#if LIT
  vec3 n = Unit(uNormalMatrix * aNormal);
  vec3 v = Unit(uEye - world.xyz);
  vec3 diffuse = vec3(0.0);
  vec3 highlight = vec3(0.0);
  for (int i = 0; i < LIGHTS; ++i) {
    vec3 l = -uLightDir[i];
    float ndl = dot(n, l);
    if (ndl > 0.0) {
      diffuse += ndl * uLightColor[i];
      highlight += pow(max(dot(n, Unit(l + v)), 0.0), max(uPower, 1e-6)) * uLightColor[i];
    }
  }
  vec3 ambientRefl = uHasAmbient ? uAmbientRefl : aColor.rgb;
  vec3 c = uEmissive + ambientRefl * uAmbientLight + aColor.rgb * diffuse + uSpecular * highlight;
  vColor = vec4(clamp(c, 0.0, 1.0), aColor.a);
#else
  vColor = aColor;
#endif
}
)";

// Multiplies the interpolated vertex colour by the texel only when uTextured is set; this text
// carries its own version line, while the vertex shader gets it prepended together with the
// defines.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = uTextured ? vColor * texture(uTexture, vUv) : vColor;
}
)";

// Returns 0 on a failed compile, having deleted the shader; the info log is not read.
GLuint Compile(GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(bool lit, int lights) {
  // The version directive must come before the defines; std::to_string of a bool gives "1" or "0",
  // so lit with 3 lights yields "#define LIT 1" and "#define LIGHTS 3". The shader sizes its
  // arrays LIGHTS + 1 so they are not empty with 0 lights.
  const GLuint vs = Compile(GL_VERTEX_SHADER, "#version 330 core\n#define LIT " + std::to_string(lit) +
                                                  "\n#define LIGHTS " + std::to_string(lights) + "\n" +
                                                  kVertexShader);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (vs && fs) {
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok)
      program_ = p;
    else
      glDeleteProgram(p);
  }
  // Shaders still attached to a program are only flagged for deletion and go with the program.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  // Without a program every location stays -1, and glUniform calls on -1 are ignored by GL.
  if (!program_) return;
  const auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
  model = at("uModel");
  viewProj = at("uViewProj");
  normalMatrix = at("uNormalMatrix");
  ambientLight = at("uAmbientLight");
  // Array uniforms are looked up by their base name, so glUniform3fv on these writes from element
  // 0; uniforms the compiler drops, such as the lighting ones when LIT is 0, give -1.
  lightDir = at("uLightDir");
  lightColor = at("uLightColor");
  eye = at("uEye");
  emissive = at("uEmissive");
  specular = at("uSpecular");
  ambientRefl = at("uAmbientRefl");
  hasAmbient = at("uHasAmbient");
  power = at("uPower");
  textured = at("uTextured");
  texture = at("uTexture");
}

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

void GlProgram::Use() const { glUseProgram(program_); }

}  // namespace rm
