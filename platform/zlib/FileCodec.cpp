/*
 * Compresses and decompresses with zlib between files and memory. File runs share a Job: the input
 * is read in 256 KiB pieces, and each piece read drives the percentage reports. Output goes to a
 * ReplacingFile that is committed only at the end, so any early return leaves it uncommitted.
 * Inflation is handed to the helpers from Inflate.h with a limit on output size, while deflation
 * drives deflate directly. ByteBuffer holds results in memory: on the heap below 2 MiB and in
 * anonymous mappings above.
 */
#include "platform/zlib/FileCodec.h"

#include "platform/zlib/Inflate.h"

#include "platform/fs/ReplacingFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zlibocx {

namespace {

// Size of both Job buffers: each read and each deflate output round.
constexpr size_t kChunk = 256 * 1024;
// Files up to this size are inflated into memory from one read of the whole file.
constexpr uint64_t kWholeRead = uint64_t{64} << 20;
// Input handed to deflate at once by DeflateMemoryToFile, between progress reports.
constexpr size_t kMemoryPiece = 1024 * 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The input file with its size, for the progress percentage.
struct Input {
  File file;
  uint64_t size = 0;
  uint64_t consumed = 0;
  // Starts at -1, so the first report, even one of 0%, reaches the callback.
  int32_t lastPercent = -1;
};

// Only regular files are accepted. The size comes from stat before the file is opened, so a file
// that grows meanwhile can be read past 100%, which Report caps.
bool OpenInput(const std::string& path, Input& in) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  in.file.reset(std::fopen(path.c_str(), "rb"));
  in.size = static_cast<uint64_t>(st.st_size);
  return in.file != nullptr;
}

// Reports progress after a read; false when the caller aborts.
bool Report(Input& in, size_t justRead, const FileCodecOptions& options) {
  in.consumed += justRead;
  if (!options.progress) return true;
  // For example, 300 KiB consumed of 1024 KiB gives 29. An empty file counts as 100 at once.
  int32_t percent = in.size == 0 ? 100 : static_cast<int32_t>(in.consumed * 100 / in.size);
  if (percent > 100) percent = 100;  // the file grew while it was read
  // A repeated percentage is skipped, so the callback runs only when the value changes.
  if (percent == in.lastPercent) return true;
  in.lastPercent = percent;
  return options.progress(percent);
}

// What every run holds: the input, the output to be committed, the buffers.
struct Job {
  Input in;
  winfs::ReplacingFile out;
  std::vector<unsigned char> inBuf = std::vector<unsigned char>(kChunk);
  std::vector<unsigned char> outBuf = std::vector<unsigned char>(kChunk);

  FileCodecResult open(const std::string& input, const std::string& output) {
    if (!OpenInput(input, in)) return FileCodecResult::InputUnreadable;
    // The input is checked first, so an unreadable input reports InputUnreadable even when the
    // output is bad too.
    if (output.empty() || !out.Open(std::filesystem::path(output))) return FileCodecResult::OutputUnwritable;
    return FileCodecResult::Ok;
  }
  // Reads the next piece of input; false on a read error.
  bool read(size_t& n) {
    n = std::fread(inBuf.data(), 1, inBuf.size(), in.file.get());
    // A short read at end of file is not an error. The caller checks feof.
    return !std::ferror(in.file.get());
  }
  FileCodecResult commit() { return out.Commit() ? FileCodecResult::Ok : FileCodecResult::OutputUnwritable; }
};

// The input piece by piece, for the inflater.
ReadPiece PiecesOf(Input& in) {
  // Returns the count read, 0 at end of file, or -1 on a read error. The lambda holds in by
  // reference, so in must outlive it.
  return [&in](uint8_t* buf, size_t cap) -> int64_t {
    const size_t n = std::fread(buf, 1, cap, in.file.get());
    return std::ferror(in.file.get()) ? -1 : static_cast<int64_t>(n);
  };
}

int Level(const FileCodecOptions& options) {
  // Levels 0 to 9 pass through. Anything else, such as -1, becomes zlib's default level.
  return options.level >= 0 && options.level <= 9 ? options.level : Z_DEFAULT_COMPRESSION;
}

}  // namespace

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// Below a huge page a buffer comes from the heap, above it is mapped.
void Release(uint8_t* data, size_t capacity) {
  if (!data) return;
  if (capacity >= kHugePage)
    ::munmap(data, capacity);
  else
    std::free(data);
}
}  // namespace

ByteBuffer::~ByteBuffer() { Release(data_, capacity_); }

