// The bytes of one read. Small reads stay in memory, in blocks so that a
// growing download never copies what it already holds; once a read passes
// the spill threshold its bytes go to a private file (0600, in a 0700
// folder, or hidden beside the file the bytes are meant for) while they
// arrive, so a large download costs no memory and its save costs no second
// write. The file goes away with the buffer. Readers of a snapshot see the
// first n bytes, which never change once written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/fs/Beneath.h"
#include "platform/fs/ReplacingFile.h"

namespace net {

class ReadBuffer {
 public:
  ReadBuffer() = default;
  ~ReadBuffer();
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  // Bytes a buffer keeps in memory before it spills (buffers that spill
  // afterwards use the new value); 0 spills from the first byte.
  static void SetSpillThreshold(int64_t bytes);
  static int64_t SpillThreshold();
  // Sets the threshold for its own life; the one before comes back however
  // the scope ends.
  class ScopedSpillThreshold {
   public:
    explicit ScopedSpillThreshold(int64_t bytes) : saved_(SpillThreshold()) { SetSpillThreshold(bytes); }
    ~ScopedSpillThreshold() { SetSpillThreshold(saved_); }
    ScopedSpillThreshold(const ScopedSpillThreshold&) = delete;
    ScopedSpillThreshold& operator=(const ScopedSpillThreshold&) = delete;

   private:
    int64_t saved_;
  };
  // Where spill files live: a private folder in the user base.
  static std::filesystem::path SpillFolder();

  // The file these bytes are meant for: the spill file is the temporary file
  // of that file's replacement (hidden beside it, mode 0600, locked), so that
  // saving there is a rename within one folder. Without one, or when its
  // folder cannot be had, spill files go into SpillFolder(). Takes effect
  // for a spill that has not begun.
  void spillBeside(const winfs::Beneath& destination);

  // False when the bytes could not be kept (the spill file failed); the
  // buffer then holds what it held before.
  bool append(const uint8_t* data, size_t size);
  // No byte follows: the content is whole and may be moved out by saveTo.
  void seal();
  // The read failed: its bytes are dropped at once (the spill file too),
  // whoever still holds the buffer; it then holds nothing.
  void discard();
  int64_t size() const { return size_; }
  bool spilled() const { return fd_ >= 0; }

  // Calls `visit` for each piece of the first n bytes in order; stops early
  // when it returns false. Returns false when it was stopped or the spill
  // file could not be read.
  bool forEachBlock(int64_t n, const std::function<bool(std::span<const uint8_t>)>& visit) const;
  // The same for the bytes from position `from` up to n.
  bool forEachBlock(int64_t from, int64_t n, const std::function<bool(std::span<const uint8_t>)>& visit) const;
  // The first n bytes in one piece (n is clamped to what is held).
  std::vector<uint8_t> copy(int64_t n) const;

  // Replaces `destination` (a checked name, no link is followed) with the
  // first n bytes through winfs::ReplacingFile, so a failure leaves no
  // partial file and the destination keeps its mode. A sealed buffer that
  // spilled beside this destination, saved whole, has its file renamed into
  // place instead; its bytes stay readable through the open file.
  bool saveTo(const winfs::Beneath& destination, int64_t n) const;
  // The same for a path that the program chose.
  bool saveTo(const std::filesystem::path& path, int64_t n) const;

 private:
  bool Spill();
  bool SpillBeside();
  void DropSpillFile();
  bool FlushTail();
  bool SaveAt(int dirFd, const std::string& leaf, int64_t n) const;
  bool CopyTo(int fd, int64_t n) const;

  std::vector<std::vector<uint8_t>> blocks_;
  int64_t size_ = 0;
  int fd_ = -1;
  // Once spilled: the file holds the first `written_` bytes and `tail_` the
  // rest, gathered so that the file is written in large pieces.
  int64_t written_ = 0;
  std::vector<uint8_t> tail_;
  // The spill file's folder, and its name in the spill folder; beside a
  // destination the file is the temporary file of that destination's
  // replacement instead, until it is committed.
  int spillDir_ = -1;
  std::string spillName_;
  mutable std::unique_ptr<winfs::ReplacingFile> replacing_;
  winfs::Beneath beside_;
  bool sealed_ = false;
};

}  // namespace net
