/*
 * Tests the setup kit's two exported calls against HKEY_CLASSES_ROOT. Each test copies a built
 * library under the Windows-style system folder, registers it by its Windows path, and reads back
 * the default values of the keys that should have been written. Each test holds its own
 * winfs::ScopedUserBase for its whole run.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/setupkit/SetupKit.h"

namespace {

using namespace winreg;

// Returns a key's default value with its terminating NUL cut off, so a 14-character ProgID comes
// back with size 15 and is kept as 14 characters. Returns "<missing>" when the key cannot be
// opened, and "<unreadable>" when the query fails or returns nothing.
std::string ReadText(const std::string& key) {
  HKEY k = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<missing>";
  uint8_t buf[512];
  uint32_t size = sizeof buf, type = 0;
  const LONG rc = RegQueryValueEx(k, "", nullptr, &type, buf, &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS && size > 0 ? std::string(reinterpret_cast<char*>(buf), size - 1) : "<unreadable>";
}

class SetupKit : public ::testing::Test {
 protected:
  // Copies a built library into the private system folder, as an installer would.
  std::string Install(const char* built, const std::string& name) {
    const std::string win = "C:\\WINDOWS\\SYSTEM32\\" + name;
    std::filesystem::create_directories(winfs::Resolve("C:\\WINDOWS\\SYSTEM32"));
    // copy_file with no options throws when the target already exists, so each test installs its
    // library under a name of its own.
    std::filesystem::copy_file(built, winfs::Resolve(win));
    return win;
  }
  winfs::ScopedUserBase base;
};

TEST_F(SetupKit, SelfRegistrationWritesTheClassesTheLibraryBrings) {
  const std::string path = Install(KV_TEST_SERVER, "widget.ocx");
  EXPECT_EQ(DLLSelfRegister(path.c_str()), setupkit::kOk);
  EXPECT_EQ(ReadText("KitTest.Widget\\CLSID"), "{0A1B2C3D-0000-4000-8000-000000000001}");
  EXPECT_EQ(ReadText("CLSID\\{0A1B2C3D-0000-4000-8000-000000000001}\\InprocServer32"), path);
  EXPECT_EQ(ReadText("CLSID\\{0A1B2C3D-0000-4000-8000-000000000001}\\ProgID"), "KitTest.Widget");
}

TEST_F(SetupKit, FailuresGiveTheirStatuses) {
  const std::string noEntry = Install(KV_TEST_NOENTRY, "noentry.dll");
  // This write works only because the Install above already made the system folder that the file
  // goes into.
  std::ofstream(winfs::Resolve("C:\\WINDOWS\\SYSTEM32\\junk.ocx")) << "not a library";
  EXPECT_EQ(DLLSelfRegister(noEntry.c_str()), setupkit::kNoEntryPoint);
  EXPECT_EQ(DLLSelfRegister("C:\\WINDOWS\\SYSTEM32\\junk.ocx"), setupkit::kCannotLoad);
  EXPECT_EQ(DLLSelfRegister("C:\\WINDOWS\\SYSTEM32\\missing.ocx"), setupkit::kCannotLoad);
  EXPECT_EQ(DLLSelfRegister(""), setupkit::kCannotLoad);
  EXPECT_EQ(RegisterTLB("C:\\WINDOWS\\SYSTEM32\\missing.tlb"), setupkit::kCannotLoad);
}

TEST_F(SetupKit, TypeLibrariesAreRecordedByName) {
  std::filesystem::create_directories(winfs::Resolve("C:\\WINDOWS\\SYSTEM32"));
  std::ofstream(winfs::Resolve("C:\\WINDOWS\\SYSTEM32\\Render.tlb")) << "tlb";
  EXPECT_EQ(RegisterTLB("C:\\WINDOWS\\SYSTEM32\\Render.tlb"), setupkit::kOk);
  // The key is the file name without its extension, and its default value is the path exactly as
  // it was passed.
  EXPECT_EQ(ReadText("TypeLib\\Render"), "C:\\WINDOWS\\SYSTEM32\\Render.tlb");
}

}  // namespace
