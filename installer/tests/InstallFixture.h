// A private root for installs: its own user base and registry store, a
// virtual clock, APPDATA inside the root, and a page that records what the
// engine shows and answers its questions as told.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "controls/services/CLS_Registry.h"
#include "installer/setup/InstallEngine.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/SystemFolders.h"
#include "installer/tests/TempFolder.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/win/Clock.h"
#include "platform/win/WindowSystem.h"

namespace installer_test {

// InstallRoot gives each test a fresh install setup. SetUp points APPDATA into the private root,
// switches to a virtual clock, resets the shared pkstub state and sets its install, data and
// manifest folders. TearDown clears that state again and puts APPDATA back. A test calls Load with
// archive bytes before it runs the engine, and hands the engine a RecordingPage, which keeps every
// item and error text and returns a fixed answer. RegText, KeyExists and FilesInRoot read back
// what the engine left in the registry and under the user base.
struct RecordingPage : pkstub::InstallPage {
  std::vector<std::string> items, errors;
  int32_t answer = pkstub::kErrorAsk;   // what the error dialog returns
  bool confirmAbort = false;
  int ended = 0;
  // Runs after each item is recorded, so a test can act in the middle of an install when a chosen
  // item appears.
  std::function<void(const std::string&)> onItem;

  void SetItem(const std::string& t) override {
    items.push_back(t);
    if (onItem) onItem(t);
  }
  int32_t AskError(const std::string& t) override {
    errors.push_back(t);
    return answer;
  }
  bool ConfirmAbort() override { return confirmAbort; }
  void End() override { ++ended; }
  size_t count(std::string_view prefix) const {
    size_t n = 0;
    // rfind(prefix, 0) == 0 is a starts-with test: with items {"Kopiere a", "Kopiere b",
    // "Fertig"}, the prefix "Kopiere" counts 2. An empty prefix counts every item.
    for (const auto& i : items) n += i.rfind(prefix, 0) == 0;
    return n;
  }
};

class InstallRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before it is overwritten. An unset variable leaves this empty, and TearDown then
    // unsets APPDATA.
    if (const char* s = std::getenv("APPDATA")) savedAppData_ = s;
    setenv("APPDATA", "C:\\Users\\Test\\AppData", 1);
    clock_ = win::UseVirtualClock();
    winreg::SetStoreFile({});
    pkstub::ResetState();
    auto& s = pkstub::State();
    s.InstallDir = "C:\\KEVOR";
    s.InstallerDataDir = "C:\\Users\\Test\\AppData\\KEVOR Installer";
    s.ManifestDir = s.InstallerDataDir + "\\Projects";
    // Resolve maps the Windows path under the private root, so APPDATA names a folder that exists.
    std::filesystem::create_directories(winfs::Resolve("C:\\Users\\Test\\AppData"));
  }
  void TearDown() override {
    pkstub::ResetState();
    winreg::SetStoreFile({});
    win::ResetWindowSystem(false);  // a quit a test asked for ends with it; no virtual clock
    if (savedAppData_.empty()) unsetenv("APPDATA");
    else setenv("APPDATA", savedAppData_.c_str(), 1);
  }

  // Loads the archive into the state as start-up does.
  void Load(const std::vector<uint8_t>& bytes) {
    const auto path = archiveDir_.write("setup.bin", bytes);
    auto file = pkstub::ArchiveFile::Open(path);
    // A failed ASSERT leaves only Load, not the test that called it.
    ASSERT_TRUE(file);
    auto archive = pkstub::ReadSetupArchive(*file);
    ASSERT_EQ(archive.error, pkstub::ArchiveError::None);
    pkstub::State().ArchivePath = winfs::ToWindows(path);
    pkstub::State().profile = archive.profile;
  }

  static std::optional<std::vector<uint8_t>> Read(const std::string& winPath) {
    auto bytes = winfs::ReadFileBytes(winPath);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  }

  static std::string RegText(int32_t root, const std::string& key, const std::string& name) {
    kevor::CLS_Registry r;
    r.ClassKey(root);
    r.SectionKey(key);
    // "<no key>" differs from the "<no value>" default, so a test can tell a missing key from a
    // missing value.
    if (!r.KeyExists()) return "<no key>";
    r.ValueKey(name);
    r.Default(automation::Variant("<no value>"));
    return r.Value().toString();
  }
  static bool KeyExists(int32_t root, const std::string& key) {
    kevor::CLS_Registry r;
    r.ClassKey(root);
    r.SectionKey(key);
    return r.KeyExists();
  }

  // Every file below the user base (the private root).
  std::vector<std::string> FilesInRoot() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(base_.path()))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), base_.path()).string());
    return out;
  }

  winfs::ScopedUserBase base_;
  TempFolder archiveDir_;
  std::shared_ptr<win::VirtualClock> clock_;
  std::string savedAppData_;
};

}  // namespace installer_test
