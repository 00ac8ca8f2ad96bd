// KVSETUP's program part: the installer program and the libraries of this
// system that it loads travel inside this file, in a section the loader does
// not map. Before any of it is used, the file is checked to hold this
// program whole and, when it installs the archive behind itself, an archive
// that ends where its trailer says: a KVSETUP cut short anywhere ends with
// the damaged-archive message (on stderr, and in a box where there is a
// display) and exit code 1. The carried files are unpacked into a
// private folder (mode 0700) made only where no other user can rename or
// replace it (see OpenSafeBase), the installer is started through the folder's
// handle (execveat; its libraries load through /proc/self/fd, never by the
// folder's name), and the folder goes again as soon as the installer has
// started (it closes the pipe end it inherits, see StartupPipe.h) or ended,
// whichever comes first, also when it crashes or is killed. This program
// itself needs nothing but the C and C++ runtime.
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "installer/pkstub/PlainBox.h"
#include "installer/pkstub/StartupPipe.h"
#include "common/setup_archive/ArchiveTrailer.h"
#include "installer/setup/FileSum.h"

extern char** environ;

namespace {

// A carried file: its name and where its bytes lie in this program's file.
struct CarriedFile {
  std::string name;
  uint64_t offset = 0;
  uint64_t size = 0;
};
std::vector<CarriedFile> g_carried;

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

// Removes the unpacked files through the folder's handle, then the folder
// by the name it has now: renamed since it was made (the kernel keeps its
// handle's name current), it goes by that name, and a folder someone put in
// its old place stays theirs.
std::string g_madeCache;  // the person's cache folder, when it was made for the private folder

void RemoveFolder(int dir, const std::string& folder) {
  for (const CarriedFile& f : g_carried) ::unlinkat(dir, f.name.c_str(), 0);
  std::string now(4096, '\0');
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), now.data(), now.size() - 1);
  now.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (now.empty() || now[0] != '/') now = folder;
  struct stat mine {}, there {};
  if (::fstat(dir, &mine) == 0 && ::lstat(now.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
      mine.st_ino == there.st_ino)
    ::rmdir(now.c_str());
  if (!g_madeCache.empty()) ::rmdir(g_madeCache.c_str());  // only while empty
}

// The folder `base`, opened, when it may hold the private folder: a real
// folder (not a link) owned by this user or root in which no one else can
// rename or remove entries (sticky, or writable by its owner alone), where
// programs may be started from (not mounted noexec). Checked through the
// handle, which the private folder is then made through.
int OpenSafeBase(const std::string& base) {
  const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  struct statvfs vfs {};
  if (::fstat(fd, &st) == 0 && (st.st_uid == ::geteuid() || st.st_uid == 0) &&
      ((st.st_mode & S_ISVTX) || !(st.st_mode & (S_IWGRP | S_IWOTH))) && ::fstatvfs(fd, &vfs) == 0 &&
      !(vfs.f_flag & ST_NOEXEC))
    return fd;
  ::close(fd);
  return -1;
}

