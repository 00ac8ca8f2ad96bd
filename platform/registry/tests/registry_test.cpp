/*
 * Checks the registry calls and the store file behind them: key and value rules (case-blind
 * lookup, create disposition, deletion, buffer sizes, handle rights), enumeration order, parsing
 * of a damaged text store, and how changes reach the shared file. A store not read whole is never
 * replaced, a backup is kept, the store is read again under a lock, changes that alter nothing
 * write nothing, the lock is taken in ticket order, and batches write once. Most tests use the
 * Registry fixture, whose helpers wrap create, open, set and the size-then-data query.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/fs/Folders.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

using namespace winreg;
namespace stdfs = std::filesystem;

namespace {

// Every test on a store of its own.
class Registry : public ::testing::Test {
 protected:
  winfs::ScopedUserBase base;
  // Members are built before SetUp runs, so base already exists when SetStoreFile is called for
  // this test.
  void SetUp() override { SetStoreFile({}); }

  // Failure is reported with EXPECT, not ASSERT, so the caller keeps running and gets whatever
  // handle the call left; h starts at 0.
  HKEY Create(HKEY root, const char* path, uint32_t* disp = nullptr) {
    HKEY h = 0;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, disp),
              ERROR_SUCCESS);
    return h;
  }
  LONG Open(HKEY root, const char* path, HKEY* h, uint32_t sam = KEY_READ) {
    return RegOpenKeyEx(root, path, 0, sam, h);
  }
  // ASSERT_EQ in a void helper returns only from this helper on failure, not from the test that
  // called it.
  void Set(HKEY h, const char* name, uint32_t type, std::string bytes) {
    ASSERT_EQ(RegSetValueEx(h, name, 0, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint32_t>(bytes.size())),
              ERROR_SUCCESS);
  }
  std::string Get(HKEY h, const char* name, uint32_t* type = nullptr) {
    uint32_t size = 0;
    if (RegQueryValueEx(h, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return "<none>";
    std::string out(size, '\0');
    EXPECT_EQ(RegQueryValueEx(h, name, nullptr, type, reinterpret_cast<uint8_t*>(out.data()), &size),
              ERROR_SUCCESS);
    return out;
  }
};

}  // namespace

TEST_F(Registry, KeysAreCreatedWithTheirParentsAndFoundWithoutRegardToCase) {
  uint32_t disp = 0;
  // Creates all three levels in one call, so the disposition must report a new key.
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR\\3D Zimmerix", &disp);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  RegCloseKey(h);
  // Other case and a trailing backslash must both reach the same key, so this time the existing
  // one is opened.
  h = Create(HKEY_CURRENT_USER, "SOFTWARE\\kevor\\3d zimmerix\\", &disp);
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
  RegCloseKey(h);

  HKEY o = 0;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "software\\Kevor", &o), ERROR_SUCCESS);
  std::string name;
  // In: the room in the name buffer; out: the name's length without its terminator, 11 for the
  // name created above.
  uint32_t cch = 256;
  EXPECT_EQ(RegEnumKeyEx(o, 0, &name, &cch), ERROR_SUCCESS);
  EXPECT_EQ(name, "3D Zimmerix");  // the case it was created with
  EXPECT_EQ(cch, 11u);
  RegCloseKey(o);

  // Roots are separate trees; malformed paths are refused.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\KEVOR", &o), ERROR_FILE_NOT_FOUND);
  // The out handle is expected to be cleared when the open fails.
  EXPECT_EQ(o, 0u);
  // A leading backslash and an empty component between two backslashes are refused; 256 characters
  // is one past kMaxKeyNameChars.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "\\Software", &o), ERROR_BAD_PATHNAME);
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\\\KEVOR", &o), ERROR_BAD_PATHNAME);
  EXPECT_EQ(Open(HKEY_CURRENT_USER, std::string(256, 'k').c_str(), &o), ERROR_BAD_PATHNAME);
  // Neither a predefined root nor a handle that was opened.
  EXPECT_EQ(Open(0x1234567, "x", &o), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "", &o), ERROR_SUCCESS);  // the root itself
  RegCloseKey(o);
  // The handle was closed on the line above, so a second close must fail.
  EXPECT_EQ(RegCloseKey(o), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, DeletionRules) {
  RegCloseKey(Create(HKEY_CLASSES_ROOT, "ZUV\\shell\\open"));
  // Only a key without sub-keys may be deleted; the leaf is removed next, in other case.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "ZUV\\shell"), ERROR_ACCESS_DENIED);  // has a sub-key
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "zuv\\SHELL\\Open"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "ZUV\\shell\\open"), ERROR_FILE_NOT_FOUND);
  // An empty path names the root itself.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);  // a root stays

  // A handle to a key deleted meanwhile reports it.
  HKEY h = Create(HKEY_CLASSES_ROOT, "ZUV\\shell\\gone");
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "ZUV\\shell\\gone"), ERROR_SUCCESS);
  uint32_t size = 0;
  // The handle outlives its key; any use afterwards reports the deletion rather than not-found.
  EXPECT_EQ(RegQueryValueEx(h, "", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(h);

  h = Create(HKEY_CLASSES_ROOT, "ZUV");
  // Written as "A" and removed as "a": value names match without regard to case too.
  Set(h, "A", REG_SZ, std::string("x\0", 2));
  EXPECT_EQ(RegDeleteValue(h, "a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(h, "a"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
}

TEST_F(Registry, ValuesKeepTypeAndBytesAndSizeQueriesFollowTheBufferRules) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR\\3D Zimmerix");
  Set(h, "D3DDevice", REG_DWORD, std::string("\x02\x00\x00\x00", 4));
  Set(h, "", REG_SZ, std::string("default\0", 8));
  Set(h, "Bin", REG_BINARY, "");
  // Overwrites the value written as "D3DDevice", since names are compared folded.
  Set(h, "d3ddevice", REG_DWORD, std::string("\x03\x00\x00\x00", 4));  // same value, any case

  uint32_t type = 0;
  EXPECT_EQ(Get(h, "D3DDEVICE", &type), std::string("\x03\x00\x00\x00", 4));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(Get(h, "", &type), std::string("default\0", 8));
  EXPECT_EQ(Get(h, "Bin", &type), "");
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(Get(h, "missing"), "<none>");

  // Three bytes cannot hold the 8-byte default value: the call fails with ERROR_MORE_DATA and sets
  // size to the 8 bytes needed.
  uint8_t small[3];
  uint32_t size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(h, "", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  RegCloseKey(h);

  // Rights of the handle count.
  HKEY ro = 0;
  // Opened with KEY_QUERY_VALUE alone, so writing a value and enumerating sub-keys are both
  // refused.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\KEVOR\\3D Zimmerix", &ro, KEY_QUERY_VALUE), ERROR_SUCCESS);
  uint8_t one = 1;
  EXPECT_EQ(RegSetValueEx(ro, "x", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
  std::string name;
  uint32_t cch = 10;
  EXPECT_EQ(RegEnumKeyEx(ro, 0, &name, &cch), ERROR_ACCESS_DENIED);
  RegCloseKey(ro);
}

TEST_F(Registry, EnumerationAndKeyInfo) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, "K");
  Set(h, "zeta", REG_SZ, std::string("1\0", 2));
  Set(h, "Alpha", REG_BINARY, "abcdef");
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "K\\b"));
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "K\\A"));

  uint32_t subKeys, maxSub, values, maxName, maxData;
  // Expected: two sub-keys, longest sub-key name 1 ("A" or "b"), two values, longest value name 5
  // ("Alpha"), largest data 6 bytes ("abcdef").
  ASSERT_EQ(RegQueryInfoKey(h, &subKeys, &maxSub, &values, &maxName, &maxData), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSub, 1u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 6u);

  std::vector<std::string> names;
  for (uint32_t i = 0;; ++i) {
    std::string n;
    // One more than the longest name leaves room for the terminating NUL, which the call at 276
    // shows is required.
    uint32_t cch = maxName + 1;
    if (RegEnumValue(h, i, &n, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(n);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "Alpha"}));  // order of writing
  std::string n;
  uint32_t cch = 5;  // no room for the terminating NUL of "Alpha"
  EXPECT_EQ(RegEnumValue(h, 1, &n, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  names.clear();
  for (uint32_t i = 0;; ++i) {
    std::string k;
    uint32_t c = 255;
    // Any result other than success ends the loop, whatever the index.
    if (RegEnumKeyEx(h, i, &k, &c) != ERROR_SUCCESS) break;
    names.push_back(k);
  }
  // Sub-keys come in the order of their names, values in the order they were written.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b"}));  // order of names
  RegCloseKey(h);
}

TEST_F(Registry, StoreIsSharedThroughItsFile) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "Lastpath", REG_SZ, std::string("C:\\\0", 4));

  // What was written is in the file, readable as a fresh tree.
  std::ifstream in(StoreFile(), std::ios::binary);
  // Parses the file independently of this process's state, as another process would.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  RegTree tree = RegTree::parse(text);
  const RegKey* k = tree.root(HKEY_CURRENT_USER)->child("software")->child("KEVOR");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->value("lastpath")->data, std::string("C:\\\0", 4));

  // Another process replaces the file: the next call sees its content.
  RegTree other;
  // A tree built only in memory, then serialized as the whole replacement file.
  other.root(HKEY_CURRENT_USER)->addChild("Software").addChild("KEVOR").setValue("Lastpath", REG_SZ,
                                                                                 std::string("D:\\\0", 4));
  // Written beside the store and renamed over it, so the store file is replaced in one step.
  std::ofstream(StoreFile().string() + ".new", std::ios::binary) << other.serialize();
  stdfs::rename(StoreFile().string() + ".new", StoreFile());
  // The open handle must see the replaced content, so the store is expected to be read again on
  // this call.
  EXPECT_EQ(Get(h, "Lastpath"), std::string("D:\\\0", 4));
  RegCloseKey(h);
}

TEST(RegistryStore, DamagedFileKeepsWhatItCanRead) {
  const char* text =
      "garbage\n"
      "V\torphan\t1\t00\n"  // before any key
      "K\tHKEY_CURRENT_USER\\A\n"
      "V\tgood\t4\t01000000\n"
      "V\tbadhex\t4\t0G\n"
      "V\toddhex\t4\t010\n"
      "V\tbadtype\t-4\t00\n"
      "V\tbadesc%4\t1\t00\n"
      "V\ttoo\tmany\tfields\t00\n"
      "K\tHKEY_NOWHERE\\B\n"
      "V\tlost\t1\t00\n"
      "K\tHKEY_CURRENT_USER\\A\\\\C\n"  // an empty name
      "V\tlost\t1\t00\n"
      "K\tHKEY_CURRENT_USER\\A%5Cx\n"  // an escaped "\" is no key name
      "K\tHKEY_LOCAL_MACHINE\\Tab%09Name\r\n"
      "V\tname%5Cwith%25\t3\t\r\n";
  // The twelve skipped lines: garbage; the value before any key; bad hex, odd hex, negative type,
  // cut escape, five fields; the unknown root and its value; the empty name and its value; the
  // escaped backslash in a key name.
  ParseReport report;
  RegTree tree = RegTree::parse(text, &report);
  EXPECT_FALSE(report.whole);
  EXPECT_EQ(report.skippedLines, 12u);
  const RegKey* a = tree.root(HKEY_CURRENT_USER)->child("A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->values().size(), 1u);
  EXPECT_EQ(a->values()[0].name, "good");
  EXPECT_EQ(a->childCount(), 0u);
  EXPECT_EQ(tree.root(HKEY_CURRENT_USER)->childCount(), 1u);
  // Both CRLF lines are kept: the CR is dropped, "%09" becomes a TAB, and the empty data field is
  // empty data.
  const RegKey* t = tree.root(HKEY_LOCAL_MACHINE)->child("Tab\tName");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->values()[0].name, "name\\with%");
  // What was kept must serialize to text that reads back to the same text.
  EXPECT_EQ(RegTree::parse(tree.serialize()).serialize(), tree.serialize());
}

TEST(RegistryEnvironment, ExpandsKnownReferencesOnly) {
  winfs::ScopedUserBase base;
  ::setenv("KV_REG_TEST", "val", 1);
  ::unsetenv("WINDIR");
  ::unsetenv("windir");
  // Lookups ignore case; WINDIR is unset here yet still expands; a lone "%", "%%", an unknown
  // reference and an unclosed one stay as written.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%KV_REG_TEST%\\x", "val\\x"},
      {"%kv_reg_test%", "val"},
      {"%WINDIR%\\x", "C:\\WINDOWS\\x"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"%NOPE_NOT_SET%", "%NOPE_NOT_SET%"},
      {"%NOPE_NOT_SET%KV_REG_TEST%", "%NOPE_NOT_SETval"},
      {"a%KV_REG_TEST", "a%KV_REG_TEST"},
  };
  // In "%NOPE_NOT_SET%KV_REG_TEST%" the unknown name is kept without its closing "%", and that "%"
  // opens the next reference.
  for (const auto& c : cases) EXPECT_EQ(ExpandEnvironmentStrings(c.in), c.out) << c.in;
}

namespace {

std::string FileText(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Stores the string's bytes as REG_SZ without a terminating NUL.
LONG SetText(HKEY h, const std::string& name, const std::string& value) {
  return RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(value.data()),
                       static_cast<uint32_t>(value.size()));
}

}  // namespace

TEST_F(Registry, AStoreNotReadWholeIsNeverReplaced) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "Kept", REG_SZ, "yes");
  const std::string good = FileText(StoreFile());
  // Each case starts from the good file, damages it in one way, and checks that all three kinds of
  // change fail with ERROR_BADDB and leave the file as damaged.
  struct Case {
    const char* what;
    std::function<void(const stdfs::path&)> damage;
  } cases[] = {
      {"cut mid-line", [&](const stdfs::path& f) { std::ofstream(f, std::ios::binary) << good.substr(0, good.size() - 3); }},
      {"garbage line", [&](const stdfs::path& f) { std::ofstream(f, std::ios::binary) << good << "garbage\n"; }},
      {"no header", [&](const stdfs::path& f) { std::ofstream(f, std::ios::binary) << good.substr(good.find('\n') + 1); }},
      {"empty", [](const stdfs::path& f) { std::ofstream(f, std::ios::binary); }},
      {"larger than the reader takes", [](const stdfs::path& f) { stdfs::resize_file(f, (64u << 20) + 1); }},
      {"a FIFO", [](const stdfs::path& f) { stdfs::remove(f), ::mkfifo(f.c_str(), 0600); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One byte past a 64 MiB read limit: 67108865 bytes; resize_file pads with zero bytes.
    std::ofstream(StoreFile(), std::ios::binary) << good;
    c.damage(StoreFile());
    // A FIFO's content is not read, since opening it for reading with no writer blocks.
    const bool fifo = stdfs::is_fifo(StoreFile());
    const std::string damaged = fifo ? "" : FileText(StoreFile());
    EXPECT_EQ(SetText(h, "New", "value"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteValue(h, "Kept"), ERROR_BADDB);
    HKEY k = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Other", 0, "", 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_BADDB);
    if (!fifo) EXPECT_EQ(FileText(StoreFile()), damaged);
    // Removes the damaged file, or the FIFO, so the next case and the lines after the loop start
    // with no store.
    stdfs::remove(StoreFile());
  }
  // A missing store is an empty one: changes make it again.
  HKEY fresh = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(fresh, "Again", REG_SZ, "1");
  // Readers still see what a damaged store holds.
  std::ofstream(StoreFile(), std::ios::app) << "garbage";
  EXPECT_EQ(Get(fresh, "Again"), "1");
  RegCloseKey(fresh);
  RegCloseKey(h);
}

TEST_F(Registry, ChangesKeepABackupAndStayWithinWhatIsReadBack) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "first");
  const std::string before = FileText(StoreFile());
  Set(h, "A", REG_SZ, "second");
  // The backup holds the file exactly as it was before this change.
  EXPECT_EQ(FileText(StoreFile().string() + ".bak"), before);
  // Written as hexadecimal, 33 MiB would pass what the reader takes.
  const std::string huge(33u << 20, 'x');
  const std::string now = FileText(StoreFile());
  // 33 MiB is 34603008 bytes; as hexadecimal that is 69206016 characters, over 67108864 (64 MiB),
  // so the change is refused before writing.
  EXPECT_EQ(SetText(h, "Huge", huge), ERROR_NOT_ENOUGH_QUOTA);
  EXPECT_EQ(FileText(StoreFile()), now);
  // The refused value is absent from memory as well, not only from the file.
  EXPECT_EQ(Get(h, "Huge"), "<none>");
  RegCloseKey(h);
}

TEST_F(Registry, AChangeReadsTheStoreAgainUnderTheLock) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "1");
  EXPECT_EQ(Get(h, "A"), "1");
  // Another writer changes the file in place within the same second: same
  // file, size and time stamp, as a coarse file system would show it.
  struct stat st {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &st), 0);
  std::string text = FileText(StoreFile());
  // Type 1 and hex "31" are the byte "1"; replacing "31" by "32" keeps the size and makes the
  // value "2".
  const size_t at = text.find("\t1\t31\n");  // "A", REG_SZ, "1"
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, "\t1\t32\n");
  {
    // Opened for reading and writing, not truncated, so the same-length text overwrites the file
    // in place.
    std::fstream f(StoreFile(), std::ios::in | std::ios::out | std::ios::binary);
    f << text;
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  // Puts back the old access and modification times, so size and time stamp look unchanged.
  ASSERT_EQ(::utimensat(AT_FDCWD, StoreFile().c_str(), times, 0), 0);
  // Changing B must read the store again under the lock; writing from the cached copy would put A
  // back to "1".
  Set(h, "B", REG_SZ, "x");
  EXPECT_EQ(Get(h, "A"), "2");  // the other writer's value is not lost
  RegCloseKey(h);
}

TEST_F(Registry, ChangesThatFindTheirResultInTheStoreWriteNothing) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "1");
  Set(h, "B", REG_DWORD, std::string("\x01\0\0\0", 4));
  struct stat before {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &before), 0);
  // With the lock unavailable, only a change that finds nothing to do succeeds.
  const stdfs::path lock = StoreFile().string() + ".lock";
  stdfs::remove(lock);
  // A directory at the lock's path keeps the lock from being taken.
  stdfs::create_directory(lock);
  struct Case {
    const char* what;
    std::function<LONG()> change;
    LONG rc;
  } cases[] = {
      {"same value", [&] { return SetText(h, "A", "1"); }, ERROR_SUCCESS},
      {"same value, name in other case", [&] { return SetText(h, "a", "1"); }, ERROR_SUCCESS},
      {"existing key", [&] {
         HKEY k = 0;
         uint32_t disp = 0;
         // Case-blind path of a key that exists: opened, no write needed.
         LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, "software\\kevor", 0, "", 0, KEY_ALL_ACCESS, nullptr, &k, &disp);
         EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
         RegCloseKey(k);
         return rc;
       }, ERROR_SUCCESS},
      {"other bytes", [&] { return SetText(h, "A", "2"); }, ERROR_LOCK_VIOLATION},
      {"same bytes, other type", [&] {
         // Same byte as before but a new type still counts as a change.
         return RegSetValueEx(h, "A", 0, REG_EXPAND_SZ, reinterpret_cast<const uint8_t*>("1"), 1);
       }, ERROR_LOCK_VIOLATION},
      {"new key", [&] {
         HKEY k = 0;
         return RegCreateKeyEx(h, "Sub", 0, "", 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
       }, ERROR_LOCK_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.change(), c.rc);
  }
  stdfs::remove(lock);
  struct stat after {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &after), 0);
  // Same inode and nanosecond time: no change in the loop wrote or replaced the file.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // A change that was tried on the unlocked read first still lands whole.
  EXPECT_EQ(SetText(h, "A", "3"), ERROR_SUCCESS);
  EXPECT_EQ(Get(h, "A"), "3");
  RegCloseKey(h);
}

TEST_F(Registry, ALockThatCannotBeTakenFailsTheChange) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "1");
  const stdfs::path lock = StoreFile().string() + ".lock";
  stdfs::remove(lock);
  stdfs::create_directory(lock);  // cannot be opened for writing
  // The lock is not taken, so nothing changes, in memory either: A is still "1" afterwards.
  EXPECT_EQ(SetText(h, "A", "2"), ERROR_LOCK_VIOLATION);
  stdfs::remove(lock);
  EXPECT_EQ(Get(h, "A"), "1");
  RegCloseKey(h);
}

TEST_F(Registry, ConcurrentWritersLoseNoUpdate) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  // Four child processes, forty distinct names each; every write must survive the others.
  constexpr int kWriters = 4, kSets = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // Each child inherits the handle h through fork and writes only its own value names.
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < kSets; ++i)
        failed += SetText(h, "w" + std::to_string(w) + "_" + std::to_string(i), "v") != ERROR_SUCCESS;
      ::_exit(failed);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  uint32_t values = 0;
  ASSERT_EQ(RegQueryInfoKey(h, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
  // 4 × 40 = 160 values: any lost update would leave fewer.
  EXPECT_EQ(values, static_cast<uint32_t>(kWriters * kSets));
  RegCloseKey(h);
}

// Waiters are served in the order they came: a writer that came earlier
// and still waits (a locked ticket with a smaller number) goes first, even
// while the store's lock itself is free; a ticket whose writer is gone
// (unlocked) is cleared away and holds nobody up.
TEST_F(Registry, TheLockIsTakenInTurnAndTicketsOfEndedWritersAreCleared) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "1");  // makes the queue folder
  const stdfs::path queue = StoreFile().string() + ".queue";
  ASSERT_TRUE(stdfs::is_directory(queue));
  // Opens or creates a ticket file in the queue folder by name.
  const auto ticket = [&](const char* name) {
    return ::open((queue / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  };
  // Waits only 50 ms, so the refused change below fails quickly.
  SetLockWait(std::chrono::milliseconds(50));
  const int earlier = ticket("00000000000000000000");
  // flock locks belong to the open file description, so the store's own opening of this file
  // conflicts with this lock even in the same process.
  ASSERT_EQ(::flock(earlier, LOCK_EX | LOCK_NB), 0);
  // The earlier ticket is locked, so this writer waits its turn and gives up after 50 ms.
  EXPECT_EQ(SetText(h, "A", "2"), ERROR_LOCK_VIOLATION);
  ::close(earlier);  // that writer ended without clearing its ticket
  // Closing the descriptor dropped the flock: the ticket is now unlocked and is cleared instead of
  // waited on.
  EXPECT_EQ(SetText(h, "A", "3"), ERROR_SUCCESS);
  EXPECT_EQ(Get(h, "A"), "3");
  std::vector<std::string> left;
  for (const auto& e : stdfs::directory_iterator(queue)) left.push_back(e.path().filename().string());
  // After the stale ticket is cleared, only the entry named "next" is left.
  EXPECT_EQ(left, std::vector<std::string>{"next"});
  // Put back for the following tests; a failed ASSERT above would skip it.
  SetLockWait(kDefaultLockWait);
  RegCloseKey(h);
}

namespace {

// A value as the store file holds it now, as another process would read it.
std::string InFile(std::initializer_list<const char*> path, const char* name) {
  RegTree tree = RegTree::parse(FileText(StoreFile()));
  const RegKey* k = tree.root(HKEY_CURRENT_USER);
  for (const char* part : path) k = k ? k->child(part) : nullptr;
  const RegValue* v = k ? k->value(name) : nullptr;
  return v ? v->data : "<none>";
}

}  // namespace

TEST_F(Registry, ABatchIsSeenInsideAndWrittenOnceAtTheEndOfTheOutermostGroup) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "0");
  const std::string original = FileText(StoreFile());
  {
    ChangeBatch outer;
    Set(h, "A", REG_SZ, "1");
    HKEY sub = Create(HKEY_CURRENT_USER, "Software\\KEVOR\\Sub");
    {
      ChangeBatch inner;
      Set(sub, "B", REG_SZ, "2");
      // Commits of an inner group succeed but write nothing; the outermost group writes.
      EXPECT_EQ(inner.commit(), ERROR_SUCCESS);  // the outer group writes
    }
    // Deleted and written again inside the group: only the final state reaches the file.
    EXPECT_EQ(RegDeleteValue(h, "A"), ERROR_SUCCESS);
    Set(h, "A", REG_SZ, "3");
    // Seen by this process, not yet in the file.
    EXPECT_EQ(Get(h, "A"), "3");
    EXPECT_EQ(Get(sub, "B"), "2");
    // The file stays unchanged while the outer group is alive.
    EXPECT_EQ(FileText(StoreFile()), original);
    RegCloseKey(sub);
  }
  EXPECT_EQ(InFile({"Software", "KEVOR"}, "A"), "3");
  EXPECT_EQ(InFile({"Software", "KEVOR", "Sub"}, "B"), "2");
  // One write: the backup is the store from before the group.
  EXPECT_EQ(FileText(StoreFile().string() + ".bak"), original);

  // The group let its lock go: a change after it goes through.
  EXPECT_EQ(SetText(h, "C", "4"), ERROR_SUCCESS);
  EXPECT_EQ(InFile({"Software", "KEVOR"}, "C"), "4");
  RegCloseKey(h);
}

TEST_F(Registry, ABatchThatFailsOrIsLeftByAnExceptionLeavesTheOldStore) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "A", REG_SZ, "old");
  const std::string original = FileText(StoreFile());

  // Leaving the group through an exception without a commit drops its changes, in memory as well
  // as in the file.
  try {
    ChangeBatch batch;
    Set(h, "A", REG_SZ, "new");
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(FileText(StoreFile()), original);
  EXPECT_EQ(Get(h, "A"), "old");

  {
    ChangeBatch batch;
    Set(h, "A", REG_SZ, "new");
    // Inside a group the size check waits for the commit, so the huge value is taken in memory.
    EXPECT_EQ(SetText(h, "Huge", std::string(33u << 20, 'x')), ERROR_SUCCESS);  // in memory
    EXPECT_EQ(batch.commit(), ERROR_NOT_ENOUGH_QUOTA);
    // A group commits once; a second commit finds it ended and does nothing.
    EXPECT_EQ(batch.commit(), ERROR_SUCCESS);  // already ended
  }
  EXPECT_EQ(FileText(StoreFile()), original);
  EXPECT_EQ(Get(h, "A"), "old");
  EXPECT_EQ(Get(h, "Huge"), "<none>");

  // A store not read whole fails every change of the group and is kept.
  std::ofstream(StoreFile(), std::ios::app) << "garbage";
  const std::string damaged = FileText(StoreFile());
  {
    ChangeBatch batch;
    // Within a group, each change still sees the damaged store and fails.
    EXPECT_EQ(SetText(h, "A", "new"), ERROR_BADDB);
    EXPECT_EQ(SetText(h, "B", "new"), ERROR_BADDB);
  }
  EXPECT_EQ(FileText(StoreFile()), damaged);
  RegCloseKey(h);
}

TEST(RegistryStore, ReadingManyValuesOfOneKeyGrowsByNLogN) {
  for (size_t n : {1000u, 16000u}) {
    // A header line makes the text whole, so any failure of report.whole comes from the values.
    std::string text = "KVREG\t1\nK\tHKEY_CURRENT_USER\\Many\n";
    for (size_t i = 0; i < n; ++i) text += "V\tvalue" + std::to_string(i) + "\t1\t00\n";
    ParseReport report;
    RegTree tree = RegTree::parse(text, &report);
    EXPECT_TRUE(report.whole);
    ASSERT_EQ(tree.root(HKEY_CURRENT_USER)->child("many")->values().size(), n);
    const double log2n = std::log2(static_cast<double>(n));
    // The bound is 3·n·(log2 n + 1): about 32,900 for 1000 and 718,500 for 16000; one scan of all
    // names per insert would need about 128 million for 16000.
    EXPECT_LE(static_cast<double>(report.nameComparisons), 3.0 * n * (log2n + 1)) << n;
  }
  ParseReport damaged;
  // The last line ends without a newline, so the parse is not whole.
  RegTree::parse("KVREG\t1\nK\tHKEY_CURRENT_USER\\A\nV\tx\t1\t0", &damaged);
  EXPECT_FALSE(damaged.whole);
}

TEST_F(Registry, RemovingTheBackupKeepsAStoreWithKeysAndRemovesAnEmptyOne) {
  const stdfs::path store = StoreFile();
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\KEVOR");
  Set(h, "Lastpath", REG_SZ, std::string("C:\\\0", 4));
  RegCloseKey(h);
  // A second key under another root, kept while the first root is emptied.
  h = Create(HKEY_CLASSES_ROOT, ".ZUV");
  RegCloseKey(h);
  ASSERT_TRUE(stdfs::exists(store.string() + ".bak"));
  // Removes only the backup while the store still holds keys.
  RemoveStoreBackup();
  EXPECT_FALSE(stdfs::exists(store.string() + ".bak"));
  ASSERT_TRUE(stdfs::exists(store));
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\KEVOR", &h), ERROR_SUCCESS);
  RegCloseKey(h);

  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\KEVOR"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
  RemoveStoreBackup();
  // ".ZUV" under HKEY_CLASSES_ROOT still keeps the store.
  EXPECT_TRUE(stdfs::exists(store)) << "one key is left";
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".ZUV"), ERROR_SUCCESS);
  RemoveStoreBackup();
  // With no key left, the store, its backup and its lock file are all removed.
  for (const char* end : {"", ".bak", ".lock"}) EXPECT_FALSE(stdfs::exists(store.string() + end)) << end;
  // The store comes back with the next change.
  h = Create(HKEY_CURRENT_USER, "Software");
  RegCloseKey(h);
  EXPECT_TRUE(stdfs::exists(store));
}
