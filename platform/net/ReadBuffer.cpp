#include "platform/net/ReadBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/fs/Folders.h"

namespace net {

namespace {
// Blocks start small (most reads are small files) and grow to a size where
// the per-block bookkeeping no longer matters.
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 8 * 1024 * 1024;
// Pieces in which a spill file is read back and written: readers hand over
// far smaller pieces, and a write per piece would dominate a fast transfer.
constexpr size_t kReadPiece = 1024 * 1024;
constexpr size_t kWritePiece = 512 * 1024;

int64_t& Threshold() {
  static int64_t bytes = 4 * 1024 * 1024;
  return bytes;
}

bool WriteAll(int fd, const uint8_t* data, size_t size, int64_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

// A new file in the private spill folder (mode 0600).
int MakeSpillFile(int* dirFd, std::string* name) {
  const auto folder = ReadBuffer::SpillFolder();
  if (!winfs::CreatePrivateFolder(folder)) return -1;
  *dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (*dirFd < 0) return -1;
  const int fd = winfs::CreateTempIn(*dirFd, "read-", name);
  if (fd < 0) ::close(std::exchange(*dirFd, -1));
  return fd;
}

bool SameFolder(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

ReadBuffer::~ReadBuffer() { DropSpillFile(); }

// A temporary file beside the destination goes with its replacement.
void ReadBuffer::DropSpillFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!spillName_.empty()) ::unlinkat(spillDir_, spillName_.c_str(), 0);
  spillName_.clear();
  if (spillDir_ >= 0) ::close(spillDir_);
  spillDir_ = -1;
  replacing_.reset();
}

void ReadBuffer::SetSpillThreshold(int64_t bytes) { Threshold() = std::max<int64_t>(bytes, 0); }
int64_t ReadBuffer::SpillThreshold() { return Threshold(); }
std::filesystem::path ReadBuffer::SpillFolder() {
  const auto base = winfs::UserBase();
  return base.empty() ? std::filesystem::path() : base / "reads";
}

void ReadBuffer::spillBeside(const winfs::Beneath& destination) { beside_ = destination; }

// The replacement of the destination, when one is known and its folder can
// be had: its temporary file holds the spilled bytes.
bool ReadBuffer::SpillBeside() {
  if (!beside_.ok()) return false;
  std::string leaf;
  const int dirFd = winfs::OpenParentBeneath(beside_, &leaf);
  if (dirFd < 0) return false;
  auto file = std::make_unique<winfs::ReplacingFile>();
  if (!file->Open(dirFd, leaf)) {
    ::close(dirFd);
    return false;
  }
  fd_ = ::fcntl(file->Descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    ::close(dirFd);
    return false;
  }
  spillDir_ = dirFd;
  replacing_ = std::move(file);
  return true;
}

// Moves what memory holds into a fresh private file; later bytes go there.
bool ReadBuffer::Spill() {
  if (!SpillBeside()) {
    fd_ = MakeSpillFile(&spillDir_, &spillName_);
    if (fd_ < 0) return false;
  }
  int64_t at = 0;
  for (const auto& b : blocks_) {
    if (!WriteAll(fd_, b.data(), b.size(), at)) {
      DropSpillFile();
      return false;
    }
    at += static_cast<int64_t>(b.size());
  }
  written_ = at;
  std::vector<std::vector<uint8_t>>().swap(blocks_);
  tail_.reserve(kWritePiece);
  return true;
}

// Writes at the file's known end, so a failed write leaves nothing that counts.
bool ReadBuffer::FlushTail() {
  if (tail_.empty()) return true;
  if (!WriteAll(fd_, tail_.data(), tail_.size(), written_)) return false;
  written_ += static_cast<int64_t>(tail_.size());
  tail_.clear();
  return true;
}

// A tail that cannot be written stays in memory, where saveTo still finds it.
void ReadBuffer::seal() {
  sealed_ = true;
  if (spilled()) FlushTail();
}

void ReadBuffer::discard() {
  DropSpillFile();
  std::vector<std::vector<uint8_t>>().swap(blocks_);
  std::vector<uint8_t>().swap(tail_);
  size_ = written_ = 0;
  sealed_ = true;
}

bool ReadBuffer::append(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  if (!spilled() && size_ + static_cast<int64_t>(size) > Threshold() && !Spill()) return false;
  if (spilled()) {
    if (tail_.size() + size > kWritePiece && !FlushTail()) return false;
    if (size >= kWritePiece) {
      if (!WriteAll(fd_, data, size, written_)) return false;
      written_ += static_cast<int64_t>(size);
    } else {
      tail_.insert(tail_.end(), data, data + size);
    }
    size_ += static_cast<int64_t>(size);
    return true;
  }
  while (size > 0) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const size_t next = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity() * 2, kLargestBlock);
      blocks_.emplace_back();
      blocks_.back().reserve(next);
    }
    auto& b = blocks_.back();
    const size_t n = std::min(size, b.capacity() - b.size());
    b.insert(b.end(), data, data + n);
    data += n;
    size -= n;
    size_ += static_cast<int64_t>(n);
  }
  return true;
}

