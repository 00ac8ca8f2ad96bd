// The floor of a start: the least a program must do to show the demo house's
// first frame on the software driver. It opens an X11 window of the 3D view's
// size, makes an OpenGL 3.3 core context with EGL on the software rasteriser
// (without a surface, as the renderer's) and replays the frame the program
// drew first (recorded by the renderer under KV_FRAME_DUMP, see
// platform/rm/FrameDump.h): the same lit program, vertex data, draw ranges,
// uniforms, state and textures with all their mipmap levels, into a
// framebuffer made as the renderer makes its own. Then it reads the frame
// back into shared memory and puts it on the window, as the program shows
// its frames, and writes "frame <ns of the steady clock>" to standard
// output, then ends.
// What stays a floor: the record holds the vertices and texture pixels
// ready to upload, so the floor reads one small file where the program reads
// the house, builds its meshes and decodes and halves its pictures (reading
// the record and the uploads are timed, as the program's equivalents are);
// the program's caption over the view's corner is not drawn; nothing runs
// beside the driver's load (the program prepares its renderer on a thread
// while its window comes up, the floor does one thing after another).
//   bench_startup_floor <frame record> [<picture.ppm>]
// With a picture file, the window's pixels as shown are written there too
// (after the frame mark), for comparing with the program's view.
#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rm/FrameDump.h"

namespace {

// The window's pixels as a binary PPM; false when they cannot be read or written.
bool WritePicture(Display* x, Window window, int width, int height, const char* path) {
  XImage* image = XGetImage(x, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return false;
  FILE* f = std::fopen(path, "wb");
  bool ok = f != nullptr;
  if (f) {
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y)
      for (int xx = 0; xx < width; ++xx) {
        const unsigned long p = XGetPixel(image, xx, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        ok = ok && std::fwrite(rgb, 1, 3, f) == 3;
      }
    ok = std::fclose(f) == 0 && ok;
  }
  XDestroyImage(image);
  return ok;
}

// An OpenGL 3.3 core context without a surface, as the renderer's; false when EGL refuses.
bool MakeContext(Display* x, EGLDisplay& display) {
  display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
    return false;
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count < 1) return false;
  const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
  return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// The frame read back and put on the window through shared memory.
bool Present(Display* x, Window window, int width, int height) {
  Visual* visual = DefaultVisual(x, DefaultScreen(x));
  GC gc = DefaultGC(x, DefaultScreen(x));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  XShmSegmentInfo shm{};
  XImage* image = XShmQueryExtension(x) ? XShmCreateImage(x, visual, 24, ZPixmap, nullptr, &shm, unsigned(width),
                                                          unsigned(height))
                                        : nullptr;
  if (image) shm.shmid = ::shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
  if (image && shm.shmid >= 0) {
    shm.shmaddr = image->data = static_cast<char*>(::shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    const bool attached = shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(x, &shm);
    ::shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    if (attached) {
      glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image->data);
      XShmPutImage(x, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height), False);
      XSync(x, False);
      XShmDetach(x, &shm);
      ::shmdt(shm.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      return true;
    }
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) ::shmdt(shm.shmaddr);
  }
  if (image) {
    image->data = nullptr;
    XDestroyImage(image);
  }
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  image = XCreateImage(x, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), unsigned(width),
                       unsigned(height), 32, 0);
  if (!image) return false;
  XPutImage(x, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
  image->data = nullptr;  // the vector's
  XDestroyImage(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_startup_floor <frame record> [<picture.ppm>]\n");
    return 2;
  }
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 1;
  rm::FrameRecord record;
  std::string why;
  if (!rm::ReadFrameRecord(argv[1], record, &why)) {
    std::fprintf(stderr, "bench_startup_floor: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  const int width = record.width, height = record.height;
  const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
  XMapWindow(x, window);
  XFlush(x);
  EGLDisplay display = EGL_NO_DISPLAY;
  if (!MakeContext(x, display)) return 1;
  {
    rm::FrameReplay replay;
    if (!replay.Draw(record)) return 1;
    // Read back (which waits for the driver) into shared memory and put on
    // the window, as the program shows its frame (plain XPutImage where the
    // server has no shared memory); drawn upside down in GL's rows, the rows
    // come top first.
    if (!Present(x, window, width, height)) return 1;
  }
  XSync(x, False);
  std::printf("frame %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                         std::chrono::steady_clock::now().time_since_epoch())
                                                         .count()));
  std::fflush(stdout);
  const bool pictured = argc < 3 || WritePicture(x, window, width, height, argv[2]);
  eglTerminate(display);
  XCloseDisplay(x);
  return pictured ? 0 : 1;
}
