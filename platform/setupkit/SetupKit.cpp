#include "platform/setupkit/SetupKit.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <optional>

#include <string>
#include <vector>

#include "platform/automation/ClassRegistry.h"
#include "platform/fs/ElfNames.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Ansi.h"

namespace {

using namespace winreg;

bool SetText(const std::string& key, std::string_view name, const std::string& value) {
  HKEY k = 0;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, "", REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::string ansi = text::ToAnsi(value);
  const LONG rc = RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(ansi.c_str()),
                                static_cast<uint32_t>(ansi.size() + 1));
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

// DT_SONAME of an ELF64 library file; empty when it has none or is no such file.
std::string SharedObjectName(const std::string& path) {
  const auto names = winfs::ElfDynamicNames(path, DT_SONAME);
  return names.empty() ? std::string() : names.front();
}

// The library, or the one of the same name this process has loaded already
// (a second copy of a loaded library would duplicate its state).
void* LoadLibrary(const std::string& linuxPath) {
  const std::string soname = SharedObjectName(linuxPath);
  if (!soname.empty())
    if (void* loaded = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD)) return loaded;
  return ::dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool WriteClass(const automation::ClassEntry& c, const std::string& library) {
  bool ok = SetText(c.progId, "", c.progId);
  // A class without a class id names its library under its ProgID, so
  // that the uninstaller finds it.
  if (c.clsid.empty()) return SetText(c.progId + "\\InprocServer32", "", library) && ok;
  ok = SetText(c.progId + "\\CLSID", "", c.clsid) && ok;
  ok = SetText("CLSID\\" + c.clsid, "", c.progId) && ok;
  ok = SetText("CLSID\\" + c.clsid + "\\InprocServer32", "", library) && ok;
  ok = SetText("CLSID\\" + c.clsid + "\\ProgID", "", c.progId) && ok;
  return ok;
}

}  // namespace

extern "C" int16_t DLLSelfRegister(const char* path) {
  if (!path || !*path) return setupkit::kCannotLoad;
  const std::string winPath = text::FromAnsi(path);
  if (!winfs::FileExists(winPath)) return setupkit::kCannotLoad;
  const std::string linuxPath = winfs::Resolve(winPath).string();

  auto& registry = automation::ClassRegistry::instance();
  std::vector<automation::ClassEntry> brought;
  registry.setObserver([&](const automation::ClassEntry& c) { brought.push_back(c); });
  struct Reset {
    automation::ClassRegistry& r;
    ~Reset() { r.setObserver(nullptr); }
  } reset{registry};

  // The library stays loaded: its classes now belong to this process.
  void* lib = LoadLibrary(linuxPath);
  if (!lib) return setupkit::kCannotLoad;
  using Entry = long (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(lib, "DllRegisterServer"));
  if (!entry) return setupkit::kNoEntryPoint;
  if (entry() != 0) return setupkit::kRegistryWrite;

  bool ok = true;
  for (const auto& c : brought) ok = WriteClass(c, winPath) && ok;
  return ok ? setupkit::kOk : setupkit::kRegistryWrite;
}

extern "C" int16_t RegisterTLB(const char* path) {
  if (!path || !*path) return setupkit::kCannotLoad;
  const std::string winPath = text::FromAnsi(path);
  if (!winfs::FileExists(winPath)) return setupkit::kCannotLoad;
  const std::string name = winfs::Resolve(winPath).stem().string();
  return SetText("TypeLib\\" + name, "", winPath) ? setupkit::kOk : setupkit::kRegistryWrite;
}
