/*
 * Reads names out of a 64-bit little-endian ELF file's dynamic section. NamesOf checks the header,
 * reads the program headers, takes the first PT_DYNAMIC segment and finds its DT_STRTAB address.
 * FileOffset maps that address to a file offset through the PT_LOAD segments, and each entry with
 * the asked tag gives an offset into that table, read by NameAt. The caps of 256 headers and 4096
 * entries keep the memory bounded.
 */
#include "platform/fs/ElfNames.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace winfs {

namespace {

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, void* into, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    // An end of file before `size` bytes (n == 0) fails the read instead of looping.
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
  // At most 255 bytes are read; a longer name is cut there, and a short read near the end of the
  // file still works.
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, static_cast<off_t>(offset));
  if (n <= 0) return {};
  return std::string(buf, ::strnlen(buf, static_cast<size_t>(n)));
}

std::vector<std::string> NamesOf(int fd, int64_t tag) {
  Elf64_Ehdr eh{};
  if (!ReadAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
      eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 256)
    return {};
  std::vector<Elf64_Phdr> segments(eh.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), eh.e_phoff)) return {};
  for (const Elf64_Phdr& ph : segments) {
    if (ph.p_type != PT_DYNAMIC) continue;
    // A p_filesz of 160 gives 10 entries of 16 bytes.
    const size_t count = std::min<uint64_t>(ph.p_filesz / sizeof(Elf64_Dyn), 4096);
    std::vector<Elf64_Dyn> entries(count);
    if (!ReadAt(fd, entries.data(), count * sizeof(Elf64_Dyn), ph.p_offset)) return {};
    std::optional<uint64_t> strings;
    for (const Elf64_Dyn& d : entries)
      if (d.d_tag == DT_STRTAB) strings = FileOffset(segments, d.d_un.d_ptr);
    if (!strings) return {};
    std::vector<std::string> names;
    for (const Elf64_Dyn& d : entries) {
      if (d.d_tag == DT_NULL) break;
      // For these tags d_val is an offset into the string table.
      if (d.d_tag == tag) names.push_back(NameAt(fd, *strings + d.d_un.d_val));
    }
    // Only the first dynamic segment is used.
    return names;
  }
  return {};
}

}  // namespace

std::vector<std::string> ElfDynamicNames(const std::string& linuxPath, int64_t tag) {
  const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  auto names = NamesOf(fd, tag);
  ::close(fd);
  return names;
}

}  // namespace winfs
