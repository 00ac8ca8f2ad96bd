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

// Bytes in memory whose storage is not cleared first: pages nothing writes
// are never touched.
struct ByteBuffer {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> bytes() const { return {data.get(), size}; }
};

// The same runs with one side in memory: the file inflated into `output`
// (left empty unless the run succeeds), and `input` deflated into the file.
FileCodecResult InflateFileToMemory(const std::string& input, ByteBuffer& output, const FileCodecOptions& options);
FileCodecResult DeflateMemoryToFile(std::span<const uint8_t> input, const std::string& output,
                                    const FileCodecOptions& options);

}  // namespace zlibocx
