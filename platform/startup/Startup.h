// The program's start-up work. A start spends most of its time waiting for
// the kernel (fresh pages), the dynamic loader (the 3D driver) and the X
// server; this module has that work done ahead or beside the main thread.
// Every effect it has on the process is listed here, and all of them are
// off with KV_STARTUP=plain in the environment (for diagnosis: the program
// then starts as any program would, only slower).
//
// Before any other thread (`BeforeThreads`):
// - This thread's heap is given 12 MB of room (as the preparation's
//   thread's is, below): the window's many smaller surfaces, the project
//   and its pictures then cost a fault per 2 MB touched rather than per
//   4 KB (some 1,600 faults fewer a start; the resident memory a few MB
//   more, the huge pages' unused rest). As below, this raises the C
//   library's thresholds for the whole process: to 14 MB for blocks mapped
//   apart and 28 MB to trim, until the preparation raises them further.
// - Libraries the caller names are loaded, and this thread's block of every
//   loaded library's thread-local variables is made. The renderer's
//   preparation (below) holds the dynamic loader's locks while it loads the
//   driver; a load or a first use of such a variable here would wait for it.
// - Environment, for this process alone (the programs it starts get the
//   user's environment):
//   - XCOMPOSECACHE: the X library keeps the compose table it reads for
//     text input compiled in the program's cache folder (a private folder
//     "compose" made there: a cache on disk), so a later start maps it
//     instead of parsing the locale's table. Left alone when the user set
//     it.
//   - DBUS_SESSION_BUS_ADDRESS=disabled: (an address no bus library can
//     reach) when the environment names no session bus and the user has
//     none, so that no library loaded later (the web engine's) forks a bus
//     launcher while other threads hold locks.
//   - LIBGL_ALWAYS_SOFTWARE=1: on a machine without a render node (no
//     graphics hardware to use), so that Mesa's surfaceless platform, the
//     software renderer's fallback where Mesa offers no software device,
//     takes its software rasteriser. Left alone when the user set it.
// - A thread that makes pixel memory ahead (`gdi::PixelReserve`): it maps
//   and touches blocks for the first paint's screen-sized surfaces, marked
//   for huge pages, and one memory file for the window's picture shared
//   with X. It runs until `End`.
// - A thread that prepares the software 3D renderer
//   (`rm::PrepareSoftwareRenderer`), beside the display backend's start.
//   It ends once the first 3D
//   device takes the renderer, or at `End`. Nothing is prepared where a
//   hardware device is present. The software driver it loads starts
//   threads of its own (Mesa's rasteriser, one a core), which stay while
//   the process runs, as they would at the first 3D view.
//   Its steps' ends are milestones of the start trace ("driver", "compiled",
//   "prepared"; see rm::PreparationHooks).
//   Just before it loads the driver, it loads the driver's compiler
//   library (LLVM) with its own symbols first and out of the global scope
//   (RTLD_DEEPBIND | RTLD_LOCAL; see DriverCompiler.h), not where a
//   sanitizer's runtime is linked in.
//   While it loads the driver, a watcher thread makes the copy-on-write
//   pages of the large library the driver brings (the copies the loader's
//   relocation would fault in one by one; see DriverPages.h); it ends when
//   the driver is loaded.
//   On that thread, before the driver loads, the heap is given room:
//   - a block of 26 MB is allocated and freed, which raises the C library's
//     threshold for blocks mapped apart to 26 MB and its trim threshold to
//     52 MB, for every thread of the process until it ends (its rule for a
//     freed block mapped apart, larger than the threshold): blocks below
//     26 MB then come from the heaps, and a heap keeps up to 52 MB of free
//     memory at its top instead of handing it back;
//   - a 24 MB block of that thread's heap is marked for huge pages (advice
//     that stays on the heap's pages after the block is freed) for the
//     driver's compiles and the framebuffer.
// - GST_REGISTRY_1_0 (this process and the web engine's, which take the
//   environment as they start): the media library's registry kept in the
//   program's cache folder ("engine"), not the user's shared one; unless set.
// When the portal's web engine starts (its module calls
// `webengine::EngineView::Start` once, on first use; see EngineStart.cpp):
// - GDK limited to its X backend; GTK's font hinting set to "slight"
//   through GtkSettings (this process only, nothing children inherit); an
//   X error trap on GDK's own connection kept for the engine's life; the
//   program's X handlers put back after GTK's start replaced them (X errors
//   of GDK's connection passed on to GDK's).
// - A watcher process forked (`webengine::EngineReaper`) that kills the
//   engine's processes once the program has ended, however it ended.
// - Input methods of the desktop are off for the engine's views (a property
//   of each view, not of the process).
// After the display backend started (`BackendStarted`): blocks for the
// screen's size are ordered from the pixel thread (the window's shared
// picture only where the backend shows windows). Should the backend not
// share pictures after all (no MIT-SHM with memory files, a remote server,
// Wayland), the shareable block is unmapped as soon as it says so.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace startup {

// The environment variable of the switch, and its value that turns every
// effect off.
inline constexpr const char* kSwitch = "KV_STARTUP";
inline constexpr const char* kPlain = "plain";
// Where the web engine's media library keeps its registry.
inline constexpr const char* kEngineRegistry = "GST_REGISTRY_1_0";

// Whether the switch is on now (for modules with start-up effects of their
// own, such as the portal's engine when it is first used).
inline bool PlainStart() {
  const char* v = std::getenv(kSwitch);
  return v && std::string_view(v) == kPlain;
}

// What a start did (for tests).
struct Done {
  bool plain = false;          // the switch was on
  bool threadStorage = false;  // this thread's thread-local blocks made
  bool composeCache = false;   // XCOMPOSECACHE set
  bool engineRegistry = false; // GST_REGISTRY_1_0 set
  bool busDisabled = false;    // DBUS_SESSION_BUS_ADDRESS set
  bool softwareGl = false;     // LIBGL_ALWAYS_SOFTWARE set
  bool pixelThread = false;    // the pixel reserve's thread started
  bool preparation = false;    // the renderer's preparation started
  bool compilerAhead = false;  // the driver's compiler library loaded ahead (known once the driver is)
  int blocksOrdered = 0;       // pixel blocks ordered after the backend started
  size_t driverPagesMade = 0;  // bytes of the driver's data made ahead (known after End)
};

// Call first in main, while the process has one thread. `loadAhead` loads
// the libraries the program will load anyway (also with the switch on).
void BeforeThreads(const std::function<void()>& loadAhead = {});
// Call once the display backend has started; `showsWindows` for a backend
// that shows them on a display (not headless).
void BackendStarted(bool showsWindows);
// Call before the backend stops: waits for the threads above and frees
// what nobody took.
void End();

const Done& WhatWasDone();
// Tests: ends what a start began and forgets it, so the next start begins
// anew. The environment it set stays (it cannot be taken back while other
// threads may read it).
void ResetForTests();

}  // namespace startup
