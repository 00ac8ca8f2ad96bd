// The engine's start: GTK on the program's X display, its process-wide
// settings in one place, the web context and the page processes' sandbox.
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/fs/Folders.h"
#include "platform/shell/Process.h"
#include "platform/startup/Startup.h"
#include "platform/webengine/EngineContext.h"
#include "platform/webengine/EngineViewImpl.h"

namespace webengine {

EngineShared& Shared() {
  static EngineShared s;
  return s;
}

namespace {

// Whether bubblewrap can make its namespaces here: where the kernel or a
// container forbids them, a sandboxed page process would never start.
// Started as every child is (platform/shell), with a time limit.
bool SandboxCanStart() {
  const auto code = winshell::RunAndWait(
      "bwrap", {"--ro-bind", "/", "/", "--unshare-pid", "--proc", "/proc", "--dev", "/dev", "true"}, nullptr,
      {std::chrono::seconds(10), {}});
  return code == 0;
}

}  // namespace

// Everything the engine changes for the whole process, done once when it
// starts (the engine's module may be loaded late, so this is its start, not
// the program's); listed with the program's other start-up effects in
// platform/startup/Startup.h. With KV_STARTUP=plain none of it is done, and
// GTK starts as it would in any program.
// - Only GDK's X backend: the engine is drawn off screen through X
//   (XWayland on a Wayland desktop).
// - GTK's font hinting "slight" (GtkSettings, this process only): it keeps
//   glyph advances unrounded, as portal pages are written and checked for;
//   GTK's fallback without a desktop, medium, rounds each glyph to whole
//   pixels and rewraps lines. Only the engine draws with GTK.
// - The program's X handlers kept: a lost display ends the program as
//   before the engine came (X errors on GDK's own connection still reach
//   GDK's traps).
// - An X error trap on GDK's connection, pushed once for the engine's life:
//   the off-screen windows have no X window of their own, and X calls GTK
//   makes about them on input (pointer queries) fail harmlessly; untrapped,
//   GDK ends the program on such an error. Only GDK's own connection is
//   covered; the program's windows use another.
// Input methods of the desktop are turned off per view instead (characters
// reach the engine already composed by the program's own input).
namespace {

XErrorHandler& GdkErrors() {
  static XErrorHandler h = nullptr;
  return h;
}
XErrorHandler& ProgramErrors() {
  static XErrorHandler h = nullptr;
  return h;
}

// X errors on GDK's connection go to GDK (its traps), others to the
// program's own handler.
int SharedXErrors(Display* display, XErrorEvent* e) {
  GdkDisplay* gdk = gdk_display_get_default();
  const bool gdks = gdk && GDK_IS_X11_DISPLAY(gdk) && gdk_x11_display_get_xdisplay(gdk) == display;
  XErrorHandler to = gdks ? GdkErrors() : ProgramErrors();
  return to ? to(display, e) : 0;
}

}  // namespace

static void StartGtk(bool plain) {
  if (!plain) gdk_set_allowed_backends("x11");
  // GTK puts its own X handlers in place of the program's: the program's
  // come back, so that a lost display ends it with its own message.
  const XErrorHandler programErrors = XSetErrorHandler(nullptr);
  XSetErrorHandler(programErrors);
  const XIOErrorHandler programLoss = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(programLoss);
  if (!gtk_init_check(nullptr, nullptr)) return;
  if (plain) return;
  ProgramErrors() = programErrors;
  GdkErrors() = XSetErrorHandler(SharedXErrors);
  XSetIOErrorHandler(programLoss);
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) gdk_x11_display_error_trap_push(gdk_display_get_default());
  g_object_set(gtk_settings_get_default(), "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", nullptr);
}

bool EngineView::Start(std::string* why) {
  EngineShared& s = Shared();
  // A failure is not kept: a display may be there at the next call.
  if (s.started) {
    if (why) why->clear();
    return true;
  }
  s.failure.clear();
  if (!gdk_display_get_default()) StartGtk(startup::PlainStart());
  if (!gdk_display_get_default()) {
    s.failure = "no display for the web engine";
  } else if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    s.failure = "the web engine needs an X display";
  } else if (!AttachGlibPump()) {
    s.failure = "the web engine's main context is in use";
  } else {
    // The folder of the media library's registry the start put in the
    // program's cache folder (startup::kEngineRegistry).
    const std::filesystem::path own = winfs::CacheFolder() / "engine";
    if (const char* registry = std::getenv(startup::kEngineRegistry);
        registry && !winfs::CacheFolder().empty() && std::filesystem::path(registry).parent_path() == own)
      winfs::CreatePrivateFolder(own);
    s.context = MakeEngineContext(&s.failure);
    if (s.context) {
      webkit_web_context_set_cache_model(s.context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
      // Page processes in bubblewrap with a system call filter, before the
      // first of them starts; where bubblewrap cannot start, without it.
      s.sandboxed = SandboxCanStart();
      if (s.sandboxed)
        webkit_web_context_set_sandbox_enabled(s.context, TRUE);
      else
        std::fprintf(stderr, "portal: the page processes run without a sandbox (bubblewrap cannot start here)\n");
      s.started = true;
    }
  }
  if (why) *why = s.failure;
  return s.started;
}

bool EngineView::Sandboxed() { return Shared().sandboxed; }

void EngineView::SetUnresponsiveLimit(int milliseconds) { Shared().unresponsiveMs = milliseconds; }

void EngineView::SetObserverScript(const std::string& script) { Shared().observerScript = script; }

// How pages look where they leave it open, set to what portal pages are
// written and checked for: the faces the usual desktop browsers use for the
// generic families (fontconfig resolves Arial and Times New Roman to their
// metric twins) and Windows-1252 for pages that name no charset.
void SetPageLook(WebKitSettings* settings) {
  webkit_settings_set_default_font_family(settings, "Times New Roman");
  webkit_settings_set_serif_font_family(settings, "Times New Roman");
  webkit_settings_set_sans_serif_font_family(settings, "Arial");
  webkit_settings_set_monospace_font_family(settings, "Monospace");
  webkit_settings_set_default_charset(settings, "windows-1252");
}

}  // namespace webengine