ByteBuffer::ByteBuffer(ByteBuffer&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), capacity_(std::exchange(o.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& o) noexcept {
  if (this != &o) {
    // The old storage is freed before the other buffer's storage is taken over.
    Release(data_, capacity_);
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
  }
  return *this;
}

bool ByteBuffer::Reserve(size_t capacity) {
  // Reserve never shrinks the buffer.
  if (capacity <= capacity_) return true;
  if (capacity < kHugePage) {
    // realloc keeps the existing bytes, and with data_ null it allocates anew.
    void* p = std::realloc(data_, capacity);
    if (!p) return false;
    data_ = static_cast<uint8_t*>(p);
    capacity_ = capacity;
    return true;
  }
  // Guards the round-up below against overflow.
  if (capacity > SIZE_MAX - kHugePage) return false;
  // Rounds up to whole 2 MiB pages: a request of 3 MiB maps 4 MiB, and capacity_ records the
  // rounded length.
  const size_t length = (capacity + kHugePage - 1) / kHugePage * kHugePage;
  // An existing mapping is grown with mremap and may move. A heap buffer crossing the threshold
  // gets a fresh mapping instead.
  void* p = capacity_ >= kHugePage
                ? ::mremap(data_, capacity_, length, MREMAP_MAYMOVE)
                : ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  ::madvise(p, length, MADV_HUGEPAGE);  // a hint; refused, the buffer works all the same
  // Only the heap case needs this copy of the first size_ bytes, because mremap has already
  // carried the data.
  if (capacity_ < kHugePage && data_) {
    std::memcpy(p, data_, size_);
    std::free(data_);
  }
  data_ = static_cast<uint8_t*>(p);
  capacity_ = length;
  return true;
}

FileCodecResult DeflateFile(const std::string& input, const std::string& output,
                            const FileCodecOptions& options) {
  Job job;
  if (auto opened = job.open(input, output); opened != FileCodecResult::Ok) return opened;

  z_stream zs{};
  if (deflateInit(&zs, Level(options)) != Z_OK) return FileCodecResult::OutputUnwritable;
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);

  int flush = Z_NO_FLUSH;
  do {
    size_t n = 0;
    if (!job.read(n)) return FileCodecResult::InputUnreadable;
    // feof after the read tells whether this piece is the last, so Z_FINISH goes with the final
    // data. An empty file goes straight to Z_FINISH.
    flush = std::feof(job.in.file.get()) ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = job.inBuf.data();
    zs.avail_in = static_cast<uInt>(n);
    // deflate is called again while it fills the output buffer completely. Room left over means it
    // has consumed this piece for the current flush.
    do {
      zs.next_out = job.outBuf.data();
      zs.avail_out = static_cast<uInt>(job.outBuf.size());
      deflate(&zs, flush);
      // Writes only what this round produced: the buffer size minus avail_out.
      if (!job.out.Write(job.outBuf.data(), job.outBuf.size() - zs.avail_out))
        return FileCodecResult::OutputUnwritable;
    } while (zs.avail_out == 0);
    // Progress counts input bytes, reported once the piece has been compressed.
    if (!Report(job.in, n, options)) return FileCodecResult::Aborted;
  } while (flush != Z_FINISH);

  // The output replaces its target only here, after Z_FINISH.
  return job.commit();
}

FileCodecResult InflateFile(const std::string& input, const std::string& output,
                            const FileCodecOptions& options) {
  Job job;
  if (auto opened = job.open(input, output); opened != FileCodecResult::Ok) return opened;
  // Pulls input pieces through PiecesOf, writes each inflated piece to the file, passes
  // options.maxOutputBytes as the limit and reports each read for progress.
  const FileCodecResult rc = InflateStream(
      PiecesOf(job.in),
      [&](const uint8_t* d, size_t n) { return job.out.Write(d, n); }, options.maxOutputBytes,
      [&](size_t n) { return Report(job.in, n, options); });
  if (rc != FileCodecResult::Ok) return rc;
  // Sends a final 100 unless Report already did. The callback can still abort at this point, and
  // then nothing is committed.
  if (options.progress && job.in.lastPercent != 100 && !options.progress(100)) return FileCodecResult::Aborted;
  return job.commit();
}

