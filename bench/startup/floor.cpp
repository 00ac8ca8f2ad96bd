// The floor of a start: the least a program must do to show a lit, textured
// frame through the renderer's shaders on the software driver. It opens an
// X11 window, makes an OpenGL 3.3 core context with EGL on the software
// rasteriser, links the renderer's lit program, draws one textured, lit,
// mipmapped quad, presents it, waits for the driver to finish and writes
// "frame <ns of the steady clock>" to standard output, then ends.
//   bench_startup_floor
#include <EGL/egl.h>
#include <X11/Xlib.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/rm/GlProgram.h"

int main() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 1;
  const int width = 1024, height = 768;
  const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, width, height, 0, 0, 0);
  XMapWindow(x, window);
  XFlush(x);
  EGLDisplay display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) return 1;
  const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                                EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count < 1) return 1;
  const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
  EGLSurface surface = eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window), nullptr);
  if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
    return 1;

  rm::GlProgram program(true, 1);
  if (!program.Valid()) return 1;
  // One quad facing the viewer: position, normal, texture coordinates, colour.
  const float quad[] = {-0.8f, -0.8f, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0.8f, -0.8f, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1,
                        0.8f,  0.8f,  0, 0, 0, 1, 1, 0, 1, 1, 1, 1, -0.8f, 0.8f, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1};
  const unsigned short corners[] = {0, 1, 2, 0, 2, 3};
  GLuint vao = 0, buffers[2] = {}, texture = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  const int sizes[] = {3, 3, 2, 4}, offsets[] = {0, 3, 6, 8};
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                          reinterpret_cast<const void*>(offsets[i] * sizeof(float)));
  }
  // A 256 x 256 checker with its mipmaps made on the CPU, as the renderer's textures.
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  std::vector<unsigned> pixels(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int xx = 0; xx < 256; ++xx) pixels[y * 256 + xx] = ((xx / 32 + y / 32) & 1) ? 0xFF2060C0u : 0xFFE0E0E0u;
  for (int level = 0, side = 256; side >= 1; ++level, side /= 2) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < side / 2; ++y)
      for (int xx = 0; xx < side / 2; ++xx) pixels[y * (side / 2) + xx] = pixels[2 * y * side + 2 * xx];
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  program.Use();
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  glUniformMatrix4fv(program.model, 1, GL_FALSE, identity);
  glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, identity);
  glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, identity3);
  glUniform3f(program.ambientLight, 0.4f, 0.4f, 0.4f);
  glUniform3f(program.lightDir, 0, 0, -1);
  glUniform3f(program.lightColor, 0.6f, 0.6f, 0.6f);
  glUniform3f(program.eye, 0, 0, 2);
  glUniform1i(program.hasAmbient, 0);
  glUniform1f(program.power, 5);
  glUniform1i(program.textured, 1);
  glUniform1i(program.texture, 0);
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.2f, 0.2f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  eglSwapBuffers(display, surface);
  glFinish();
  XSync(x, False);
  std::printf("frame %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                         std::chrono::steady_clock::now().time_since_epoch())
                                                         .count()));
  std::fflush(stdout);
  eglTerminate(display);
  XCloseDisplay(x);
  return 0;
}
