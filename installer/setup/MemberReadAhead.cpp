#include "installer/setup/MemberReadAhead.h"

#include "installer/setup/InstalledFiles.h"
#include "installer/setup/SetupArchive.h"

namespace pkstub {

namespace {
// Either side sleeps until the other is this many slots on, so that a full
// or empty ring costs one wake-up for a batch of members, not one for each.
constexpr size_t kBatch = MemberReadAhead::kSlots / 2;
}  // namespace

MemberReadAhead::MemberReadAhead(const ArchiveFile& file, std::vector<const SetupFileEntry*> entries)
    : file_(file), entries_(std::move(entries)), slots_(kSlots) {
  if (!entries_.empty()) thread_ = std::thread([this] { work(); });
}

MemberReadAhead::~MemberReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  freed_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool MemberReadAhead::fill(Slot& slot, const SetupFileEntry& e) const {
  slot.bytes.Resize(0);
  if (e.size <= 0 || e.size > kMostAhead) return false;  // the caller streams a large one
  const auto size = static_cast<size_t>(e.size);
  if (!slot.bytes.Reserve(size)) return false;
  slot.bytes.Resize(size);
  if (!ReadMemberInto(file_, e, {slot.bytes.data(), size})) return false;
  slot.checksum = ContentChecksum({reinterpret_cast<const char*>(slot.bytes.data()), size});
  return true;
}

void MemberReadAhead::work() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    {
      std::unique_lock lock(mutex_);
      // Slot i % kSlots is free once the caller is past entry i - kSlots;
      // when it is not, wait until half the ring is.
      if (!stop_ && i >= released_ + kSlots) {
        waitingFree_ = true;  // cleared by the one that wakes it
        freed_.wait(lock, [&] { return stop_ || i + kBatch < released_ + kSlots; });
      }
      if (stop_) return;
    }
    Slot& slot = slots_[i % kSlots];
    slot.ok = fill(slot, *entries_[i]);
    std::lock_guard lock(mutex_);
    done_ = i + 1;
    if (waitingFill_ && done_ > wanted_) {
      waitingFill_ = false;
      filled_.notify_one();
    }
  }
}

MemberReadAhead::Member MemberReadAhead::Take(size_t index) {
  if (index >= entries_.size()) return {Member::State::Stream, {}};
  std::unique_lock lock(mutex_);
  if (index > released_) {
    released_ = index;
    if (waitingFree_ && done_ + kBatch < released_ + kSlots) {
      waitingFree_ = false;
      freed_.notify_one();
    }
  }
  if (entries_[index]->size > kMostAhead) return {Member::State::Stream, {}};
  if (done_ <= index) {
    waitingFill_ = true;  // cleared by the one that wakes it
    wanted_ = index;
    filled_.wait(lock, [&] { return done_ > index; });
  }
  const Slot& slot = slots_[index % kSlots];
  if (!slot.ok) return {Member::State::Failed, {}};
  return {Member::State::Content, slot.bytes.bytes(), slot.checksum};
}

}  // namespace pkstub
