// The software renderer made ready on a thread of its own while the program
// starts: the driver loaded, the context made and a small scene drawn with
// the settings the 3D view uses, so that the driver's shaders are compiled
// before the first view is drawn. The first software device takes it over.
#pragma once

#include <memory>

#include "platform/rm/GlRenderer.h"

namespace rm {

// What the caller adds to the preparation, each run on its thread.
struct PreparationHooks {
  void (*first)() = nullptr;          // before anything else
  void (*loadingDriver)() = nullptr;  // just before the software driver is loaded
  void (*driverLoaded)() = nullptr;   // once it is loaded and its context made, or that failed
  // At the end of each step: "driver" (loaded, context made), "compiled"
  // (the sample drawn: the shaders compiled or read from the driver's
  // cache) and "prepared" (the framebuffer made, ready to be taken).
  void (*step)(const char* name) = nullptr;
};

// Starts the preparation (once per process, until reset). Nothing is
// prepared on a machine with a hardware device, where the person may choose
// that one.
void PrepareSoftwareRenderer(const PreparationHooks& hooks);
inline void PrepareSoftwareRenderer(void (*first)() = nullptr) { PrepareSoftwareRenderer(PreparationHooks{first}); }
// The size the first device will most likely have: the preparation makes
// its framebuffer that size (again at each later call), so that the thread
// that takes the renderer finds it made. Once ready, the preparation waits
// for these calls until the renderer is taken or dropped.
void PreferPreparedSize(int width, int height);
// The prepared renderer with a framebuffer of this size, after waiting for
// the preparation to end; nullptr when none was started, it failed or it
// was taken already.
std::unique_ptr<GlRenderer> TakePreparedRenderer(int width, int height);
// Whether a preparation was started and nobody took or dropped it yet.
bool PreparedRendererPending();
// Asks the preparation to end as soon as it can with a framebuffer of this
// size, without waiting for it: a device that takes the renderer at its
// first frame finds it ready sooner.
void WantPreparedRenderer(int width, int height);
// Waits for a preparation still running and frees what nobody took (before
// the process ends, while the driver is still there).
void DropPreparedRenderer();
// Tests: drops what a preparation made and lets the next call start anew.
void ResetPreparedRendererForTests();

}  // namespace rm