bool ReadBuffer::forEachBlock(int64_t n, const std::function<bool(std::span<const uint8_t>)>& visit) const {
  return forEachBlock(0, n, visit);
}

bool ReadBuffer::forEachBlock(int64_t from, int64_t n,
                              const std::function<bool(std::span<const uint8_t>)>& visit) const {
  const int64_t end = std::clamp<int64_t>(n, 0, size_);
  int64_t at = std::clamp<int64_t>(from, 0, end);
  if (spilled()) {
    const int64_t fileEnd = std::min(end, written_);
    std::vector<uint8_t> piece(static_cast<size_t>(std::clamp<int64_t>(fileEnd - at, 0, kReadPiece)));
    while (at < fileEnd) {
      const auto want = static_cast<size_t>(std::min<int64_t>(fileEnd - at, kReadPiece));
      const ssize_t got = ::pread(fd_, piece.data(), want, at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      if (!visit(std::span<const uint8_t>(piece.data(), static_cast<size_t>(got)))) return false;
      at += got;
    }
    return at >= end ||
           visit(std::span<const uint8_t>(tail_.data() + (at - written_), static_cast<size_t>(end - at)));
  }
  int64_t pos = 0;
  for (const auto& b : blocks_) {
    if (pos >= end) break;
    const int64_t blockEnd = pos + static_cast<int64_t>(b.size());
    if (blockEnd > at) {
      const int64_t first = std::max(at, pos), last = std::min(end, blockEnd);
      if (!visit(std::span<const uint8_t>(b.data() + (first - pos), static_cast<size_t>(last - first)))) return false;
    }
    pos = blockEnd;
  }
  return true;
}

std::vector<uint8_t> ReadBuffer::copy(int64_t n) const {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(std::clamp<int64_t>(n, 0, size_)));
  const bool whole = forEachBlock(n, [&](std::span<const uint8_t> s) {
    out.insert(out.end(), s.begin(), s.end());
    return true;
  });
  // A spill file that cannot be read back gives nothing rather than a part.
  if (!whole) out.clear();
  return out;
}

bool ReadBuffer::saveTo(const winfs::Beneath& destination, int64_t n) const {
  std::string leaf;
  const int dirFd = winfs::OpenParentBeneath(destination, &leaf);
  if (dirFd < 0) return false;
  const bool ok = SaveAt(dirFd, leaf, n);
  ::close(dirFd);
  return ok;
}

bool ReadBuffer::saveTo(const std::filesystem::path& path, int64_t n) const {
  if (path.filename().empty()) return false;
  const auto folder = path.parent_path();
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  const bool ok = SaveAt(dirFd, path.filename().string(), n);
  ::close(dirFd);
  return ok;
}

// A sealed buffer saved whole to the destination it spilled beside commits
// that replacement: its temporary file becomes the destination by a rename
// (no bytes moved). Otherwise the bytes are copied into a replacement of
// their own. Either way the destination keeps its mode and a killed save's
// temporary file is swept by the next one.
bool ReadBuffer::SaveAt(int dirFd, const std::string& leaf, int64_t n) const {
  n = std::clamp<int64_t>(n, 0, size_);
  if (replacing_ && sealed_ && tail_.empty() && n == size_ && leaf == replacing_->Leaf() &&
      SameFolder(dirFd, spillDir_)) {
    // The file stays readable through fd_ whatever the commit does.
    const bool moved = replacing_->Commit();
    replacing_.reset();
    if (moved) return true;
  }
  winfs::ReplacingFile file;
  return file.Open(dirFd, leaf) && CopyTo(file.Descriptor(), n) && file.Commit();
}

// The first n bytes into `fd` from its start; a spill file is copied inside
// the kernel where the file systems allow it.
bool ReadBuffer::CopyTo(int fd, int64_t n) const {
  int64_t done = 0;
  if (spilled()) {
    const int64_t fromFile = std::min(n, written_);
    loff_t in = 0;
    while (done < fromFile) {
      const ssize_t got = ::copy_file_range(fd_, &in, fd, nullptr, static_cast<size_t>(fromFile - done), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    if (done == n) return true;
  }
  // Whatever the kernel copy left: through memory, at the same offsets.
  int64_t at = 0;
  return forEachBlock(n, [&](std::span<const uint8_t> s) {
    const int64_t end = at + static_cast<int64_t>(s.size());
    bool ok = true;
    if (end > done) {
      const int64_t skip = std::max<int64_t>(done - at, 0);
      ok = WriteAll(fd, s.data() + skip, s.size() - static_cast<size_t>(skip), at + skip);
    }
    at = end;
    return ok;
  });
}

}  // namespace net
