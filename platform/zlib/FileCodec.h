// Whole-file zlib streams (zlib format, not gzip): one file in, one file out.
// The output is written to a temporary file beside it and renamed into place
// only when the run succeeds, so a failed or aborted run leaves no output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace zlibocx
