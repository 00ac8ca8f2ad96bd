/*
 * Creates OpenGL 3.3 core contexts through EGL without any window surface. The EGL devices are
 * listed once per process and split into the first software (Mesa) device and the first other one.
 * OpenSoftware tries the software device and then Mesa's surfaceless display; OpenHardware uses
 * the other device. OnDisplay builds the context, makes it current, and reads the renderer string
 * and whether clip control exists.
 */
#include "platform/rm/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

namespace rm {

namespace {

// Matches whole space-separated tokens. Looking for EGL_EXT_device_base in "EGL_EXT_device_base_x
// EGL_EXT_device_base" passes over the first hit, which runs on into '_', and accepts the second.
bool HasExtension(const char* list, std::string_view name) {
  if (!list) return false;
  std::string_view all(list);
  size_t pos = 0;
  while ((pos = all.find(name, pos)) != std::string_view::npos) {
    const size_t end = pos + name.size();
    if ((pos == 0 || all[pos - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
    pos = end;
  }
  return false;
}

template <class F>
F Proc(const char* name) {
  return reinterpret_cast<F>(eglGetProcAddress(name));
}

struct Devices {
  EGLDeviceEXT software = EGL_NO_DEVICE_EXT;
  EGLDeviceEXT hardware = EGL_NO_DEVICE_EXT;
};

const Devices& EglDevices() {
  // A function-local static, so the listing happens once even when threads race to it, and every
  // later caller sees the same two devices.
  static const Devices devices = [] {
    Devices d;
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_EXT_device_enumeration") && !HasExtension(client, "EGL_EXT_device_base")) return d;
    auto query = Proc<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
    auto queryString = Proc<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    if (!query || !queryString) return d;
    EGLint count = 0;
    // Two calls: the first only counts, and the second fills the list and may lower count, which
    // the loop then uses.
    if (!query(0, nullptr, &count) || count <= 0) return d;
    std::vector<EGLDeviceEXT> list(static_cast<size_t>(count));
    if (!query(count, list.data(), &count)) return d;
    for (EGLint i = 0; i < count; ++i) {
      const char* ext = queryString(list[i], EGL_EXTENSIONS);
      // Only the first device of each kind is kept; later ones are ignored.
      if (HasExtension(ext, "EGL_MESA_device_software")) {
        if (d.software == EGL_NO_DEVICE_EXT) d.software = list[i];
      } else if (d.hardware == EGL_NO_DEVICE_EXT) {
        d.hardware = list[i];
      }
    }
    return d;
  }();
  return devices;
}

EGLDisplay DeviceDisplay(EGLDeviceEXT device) {
  auto getDisplay = Proc<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
  if (!getDisplay || device == EGL_NO_DEVICE_EXT) return EGL_NO_DISPLAY;
  EGLDisplay display = getDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
  EGLint major, minor;
  // A display that fails to initialise is reported as EGL_NO_DISPLAY, which makes OnDisplay return
  // nullptr.
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
  return display;
}

// Without a software EGL device, Mesa's surfaceless platform: software
// where the environment forces it (the program's start sets that on a
// machine without graphics hardware, while it has one thread).
EGLDisplay SurfacelessDisplay() {
  static const EGLDisplay display = [] {
    auto getDisplay = Proc<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    if (!getDisplay) return EGL_NO_DISPLAY;
    EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major, minor;
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, &major, &minor)) d = EGL_NO_DISPLAY;
    return d;
  }();
  return display;
}

std::atomic<bool>& SoftwareDeviceHidden() {
  static std::atomic<bool> hidden{false};
  return hidden;
}

}  // namespace

EglContext::EglContext(void* display, void* context) : display_(display), context_(context) {}

EglContext::~EglContext() {
  Unbind();
  eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
}

std::unique_ptr<EglContext> EglContext::OnDisplay(void* displayHandle) {
  const EGLDisplay display = static_cast<EGLDisplay>(displayHandle);
  if (display == EGL_NO_DISPLAY) return nullptr;
  const char* ext = eglQueryString(display, EGL_EXTENSIONS);
  // No surface is ever made, so the display must allow a context to be current without one, and
  // the bound API must be desktop OpenGL, not ES.
  if (!HasExtension(ext, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
  EGLConfig config = EGL_NO_CONFIG_KHR;
  // Without no-config contexts a config is still needed; surface type 0 asks for one with no
  // surface kinds at all.
  if (!HasExtension(ext, "EGL_KHR_no_config_context")) {
    const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint n = 0;
    if (!eglChooseConfig(display, want, &config, 1, &n) || n < 1) return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return nullptr;
  std::unique_ptr<EglContext> ctx(new EglContext(display, context));
  // The GL queries below act on the current context, so it must be made current first. On failure
  // ctx is destroyed, and its EGL context with it.
  if (!ctx->MakeCurrent()) return nullptr;
  if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) ctx->renderer_ = renderer;
  GLint major = 0, minor = 0, count = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Clip control is core from 4.5; otherwise it may come as GL_ARB_clip_control, and the extension
  // scan stops once it is found.
  ctx->clipControl_ = major > 4 || (major == 4 && minor >= 5);
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count && !ctx->clipControl_; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && std::strcmp(name, "GL_ARB_clip_control") == 0) ctx->clipControl_ = true;
  }
  return ctx;
}

std::unique_ptr<EglContext> EglContext::OpenSoftware() {
  const Devices& d = EglDevices();
  if (d.software != EGL_NO_DEVICE_EXT && !SoftwareDeviceHidden()) {
    if (auto ctx = OnDisplay(DeviceDisplay(d.software))) return ctx;
  }
  return OnDisplay(SurfacelessDisplay());
}

void EglContext::HideSoftwareDeviceForTests(bool hidden) { SoftwareDeviceHidden() = hidden; }

std::unique_ptr<EglContext> EglContext::OpenHardware() {
  return OnDisplay(DeviceDisplay(EglDevices().hardware));
}

bool EglContext::HardwarePresent() {
  // On the first call the probe context is made current and then destroyed at once, which leaves
  // the calling thread with no current context.
  static const bool present = OpenHardware() != nullptr;
  return present;
}

bool EglContext::MakeCurrent() const {
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) return true;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void EglContext::Unbind() const {
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace rm
