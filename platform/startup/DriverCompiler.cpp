#include "platform/startup/DriverCompiler.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_SANITIZER_RUNTIME 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SANITIZER_RUNTIME 1
#endif

namespace startup {

namespace {

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, void* into, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// The file offset of a virtual address inside one of the loaded segments.
std::optional<uint64_t> FileOffset(const std::vector<Elf64_Phdr>& segments, uint64_t address) {
  for (const Elf64_Phdr& ph : segments)
    if (ph.p_type == PT_LOAD && address >= ph.p_vaddr && address - ph.p_vaddr < ph.p_filesz)
      return ph.p_offset + (address - ph.p_vaddr);
  return std::nullopt;
}

// A NUL-terminated name of at most 255 bytes at `offset`.
std::string NameAt(int fd, uint64_t offset) {
  char buf[256] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, static_cast<off_t>(offset));
  if (n <= 0) return {};
  return std::string(buf, ::strnlen(buf, static_cast<size_t>(n)));
}

std::vector<std::string> NeededOf(int fd) {
  Elf64_Ehdr eh{};
  if (!ReadAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
      eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 256)
    return {};
  std::vector<Elf64_Phdr> segments(eh.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), eh.e_phoff)) return {};
  for (const Elf64_Phdr& ph : segments) {
    if (ph.p_type != PT_DYNAMIC) continue;
    const size_t count = std::min<uint64_t>(ph.p_filesz / sizeof(Elf64_Dyn), 4096);
    std::vector<Elf64_Dyn> entries(count);
    if (!ReadAt(fd, entries.data(), count * sizeof(Elf64_Dyn), ph.p_offset)) return {};
    std::optional<uint64_t> strings;
    for (const Elf64_Dyn& d : entries)
      if (d.d_tag == DT_STRTAB) strings = FileOffset(segments, d.d_un.d_ptr);
    if (!strings) return {};
    std::vector<std::string> needed;
    for (const Elf64_Dyn& d : entries) {
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_NEEDED) needed.push_back(NameAt(fd, *strings + d.d_un.d_val));
    }
    return needed;
  }
  return {};
}

}  // namespace

std::vector<std::string> NeededLibraries(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  auto needed = NeededOf(fd);
  ::close(fd);
  return needed;
}

std::string SoftwareDriverFile() {
  constexpr const char* kDriver = "swrast_dri.so";
  std::error_code ec;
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
