#include "platform/startup/Startup.h"

#include <dirent.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mman.h>

#include "platform/fs/Folders.h"
#include "platform/gdi/PixelMemory.h"
#include "platform/present/Backend.h"
#include "platform/present/StartupTrace.h"
#include "platform/rm/PreparedRenderer.h"
#include "platform/shell/Process.h"
#include "platform/startup/DriverCompiler.h"
#include "platform/startup/DriverPages.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"

#if defined(__x86_64__) || defined(__aarch64__)
// The dynamic loader's entry to a module's thread-local block, which no
// header declares; on these machines its argument is the module's id and
// an offset into the block.
struct TlsIndex {
  unsigned long module;
  unsigned long offset;
};
extern "C" void* __tls_get_addr(TlsIndex*);
#endif

namespace startup {

namespace {

Done& State() {
  static Done done;
  return done;
}

bool Plain() {
  const char* v = std::getenv(kSwitch);
  return v && std::strcmp(v, kPlain) == 0;
}

// Makes this thread's block of every loaded library's thread-local
// variables now (the first access otherwise does, under the loader's lock).
bool MakeThreadStorage() {
#if defined(__x86_64__) || defined(__aarch64__)
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_tls_modid != 0 && info->dlpi_tls_data == nullptr) {
          TlsIndex index{info->dlpi_tls_modid, 0};
          __tls_get_addr(&index);
        }
        return 0;
      },
      nullptr);
  return true;
#else
  return false;
#endif
}

// Whether the machine has a render node: graphics hardware a driver may use.
bool RenderNodePresent() {
  DIR* dir = ::opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (const dirent* e = ::readdir(dir))
    if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
  ::closedir(dir);
  return found;
}

bool ForceSoftwareGl() {
  if (std::getenv("LIBGL_ALWAYS_SOFTWARE") || RenderNodePresent()) return false;
  winshell::SetForThisProcessOnly("LIBGL_ALWAYS_SOFTWARE", "1");
  return true;
}

// A first touch of fresh memory costs a page fault per 4 KB page, and the
// driver's first compiles and the framebuffer take some 20 MB of it on the
// preparation's thread, the window's surfaces below a megabyte and the
// project some MB on the main thread: room on the calling thread's heap,
// marked for huge pages, costs a few faults instead. Its effects on the
// whole process are in the header.
void GiveHeapRoom(size_t bytes) {
  constexpr size_t kHugePage = size_t{2} << 20;
  // Freed, a block mapped apart raises the thresholds to its size.
  void* volatile apart = std::malloc(bytes + kHugePage);
  std::free(apart);
  void* volatile room = std::malloc(bytes);
  if (!room) return;
  const auto from = (reinterpret_cast<uintptr_t>(room) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  const auto to = (reinterpret_cast<uintptr_t>(room) + bytes) & ~uintptr_t{kHugePage - 1};
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(room);
}

void GivePreparationHeapRoom() { GiveHeapRoom(size_t{24} << 20); }

// Waits for the threads a start began (each ends at once when asked).
// Runs again harmlessly.
void JoinThreads() {
  Done& done = State();
  if (done.preparation) rm::DropPreparedRenderer();
  done.driverPagesMade += EndDriverPages();
  if (done.pixelThread) gdi::PixelReserve::Stop();
}

void StartPreparation() {
  Done& done = State();
  if (done.preparation) return;
  done.preparation = true;
  rm::PreparationHooks hooks;
  hooks.first = &GivePreparationHeapRoom;
  // The watcher first: it makes the compiler library's pages as it is mapped.
  hooks.loadingDriver = [] {
    WatchDriverPages();
    State().compilerAhead = LoadDriverCompilerAhead();
  };
  hooks.driverLoaded = &DriverPagesLoaded;
  hooks.step = [](const char* name) { present::StartupTrace(name); };
  rm::PrepareSoftwareRenderer(hooks);
}

// The web engine's processes take the environment as they start: their
// media library keeps its registry in the program's cache folder, not the
// user's shared one (the engine's start makes the folder).
bool KeepEngineRegistry() {
  if (std::getenv(kEngineRegistry)) return false;
  const std::filesystem::path cache = winfs::CacheFolder();
  if (cache.empty()) return false;
  winshell::SetForThisProcessOnly(kEngineRegistry, (cache / "engine" / "media-registry.bin").c_str());
  return true;
}

}  // namespace

void BeforeThreads(const std::function<void()>& loadAhead) {
  Done& done = State();
  done = Done{};
  // A way out through exit() without End() (X's client library ends the
  // process so when the display goes away) joins them too, before the
  // static objects they may use are destroyed.
  [[maybe_unused]] static const bool joinAtExit = std::atexit(JoinThreads) == 0;
  done.plain = Plain();
  if (!done.plain) GiveHeapRoom(size_t{12} << 20);
  if (loadAhead) loadAhead();
  if (done.plain) return;
  done.threadStorage = MakeThreadStorage();
  done.composeCache = present::CacheComposeTable();
  done.engineRegistry = KeepEngineRegistry();
  present::KeepSessionBusFromLaunching(&done.busDisabled);
  done.softwareGl = ForceSoftwareGl();
  // Its thread is made before the renderer's preparation holds the loader.
  gdi::PixelReserve::Start();
  done.pixelThread = true;
  // The display backend's start forks nothing: the driver's load (the
  // longest step of a start) begins now, beside it.
  StartPreparation();
}

void BackendStarted(bool showsWindows) {
  Done& done = State();
  if (done.plain) return;
  present::OnDisplayLost(&JoinThreads);
  // The first paint's screen-sized surfaces: the main window's, the 3D
  // view's and, where windows are shown, the window's picture shared with
  // X, into which the frame is composed.
  const size_t screenBytes = size_t{4} * static_cast<size_t>(win::GetSystemMetrics(win::SM_CXSCREEN)) *
                             static_cast<size_t>(win::GetSystemMetrics(win::SM_CYSCREEN));
  gdi::PixelReserve::Fill(2, screenBytes);
  done.blocksOrdered = 2;
  if (showsWindows) {
    gdi::PixelReserve::Fill(1, screenBytes, gdi::PixelMemory::Shareable{});
    ++done.blocksOrdered;
    present::OnPicturesNotShared([] { gdi::PixelReserve::Drop(gdi::PixelMemory::Shareable{}); });
  }
}

void End() {
  JoinThreads();
  present::OnPicturesNotShared(nullptr);
  present::OnDisplayLost(nullptr);
}

const Done& WhatWasDone() { return State(); }

void ResetForTests() {
  End();
  rm::ResetPreparedRendererForTests();
  State() = Done{};
}

}  // namespace startup
