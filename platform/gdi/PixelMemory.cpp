#include "platform/gdi/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace gdi {

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kMapFrom = size_t{1} << 20;
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif

size_t MappedLength(size_t size) { return (size + kHuge - 1) / kHuge * kHuge; }

size_t PageLength(size_t size) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return std::max<size_t>((size + page - 1) / page * page, page);
}

// `length` bytes of a memory file mapped shared, its pages made in one call
// (an older kernel faults them in as they are touched); nullptr when the
// memory cannot be had.
uint8_t* MapShared(size_t length, int* fd) {
  *fd = ::memfd_create("pixels", MFD_CLOEXEC);
  if (*fd < 0) return nullptr;
  void* p = ::ftruncate(*fd, static_cast<off_t>(length)) == 0
                ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, *fd, 0)
                : MAP_FAILED;
  if (p == MAP_FAILED) {
    ::close(*fd);
    *fd = -1;
    return nullptr;
  }
  ::madvise(p, length, MADV_POPULATE_WRITE);
  return static_cast<uint8_t*>(p);
}

// `length` bytes (a multiple of 2 MB) on a 2 MB boundary, marked for huge
// pages; nullptr when the memory cannot be had.
uint8_t* MapAligned(size_t length) {
  // Map one huge page more than needed and keep the aligned part.
  void* p = ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  if (aligned > start) ::munmap(p, aligned - start);
  if (const size_t tail = start + length + kHuge - (aligned + length)) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint: without it, small pages
  return reinterpret_cast<uint8_t*>(aligned);
}

// The kernel zeroes a page at its first write: one write a page does all of
// it now. Only for memory nobody else sees yet.
void Touch(uint8_t* data, size_t length) {
  const size_t page = static_cast<size_t>(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
  for (size_t at = 0; at < length; at += page) static_cast<volatile uint8_t*>(data)[at] = 0;
}

class Reserve {
 public:
  enum class State { Waiting, Making, Ready };
  struct Block {
    unsigned id;
    size_t length;
    bool shareable;
    State state;
    uint8_t* data;
    int fd;  // of a shareable block
  };

  static void Unmap(const Block& b) {
    if (b.data) ::munmap(b.data, b.length);
    if (b.fd >= 0) ::close(b.fd);
  }

  void start() {
    std::lock_guard lock(m_);
    startLocked();
  }

  void fill(int count, size_t bytes, bool shareable) {
    if (count <= 0 || bytes < kMapFrom) return;
    std::lock_guard lock(m_);
    if (shareable && dropShareable_) return;
    const size_t length = shareable ? PageLength(bytes) : MappedLength(bytes);
    for (int i = 0; i < count; ++i) blocks_.push_back({nextId_++, length, shareable, State::Waiting, nullptr, -1});
    startLocked();
    cv_.notify_all();
  }

  int left() {
    std::lock_guard lock(m_);
    return static_cast<int>(blocks_.size());
  }

  // A block of the kind made ready for `length` bytes (at most one huge
  // page more; its length in *mapped, a shareable one's memory file in *fd),
  // or nullptr when none is coming (the caller maps its own). One still being
  // made is waited for: it is ready sooner than a block the caller would
  // make itself.
  uint8_t* take(size_t length, bool shareable, size_t* mapped, int* fd) {
    std::unique_lock lock(m_);
    for (;;) {
      const auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) {
        return b.shareable == shareable && b.length >= length && b.length - length <= kHuge;
      });
      if (it == blocks_.end()) return nullptr;
      if (it->state == State::Ready) {
        uint8_t* data = it->data;
        *mapped = it->length;
        *fd = it->fd;
        blocks_.erase(it);
        return data;
      }
      const unsigned id = it->id;
      cv_.wait(lock, [&] {
        return std::none_of(blocks_.begin(), blocks_.end(),
                            [&](const Block& b) { return b.id == id && b.state != State::Ready; });
      });
    }
  }

  void stop() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
      cv_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(m_);
    for (const Block& b : blocks_) Unmap(b);
    blocks_.clear();
    stopping_ = false;
    dropShareable_ = false;
    cv_.notify_all();
  }

  // Unmaps the shareable blocks (one being made once it is) and makes no
  // more of them.
  void dropShareable() {
    std::unique_lock lock(m_);
    dropShareable_ = true;
    cv_.wait(lock, [&] {
      return std::none_of(blocks_.begin(), blocks_.end(),
                          [](const Block& b) { return b.shareable && b.state == State::Making; });
    });
    std::erase_if(blocks_, [](const Block& b) {
      if (!b.shareable) return false;
      Unmap(b);
      return true;
    });
  }

 private:
  void startLocked() {
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }

  void run() {
    std::unique_lock lock(m_);
    for (;;) {
      auto it = blocks_.end();
      cv_.wait(lock, [&] {
        it = std::find_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.state == State::Waiting; });
        return stopping_ || it != blocks_.end();
      });
      if (stopping_) return;
      it->state = State::Making;
      const unsigned id = it->id;
      const size_t length = it->length;
      const bool shareable = it->shareable;
      lock.unlock();
      int fd = -1;
      uint8_t* data = shareable ? MapShared(length, &fd) : MapAligned(length);
      if (data) Touch(data, length);
      lock.lock();
      // Nobody takes a block while it is made, nor drops it: it is still there.
      auto made = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.id == id; });
      made->data = data;
      made->fd = fd;
      made->state = State::Ready;
      if (!data) blocks_.erase(made);
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Block> blocks_;
  unsigned nextId_ = 0;
  bool stopping_ = false;
  bool dropShareable_ = false;
  std::thread worker_;
};

// Never destroyed: surfaces may be made and freed until the process ends.
Reserve& TheReserve() {
  static Reserve* r = new Reserve;
  return *r;
}

}  // namespace

PixelMemory::PixelMemory(size_t size) : size_(size) {
  if (size < kMapFrom) {
    data_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!data_) throw std::bad_alloc();
    return;
  }
  mapped_ = MappedLength(size);
  int unused = -1;
  data_ = TheReserve().take(mapped_, false, &mapped_, &unused);
  reserved_ = data_ != nullptr;
  if (!data_) data_ = MapAligned(mapped_);
  if (!data_) throw std::bad_alloc();
}

PixelMemory::PixelMemory(size_t size, Shareable) : size_(size) {
  mapped_ = PageLength(size);
  if (size >= kMapFrom) data_ = TheReserve().take(mapped_, true, &mapped_, &fd_);
  reserved_ = data_ != nullptr;
  if (!data_) data_ = MapShared(mapped_, &fd_);
  if (!data_) throw std::bad_alloc();
}

PixelMemory::~PixelMemory() {
  if (fd_ >= 0) ::close(fd_);
  if (mapped_)
    ::munmap(data_, mapped_);
  else
    std::free(data_);
}

namespace PixelReserve {

void Start() { TheReserve().start(); }
void Fill(int count, size_t bytes) { TheReserve().fill(count, bytes, false); }
void Fill(int count, size_t bytes, PixelMemory::Shareable) { TheReserve().fill(count, bytes, true); }
void Drop(PixelMemory::Shareable) { TheReserve().dropShareable(); }
int Left() { return TheReserve().left(); }
void Stop() { TheReserve().stop(); }

}  // namespace PixelReserve

}  // namespace gdi
