// Zimview: the main program. Its command line is one optional project
// reference (a file or an address), as the desktop, a web page or a
// shortcut hands it over.
//
// For checks without a person (no command-line switches, so that any text
// stays a project reference): KV_BACKEND=x11|headless chooses the display;
// KV_SCREENSHOT=FILE runs KV_SCREENSHOT_FRAMES passes of the loop (default
// 60), writes the window as shown to FILE (BMP) and ends. Without a display
// nobody can answer a question: a headless check closes it unanswered.
// KV_STARTUP_TRACE=FD (bench/startup): once the window shows the project of
// the command line, writes the milestone "frame" to FD and ends (a start
// that shows no project writes no "frame" and ends with 1), or, with
// KV_STARTUP_TRACE_STAY=1 (bench/walk's screen count), writes "view" with
// the 3D view's screen rectangle and runs on. KV_STARTUP=plain turns the
// start-up work off (platform/startup lists it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/desktop/ProjectAssociation.h"
#include "platform/automation/Dispatch.h"
#include "platform/present/Backend.h"
#include "platform/present/Screenshot.h"
#include "platform/present/X11Backend.h"
#include "platform/present/StartupTrace.h"
#include "platform/shell/Termination.h"
#include "platform/startup/Startup.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "shell/ControlHost.h"
#include "shell/frmMain.h"
#include "shell/modMain.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int Screenshot(present::Backend& backend, zimview::frmMain& form, const std::string& file) {
  int frames = 60;
  if (const std::string f = Env("KV_SCREENSHOT_FRAMES"); !f.empty()) frames = std::clamp(std::atoi(f.c_str()), 1, 100000);
  for (int i = 0; i < frames && form.IsLoaded(); ++i) {
    win::DoEvents();
    win::WaitForWork(win::Now() + std::chrono::milliseconds(16));
  }
  if (!form.IsLoaded()) {
    std::fprintf(stderr, "Zimview: the window closed before the screenshot\n");
    return 1;
  }
  win::DoEvents();
  if (auto* x11 = dynamic_cast<present::X11Backend*>(&backend)) x11->flush();
  const auto pixels = backend.shownPixels(form.hWnd());
  if (!pixels || !present::SaveBmp(*pixels, file)) {
    std::fprintf(stderr, "Zimview: cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("Zimview: %s backend, %dx%d written to %s\n", backend.name(), pixels->Width(), pixels->Height(),
              file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  present::StartupTrace("main");
  startup::BeforeThreads([] {
    zimview::LoadControlLibraries();
    // Before the renderer's preparation holds the loader's lock.
    automation::MakeThreadEventState();
    present::StartupTrace("libraries");
  });
  const std::string screenshot = Env("KV_SCREENSHOT");
  const std::string kind = Env("KV_BACKEND");
  const auto wanted = kind == "x11"        ? present::BackendKind::X11
                      : kind == "headless" ? present::BackendKind::Headless
                                           : present::BackendKind::Auto;
  present::SetIdentity({"KEVOR 3D-Zimmerix", kevor::kProductWindowClass, 48, kevor::ProductIconPixels(48)});
  std::string error;
  auto backend = present::StartBackend(wanted, &error);
  present::StartupTrace("backend");
  const bool shown = std::string(backend->name()) == "x11";
  startup::BackendStarted(shown);
  if (!shown && (screenshot.empty() || wanted == present::BackendKind::X11)) {
    std::fprintf(stderr, "Zimview: no display%s%s (set DISPLAY)\n", error.empty() ? "" : ": ",
                 error.c_str());
    startup::End();
    present::StopBackend();
    return 1;
  }
  // SIGTERM ends the program as a quit does, even during a transfer or a dialog.
  shellapi::QuitOnTermination();
  if (!shown)
    win::SetUnexpectedModalHandler([](const std::string& what) {
      std::fprintf(stderr, "Zimview: %s closed unanswered (no display)\n", what.c_str());
    });
  zimview::MainOptions options;
  options.commandLine = zimview::CommandLineOf(argc, argv);
  auto form = zimview::Main(options);
  int rc = 0;
  if (form && form->IsLoaded()) {
    if (present::StartupTraceOn() && !form->ProjectOpen()) {
      // Nothing for the trace to time: the window shows no project.
      std::fprintf(stderr, "Zimview: no project shown, no frame to trace\n");
      rc = 1;
    } else if (present::StartupTraceOn()) {
      win::DoEvents();
      if (auto* x11 = dynamic_cast<present::X11Backend*>(&*backend)) x11->flush();
      present::StartupTrace("frame");
      if (Env("KV_STARTUP_TRACE_STAY") == "1") {
        // Where the 3D view is on the screen: "left top width height".
        win::RECT r{};
        if (form->KV3D && win::GetWindowRect(form->KV3D->hWnd(), &r))
          present::StartupTrace("view", std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                                            std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
        rc = win::RunMessageLoop();
      }
    } else {
      rc = screenshot.empty() ? win::RunMessageLoop() : Screenshot(*backend, *form, screenshot);
    }
    if (form->IsLoaded()) form->Unload();
    win::DoEvents();
  }
  form.reset();
  zimview::EndInstance();
  startup::End();
  present::StopBackend();
  return rc;
}