// A new folder "kvsetup-" and six random letters in `base` (mode 0700), as
// mkdtemp makes one; its name, or empty.
std::string MakeFolderIn(int base) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
    std::string name = "kvsetup-";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    if (::mkdirat(base, name.c_str(), 0700) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

// Whether `fd`, opened as `name` in `base`, is the folder just made there:
// this user's, mode 0700, empty, and still under that name. A folder put in
// its place between its making and its opening fails one of these unless
// it is indistinguishable from a new one.
bool JustMade(int base, const std::string& name, int fd) {
  struct stat st {}, there {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
    return false;
  if (::fstatat(base, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != st.st_dev ||
      there.st_ino != st.st_ino)
    return false;
  const int listing = ::dup(fd);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return false;
  }
  bool empty = true;
  while (const dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
  ::closedir(dir);
  return empty;
}

// The private folder, made fresh and opened at once; its handle (no
// close-on-exec: the installer loads through it) and name. `refused` tells
// why nothing was made when the new folder was moved or replaced before it
// could be opened.
struct PrivateFolder {
  int fd = -1;
  std::string path;
  std::string refused;
};

PrivateFolder MakePrivateFolder() {
  std::vector<std::string> candidates;
  for (const char* env : {"TMPDIR", "XDG_RUNTIME_DIR"})
    if (const char* v = std::getenv(env); v && v[0] == '/') candidates.emplace_back(v);
  candidates.emplace_back("/tmp");
  candidates.emplace_back("/var/tmp");
  // Last, a private folder of the person's (made when it is needed, and
  // removed again with the private folder when it was made for it).
  std::string cache;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') candidates.push_back(cache = std::string(home) + "/.cache");
  for (const std::string& base : candidates) {
    const bool made = base == cache && ::mkdir(base.c_str(), 0700) == 0;
    if (made) g_madeCache = cache;
    const int parent = OpenSafeBase(base);
    if (parent < 0) continue;
    const std::string name = MakeFolderIn(parent);
    if (name.empty()) {
      ::close(parent);
      continue;
    }
    const std::string folder = base + "/" + name;
#ifdef KV_LAUNCHER_PAUSE_AFTER_MAKE
    ::raise(SIGSTOP);  // a test acts between the folder's making and its opening
#endif
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0 && JustMade(parent, name, fd)) {
      ::close(parent);
      return {fd, folder, {}};
    }
    // Someone moved the new folder or put another in its place: where it
    // went is unknown, and what is there now may be theirs, so nothing is
    // removed, and nothing is unpacked where another program is at work.
    if (fd >= 0) ::close(fd);
    ::close(parent);
    return {-1, folder, "it was moved or replaced by another program before it could be opened"};
  }
  return {};
}

bool ReadAt(int fd, void* to, size_t n, uint64_t at) {
  auto* p = static_cast<unsigned char*>(to);
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    at += static_cast<uint64_t>(r);
  }
  return true;
}

// This program's file, checked: the length of its program part (up to the
// end of its section table, which the linker puts last), and the carried
// files, read from the table at the start of the .kv_carried section.
// False when the file is shorter than that or the table does not fit it.
bool ReadOwnFile(int fd, uint64_t fileSize, uint64_t* programEnd) {
  Elf64_Ehdr eh {};
  if (fileSize < sizeof eh || !ReadAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    return false;
  const uint64_t tableEnd = eh.e_shoff + uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr);
  if (eh.e_shoff == 0 || tableEnd > fileSize) return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(fd, sections.data(), tableEnd - eh.e_shoff, eh.e_shoff)) return false;
  uint64_t end = tableEnd;
  for (const Elf64_Shdr& sh : sections)
    if (sh.sh_type != SHT_NOBITS) end = std::max<uint64_t>(end, sh.sh_offset + sh.sh_size);
  if (end > fileSize) return false;
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  std::string nameTable(names.sh_size, '\0');
  if (!ReadAt(fd, nameTable.data(), nameTable.size(), names.sh_offset)) return false;
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + sh.sh_name, ".kv_carried") != 0) continue;
    uint64_t head[2];
    if (sh.sh_size < sizeof head || !ReadAt(fd, head, sizeof head, sh.sh_offset) ||
        std::memcmp(head, "KVCARRY1", 8) != 0 || head[1] > (sh.sh_size - sizeof head) / 24)
      return false;
    std::vector<uint64_t> rows(head[1] * 3);
    if (!ReadAt(fd, rows.data(), rows.size() * 8, sh.sh_offset + sizeof head)) return false;
    for (size_t i = 0; i < head[1]; ++i) {
      const uint64_t name = rows[i * 3], data = rows[i * 3 + 1], size = rows[i * 3 + 2];
      if (name >= sh.sh_size || data > sh.sh_size || size > sh.sh_size - data) return false;
      char text[256] = {};
      if (!ReadAt(fd, text, std::min<uint64_t>(sizeof text - 1, sh.sh_size - name), sh.sh_offset + name)) return false;
      if (!text[0] || std::strchr(text, '/')) return false;
      g_carried.push_back({text, sh.sh_offset + data, size});
    }
    *programEnd = end;
    return !g_carried.empty() && g_carried[0].name == kProgram;
  }
  return false;
}

