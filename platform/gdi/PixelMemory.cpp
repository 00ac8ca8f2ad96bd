#include "platform/gdi/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace gdi {

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kMapFrom = size_t{1} << 20;
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif

}  // namespace

PixelMemory::PixelMemory(size_t size) : size_(size) {
  if (size < kMapFrom) {
    data_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!data_) throw std::bad_alloc();
    return;
  }
  // Map one huge page more than needed and keep the aligned part.
  const size_t length = (size + kHuge - 1) / kHuge * kHuge;
  void* p = ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  if (aligned > start) ::munmap(p, aligned - start);
  if (const size_t tail = start + length + kHuge - (aligned + length)) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint: without it, small pages
  data_ = reinterpret_cast<uint8_t*>(aligned);
  mapped_ = length;
}

PixelMemory::PixelMemory(size_t size, Shareable) : size_(size) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t length = std::max<size_t>((size + page - 1) / page * page, page);
  fd_ = ::memfd_create("pixels", MFD_CLOEXEC);
  if (fd_ < 0) throw std::bad_alloc();
  void* p = ::ftruncate(fd_, static_cast<off_t>(length)) == 0
                ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                : MAP_FAILED;
  if (p == MAP_FAILED) {
    ::close(fd_);
    throw std::bad_alloc();
  }
  // One call instead of a fault for every page; an older kernel faults them in as drawn.
  ::madvise(p, length, MADV_POPULATE_WRITE);
  data_ = static_cast<uint8_t*>(p);
  mapped_ = length;
}

PixelMemory::~PixelMemory() {
  if (fd_ >= 0) ::close(fd_);
  if (mapped_)
    ::munmap(data_, mapped_);
  else
    std::free(data_);
}

}  // namespace gdi
