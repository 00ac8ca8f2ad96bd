// Whole-file zlib streams (zlib format, not gzip): one file in, one file out.
// The output is written to a temporary file beside it and renamed into place
// only when the run succeeds, so a failed or aborted run leaves no output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zlibocx {

enum class FileCodecResult : int32_t {
  Ok = 0,
  InputUnreadable = -1,   // missing, unreadable or not a file
  OutputUnwritable = -2,  // the folder or the file cannot be written
  DataError = -3,         // not a complete zlib stream
  OverCap = -4,           // inflating would produce more than the cap
  Aborted = -5,           // the progress callback asked to stop
};

struct FileCodecOptions {
  int level = 6;                      // 0..9; other values mean zlib's default
  uint64_t maxOutputBytes = UINT64_MAX;  // inflation only
  // Called with the percentage of the input consumed whenever it changes;
  // returning false aborts the run.
  std::function<bool(int32_t percent)> progress;
};

FileCodecResult DeflateFile(const std::string& input, const std::string& output,
                            const FileCodecOptions& options);
FileCodecResult InflateFile(const std::string& input, const std::string& output,
                            const FileCodecOptions& options);

// Bytes in memory mapped straight from the system: nothing is cleared first
// (pages nothing writes are never touched), a large buffer asks for huge
// pages where the system offers them, so filling it costs few page faults,
// and growing it moves no bytes.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(ByteBuffer&& o) noexcept;
  ByteBuffer& operator=(ByteBuffer&& o) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Room for at least `capacity` bytes, keeping those held; false when the
  // system has no memory for it.
  bool Reserve(size_t capacity);
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void Resize(size_t n) { size_ = n <= capacity_ ? n : capacity_; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The same runs with one side in memory: the file inflated into `output`
// (left empty unless the run succeeds), and `input` deflated into the file.
FileCodecResult InflateFileToMemory(const std::string& input, ByteBuffer& output, const FileCodecOptions& options);
FileCodecResult DeflateMemoryToFile(std::span<const uint8_t> input, const std::string& output,
                                    const FileCodecOptions& options);
// Both sides in memory: `input` deflated into `output` (left empty unless the
// run succeeds), for callers that write the file themselves.
FileCodecResult DeflateMemoryToMemory(std::span<const uint8_t> input, ByteBuffer& output,
                                      const FileCodecOptions& options);

}  // namespace zlibocx
