#include "platform/zlib/Inflate.h"

#include "platform/fs/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zlibocx {

namespace {

// Reads `length` bytes from `offset` on, piece by piece.
ReadPiece RegionReader(int fd, uint64_t offset, uint64_t length) {
  auto pos = std::make_shared<uint64_t>(0);
  return [fd, offset, length, pos](uint8_t* buf, size_t cap) -> int64_t {
    const uint64_t left = length - *pos;
    if (left == 0) return 0;
    const size_t want = left < cap ? static_cast<size_t>(left) : cap;
    for (;;) {
      const ssize_t n = ::pread(fd, buf, want, static_cast<off_t>(offset + *pos));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;  // an error, or the file is shorter than the region
      *pos += static_cast<uint64_t>(n);
      return n;
    }
  };
}

// A kept inflater for the thread: inflateReset costs next to nothing,
// where inflateInit and inflateEnd allocate and free its state and window
// for every member.
struct KeptInflater {
  z_stream zs{};
  bool ready = false;
  ~KeptInflater() {
    if (ready) inflateEnd(&zs);
  }
};

// The two buffers of InflateStream and its inflater, kept for the thread: a
// fresh pair for every member meant zero-filling and mapping 512 KiB each
// time. A nested call (from a write callback) gets a set of its own.
class StreamBuffers {
 public:
  StreamBuffers() {
    static thread_local std::unique_ptr<uint8_t[]> keptIn, keptOut;
    static thread_local KeptInflater keptInflater;
    static thread_local bool busy = false;
    if (busy) {
      ownIn_.reset(new uint8_t[kInflateBuffer]);
      ownOut_.reset(new uint8_t[kInflateBuffer]);
      in = ownIn_.get();
      out = ownOut_.get();
      inflater_ = &ownInflater_;
      return;
    }
    if (!keptIn) {
      keptIn.reset(new uint8_t[kInflateBuffer]);
      keptOut.reset(new uint8_t[kInflateBuffer]);
    }
    busy_ = &busy;
    busy = true;
    in = keptIn.get();
    out = keptOut.get();
    inflater_ = &keptInflater;
  }
  ~StreamBuffers() {
    if (busy_) *busy_ = false;
  }
  StreamBuffers(const StreamBuffers&) = delete;
  StreamBuffers& operator=(const StreamBuffers&) = delete;

  // The inflater, set to the start of a stream; null when zlib has no memory.
  z_stream* Inflater() {
    KeptInflater& k = *inflater_;
    if (k.ready) {
      if (inflateReset(&k.zs) == Z_OK) return &k.zs;
      inflateEnd(&k.zs);
      k.ready = false;
    }
    k.zs = z_stream{};
    k.ready = inflateInit(&k.zs) == Z_OK;
    return k.ready ? &k.zs : nullptr;
  }

  uint8_t* in = nullptr;
  uint8_t* out = nullptr;

 private:
  std::unique_ptr<uint8_t[]> ownIn_, ownOut_;
  KeptInflater ownInflater_;
  KeptInflater* inflater_ = nullptr;
  bool* busy_ = nullptr;
};

// The input piece by piece into the kept buffer.
auto Pieces(const ReadPiece& read) {
  return [&read](uint8_t* kept) -> std::optional<std::span<const uint8_t>> {
    const int64_t n = read(kept, kInflateBuffer);
    if (n < 0) return std::nullopt;
    return std::span<const uint8_t>(kept, static_cast<size_t>(n));
  };
}

// The loop of all inflaters. `source(kept)` gives the next piece of input
// (empty at its end, none on a read error), `room(total)` the space for the
// next output (at most 4 GiB; none stops the run as unwritable), and
// `take(data, n)` is told what landed there; false stops the run as unwritable.
template <class Source, class Room, class Take>
FileCodecResult Inflate(Source source, Room room, Take take, uint64_t maxOutput, const AfterRead& afterRead,
                        uint64_t* produced) {
  StreamBuffers buffers;
  z_stream* const inflater = buffers.Inflater();
  if (!inflater) return FileCodecResult::DataError;
  z_stream& zs = *inflater;

  uint64_t total = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const std::optional<std::span<const uint8_t>> piece = source(buffers.in);
    if (!piece) return FileCodecResult::InputUnreadable;
    if (piece->empty()) return FileCodecResult::DataError;  // the stream ends early
    const size_t n = piece->size();
    zs.next_in = const_cast<uint8_t*>(piece->data());
    zs.avail_in = static_cast<uInt>(n);
    do {
      const std::span<uint8_t> out = room(total, buffers.out);
      if (out.empty()) return FileCodecResult::OutputUnwritable;
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return FileCodecResult::DataError;
      const size_t got = out.size() - zs.avail_out;
      if (got > maxOutput - total) return FileCodecResult::OverCap;
      total += got;
      if (got > 0 && !take(out.data(), got)) return FileCodecResult::OutputUnwritable;
    } while (zs.avail_out == 0 && rc != Z_STREAM_END);
    if (afterRead && !afterRead(n)) return FileCodecResult::Aborted;
  }
  if (produced) *produced = total;
  return FileCodecResult::Ok;
}

}  // namespace

FileCodecResult InflateStream(const ReadPiece& read, const WritePiece& write, uint64_t maxOutput,
                              const AfterRead& afterRead, uint64_t* produced) {
  return Inflate(
      Pieces(read), [](uint64_t, uint8_t* kept) { return std::span<uint8_t>(kept, kInflateBuffer); }, write,
      maxOutput, afterRead, produced);
}

