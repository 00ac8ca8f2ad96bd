// gallery: shows the controls built so far in a real window.
//   gallery [--backend=auto|x11|headless] [--page N] [--screenshot FILE] [--frames N]
// --page N opens the window on page N (1 is the leftmost page button);
// --pages prints the number of pages and exits.
// With --screenshot it runs N passes of the loop (default 30, about half a
// second), writes the window as the backend shows it to FILE (BMP) and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/present/Backend.h"
#include "platform/present/Screenshot.h"
#include "platform/present/X11Backend.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/Gallery.h"

namespace {

using win32::HWND;

struct Options {
  present::BackendKind backend = present::BackendKind::Auto;
  std::string screenshot;
  int frames = 30;
  int page = 1;
  bool listPages = false;
};

bool Number(const char* text, long max, int* out) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!end || end == text || *end || n < 1 || n > max) return false;
  *out = static_cast<int>(n);
  return true;
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--backend=x11") o->backend = present::BackendKind::X11;
    else if (a == "--backend=headless") o->backend = present::BackendKind::Headless;
    else if (a == "--backend=auto") o->backend = present::BackendKind::Auto;
    else if (a == "--screenshot" && i + 1 < argc) o->screenshot = argv[++i];
    else if (a == "--pages") o->listPages = true;
    else if (a == "--frames" && i + 1 < argc) {
      if (!Number(argv[++i], 100000, &o->frames)) return false;
    } else if (a == "--page" && i + 1 < argc) {
      if (!Number(argv[++i], 1000, &o->page)) return false;
    } else {
      return false;
    }
  }
  return true;
}

int Screenshot(present::Backend& backend, HWND frame, const Options& o) {
  for (int i = 0; i < o.frames && win::IsWindow(frame); ++i) {
    win::DoEvents();
    win::WaitForWork(win::Now() + std::chrono::milliseconds(16));
  }
  if (!win::IsWindow(frame)) {
    std::fprintf(stderr, "gallery: the window closed before the screenshot\n");
    return 1;
  }
  win::DoEvents();
  if (auto* x11 = dynamic_cast<present::X11Backend*>(&backend)) x11->flush();
  const auto pixels = backend.shownPixels(frame);
  if (!pixels || !present::SaveBmp(*pixels, o.screenshot)) {
    std::fprintf(stderr, "gallery: cannot write %s\n", o.screenshot.c_str());
    return 1;
  }
  std::printf("gallery: %s backend, %dx%d written to %s\n", backend.name(), pixels->Width(), pixels->Height(),
              o.screenshot.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: gallery [--backend=auto|x11|headless] [--page N] [--screenshot FILE] [--frames N]\n"
                 "       gallery --pages\n");
    return 2;
  }
  if (o.listPages) {
    std::printf("%d\n", gallery::PageCount());
    return 0;
  }
  if (o.page > gallery::PageCount()) {
    std::fprintf(stderr, "gallery: there is no page %d (pages 1 to %d)\n", o.page, gallery::PageCount());
    return 2;
  }
  std::string error;
  auto backend = present::StartBackend(o.backend, &error);
  const bool shown = std::string(backend->name()) == "x11";
  if (o.backend == present::BackendKind::X11 && !shown) {
    std::fprintf(stderr, "gallery: no display: %s\n", error.c_str());
    return 1;
  }
  // Without a display and without a screenshot to take, nobody could see or
  // close the window: say so instead of running unseen.
  if (!shown && o.screenshot.empty()) {
    std::fprintf(stderr,
                 "gallery: no display (set DISPLAY, or run it under xvfb-run with "
                 "--screenshot FILE)\n");
    present::StopBackend();
    return 1;
  }
  if (!o.screenshot.empty()) win::SetModalResponder(nullptr);
  const win32::HWND frame = gallery::CreateGalleryWindow(o.page);
  if (!frame) {
    std::fprintf(stderr, "gallery: cannot create the window\n");
    return 1;
  }
  const int rc = o.screenshot.empty() ? win::RunMessageLoop() : Screenshot(*backend, frame, o);
  if (win::IsWindow(frame)) win::DestroyWindow(frame);
  present::StopBackend();
  return rc;
}
