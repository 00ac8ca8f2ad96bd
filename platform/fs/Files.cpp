#include "platform/fs/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

namespace winfs {
namespace stdfs = std::filesystem;
namespace {

stdfs::file_status Status(std::string_view path) {
  std::error_code ec;
  return stdfs::status(Resolve(path), ec);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool FileExists(std::string_view path) {
  auto st = Status(path);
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

std::optional<std::string> ReadFileBytes(std::string_view path, size_t limit) {
  Fd f{::open(Resolve(path).c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > limit) return std::nullopt;
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > limit) return std::nullopt;  // grew while read
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool WriteFileBytes(std::string_view path, std::string_view bytes) {
  stdfs::path target = Resolve(path);
  if (target.filename().empty()) return false;
  std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  Fd f{::mkstemp(tmp.data())};
  if (f.fd < 0) return false;
  // Keep the usual mode of a new file rather than mkstemp's 0600.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(f.fd, 0666 & ~mask);
  bool ok = WriteAll(f.fd, bytes);
  ok = (::close(f.fd) == 0) && ok;
  f.fd = -1;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

std::vector<FolderEntry> ListFolder(std::string_view path) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  stdfs::directory_iterator it(Resolve(path), ec);
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    std::error_code ec2;
    out.push_back({it->path().filename().string(), it->is_directory(ec2)});
  }
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    std::string fa = text::LCase(a.name), fb = text::LCase(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return out;
}

}  // namespace winfs
