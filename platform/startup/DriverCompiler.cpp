/*
 * Finds the software GL driver file, reads its needed libraries from its ELF dynamic section, and
 * opens the first whose name starts with libLLVM with its own symbols first, before the driver
 * loads it. Builds with a sanitizer runtime compile the preloading out.
 */
#include "platform/startup/DriverCompiler.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/fs/ElfNames.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_SANITIZER_RUNTIME 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SANITIZER_RUNTIME 1
#endif

namespace startup {

std::vector<std::string> NeededLibraries(const std::string& path) {
  return winfs::ElfDynamicNames(path, DT_NEEDED);
}

std::string SoftwareDriverFile() {
  constexpr const char* kDriver = "swrast_dri.so";
  std::error_code ec;
  // A set LIBGL_DRIVERS_PATH is the only place looked in: when no folder in it holds the driver,
  // the result is empty rather than falling back.
  if (const char* dirs = std::getenv("LIBGL_DRIVERS_PATH"); dirs && *dirs) {
    for (std::string_view rest = dirs; !rest.empty();) {
      const size_t colon = rest.find(':');
      const std::filesystem::path file = std::filesystem::path(rest.substr(0, colon)) / kDriver;
      if (std::filesystem::is_regular_file(file, ec)) return file.string();
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return {};
  }
  Dl_info egl{};
  // The EGL library is found through a symbol it exports, and its real folder, links resolved,
  // holds the dri folder.
  void* probe = ::dlsym(RTLD_DEFAULT, "eglGetProcAddress");
  if (!probe || !::dladdr(probe, &egl) || !egl.dli_fname) return {};
  const auto folder = std::filesystem::canonical(egl.dli_fname, ec).parent_path();
  const std::filesystem::path file = folder / "dri" / kDriver;
  return !ec && std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

bool LoadDriverCompilerAhead() {
#ifdef KV_SANITIZER_RUNTIME
  return false;
#else
  const std::string driver = SoftwareDriverFile();
  if (driver.empty()) return false;
  for (const std::string& name : NeededLibraries(driver))
    if (name.rfind("libLLVM", 0) == 0) return ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND) != nullptr;
  return false;
#endif
}

}  // namespace startup