FileCodecResult InflateFileToMemory(const std::string& input, ByteBuffer& output, const FileCodecOptions& options) {
  // Cleared first, so any failure leaves output empty.
  output = {};
  Input in;
  if (!OpenInput(input, in)) return FileCodecResult::InputUnreadable;
  // Room for a few times the input at first.
  const size_t hint = static_cast<size_t>(std::min({in.size * 4, options.maxOutputBytes, uint64_t{64} << 20}));
  const AfterRead report = [&](size_t n) { return Report(in, n, options); };
  ByteBuffer out;
  FileCodecResult rc;
  if (in.size <= kWholeRead) {
    // The file whole, with one read.
    ByteBuffer packed;
    // Reserves at least one byte, so an empty file still gets a buffer.
    if (!packed.Reserve(static_cast<size_t>(std::max<uint64_t>(in.size, 1)))) return FileCodecResult::InputUnreadable;
    const int fd = ::fileno(in.file.get());
    size_t done = 0;
    // read may return less than asked. The loop goes on until the stat size is read or end of file
    // is reached, and retries on EINTR.
    while (done < in.size) {  // one read, unless the kernel returns less
      const ssize_t n = ::read(fd, packed.data() + done, static_cast<size_t>(in.size) - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileCodecResult::InputUnreadable;
      // A file that shrank ends early, and done holds what was actually read.
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    // Trims the buffer to the bytes actually read.
    packed.Resize(done);
    rc = InflateBytesToMemory(packed.bytes(), out, options.maxOutputBytes, report, hint);
  } else {
    // Files over 64 MiB are inflated piece by piece from the stream.
    rc = InflateStreamToMemory(PiecesOf(in), out, options.maxOutputBytes, report, hint);
  }
  if (rc != FileCodecResult::Ok) return rc;
  if (options.progress && in.lastPercent != 100 && !options.progress(100)) return FileCodecResult::Aborted;
  // Only a complete result is moved into output.
  output = std::move(out);
  return FileCodecResult::Ok;
}

FileCodecResult DeflateMemoryToMemory(std::span<const uint8_t> input, ByteBuffer& output,
                                      const FileCodecOptions& options) {
  output = {};
  z_stream zs{};
  if (deflateInit(&zs, Level(options)) != Z_OK) return FileCodecResult::OutputUnwritable;
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
  // One buffer that holds the whole stream.
  ByteBuffer packed;
  // deflateBound gives the largest size the whole compressed stream can reach, so one buffer
  // reserved up front holds it all.
  if (!packed.Reserve(deflateBound(&zs, static_cast<uLong>(input.size())))) return FileCodecResult::OutputUnwritable;
  // An Input with no file, used only to count progress over the memory span.
  Input progress;
  progress.size = input.size();
  size_t done = 0, written = 0;
  int flush = Z_NO_FLUSH;
  do {
    // Takes at most 1 MiB per pass. An empty input makes one pass with n of 0 and Z_FINISH.
    const size_t n = std::min(kMemoryPiece, input.size() - done);
    zs.next_in = const_cast<uint8_t*>(input.data() + done);
    zs.avail_in = static_cast<uInt>(n);
    done += n;
    flush = done == input.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      // avail_out is a uInt, so room is capped at UINT32_MAX even when the buffer is larger.
      const size_t room = std::min<size_t>(packed.capacity() - written, UINT32_MAX);
      // A full buffer before the stream ends is reported as OutputUnwritable.
      if (room == 0) return FileCodecResult::OutputUnwritable;
      zs.next_out = packed.data() + written;
      zs.avail_out = static_cast<uInt>(room);
      if (deflate(&zs, flush) == Z_STREAM_ERROR) return FileCodecResult::OutputUnwritable;
      written += room - zs.avail_out;
    } while (zs.avail_out == 0);
    if (!Report(progress, n, options)) return FileCodecResult::Aborted;
  } while (flush != Z_FINISH);
  packed.Resize(written);
  output = std::move(packed);
  return FileCodecResult::Ok;
}

FileCodecResult DeflateMemoryToFile(std::span<const uint8_t> input, const std::string& output,
                                    const FileCodecOptions& options) {
  winfs::ReplacingFile out;
  // The output is opened before compressing, so an unusable path fails before any work is done.
  if (output.empty() || !out.Open(std::filesystem::path(output))) return FileCodecResult::OutputUnwritable;
  ByteBuffer packed;
  // The whole stream is built in memory first and then written in one call.
  if (const FileCodecResult rc = DeflateMemoryToMemory(input, packed, options); rc != FileCodecResult::Ok) return rc;
  if (!out.Write(packed.data(), packed.size())) return FileCodecResult::OutputUnwritable;
  return out.Commit() ? FileCodecResult::Ok : FileCodecResult::OutputUnwritable;
}

}  // namespace zlibocx
