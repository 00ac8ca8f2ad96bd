#include "platform/present/Backend.h"

#include <cstdlib>

#include "platform/present/Headless.h"
#include "platform/present/SdlBackend.h"

namespace present {

namespace {

std::shared_ptr<Backend>& Current() {
  static std::shared_ptr<Backend> b;
  return b;
}

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

Identity& TheIdentity() {
  static Identity identity;
  return identity;
}

}  // namespace

void SetIdentity(Identity identity) { TheIdentity() = std::move(identity); }

const Identity& CurrentIdentity() { return TheIdentity(); }

bool DisplayAvailable() { return !Set("KV_TEST") && (Set("DISPLAY") || Set("WAYLAND_DISPLAY")); }

std::shared_ptr<Backend> StartBackend(BackendKind kind, std::string* error) {
  StopBackend();
  std::shared_ptr<Backend> b;
  if (kind == BackendKind::Sdl || (kind == BackendKind::Auto && DisplayAvailable())) b = SdlBackend::Create(error);
  if (!b) b = std::make_shared<Headless>(kind == BackendKind::HeadlessLive);
  Current() = b;
  win::SetDisplay(b);
  return b;
}

void StopBackend() {
  if (!Current()) return;
  win::SetDisplay(nullptr);
  Current().reset();
}

}  // namespace present
