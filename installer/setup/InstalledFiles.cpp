/*
 * Records installed files by size, write time and CRC-32, checks them later against the disk, and
 * keeps the records in a list indexed by upper-cased name. Read opens a file through a folder
 * descriptor without following a link and streams it through ContentChecksum; RecordFile and
 * StillAsRecorded build on it, and the Placed variants first open the parent folder of a full
 * name. InstalledFiles pairs list_, which keeps insertion order, with slots_, an open-addressed
 * table of power-of-two size whose entries hold a hash and a one-based place in list_.
 * EncodeRecords and DecodeRecords turn the list into tab-separated lines and back.
 */
#include "installer/setup/InstalledFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>

#include "platform/fs/Beneath.h"
#include "platform/text/Strings.h"

namespace pkstub {

namespace {

struct Content {
  int64_t size = 0;
  uint32_t checksum = 0;
  int64_t writeTime = 0;
};

// Yields a value only for a regular file read to its end; a read error or any other kind of file
// gives nothing. The checksum is chained chunk by chunk, so a 100 KiB file hashed as one 64 KiB
// and one 36 KiB piece gives the same value as one call over all of it.
std::optional<Content> Read(int dir, const std::string& leaf) {
  // Read without a new access time: the install sets the entry's.
  int fd = ::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOATIME);
  // O_NOATIME is refused with EPERM when the caller does not own the file and lacks the privilege,
  // so the open is retried without it.
  if (fd < 0 && errno == EPERM) fd = ::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<Content> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    Content c;
    c.writeTime = st.st_mtim.tv_sec;
    char buf[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
      c.checksum = ContentChecksum(std::string_view(buf, static_cast<size_t>(n)), c.checksum);
      c.size += n;
    }
    if (n == 0) out = c;
  }
  ::close(fd);
  return out;
}

template <class T>
bool Number(std::string_view s, T& out) {
  // True only when the whole text is a number in T's range; "12x" or an empty text fails.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::optional<InstalledFile> RecordFile(int dir, const std::string& leaf, std::string target) {
  const auto c = Read(dir, leaf);
  if (!c) return std::nullopt;
  return InstalledFile{std::move(target), c->size, c->writeTime, c->checksum};
}

bool StillAsRecorded(const InstalledFile& record, int dir, const std::string& leaf) {
  const auto c = Read(dir, leaf);
  // Compares size and checksum only, so a file whose write time alone changed still counts as
  // unchanged.
  return c && c->size == record.size && c->checksum == record.checksum;
}

namespace {
// The folder of a full name and the name in it; -1 when a link is in the way.
int OpenPlacedParent(const std::string& target, std::string* leaf) {
  return winfs::OpenParentBeneath(winfs::ResolveChosen(target), leaf);
}
}  // namespace

std::optional<InstalledFile> RecordPlacedFile(const std::string& target) {
  std::string leaf;
  const int dir = OpenPlacedParent(target, &leaf);
  if (dir < 0) return std::nullopt;
  // The record keeps the full name as given, not the resolved one.
  auto r = RecordFile(dir, leaf, target);
  ::close(dir);
  return r;
}

bool PlacedAsRecorded(const InstalledFile& record) {
  std::string leaf;
  const int dir = OpenPlacedParent(record.target, &leaf);
  if (dir < 0) return false;
  const bool same = StillAsRecorded(record, dir, leaf);
  ::close(dir);
  return same;
}

InstalledFile RecordBytes(std::string target, std::string_view bytes) {
  // With no file behind the bytes, the write time is 0.
  return InstalledFile{std::move(target), static_cast<int64_t>(bytes.size()), 0, ContentChecksum(bytes)};
}

