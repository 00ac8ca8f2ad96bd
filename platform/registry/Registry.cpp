#include "platform/registry/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/registry/Store.h"
#include "platform/text/Strings.h"

namespace winreg {
namespace stdfs = std::filesystem;
namespace {

constexpr size_t kMaxStoreBytes = 64u << 20;
// A change that found nothing to change: success without a write.
constexpr LONG kUnchanged = -1;

// Identity of the file's content as last read, to notice other writers.
struct Stamp {
  bool exists = false;
  bool missing = false;  // not there at all (rather than not readable)
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const stdfs::path& file) {
  struct stat st {};
  if (file.empty()) return {};
  if (::stat(file.c_str(), &st) != 0) {
    Stamp none;
    none.missing = errno == ENOENT;
    return none;
  }
  return {true, false, st.st_dev, st.st_ino, st.st_size,
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::chrono::milliseconds& LockWait() {
  static std::chrono::milliseconds wait = kDefaultLockWait;
  return wait;
}

// Closes a descriptor when it goes.
struct OwnedFd {
  int fd = -1;
  OwnedFd() = default;
  explicit OwnedFd(int f) : fd(f) {}
  OwnedFd(OwnedFd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  OwnedFd& operator=(OwnedFd&& o) noexcept {
    if (this != &o) {
      if (fd >= 0) ::close(fd);
      fd = std::exchange(o.fd, -1);
    }
    return *this;
  }
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
  bool ok() const { return fd >= 0; }
};

// Runs `f` with an exclusive lock on the open file `fd` (held briefly).
template <class F>
auto WithLock(int fd, F f) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  auto result = f();
  ::flock(fd, LOCK_UN);
  return result;
}

// Waiters for the store's lock are served in the order they came: each takes
// a numbered ticket, a file in "<store>.queue" that it keeps locked while it
// waits and holds the lock, and goes on only when no live ticket with a
// smaller number is left. A ticket whose lock is free belongs to a writer
// that ended without removing it and is removed. The folder's "next" file
// holds the next number; it is locked while a ticket is drawn or the queue
// looked at, so a ticket is never seen before its owner locked it.
class Ticket {
 public:
  explicit Ticket(const stdfs::path& store) : folder_(store.string() + ".queue") {
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return;
    dir_ = OwnedFd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir_.ok()) return;
    counter_ = OwnedFd(::openat(dir_.fd, "next", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!counter_.ok()) return;
    WithLock(counter_.fd, [&] {
      char text[32] = {};
      const ssize_t n = ::pread(counter_.fd, text, sizeof text - 1, 0);
      number_ = n > 0 ? std::strtoull(text, nullptr, 10) : 0;
      const std::string next = std::to_string(number_ + 1);
      if (::pwrite(counter_.fd, next.data(), next.size(), 0) != static_cast<ssize_t>(next.size()) ||
          ::ftruncate(counter_.fd, static_cast<off_t>(next.size())) != 0)
        return false;
      name_ = Name(number_);
      ::unlinkat(dir_.fd, name_.c_str(), 0);  // a stale one left from a counter that went back
      own_ = OwnedFd(::openat(dir_.fd, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (own_.ok() && ::flock(own_.fd, LOCK_EX | LOCK_NB) != 0) own_ = OwnedFd();
      return true;
    });
  }
  ~Ticket() {
    if (own_.ok()) ::unlinkat(dir_.fd, name_.c_str(), 0);
  }
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;

  bool ok() const { return own_.ok(); }

  // True when no live ticket stands before this one; stale ones are removed.
  bool First() {
    return WithLock(counter_.fd, [&] {
      DIR* d = ::fdopendir(::dup(dir_.fd));
      if (!d) return false;
      ::rewinddir(d);
      bool first = true;
      while (const dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(e->d_name, &end, 10);
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || *end || n >= number_) continue;
        OwnedFd other(::openat(dir_.fd, e->d_name, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (other.ok() && ::flock(other.fd, LOCK_EX | LOCK_NB) == 0) {
          ::unlinkat(dir_.fd, e->d_name, 0);  // its writer is gone
          continue;
        }
        if (other.ok() || errno != ENOENT) first = false;
      }
      ::closedir(d);
      return first;
    });
  }

 private:
  static std::string Name(unsigned long long n) {
    std::string s = std::to_string(n);
    return std::string(20 - std::min<size_t>(20, s.size()), '0') + s;
  }

  std::string folder_, name_;
  OwnedFd dir_, counter_, own_;
  unsigned long long number_ = 0;
};

// Holds an exclusive lock on "<store>.lock" while it lives, taken in turn
// (see Ticket); held() is false when the turn did not come or the lock could
// not be taken within LockWait() (another process holds it for longer, or a
// file cannot be opened).
// The store's lock file, made when missing; -1 when it cannot be opened.
int OpenLockFile(const stdfs::path& store) {
  return ::open((store.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

class FileLock {
 public:
  explicit FileLock(const stdfs::path& store) {
    fd_ = OpenLockFile(store);
    if (fd_ < 0) return;
    ticket_ = std::make_unique<Ticket>(store);
    const auto end = std::chrono::steady_clock::now() + LockWait();
    for (;;) {
      if (!ticket_->ok() || ticket_->First()) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;
      }
      const auto left = end - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(2)));
    }
    ticket_.reset();
    ::close(fd_);
    fd_ = -1;
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::unique_ptr<Ticket> ticket_;  // removed after the lock went (members go last)
};

struct OpenKey {
  HKEY root = 0;
  std::vector<std::string> path;
  uint32_t access = 0;
};

// The store file as read: its tree, and whether it was read whole. A missing
// file is an empty, whole store.
struct Loaded {
  RegTree tree;
  bool whole = true;
};

Loaded Load(const stdfs::path& file, const Stamp& stamp) {
  Loaded l;
  if (!stamp.exists) {
    l.whole = stamp.missing;
    return l;
  }
  auto bytes = winfs::ReadFileBytes(file.string(), kMaxStoreBytes);
  if (!bytes) {
    l.whole = false;
    return l;
  }
  ParseReport report;
  l.tree = RegTree::parse(*bytes, &report);
  l.whole = report.whole;
  return l;
}

// The previous store stays beside the new one as "<store>.bak".
void KeepBackup(const stdfs::path& file) {
  const std::string bak = file.string() + ".bak";
  ::unlink(bak.c_str());
  ::link(file.c_str(), bak.c_str());
}

// The open group of changes (see ChangeBatch): from its first change on it
// holds the lock, and the state's tree is the store with the group's changes.
struct Batch {
  int depth = 0;
  bool loaded = false;
  bool dirty = false;
  stdfs::path file;
  Stamp before;
  std::unique_ptr<FileLock> lock;
};

struct State {
  stdfs::path setFile;
  stdfs::path loadedFile;
  Stamp stamp;
  RegTree tree;
  std::map<HKEY, OpenKey> handles;
  HKEY nextHandle = 0x100;
  Batch batch;

  // The tree as the file holds it now (as much of it as could be read).
  RegTree& sync() {
    if (batch.loaded) return tree;
    stdfs::path file = StoreFile();
    Stamp now = StampOf(file);
    if (!file.empty() && file == loadedFile && now == stamp) return tree;
    tree = std::move(Load(file, now).tree);
    loadedFile = file;
    stamp = now;
    return tree;
  }

  // Applies a change under the lock to the store as it is then, and writes
  // the file when the change succeeded. A store that was not read whole is
  // not replaced: that would lose what could not be read.
  LONG change(const std::function<LONG(RegTree&)>& apply) {
    if (batch.depth > 0) return changeInBatch(apply);
    const stdfs::path file = StoreFile();
    if (alreadyMade(file, apply)) return ERROR_SUCCESS;
    std::unique_ptr<FileLock> lock;
    Stamp before;
    if (LONG rc = lockAndRead(file, lock, before); rc != ERROR_SUCCESS) return rc;
    LONG rc = apply(tree);
    if (rc == kUnchanged) rc = ERROR_SUCCESS;
    else if (rc == ERROR_SUCCESS) rc = Write(file, before);
    if (rc == ERROR_SUCCESS) {
      loadedFile = file;
      stamp = StampOf(file);
    }
    return rc;
  }

  // True when the store as it is now (read afresh, without the lock: it is
  // only ever replaced whole) already holds what `apply` would make. Such a
  // change takes no lock and writes nothing, so a start that sets what is
  // already set leaves the store alone. A store not read whole takes the
  // locked path, which reports it.
  bool alreadyMade(const stdfs::path& file, const std::function<LONG(RegTree&)>& apply) {
    if (file.empty()) return false;
    const Stamp now = StampOf(file);
    Loaded current = Load(file, now);
    loadedFile.clear();
    if (!current.whole) return false;
    tree = std::move(current.tree);
    if (apply(tree) != kUnchanged) return false;  // the tree is read again under the lock
    loadedFile = file;
    stamp = now;
    return true;
  }

  // Takes the store's lock and reads the store into the tree; fails when
  // either cannot be done whole.
  LONG lockAndRead(const stdfs::path& file, std::unique_ptr<FileLock>& lock, Stamp& before) {
    if (file.empty()) return ERROR_ACCESS_DENIED;
    auto taken = std::make_unique<FileLock>(file);
    if (!taken->held()) return ERROR_LOCK_VIOLATION;
    loadedFile.clear();  // whatever happens, the next read looks at the file again
    before = StampOf(file);
    Loaded now = Load(file, before);
    if (!now.whole) return ERROR_BADDB;
    tree = std::move(now.tree);
    lock = std::move(taken);
    return ERROR_SUCCESS;
  }

  // Within a group: the store is locked and read at the first change, then
  // changed in memory. A change that fails leaves the tree as it was.
  LONG changeInBatch(const std::function<LONG(RegTree&)>& apply) {
    if (!batch.loaded) {
      stdfs::path file = StoreFile();
      if (alreadyMade(file, apply)) return ERROR_SUCCESS;
      if (LONG rc = lockAndRead(file, batch.lock, batch.before); rc != ERROR_SUCCESS) return rc;
      batch.loaded = true;
      batch.file = std::move(file);
    }
    LONG rc = apply(tree);
    if (rc == kUnchanged) return ERROR_SUCCESS;
    if (rc == ERROR_SUCCESS) batch.dirty = true;
    return rc;
  }

  // Ends the outermost group: writes its changes when asked to, then lets
  // the lock go. The next read looks at the file again unless it was written.
  LONG endBatch(bool write) {
    LONG rc = ERROR_SUCCESS;
    loadedFile.clear();
    if (batch.loaded && batch.dirty && write) {
      rc = Write(batch.file, batch.before);
      if (rc == ERROR_SUCCESS) {
        loadedFile = batch.file;
        stamp = StampOf(batch.file);
      }
    }
    batch = Batch{};
    return rc;
  }

  LONG Write(const stdfs::path& file, const Stamp& before) {
    std::string text = tree.serialize();
    if (text.size() > kMaxStoreBytes) return ERROR_NOT_ENOUGH_QUOTA;  // the reader would refuse it
    if (before.exists) KeepBackup(file);
    return winfs::WriteFileBytes(file.string(), text, winfs::Flush::ToDisk) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  }
};

State& S() {
  static State s;
  return s;
}

bool IsRoot(HKEY key) { return RegTree::rootName(key) != nullptr; }

// Splits a sub-key path; empty on a malformed one (leading or doubled "\",
// a name too long, too deep).
std::optional<std::vector<std::string>> SplitPath(std::string_view sub) {
  std::vector<std::string> parts;
  if (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
  if (sub.empty()) return parts;
  size_t start = 0;
  for (size_t i = 0; i <= sub.size(); ++i) {
    if (i < sub.size() && sub[i] != '\\') continue;
    std::string_view p = sub.substr(start, i - start);
    if (p.empty() || static_cast<size_t>(text::Len(p)) > kMaxKeyNameChars) return std::nullopt;
    parts.emplace_back(p);
    start = i + 1;
  }
  if (parts.size() > kMaxDepth) return std::nullopt;
  return parts;
}

// Root and path of a handle, and the rights it was opened with.
std::optional<OpenKey> Lookup(HKEY key) {
  if (IsRoot(key)) return OpenKey{key, {}, KEY_ALL_ACCESS};
  auto& h = S().handles;
  auto it = h.find(key);
  if (it == h.end()) return std::nullopt;
  return it->second;
}

// The key that `subKey` names below a handle, with the rights asked for.
LONG Target(HKEY key, std::string_view subKey, uint32_t samDesired, OpenKey& out) {
  auto k = Lookup(key);
  if (!k) return ERROR_INVALID_HANDLE;
  auto parts = SplitPath(subKey);
  if (!parts) return ERROR_BAD_PATHNAME;
  out = OpenKey{k->root, k->path, samDesired};
  out.path.insert(out.path.end(), parts->begin(), parts->end());
  if (out.path.size() > kMaxDepth) return ERROR_BAD_PATHNAME;
  return ERROR_SUCCESS;
}

RegKey* Walk(RegTree& tree, const OpenKey& k) {
  RegKey* key = tree.root(k.root);
  for (const auto& p : k.path) {
    if (!key) break;
    key = key->child(p);
  }
  return key;
}

// The key of a handle in the current tree, or the error to report.
LONG Find(HKEY handle, uint32_t need, RegTree& tree, RegKey** out, OpenKey* info = nullptr) {
  auto k = Lookup(handle);
  if (!k) return ERROR_INVALID_HANDLE;
  if ((k->access & need) != need) return ERROR_ACCESS_DENIED;
  RegKey* key = Walk(tree, *k);
  if (!key) return ERROR_KEY_DELETED;
  *out = key;
  if (info) *info = *k;
  return ERROR_SUCCESS;
}

HKEY NewHandle(OpenKey k) {
  State& s = S();
  HKEY h = s.nextHandle++;
  if (s.nextHandle >= 0x80000000u) s.nextHandle = 0x100;
  s.handles[h] = std::move(k);
  return h;
}

LONG CopyOut(const std::string& bytes, uint8_t* data, uint32_t* cbData) {
  if (!cbData) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  auto size = static_cast<uint32_t>(bytes.size());
  if (data && *cbData < size) {
    *cbData = size;
    return ERROR_MORE_DATA;
  }
  if (data && size) std::memcpy(data, bytes.data(), size);
  *cbData = size;
  return ERROR_SUCCESS;
}

LONG NameOut(const std::string& n, std::string* name, uint32_t* cchName) {
  if (!name || !cchName) return ERROR_INVALID_PARAMETER;
  auto len = static_cast<uint32_t>(text::Len(n));
  if (len + 1 > *cchName) return ERROR_MORE_DATA;
  *name = n;
  *cchName = len;
  return ERROR_SUCCESS;
}

}  // namespace

stdfs::path StoreFile() {
  const State& s = S();
  if (!s.setFile.empty()) return s.setFile;
  if (const char* env = std::getenv("KV_REGISTRY_FILE"); env && *env) return env;
  stdfs::path folder = winfs::ConfigFolder();
  return folder.empty() ? stdfs::path() : folder / "registry";
}

void SetStoreFile(stdfs::path file) { S().setFile = std::move(file); }

void SetLockWait(std::chrono::milliseconds wait) { LockWait() = wait; }

LONG CheckStoreLock() {
  const stdfs::path file = StoreFile();
  if (file.empty()) return ERROR_ACCESS_DENIED;
  // A free lock needs no turn in the queue.
  if (OwnedFd fd(OpenLockFile(file));
      fd.ok() && ::flock(fd.fd, LOCK_EX | LOCK_NB) == 0)
    return ERROR_SUCCESS;
  return FileLock(file).held() ? ERROR_SUCCESS : ERROR_LOCK_VIOLATION;
}

namespace {

// Removes the ticket queue of a store that is gone, when no writer waits in
// it (a writer that comes meanwhile keeps its folder, or takes the lock
// without a ticket).
void RemoveIdleQueue(const stdfs::path& store) {
  const std::string folder = store.string() + ".queue";
  OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return;
  DIR* d = ::fdopendir(::dup(dir.fd));
  if (!d) return;
  bool idle = true;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != ".." && name != "next") idle = false;
  }
  ::closedir(d);
  if (!idle) return;
  ::unlinkat(dir.fd, "next", 0);
  ::rmdir(folder.c_str());
}

}  // namespace

void RemoveStoreBackup() {
  const stdfs::path file = StoreFile();
  if (file.empty()) return;
  const bool removed = [&] {
    FileLock lock(file);
    if (!lock.held()) return false;
    ::unlink((file.string() + ".bak").c_str());
    const Loaded l = Load(file, StampOf(file));
    if (!l.whole) return false;
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
      if (const RegKey* k = l.tree.root(root); k && (k->childCount() > 0 || !k->values().empty())) return false;
    ::unlink(file.c_str());
    ::unlink((file.string() + ".lock").c_str());
    return true;
  }();
  if (!removed) return;
  RemoveIdleQueue(file);
  // The user's settings folder, when it held only the store.
  if (S().setFile.empty() && !std::getenv("KV_REGISTRY_FILE")) ::rmdir(file.parent_path().c_str());
}

ChangeBatch::ChangeBatch() : exceptions_(std::uncaught_exceptions()) { ++S().batch.depth; }

ChangeBatch::~ChangeBatch() {
  if (!open_) return;
  if (std::uncaught_exceptions() > exceptions_) {
    open_ = false;
    State& s = S();
    if (--s.batch.depth == 0) s.endBatch(false);
    return;
  }
  commit();
}

LONG ChangeBatch::commit() {
  if (!open_) return ERROR_SUCCESS;
  open_ = false;
  State& s = S();
  return --s.batch.depth == 0 ? s.endBatch(true) : ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, std::string_view subKey, uint32_t, uint32_t samDesired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey opened;
  if (LONG rc = Target(key, subKey, samDesired, opened); rc != ERROR_SUCCESS) return rc;
  if (!Walk(S().sync(), opened)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(std::move(opened));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, std::string_view subKey, uint32_t, std::string_view, uint32_t, uint32_t samDesired,
                    const void*, HKEY* result, uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey opened;
  if (LONG rc = Target(key, subKey, samDesired, opened); rc != ERROR_SUCCESS) return rc;
  OpenKey parent = *Lookup(key);
  bool created = false;
  LONG rc = S().change([&](RegTree& tree) {
    created = false;
    RegKey* cur = Walk(tree, parent);
    if (!cur) return ERROR_KEY_DELETED;
    for (size_t i = parent.path.size(); i < opened.path.size(); ++i) {
      const std::string& p = opened.path[i];
      RegKey* next = cur->child(p);
      if (!next) {
        next = &cur->addChild(p);
        created = true;
      }
      cur = next;
    }
    return created ? ERROR_SUCCESS : kUnchanged;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(std::move(opened));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsRoot(key)) return ERROR_SUCCESS;
  return S().handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKey(HKEY key, std::string_view subKey) {
  OpenKey target;
  if (LONG rc = Target(key, subKey, 0, target); rc != ERROR_SUCCESS) return rc;
  if (target.path.empty()) return ERROR_ACCESS_DENIED;  // a predefined root
  return S().change([&](RegTree& tree) {
    RegKey* victim = Walk(tree, target);
    if (!victim) return ERROR_FILE_NOT_FOUND;
    if (victim->childCount() > 0) return ERROR_ACCESS_DENIED;
    OpenKey parent = target;
    parent.path.pop_back();
    Walk(tree, parent)->removeChild(target.path.back());
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t*, uint32_t* type, uint8_t* data,
                     uint32_t* cbData) {
  RegKey* k = nullptr;
  if (LONG rc = Find(key, KEY_QUERY_VALUE, S().sync(), &k); rc != ERROR_SUCCESS) return rc;
  const RegValue* v = k->value(valueName);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  return CopyOut(v->data, data, cbData);
}

LONG RegSetValueEx(HKEY key, std::string_view valueName, uint32_t, uint32_t type, const uint8_t* data,
                   uint32_t cbData) {
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  if (static_cast<size_t>(text::Len(valueName)) > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), cbData) : std::string();
  return S().change([&](RegTree& tree) {
    RegKey* k = nullptr;
    if (LONG rc = Find(key, KEY_SET_VALUE, tree, &k); rc != ERROR_SUCCESS) return rc;
    if (const RegValue* v = k->value(valueName); v && v->type == type && v->data == bytes) return kUnchanged;
    k->setValue(valueName, type, bytes);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, std::string_view valueName) {
  return S().change([&](RegTree& tree) {
    RegKey* k = nullptr;
    if (LONG rc = Find(key, KEY_SET_VALUE, tree, &k); rc != ERROR_SUCCESS) return rc;
    return k->removeValue(valueName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegEnumKeyEx(HKEY key, uint32_t index, std::string* name, uint32_t* cchName) {
  RegKey* k = nullptr;
  if (LONG rc = Find(key, KEY_ENUMERATE_SUB_KEYS, S().sync(), &k); rc != ERROR_SUCCESS) return rc;
  auto children = k->children();
  if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
  return NameOut(children[index]->name(), name, cchName);
}

LONG RegEnumValue(HKEY key, uint32_t index, std::string* name, uint32_t* cchName, uint32_t*, uint32_t* type,
                  uint8_t* data, uint32_t* cbData) {
  RegKey* k = nullptr;
  if (LONG rc = Find(key, KEY_QUERY_VALUE, S().sync(), &k); rc != ERROR_SUCCESS) return rc;
  const auto& values = k->values();
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = values[index];
  if (LONG rc = NameOut(v.name, name, cchName); rc != ERROR_SUCCESS) return rc;
  if (type) *type = v.type;
  return CopyOut(v.data, data, cbData);
}

LONG RegQueryInfoKey(HKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLen, uint32_t* values,
                     uint32_t* maxValueNameLen, uint32_t* maxValueLen) {
  RegKey* k = nullptr;
  if (LONG rc = Find(key, KEY_QUERY_VALUE, S().sync(), &k); rc != ERROR_SUCCESS) return rc;
  uint32_t maxKey = 0, maxName = 0, maxData = 0;
  for (const RegKey* c : k->children()) maxKey = std::max(maxKey, static_cast<uint32_t>(text::Len(c->name())));
  for (const RegValue& v : k->values()) {
    maxName = std::max(maxName, static_cast<uint32_t>(text::Len(v.name)));
    maxData = std::max(maxData, static_cast<uint32_t>(v.data.size()));
  }
  if (subKeys) *subKeys = static_cast<uint32_t>(k->childCount());
  if (maxSubKeyLen) *maxSubKeyLen = maxKey;
  if (values) *values = static_cast<uint32_t>(k->values().size());
  if (maxValueNameLen) *maxValueNameLen = maxName;
  if (maxValueLen) *maxValueLen = maxData;
  return ERROR_SUCCESS;
}

}  // namespace winreg