// Whether the archive behind the program part ends where its trailer says.
bool ArchiveWhole(int fd, uint64_t fileSize, uint64_t programEnd) {
  using pkstub::ArchiveTrailer;
  if (fileSize < programEnd + ArchiveTrailer::kSize) return false;
  uint8_t bytes[ArchiveTrailer::kSize];
  if (!ReadAt(fd, bytes, sizeof bytes, fileSize - sizeof bytes)) return false;
  // Little-endian 32-bit fields: signature, archiveStart, dataSize, directoryPos, directorySize.
  int32_t field[5];
  std::memcpy(field, bytes, sizeof field);
  const auto [signature, archiveStart, dataSize, directoryPos, directorySize] = field;
  return signature == ArchiveTrailer::kSignature && archiveStart > 0 &&
         static_cast<uint64_t>(archiveStart) == programEnd + 1 && dataSize >= 0 &&
         int64_t{archiveStart} + dataSize == directoryPos &&
         directorySize > 0 &&
         static_cast<uint64_t>(directoryPos) - 1 + static_cast<uint64_t>(directorySize) == fileSize - sizeof bytes;
}

// The message of a damaged setup archive, on stderr and in a box.
int Damaged() {
  const std::string text =
      "Dieses Setuparchiv ist besch\xC3\xA4" "digt und kann deshalb nicht ausgef\xC3\xBChrt werden. Bitte pr\xC3\xBC"
      "fen Sie den Datentr\xC3\xA4ger oder kontaktieren Sie unsere Hotline!\n\n[Fehler Ebene 1: Falsche Systemkennung]";
  std::fprintf(stderr, "KVSETUP: %s\n", text.c_str());
  pkstub::ShowPlainBox("Abbruch", text);
  return 1;
}

bool Unpack(int self, int dir) {
  bool ok = true;
  std::vector<unsigned char> buffer(1 << 16);
  for (const CarriedFile& f : g_carried) {
    const int fd = ::openat(dir, f.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    ok = fd >= 0;
    for (uint64_t done = 0; ok && done < f.size;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), f.size - done));
      ok = ReadAt(self, buffer.data(), n, f.offset + done) && WriteAll(fd, buffer.data(), n);
      done += n;
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) break;
  }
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

