/*
 * Holds the process-wide presentation state: the current backend, the program identity and two
 * handlers, each in a function-local static. StartBackend stops any previous backend, tries X11
 * when asked or when Auto finds a display, and falls back to headless. It then installs the result
 * as the window system's display; StopBackend uninstalls it before dropping the reference. The
 * environment helpers set variables for this process only, not for the programs it starts.
 */
#include "platform/present/Backend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fs/Folders.h"
#include "platform/present/Headless.h"
#include "platform/present/X11Backend.h"
#include "platform/shell/Process.h"

namespace present {

namespace {

std::shared_ptr<Backend>& Current() {
  static std::shared_ptr<Backend> b;
  return b;
}

// True only when the variable exists and is not empty.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";

Identity& TheIdentity() {
  static Identity identity;
  return identity;
}

}  // namespace

void SetIdentity(Identity identity) { TheIdentity() = std::move(identity); }

const Identity& CurrentIdentity() { return TheIdentity(); }

// KV_TEST wins over DISPLAY, so tests stay headless.
bool DisplayAvailable() { return !Set("KV_TEST") && Set("DISPLAY"); }

std::shared_ptr<Backend> StartBackend(BackendKind kind, std::string* error) {
  StopBackend();
  std::shared_ptr<Backend> b;
  // X11 creation may give null, with the reason in error. The headless fallback below is live only
  // for HeadlessLive, so a failed X11 request gets a plain headless backend.
  if (kind == BackendKind::X11 || (kind == BackendKind::Auto && DisplayAvailable())) b = X11Backend::Create(error);
  if (!b) b = std::make_shared<Headless>(kind == BackendKind::HeadlessLive);
  Current() = b;
  win::SetDisplay(b);
  return b;
}

void StopBackend() {
  if (!Current()) return;
  // The display is uninstalled before this reference drops.
  win::SetDisplay(nullptr);
  Current().reset();
}

bool KeepSessionBusFromLaunching(bool* set) {
  if (set) *set = false;
  // When an address is set it is left as it is, and *set stays false. The result is false only
  // when the address asks for autolaunch.
  if (const char* bus = std::getenv(kSessionBus)) return std::string_view(bus).find("autolaunch:") == std::string_view::npos;
  // The user's bus, which the bus library takes when no address is set.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    struct stat st {};
    // Only a socket owned by this user counts as the user's bus.
    if (::stat((std::string(run) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
      return true;
  }
  // An address of a kind the bus library does not know: it gives up at once.
  winshell::SetForThisProcessOnly(kSessionBus, "disabled:");
  if (set) *set = true;
  // Reports whether the variable is now visible in this process.
  return std::getenv(kSessionBus) != nullptr;
}

bool CacheComposeTable() {
  // A folder the user chose is left alone, so nothing is set and the result is false.
  if (Set("XCOMPOSECACHE")) return false;
  const std::filesystem::path cache = winfs::CacheFolder();
  if (cache.empty()) return false;
  const std::filesystem::path dir = cache / "compose";
  if (!winfs::CreatePrivateFolder(dir)) return false;
  winshell::SetForThisProcessOnly("XCOMPOSECACHE", dir.c_str());
  return true;
}

namespace {
std::function<void()>& NotSharedHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void OnPicturesNotShared(std::function<void()> handler) { NotSharedHandler() = std::move(handler); }

void PicturesNotShared() {
  // The handler is cleared before it runs, so it fires at most once unless it registers itself
  // again.
  if (auto handler = std::exchange(NotSharedHandler(), nullptr)) handler();
}

namespace {
// Never destroyed: read while the process ends.
std::function<void()>& LostHandler() {
  // Allocated and never freed, so static destruction during exit cannot destroy it before
  // DisplayLost reads it.
  static auto* handler = new std::function<void()>;
  return *handler;
}
}  // namespace

void OnDisplayLost(std::function<void()> handler) { LostHandler() = std::move(handler); }

void DisplayLost() {
  if (auto handler = std::exchange(LostHandler(), nullptr)) handler();
  // Ends with status 1 even when no handler was set.
  std::exit(1);
}

}  // namespace present
