// The registry calls of the platform, on one store that every deliverable of
// the system shares: a file under the user's config folder (a fresh one per
// test run, see winfs::ConfigFolder), reread when another process changed it.
// Every change takes a lock on the store, reads it again, and rewrites it
// whole (flushed to disk, the previous file kept as "<store>.bak"); a change
// whose result the store already holds (the same value, an existing key)
// takes no lock and writes nothing. A change
// fails, and nothing is written, when the lock cannot be taken within a few
// seconds (ERROR_LOCK_VIOLATION), when the store could not be read whole
// (ERROR_BADDB: unreadable, too large, damaged or cut), or when the store
// would grow beyond what is read back (ERROR_NOT_ENOUGH_QUOTA). A
// ChangeBatch groups many changes into one read and one write.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace winreg {

using HKEY = uint32_t;
using LONG = int32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr uint32_t REG_LINK = 6;
inline constexpr uint32_t REG_MULTI_SZ = 7;

inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_DATA = 13;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_NOT_ENOUGH_QUOTA = 1816;

// Keys: sub-key paths are parts joined by "\" (a trailing one is allowed);
// names are matched without regard to case. An empty path names the key itself.
LONG RegOpenKeyEx(HKEY key, std::string_view subKey, uint32_t options, uint32_t samDesired, HKEY* result);
// Creates every missing level; `disposition` (may be null) tells whether the
// last one was new.
LONG RegCreateKeyEx(HKEY key, std::string_view subKey, uint32_t reserved, std::string_view keyClass,
                    uint32_t options, uint32_t samDesired, const void* security, HKEY* result,
                    uint32_t* disposition);
LONG RegCloseKey(HKEY key);
// Deletes a key without sub-keys (the predefined roots cannot be deleted).
LONG RegDeleteKey(HKEY key, std::string_view subKey);

// Values: names without regard to case, "" for the default value. A query
// with `data` null reports type and size; a buffer too small gives
// ERROR_MORE_DATA and the size needed in `cbData`.
LONG RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t* reserved, uint32_t* type, uint8_t* data,
                     uint32_t* cbData);
LONG RegSetValueEx(HKEY key, std::string_view valueName, uint32_t reserved, uint32_t type, const uint8_t* data,
                   uint32_t cbData);
LONG RegDeleteValue(HKEY key, std::string_view valueName);

// Enumeration by index from 0 until ERROR_NO_MORE_ITEMS: sub-keys in the
// order of their names, values in the order they were first written.
// `cchName` holds the buffer size in characters including the terminating
// NUL; a name that does not fit gives ERROR_MORE_DATA. On success `name`
// gets the name and `cchName` its length.
LONG RegEnumKeyEx(HKEY key, uint32_t index, std::string* name, uint32_t* cchName);
LONG RegEnumValue(HKEY key, uint32_t index, std::string* name, uint32_t* cchName, uint32_t* reserved,
                  uint32_t* type, uint8_t* data, uint32_t* cbData);
// Counts and longest lengths (names in characters, data in bytes); any
// pointer may be null.
LONG RegQueryInfoKey(HKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLen, uint32_t* values,
                     uint32_t* maxValueNameLen, uint32_t* maxValueLen);

// "%NAME%" references replaced by the environment (names without regard to
// case; WINDIR and SYSTEMROOT default to the Windows folder); unknown names
// stay as they are, and so do references that would make the result larger
// than 1 MiB (or the source, when that is larger).
std::string ExpandEnvironmentStrings(std::string_view src);

// The store file: KV_REGISTRY_FILE when set, else "registry" in
// winfs::ConfigFolder(); a set path wins over both. Empty when there is no
// config folder: reads then find nothing and changes fail.
std::filesystem::path StoreFile();
void SetStoreFile(std::filesystem::path file);  // empty: back to the default

// How long a change waits for the store's lock while another process holds
// it; then the change fails with ERROR_LOCK_VIOLATION.
inline constexpr std::chrono::milliseconds kDefaultLockWait{5000};
void SetLockWait(std::chrono::milliseconds wait);
// Takes the store's lock (waiting as a change would) and lets it go at once:
// ERROR_SUCCESS, ERROR_LOCK_VIOLATION, or ERROR_ACCESS_DENIED without a
// store. A program checks it before its first change, so that a lock held
// elsewhere is told to the user instead of failing every change.
LONG CheckStoreLock();

// Removes the store's backup ("<store>.bak", the store before the last
// change) under the store's lock; a store that holds no key any more goes
// with its lock file (and the user's settings folder, when that is empty). An uninstaller calls it after its last change, so that
// no copy of the removed rows stays behind.
void RemoveStoreBackup();

// Groups the changes this process makes while it lives: the first change
// takes the store's lock and reads the store, every change of the group is
// made in memory (and seen by this process's reads), and the group's end
// writes the store once. The lock is held until then, so no other writer's
// change comes between; other processes read the old file until the new one
// replaces it whole. A group left by an exception writes nothing, and
// neither does a crash: the old file stays. Groups nest: only the outermost
// one writes. Keep a group short and free of waits on the user or on other
// processes that may change the store.
class ChangeBatch {
 public:
  ChangeBatch();
  ~ChangeBatch();  // commits, unless left by an exception
  ChangeBatch(const ChangeBatch&) = delete;
  ChangeBatch& operator=(const ChangeBatch&) = delete;

  // Ends the group: the outermost one writes what changed and reports how
  // that went (the store keeps its old file on failure, and the changes are
  // gone); a nested one leaves the write to the outer group. Later calls,
  // and the destructor, do nothing.
  LONG commit();

 private:
  bool open_ = true;
  int exceptions_ = 0;
};

}  // namespace winreg
