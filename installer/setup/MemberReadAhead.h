// The members an install is about to write, read from the archive and
// inflated ahead of it on a thread of their own, so that the install's own
// thread only makes the files: as a pipe from a decompressor would, but
// without a second process and with memory bounded by a few slots.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/setup_archive/ArchiveFile.h"
#include "common/setup_archive/SetupRecords.h"
#include "platform/zlib/FileCodec.h"

namespace pkstub {

class MemberReadAhead {
 public:
  // Members up to this size are read ahead; larger ones are left to the
  // caller, which streams them through its own buffer.
  static constexpr int64_t kMostAhead = 128 << 10;
  // Slots filled ahead of the caller.
  static constexpr size_t kSlots = 32;

  // Reads the members of `entries` in this order. `file` and the entries
  // must outlive the read-ahead.
  MemberReadAhead(const ArchiveFile& file, std::vector<const SetupFileEntry*> entries);
  // Stops the reading thread and waits for it.
  ~MemberReadAhead();
  MemberReadAhead(const MemberReadAhead&) = delete;
  MemberReadAhead& operator=(const MemberReadAhead&) = delete;

  struct Member {
    enum class State { Content, Failed, Stream } state;
    std::span<const uint8_t> content;  // for Content: exactly the entry's size
    uint32_t checksum = 0;             // for Content: its ContentChecksum, computed here off the caller's thread
  };
  // Entry `index` (indices only ascending; members passed over are
  // dropped): its content, valid until the next call; Failed when it lies
  // outside the archive or does not inflate to its size; Stream when it is
  // too large to be read ahead.
  Member Take(size_t index);

 private:
  struct Slot {
    bool ok = false;
    zlibocx::ByteBuffer bytes;  // kept from member to member, never zero-filled
    uint32_t checksum = 0;
  };
  void work();
  bool fill(Slot& slot, const SetupFileEntry& e) const;

  const ArchiveFile& file_;
  const std::vector<const SetupFileEntry*> entries_;
  std::vector<Slot> slots_;  // entry i in slot i % kSlots
  std::mutex mutex_;
  std::condition_variable filled_, freed_;
  size_t done_ = 0;      // entries below this are filled (by the thread)
  size_t released_ = 0;  // entries below this are no longer needed (by the caller)
  bool stop_ = false;
  // Who sleeps: the caller for entry wanted_, the thread for a free slot.
  bool waitingFill_ = false, waitingFree_ = false;
  size_t wanted_ = 0;
  std::thread thread_;
};

}  // namespace pkstub
