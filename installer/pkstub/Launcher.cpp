// KVSETUP's program part: the installer program and the libraries of this
// system that it loads travel inside this file. They are unpacked into a
// private folder (mode 0700, beneath the temporary folder), the installer
// runs from there, and the folder goes again as soon as the installer has
// started (it closes the pipe end it inherits, see StartupPipe.h) or ended,
// whichever comes first, also when it crashes or is killed. This program
// itself needs nothing but the C and C++ runtime.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/pkstub/StartupPipe.h"

extern char** environ;

namespace {

// The table the assembler file makes: name, first byte, end; a null name ends it.
struct CarriedFile {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

}  // namespace

extern "C" const CarriedFile kv_carried_files[];

namespace {

// The name of the program among the carried files; the rest are its libraries.
constexpr const char* kProgram = "PKSTUB";

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_stopped = 0;  // a signal came before the installer was started

void Forward(int sig) {
  if (g_child > 0) ::kill(g_child, sig);
  else g_stopped = sig;
}

bool WriteAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Removes the unpacked files and the folder (it holds nothing else: it was
// made fresh and only this user can write into it).
void RemoveFolder(const std::string& folder) {
  for (const CarriedFile* f = kv_carried_files; f->name; ++f) ::unlink((folder + "/" + f->name).c_str());
  ::rmdir(folder.c_str());
}

// A folder where programs may be started from (not mounted noexec).
bool AllowsPrograms(const char* folder) {
  struct statvfs vfs {};
  return ::statvfs(folder, &vfs) == 0 && !(vfs.f_flag & ST_NOEXEC);
}

std::string MakePrivateFolder() {
  std::vector<std::string> candidates;
  for (const char* env : {"TMPDIR", "XDG_RUNTIME_DIR"})
    if (const char* v = std::getenv(env); v && v[0] == '/') candidates.emplace_back(v);
  candidates.emplace_back("/tmp");
  candidates.emplace_back("/var/tmp");
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') candidates.emplace_back(std::string(home) + "/.cache");
  for (const std::string& base : candidates) {
    if (!AllowsPrograms(base.c_str())) continue;
    std::string folder = base + "/kvsetup-XXXXXX";
    if (::mkdtemp(folder.data())) return folder;  // mode 0700
  }
  return {};
}

bool Unpack(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = true;
  for (const CarriedFile* f = kv_carried_files; ok && f->name; ++f) {
    const int fd = ::openat(dir, f->name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    ok = fd >= 0 && WriteAll(fd, f->begin, static_cast<size_t>(f->end - f->begin));
    if (fd >= 0 && ::close(fd) != 0) ok = false;
  }
  ::close(dir);
  return ok;
}

// This file's own path: the archive behind the program.
std::string OwnPath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction forward {};
  forward.sa_handler = Forward;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &forward, nullptr);

  const std::string self = OwnPath();
  const std::string folder = MakePrivateFolder();
  if (self.empty() || folder.empty()) {
    std::fprintf(stderr, "KVSETUP: no private temporary folder can be made (%s)\n", std::strerror(errno));
    return 1;
  }
  if (!Unpack(folder)) {
    std::fprintf(stderr, "KVSETUP: cannot unpack the installer into %s (%s)\n", folder.c_str(), std::strerror(errno));
    RemoveFolder(folder);
    return 1;
  }
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) {
    RemoveFolder(folder);
    return 1;
  }
  // Without arguments the installer installs the archive behind this file.
  const std::string program = folder + "/" + kProgram;
  std::vector<char*> args{const_cast<char*>(program.c_str())};
  if (argc > 1) args.insert(args.end(), argv + 1, argv + argc);
  else args.push_back(const_cast<char*>(self.c_str()));
  args.push_back(nullptr);

  const pid_t child = g_stopped ? -1 : ::fork();
  if (child == 0) {
    const int fd = ::dup(started[1]);  // without close-on-exec
    if (fd >= 0) ::setenv(pkstub::kStartupPipeVariable, std::to_string(fd).c_str(), 1);
    ::execve(program.c_str(), args.data(), environ);
    std::fprintf(stderr, "KVSETUP: cannot start %s (%s)\n", program.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  ::close(started[1]);
  if (child < 0) {
    RemoveFolder(folder);
    return 1;
  }
  g_child = child;
  // End of file: the installer runs (its libraries are loaded) or has ended.
  char byte;
  while (::read(started[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(started[0]);
  RemoveFolder(folder);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
