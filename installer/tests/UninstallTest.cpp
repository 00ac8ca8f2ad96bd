// KVUNINST on the sample setup: the question, an unreadable manifest, and
// an install that was cancelled after its first file.
#include <gtest/gtest.h>

#include "installer/setup/UninstallManifest.h"
#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"
#include "installer/uninstall/Uninstaller.h"
#include "platform/shell/Shortcuts.h"

namespace {

using namespace pkstub;
using installer_test::InstallRoot;
using installer_test::RecordingPage;
using installer_test::Sample;
using kevor::CLS_Registry;

const char* const kExe = "C:\\KEVOR\\zimview.exe";
const char* const kOcx = "C:\\WINDOWS\\SYSTEM32\\kevor_zm.ocx";
const char* const kUninstaller = "C:\\Users\\Test\\AppData\\KEVOR Installer\\KVUNINST.EXE";
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D";

struct ScriptedUi final : kvuninst::UninstallUi {
  bool answer = true;
  int questions = 0;
  std::string told;
  bool Confirm(const std::string&) override { return ++questions, answer; }
  void Tell(const std::string& text) override { told += text; }
};

class Uninstall : public InstallRoot {
 protected:
  // Installs the sample (stopping after the first file when asked) and
  // writes the manifest as start-up does; its path.
  std::string Installed(bool cancelAfterFirstFile = false) {
    Sample s;
    Load(s.packer.build());
    RecordingPage page;
    page.answer = kErrorCollect;
    if (cancelAfterFirstFile)
      page.onItem = [&](const std::string& item) {
        if (item.rfind("Entpacke", 0) == 0) page.CancelRequested = true;
      };
    InstallFiles(page);
    auto file = ArchiveFile::Open(winfs::Resolve(State().ArchivePath));
    const auto archive = ReadSetupArchive(*file);
    const std::string manifest = *UninstallManifestPath(State().ManifestDir, archive.profile.setupID);
    winfs::MkDir(State().InstallerDataDir);
    winfs::MkDir(State().ManifestDir);
    EXPECT_TRUE(WriteUninstallManifest(manifest, archive.packedDirectory, 0.7));
    return manifest;
  }
};

TEST_F(Uninstall, NoOrAnUnreadableManifestRemovesNothing) {
  const std::string manifest = Installed();
  const auto before = FilesInRoot();
  ScriptedUi no;
  no.answer = false;
  EXPECT_FALSE(kvuninst::RunUninstaller("\"" + manifest + "\"", no).started);
  EXPECT_EQ(no.questions, 1);

  ScriptedUi ui;
  EXPECT_FALSE(kvuninst::RunUninstaller("C:\\Users\\Test\\AppData\\KEVOR Installer\\Projects\\NONE.KEY", ui).started);
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\broken.key", std::string(200, 'x')));
  EXPECT_FALSE(kvuninst::RunUninstaller("C:\\broken.key", ui).started);
  EXPECT_EQ(ui.questions, 0);
  EXPECT_NE(ui.told.find("Es wurde nichts entfernt."), std::string::npos);

  auto after = FilesInRoot();
  std::erase_if(after, [](const std::string& f) { return f.find("broken.key") != std::string::npos; });
  EXPECT_EQ(after, before);
  EXPECT_TRUE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, kUninstallKey));
}

TEST_F(Uninstall, AfterACancelledInstallRemovesWhatWasMade) {
  const std::string manifest = Installed(true);
  ASSERT_EQ(winfs::FileExists(kExe) + winfs::FileExists(kOcx) + winfs::FileExists(kUninstaller), 1);
  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(manifest, ui);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(ui.questions, 1);
  EXPECT_TRUE(result.kept.empty()) << ui.told;
  for (const char* file : {kExe, kOcx, kUninstaller}) EXPECT_FALSE(winfs::FileExists(file)) << file;
  EXPECT_FALSE(winfs::FileExists(manifest));
  for (const char* key : {kUninstallKey, "Software\\KEVOR\\Installer\\ZMX3D",
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zimview.exe"})
    EXPECT_FALSE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, key)) << key;
  EXPECT_TRUE(std::filesystem::is_empty(winshell::ApplicationsFolder())) << "shortcuts and the group folder are gone";
}

}  // namespace