namespace {

template <class Source>
FileCodecResult InflateToMemory(Source source, ByteBuffer& output, uint64_t maxOutput, const AfterRead& afterRead,
                                size_t sizeHint) {
  output = {};
  ByteBuffer out;
  // Straight into the buffer, which doubles when full; the room never goes
  // more than a byte past the cap, so a stream over it stops there.
  auto room = [&](uint64_t total, uint8_t*) {
    if (out.capacity() == out.size() &&
        !out.Reserve(std::max<size_t>({out.capacity() * 2, sizeHint, 64 * 1024})))
      return std::span<uint8_t>();  // no memory for more
    const uint64_t allowed = maxOutput - total < UINT64_MAX ? maxOutput - total + 1 : UINT64_MAX;
    const size_t n = static_cast<size_t>(std::min<uint64_t>({out.capacity() - out.size(), allowed, UINT32_MAX}));
    return std::span<uint8_t>(out.data() + out.size(), n);
  };
  auto take = [&](const uint8_t*, size_t n) {
    out.Resize(out.size() + n);
    return true;
  };
  const FileCodecResult rc = Inflate(source, room, take, maxOutput, afterRead, nullptr);
  if (rc == FileCodecResult::Ok) output = std::move(out);
  return rc;
}

}  // namespace

FileCodecResult InflateStreamToMemory(const ReadPiece& read, ByteBuffer& output, uint64_t maxOutput,
                                      const AfterRead& afterRead, size_t sizeHint) {
  return InflateToMemory(Pieces(read), output, maxOutput, afterRead, sizeHint);
}

FileCodecResult InflateBytesToMemory(std::span<const uint8_t> input, ByteBuffer& output, uint64_t maxOutput,
                                     const AfterRead& afterRead, size_t sizeHint) {
  // At most 1 GiB at a time, for zlib's counters.
  static constexpr size_t kMost = size_t{1} << 30;
  auto source = [input](uint8_t*) mutable -> std::optional<std::span<const uint8_t>> {
    const std::span<const uint8_t> piece = input.first(std::min(input.size(), kMost));
    input = input.subspan(piece.size());
    return piece;
  };
  return InflateToMemory(source, output, maxOutput, afterRead, sizeHint);
}

FileCodecResult InflateRegion(int fd, uint64_t offset, uint64_t length, const WritePiece& write,
                              uint64_t expectedSize) {
  uint64_t produced = 0;
  const FileCodecResult rc = InflateStream(RegionReader(fd, offset, length), write, expectedSize, {}, &produced);
  if (rc != FileCodecResult::Ok) return rc;
  return produced == expectedSize ? FileCodecResult::Ok : FileCodecResult::DataError;
}

FileCodecResult InflateRegionInto(int fd, uint64_t offset, uint64_t length, std::span<uint8_t> output) {
  // Past the end the room is one spare byte, so that a stream going on
  // beyond `output` shows as OverCap.
  uint8_t spare = 0;
  auto room = [&](uint64_t total, uint8_t*) {
    if (total >= output.size()) return std::span<uint8_t>(&spare, 1);
    const std::span<uint8_t> left = output.subspan(static_cast<size_t>(total));
    return left.first(std::min<size_t>(left.size(), UINT32_MAX));
  };
  const ReadPiece read = RegionReader(fd, offset, length);
  uint64_t produced = 0;
  const FileCodecResult rc =
      Inflate(Pieces(read), room, [](const uint8_t*, size_t) { return true; }, output.size(), {}, &produced);
  if (rc != FileCodecResult::Ok) return rc;
  return produced == output.size() ? FileCodecResult::Ok : FileCodecResult::DataError;
}

FileCodecResult CopyRegion(int fd, uint64_t offset, uint64_t length, const WritePiece& write) {
  const ReadPiece read = RegionReader(fd, offset, length);
  StreamBuffers buffers;
  for (;;) {
    const int64_t n = read(buffers.in, kInflateBuffer);
    if (n < 0) return FileCodecResult::InputUnreadable;
    if (n == 0) return FileCodecResult::Ok;
    if (!write(buffers.in, static_cast<size_t>(n))) return FileCodecResult::OutputUnwritable;
  }
}

FileCodecResult InflateRegionToFile(int fd, uint64_t offset, uint64_t length, const std::string& output,
                                    uint64_t expectedSize) {
  winfs::ReplacingFile file;
  if (output.empty() || !file.Open(std::filesystem::path(output))) return FileCodecResult::OutputUnwritable;
  const FileCodecResult rc = InflateRegion(
      fd, offset, length, [&](const uint8_t* d, size_t n) { return file.Write(d, n); }, expectedSize);
  if (rc != FileCodecResult::Ok) return rc;
  return file.Commit() ? FileCodecResult::Ok : FileCodecResult::OutputUnwritable;
}

FileCodecResult CopyRegionToFile(int fd, uint64_t offset, uint64_t length, const std::string& output) {
  winfs::ReplacingFile file;
  if (output.empty() || !file.Open(std::filesystem::path(output))) return FileCodecResult::OutputUnwritable;
  const FileCodecResult rc =
      CopyRegion(fd, offset, length, [&](const uint8_t* d, size_t n) { return file.Write(d, n); });
  if (rc != FileCodecResult::Ok) return rc;
  return file.Commit() ? FileCodecResult::Ok : FileCodecResult::OutputUnwritable;
}

}  // namespace zlibocx