// Whether the sum in the trailer is the sum of the whole file (see
// FileSum.h). Read through a private mapping, in which the sum's own bytes
// are zeroed for the count.
bool SumMatches(int fd, uint64_t fileSize) {
  using pkstub::ArchiveTrailer;
  void* map = ::mmap(nullptr, fileSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return false;
  auto* bytes = static_cast<uint8_t*>(map);
  uint8_t* trailer = bytes + fileSize - ArchiveTrailer::kSize;
  uint64_t stored = 0;
  for (int i = 7; i >= 0; --i) stored = stored << 8 | trailer[pkstub::kSumAt + i];
  const bool marked = std::memcmp(trailer + pkstub::kSumMarkAt, pkstub::kSumMark, sizeof pkstub::kSumMark) == 0;
  std::memset(trailer + pkstub::kSumAt, 0, 8);
  const bool same = marked && pkstub::FileSum(bytes, fileSize) == stored;
  ::munmap(map, fileSize);
  return same;
}

// This program's file, opened and checked whole: the program part and its
// carried files and, when it installs the archive behind itself, that
// archive and the sum of all of it. -1 after telling why not.
int OpenCheckedSelf(const std::string& self, bool archiveBehind) {
  const int own = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat ownStat {};
  if (own < 0 || ::fstat(own, &ownStat) != 0) {
    std::fprintf(stderr, "KVSETUP: cannot read its own file %s (%s)\n", self.c_str(), std::strerror(errno));
    return -1;
  }
  const auto size = static_cast<uint64_t>(ownStat.st_size);
  uint64_t programEnd = 0;
  if (!ReadOwnFile(own, size, &programEnd) ||
      (archiveBehind && (!ArchiveWhole(own, size, programEnd) || !SumMatches(own, size)))) {
    ::close(own);
    Damaged();
    return -1;
  }
  return own;
}

// The folder made and the carried files unpacked into it; its handle, or
// -1 after telling why not (nothing then stays).
PrivateFolder UnpackedFolder(int own) {
  PrivateFolder folder = MakePrivateFolder();
  if (!folder.refused.empty()) {
    std::fprintf(stderr, "KVSETUP: stopped: the new unpack folder %s %s; nothing was unpacked or removed\n",
                 folder.path.c_str(), folder.refused.c_str());
    return {};
  }
  if (folder.fd < 0) {
    std::fprintf(stderr, "KVSETUP: no private temporary folder can be made (%s)\n", std::strerror(errno));
    return {};
  }
  if (!Unpack(own, folder.fd)) {
    std::fprintf(stderr, "KVSETUP: cannot unpack the installer into %s (%s)\n", folder.path.c_str(), std::strerror(errno));
    RemoveFolder(folder.fd, folder.path);
    return {};
  }
  return folder;
}

// In the child: the installer started through the folder's handle, its
// libraries loading through it too; the pipe's write end tells its start.
[[noreturn]] void ExecInstaller(const PrivateFolder& folder, int startedEnd, std::vector<char*>& args) {
  const int fd = ::dup(startedEnd);  // without close-on-exec
  if (fd >= 0) ::setenv(pkstub::kStartupPipeVariable, std::to_string(fd).c_str(), 1);
  if (const char* before = std::getenv(pkstub::kLibraryPathVariable)) ::setenv(pkstub::kLibraryPathBefore, before, 1);
  const std::string handle = std::to_string(folder.fd);
  ::setenv(pkstub::kCarriedFolderVariable, handle.c_str(), 1);
  ::setenv(pkstub::kLibraryPathVariable, ("/proc/self/fd/" + handle).c_str(), 1);
  ::syscall(SYS_execveat, folder.fd, kProgram, args.data(), environ, 0);
  std::fprintf(stderr, "KVSETUP: cannot start %s/%s (%s)\n", folder.path.c_str(), kProgram, std::strerror(errno));
  ::_exit(127);
}

// Starts the installer, removes the folder once it runs (or has ended) and
// waits for it; its exit code (128 + the signal that ended it).
int RunInstaller(const PrivateFolder& folder, std::vector<char*>& args) {
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) {
    RemoveFolder(folder.fd, folder.path);
    return 1;
  }
  const pid_t child = g_stopped ? -1 : ::fork();
  if (child == 0) ExecInstaller(folder, started[1], args);
  ::close(started[1]);
  if (child < 0) {
    RemoveFolder(folder.fd, folder.path);
    return 1;
  }
  g_child = child;
  // End of file: the installer runs (its libraries are loaded) or has ended.
  char byte;
  while (::read(started[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(started[0]);
  RemoveFolder(folder.fd, folder.path);
  ::close(folder.fd);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction forward {};
  forward.sa_handler = Forward;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &forward, nullptr);

  // Nothing is made before the archive behind this file is known.
  const std::string self = OwnPath();
  if (self.empty()) {
    std::fprintf(stderr, "KVSETUP: cannot find its own file (%s)\n", std::strerror(errno));
    return 1;
  }
  // With an archive named on the command line, the installer checks that one.
  const int own = OpenCheckedSelf(self, argc <= 1);
  if (own < 0) return 1;
  const PrivateFolder folder = UnpackedFolder(own);
  ::close(own);
  if (folder.fd < 0) return 1;
  // Without arguments the installer installs the archive behind this file.
  std::string program = kProgram;
  std::vector<char*> args{program.data()};
  if (argc > 1) args.insert(args.end(), argv + 1, argv + argc);
  else args.push_back(const_cast<char*>(self.c_str()));
  args.push_back(nullptr);
  return RunInstaller(folder, args);
}