uint32_t ContentChecksum(std::string_view bytes, uint32_t before) {
  // CRC-32 as zlib computes it; its value for no bytes is 0.
  return static_cast<uint32_t>(::crc32_z(before, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

namespace {
uint64_t HashOf(std::string_view folded) { return std::hash<std::string_view>{}(folded); }
}  // namespace

// Returns the slot holding the record whose folded name equals folded, or else the first empty
// slot on the probe path. The loop ends because index keeps the table at most half full, so an
// empty slot always exists; the stored hash is compared first to skip most case folds.
size_t InstalledFiles::slotOf(std::string_view folded, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.place == 0) return at;
    if (slot.hash == hash && text::UCase(list_[slot.place - 1].target) == folded) return at;
  }
}

// Reinserts by stored hash alone, with no name compares, since no two slots name the same folded
// target; slots must be a power of two for the mask.
void InstalledFiles::rebuild(size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.place == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].place != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void InstalledFiles::index(uint64_t hash) {
  // Keeps at most half the slots used: with 16 slots the eighth entry fits (2*8 = 16) and the
  // ninth doubles the table to 32.
  if (2 * (indexed_ + 1) > slots_.size()) rebuild(std::max<size_t>(16, 2 * slots_.size()));
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at].place != 0) at = (at + 1) & mask;
  // Called after the push_back, so list_.size() is the one-based place of the new record; place 0
  // marks an empty slot.
  slots_[at] = Slot{hash, list_.size()};
  ++indexed_;
}

void InstalledFiles::Reserve(size_t count) {
  list_.reserve(count);
  // Reserve(10) gives 32 slots, since 16 < 20; the table never shrinks here.
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  if (slots > slots_.size()) rebuild(slots);
}

const InstalledFile* InstalledFiles::Find(std::string_view target) const {
  if (slots_.empty()) return nullptr;
  const std::string folded = text::UCase(target);
  const Slot& slot = slots_[slotOf(folded, HashOf(folded))];
  return slot.place == 0 ? nullptr : &list_[slot.place - 1];
}

void InstalledFiles::Put(InstalledFile record) {
  const std::string folded = text::UCase(record.target);
  const uint64_t hash = HashOf(folded);
  if (!slots_.empty()) {
    // An existing record of the same name, case aside, is overwritten at its place, so the list
    // keeps its order and length.
    if (const Slot& slot = slots_[slotOf(folded, hash)]; slot.place != 0) {
      list_[slot.place - 1] = std::move(record);
      return;
    }
  }
  list_.push_back(std::move(record));
  index(hash);
}

void InstalledFiles::Add(InstalledFile record) {
  const std::string folded = text::UCase(record.target);
  const uint64_t hash = HashOf(folded);
  // The new record always joins the list, but only the first of a name is indexed, so Find keeps
  // returning the earliest one.
  const bool known = !slots_.empty() && slots_[slotOf(folded, hash)].place != 0;
  list_.push_back(std::move(record));
  if (!known) index(hash);
}

const InstalledFile* FindRecord(const InstalledFiles& records, std::string_view target) {
  return records.Find(target);
}

void PutRecord(InstalledFiles& records, InstalledFile record) { records.Put(std::move(record)); }

// One line a file: size, time, checksum (hexadecimal) and the name, by tabs.
std::string EncodeRecords(const InstalledFiles& records) {
  std::string out;
  for (const auto& r : records) {
    char head[64];
    // Size 5, time 0 and checksum 0x1a give "5\t0\t0000001a\t" before the name.
    std::snprintf(head, sizeof head, "%lld\t%lld\t%08x\t", static_cast<long long>(r.size),
                  static_cast<long long>(r.writeTime), r.checksum);
    out += head + r.target + "\n";
  }
  return out;
}

std::optional<InstalledFiles> DecodeRecords(std::string_view text) {
  InstalledFiles out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every line must end in a newline, so a text whose last line lacks one is rejected whole; an
    // empty text gives an empty list.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    std::string_view fields[4];
    for (int i = 0; i < 3; ++i) {
      const size_t tab = line.find('\t');
      if (tab == std::string_view::npos) return std::nullopt;
      fields[i] = line.substr(0, tab);
      line.remove_prefix(tab + 1);
    }
    // The name is the rest of the line after the third tab.
    fields[3] = line;
    InstalledFile r;
    // Base 16 without a prefix, so "0x1a" fails.
    const auto hex = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), r.checksum, 16);
    if (!Number(fields[0], r.size) || !Number(fields[1], r.writeTime) || hex.ec != std::errc() ||
        hex.ptr != fields[2].data() + fields[2].size() || fields[3].empty() || r.size < 0)
      return std::nullopt;
    // Control characters, tab included, make the whole text invalid.
    for (unsigned char c : fields[3])
      if (c < 0x20) return std::nullopt;
    r.target = std::string(fields[3]);
    // Add rather than Put keeps repeated names as separate records, as EncodeRecords wrote them.
    out.Add(std::move(r));
  }
  return out;
}

}  // namespace pkstub
