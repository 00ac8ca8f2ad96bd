// Zeroed memory for the pixels of a surface. Blocks of a megabyte and more
// are mapped straight from the kernel on 2 MB boundaries and marked for huge
// pages, so that a window-sized surface costs a few page faults instead of
// one for every 4 KB page it is drawn on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi {

class PixelMemory {
 public:
  // Throws std::bad_alloc when the memory cannot be had.
  explicit PixelMemory(size_t size);
  // Memory that another process may map too: a memory file (fd()) mapped
  // shared, its pages made at once rather than one fault at a time.
  struct Shareable {};
  PixelMemory(size_t size, Shareable);
  ~PixelMemory();
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // The memory file of shareable memory, -1 for other memory; owned here.
  int fd() const { return fd_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes mapped at data_; 0 for a heap block
  int fd_ = -1;
};

}  // namespace gdi
