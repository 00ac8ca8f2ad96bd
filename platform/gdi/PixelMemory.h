// Zeroed memory for the pixels of a surface. Blocks of a megabyte and more
// are mapped straight from the kernel on 2 MB boundaries and marked for huge
// pages, so that a window-sized surface costs a few page faults instead of
// one for every 4 KB page it is drawn on.
//
// The first touch of fresh memory is the kernel's zeroing of it: for a
// window-sized surface some milliseconds. A program that knows which large
// surfaces it is about to make can have blocks of that size made and touched
// ahead on a thread of their own (`PixelReserve`); a block of a fitting size
// (the same, or one huge page more) is then handed out already in place.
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
  // Whether the block came from the reserve.
  bool reserved() const { return reserved_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes mapped at data_; 0 for a heap block
  int fd_ = -1;
  bool reserved_ = false;
};

// Large pixel blocks made and touched ahead on a thread of its own.
namespace PixelReserve {

// Starts the thread, idle until `Fill`. Call it before threads that load
// libraries start: a thread made later waits for their loader locks.
void Start();
// Has `count` blocks for surfaces of `bytes` made ready (starts the thread
// when `Start` has not). Blocks of a megabyte and more only.
void Fill(int count, size_t bytes);
// The same for shareable memory (memory files).
void Fill(int count, size_t bytes, PixelMemory::Shareable);
// Unmaps the shareable blocks, ready or still coming, for a program that
// finds it cannot share them.
void Drop(PixelMemory::Shareable);
// Blocks not yet handed out (ready, being made or waiting).
int Left();
// Unmaps the blocks not handed out and ends the thread.
void Stop();

}  // namespace PixelReserve

}  // namespace gdi
