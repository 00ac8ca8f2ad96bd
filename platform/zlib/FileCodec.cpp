#include "platform/zlib/FileCodec.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zlibocx {

namespace {

constexpr size_t kChunk = 256 * 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The input file with its size, for the progress percentage.
struct Input {
  File file;
  uint64_t size = 0;
  uint64_t consumed = 0;
  int32_t lastPercent = -1;
};

bool OpenInput(const std::string& path, Input& in) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  in.file.reset(std::fopen(path.c_str(), "rb"));
  in.size = static_cast<uint64_t>(st.st_size);
  return in.file != nullptr;
}

// The output goes to a temporary file in the target's folder, so that the
// final rename never crosses file systems.
class PendingOutput {
 public:
  bool open(const std::string& target) {
    if (target.empty()) return false;
    target_ = target;
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    temp_ = name.data();
    // mkstemp makes the file private; give it the mode an ordinary new file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_.reset(::fdopen(fd, "wb"));
    if (!file_) {
      ::close(fd);
      return false;
    }
    return true;
  }
  bool write(const unsigned char* data, size_t n) {
    return n == 0 || std::fwrite(data, 1, n, file_.get()) == n;
  }
  bool commit() {
    bool ok = std::fflush(file_.get()) == 0;
    ok = std::fclose(file_.release()) == 0 && ok;
    if (!ok) return false;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    return true;
  }
  ~PendingOutput() {
    file_.reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }

 private:
  std::string target_;
  std::string temp_;
  File file_;
};

// Reports progress after a read; false when the caller aborts.
bool Report(Input& in, size_t justRead, const FileCodecOptions& options) {
  in.consumed += justRead;
  if (!options.progress) return true;
  int32_t percent = in.size == 0 ? 100 : static_cast<int32_t>(in.consumed * 100 / in.size);
  if (percent > 100) percent = 100;  // the file grew while it was read
  if (percent == in.lastPercent) return true;
  in.lastPercent = percent;
  return options.progress(percent);
}

// What every run holds: the input, the output to be committed, the buffers.
struct Job {
  Input in;
  PendingOutput out;
  std::vector<unsigned char> inBuf = std::vector<unsigned char>(kChunk);
  std::vector<unsigned char> outBuf = std::vector<unsigned char>(kChunk);

  FileCodecResult open(const std::string& input, const std::string& output) {
    if (!OpenInput(input, in)) return FileCodecResult::InputUnreadable;
    if (!out.open(output)) return FileCodecResult::OutputUnwritable;
    return FileCodecResult::Ok;
  }
  // Reads the next piece of input; false on a read error.
  bool read(size_t& n) {
    n = std::fread(inBuf.data(), 1, inBuf.size(), in.file.get());
    return !std::ferror(in.file.get());
  }
  FileCodecResult commit() { return out.commit() ? FileCodecResult::Ok : FileCodecResult::OutputUnwritable; }
};

}  // namespace

FileCodecResult DeflateFile(const std::string& input, const std::string& output,
                            const FileCodecOptions& options) {
  Job job;
  if (auto opened = job.open(input, output); opened != FileCodecResult::Ok) return opened;

  int level = options.level >= 0 && options.level <= 9 ? options.level : Z_DEFAULT_COMPRESSION;
  z_stream zs{};
  if (deflateInit(&zs, level) != Z_OK) return FileCodecResult::OutputUnwritable;
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);

  int flush = Z_NO_FLUSH;
  do {
    size_t n = 0;
    if (!job.read(n)) return FileCodecResult::InputUnreadable;
    flush = std::feof(job.in.file.get()) ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = job.inBuf.data();
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = job.outBuf.data();
      zs.avail_out = static_cast<uInt>(job.outBuf.size());
      deflate(&zs, flush);
      if (!job.out.write(job.outBuf.data(), job.outBuf.size() - zs.avail_out)) return FileCodecResult::OutputUnwritable;
    } while (zs.avail_out == 0);
    if (!Report(job.in, n, options)) return FileCodecResult::Aborted;
  } while (flush != Z_FINISH);

  return job.commit();
}

FileCodecResult InflateFile(const std::string& input, const std::string& output,
                            const FileCodecOptions& options) {
  Job job;
  if (auto opened = job.open(input, output); opened != FileCodecResult::Ok) return opened;

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return FileCodecResult::DataError;
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);

  uint64_t produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    size_t n = 0;
    if (!job.read(n)) return FileCodecResult::InputUnreadable;
    if (n == 0) return FileCodecResult::DataError;  // the stream ends early
    zs.next_in = job.inBuf.data();
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = job.outBuf.data();
      zs.avail_out = static_cast<uInt>(job.outBuf.size());
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return FileCodecResult::DataError;
      size_t got = job.outBuf.size() - zs.avail_out;
      if (got > options.maxOutputBytes - produced) return FileCodecResult::OverCap;
      produced += got;
      if (!job.out.write(job.outBuf.data(), got)) return FileCodecResult::OutputUnwritable;
    } while (zs.avail_out == 0 && rc != Z_STREAM_END);
    // Bytes behind the end of the stream are not part of it and are ignored.
    if (!Report(job.in, n, options)) return FileCodecResult::Aborted;
  }
  if (options.progress && job.in.lastPercent != 100 && !options.progress(100)) return FileCodecResult::Aborted;

  return job.commit();
}

}  // namespace zlibocx
