/*
 * Loads the control libraries and hosts their controls. LoadControlLibraries loads shared
 * libraries until the class registry knows each progId. PlaceControl creates a registered class by
 * progId, wraps it in an Extender with the optional property bag, and adds it to a container. The
 * Put and Call helpers forward late-bound calls through CarryOn. PlaceControl finds only classes
 * already in the registry, so the libraries are loaded before controls are placed.
 */
#include "shell/ControlHost.h"

#include <dlfcn.h>

#include <exception>
#include <filesystem>

#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Scale.h"

namespace zimview {

namespace {

// Does nothing if the class is already registered. Otherwise it tries the file next to the running
// executable, then next to the library holding this code (located by dladdr on
// LoadControlLibraries), and returns as soon as the progId is registered. If neither works, it
// falls back to dlopen by bare name, which uses the loader's search path.
void LoadBeside(const char* file, const char* progId) {
  auto& registry = automation::ClassRegistry::instance();
  if (registry.has(progId)) return;
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadControlLibraries), &self) && self.dli_fname) {
    std::error_code ec;
    // The error code keeps a missing /proc entry from throwing; own is then empty, and the
    // dir.empty() check skips its directory.
    const auto own = std::filesystem::canonical("/proc/self/exe", ec);
    for (const auto& dir : {own.parent_path(), std::filesystem::path(self.dli_fname).parent_path()}) {
      const auto beside = dir / file;
      if (!dir.empty() && std::filesystem::exists(beside, ec)) {
        dlopen(beside.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (registry.has(progId)) return;
      }
    }
  }
  dlopen(file, RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

void LoadControlLibraries() {
  LoadBeside("libkv_btns.so", kHooverButtonProgId);
  LoadBeside("libKEVOR_ZM.so", kKVPicMenueProgId);
}

forms::ExtenderRef PlaceControl(forms::Container& host, std::string_view progId, const std::string& name,
                                const RECT& pixels, const automation::PropertyBag* bag, bool visible) {
  // The cast also yields null when the created object is not a UserControl, so an unknown class
  // and a wrong kind of class both give null.
  auto uc = std::dynamic_pointer_cast<forms::UserControl>(automation::ClassRegistry::instance().create(progId));
  if (!uc) return nullptr;
  auto ext = std::make_shared<forms::Extender>(std::move(uc), bag);
  // Visibility is set before the control is added, so a control placed hidden does not appear when
  // Add runs.
  if (!visible) ext->SetVisible(false);
  ext->SetPixelRect(pixels);
  // Any standard exception thrown by Add becomes a null result instead of leaving the function.
  try {
    return host.Add(ext, name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void PutProp(const forms::ExtenderRef& c, std::string_view name, automation::Variant value) {
  if (c) CarryOn([&] { c->put(name, std::move(value)); });
}

void PutPropId(const forms::ExtenderRef& c, automation::DispId id, automation::Variant value) {
  if (c) CarryOn([&] { c->putId(id, std::move(value)); });
}

automation::Variant CallMethod(const forms::ExtenderRef& c, std::string_view name,
                               std::vector<automation::Variant> args) {
  automation::Variant result;
  // The result stays an empty Variant when c is null or the call fails inside CarryOn.
  if (c) CarryOn([&] { result = c->call(name, std::move(args)); });
  return result;
}

void CallMethodId(const forms::ExtenderRef& c, automation::DispId id, std::vector<automation::Variant> args) {
  if (c) CarryOn([&] { c->callId(id, std::move(args)); });
}

}  // namespace zimview
