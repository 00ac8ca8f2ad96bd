/*
 * File calls on Windows-style paths: each maps its path through Resolve, then uses std::filesystem
 * or POSIX calls and reports failure by its result. Fd owns one descriptor and closes it. Writes
 * go through ReplacingFile, whose Open, Write and Commit must come in that order, and reads go
 * through ReadOpened, which checks the type and size first. The file also makes temporary files
 * with random names and reads the umask without changing it.
 */
#include "platform/fs/Files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fs/Internal.h"
#include "platform/fs/Paths.h"
#include "platform/fs/ReplacingFile.h"
#include "platform/text/Strings.h"

namespace winfs {
namespace stdfs = std::filesystem;
using detail::Fd;

namespace detail {

void Fd::reset(int fd) {
  // The old descriptor is closed only when it is valid.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // EINTR is retried, and a short write goes on with the rest of the bytes.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace detail

namespace {

stdfs::file_status Status(std::string_view path) {
  std::error_code ec;
  // The error_code form gives a status of "not found" instead of throwing.
  return stdfs::status(Resolve(path), ec);
}

mode_t ReadUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  // Used when the file cannot be read or has no Umask line.
  return 022;
}

void RandomName(char* out, size_t n) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  uint8_t bytes[16] = {};
  // When getrandom cannot give all 16 bytes at once, a counter mixed with the pid fills them
  // instead.
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    uint64_t v = ++counter * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(::getpid());
    for (auto& b : bytes) b = static_cast<uint8_t>(v >>= 5);
  }
  // sizeof kChars - 1 leaves out the NUL, so there are 62 characters; bytes are reused when n is
  // more than 16.
  for (size_t i = 0; i < n; ++i) out[i] = kChars[bytes[i % sizeof bytes] % (sizeof kChars - 1)];
}

}  // namespace

mode_t ProcessUmask() {
  static const mode_t mask = ReadUmask();
  return mask;
}

int CreateTempIn(int dirFd, std::string_view prefix, std::string* name) {
  std::string n(prefix);
  n.append(6, 'X');
  // Up to 100 names; EEXIST tries another, and any other error stops at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    RandomName(n.data() + prefix.size(), 6);
    int fd = ::openat(dirFd, n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (name) *name = n;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAllTo(int fd, std::string_view bytes) { return detail::WriteAll(fd, bytes); }

bool ReplaceFileAt(int dirFd, const std::string& leaf, std::string_view bytes, Flush flush) {
  ReplacingFile file;
  // Each step runs only when the one before it succeeded.
  return file.Open(dirFd, leaf) && file.Write(bytes) && file.Commit(flush);
}

bool FileExists(std::string_view path) {
  auto st = Status(path);
  // Anything that exists and is not a folder, a device included, counts as a file.
  return stdfs::exists(st) && !stdfs::is_directory(st);
}

bool FolderExists(std::string_view path) { return stdfs::is_directory(Status(path)); }

bool PathExists(std::string_view path) { return stdfs::exists(Status(path)); }

std::optional<int64_t> FileLen(std::string_view path) {
  std::error_code ec;
  stdfs::path p = Resolve(path);
  if (!stdfs::is_regular_file(p, ec)) return std::nullopt;
  auto n = stdfs::file_size(p, ec);
  if (ec) return std::nullopt;
  return static_cast<int64_t>(n);
}

std::optional<std::chrono::system_clock::time_point> FileDateTime(std::string_view path) {
  struct stat st {};
  if (::stat(Resolve(path).c_str(), &st) != 0) return std::nullopt;
  // The nanoseconds are kept, then cast to the clock's own resolution.
  auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

bool MkDir(std::string_view path) {
  if (path.empty()) return false;
  return ::mkdir(Resolve(path).c_str(), 0777) == 0;
}

bool RmDir(std::string_view path) { return ::rmdir(Resolve(path).c_str()) == 0; }

bool Kill(std::string_view path) {
  stdfs::path p = Resolve(path);
  std::error_code ec;
  // A folder is refused before unlink is tried.
  if (stdfs::is_directory(p, ec)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool Rename(std::string_view from, std::string_view to) {
  std::error_code ec;
  stdfs::rename(Resolve(from), Resolve(to), ec);
  return !ec;
}

bool FileCopy(std::string_view from, std::string_view to) {
  auto bytes = ReadFileBytes(from);
  return bytes && WriteFileBytes(to, *bytes);
}

namespace detail {

// A regular file read whole; other kinds are refused without waiting on them.
std::optional<std::string> ReadOpened(int fd, size_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return std::nullopt;
  }
  // A file already larger than `limit` is refused before anything is read.
  if (static_cast<uint64_t>(st.st_size) > limit) {
    errno = EFBIG;
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > limit) {  // grew while read
      errno = EFBIG;
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace detail

std::optional<std::string> ReadFileBytes(std::string_view path, size_t limit) {
  // O_NONBLOCK keeps the open of a FIFO from waiting; ReadOpened then refuses it.
  Fd f{::open(Resolve(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (!f.ok()) return std::nullopt;
  return detail::ReadOpened(f.get(), limit);
}

bool WriteFileBytes(std::string_view path, std::string_view bytes, Flush flush, SpecialTarget special) {
  ReplacingFile file;
  return file.Open(Resolve(path), special) && file.Write(bytes) && file.Commit(flush);
}

std::vector<FolderEntry> ListFolder(std::string_view path) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  stdfs::directory_iterator it(Resolve(path), ec);
  // The first error ends the listing, and the entries read so far are still sorted and returned.
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    std::error_code ec2;
    out.push_back({it->path().filename().string(), it->is_directory(ec2)});
  }
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    std::string fa = text::LCase(a.name), fb = text::LCase(b.name);
    // Ties in case are settled by bytes: "A" comes before "a", so the order is total.
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return out;
}

}  // namespace winfs
