#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/shell/DesktopAssociation.h"
#include "platform/shell/InstanceLock.h"
#include "platform/shell/ProgramFolder.h"
#include "platform/shell/ShellExecute.h"

namespace {

namespace fs = std::filesystem;
using shellapi::InstanceLock;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShellTest : public ::testing::Test {
 protected:
  winfs::ScopedUserBase base;
  fs::path dir() const { return base.path(); }
};

TEST_F(ShellTest, InstanceLockRefusesASecondHolderUntilTheFirstEnds) {
  const fs::path folder = dir() / "run";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_all);
  std::unique_ptr<InstanceLock> first, second;
  EXPECT_EQ(InstanceLock::Acquire("Zimview", &first, folder), InstanceLock::Result::Acquired);
  ASSERT_TRUE(first);
  EXPECT_EQ(InstanceLock::Acquire("Zimview", &second, folder), InstanceLock::Result::HeldElsewhere);
  EXPECT_FALSE(second);
  EXPECT_EQ(InstanceLock::Acquire("Other", &second, folder), InstanceLock::Result::Acquired);
  second.reset();
  first.reset();
  EXPECT_EQ(InstanceLock::Acquire("Zimview", &second, folder), InstanceLock::Result::Acquired);
}

TEST_F(ShellTest, InstanceLockIsUnavailableInAFolderOthersCanWrite) {
  const fs::path open = dir() / "shared";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::all);
  std::unique_ptr<InstanceLock> lock;
  EXPECT_EQ(InstanceLock::Acquire("Zimview", &lock, open), InstanceLock::Result::Unavailable);
  EXPECT_EQ(InstanceLock::Acquire("Zimview", &lock, dir() / "missing"), InstanceLock::Result::Unavailable);
  EXPECT_FALSE(fs::exists(open / "Zimview.lock"));
}

TEST(ShellUrl, SchemesAreToldFromDrivePaths) {
  const struct {
    const char* text;
    bool url;
  } cases[] = {{"http://x", true},   {"HTTPS://x", true},  {"mailto:a@b", true}, {"emo:project", true},
               {"C:\\KEVOR\\a.pdf", false}, {"c:/a", false}, {"\\x:y", false}, {"", false},
               {"1a:b", false},      {"a+b.c-d:e", true},  {"ab", false}};
  for (const auto& c : cases) EXPECT_EQ(shellapi::HasUrlScheme(c.text), c.url) << c.text;
}

TEST_F(ShellTest, ShellExecuteHandsOnAddressesAndExistingFilesOnly) {
  shellapi::ShellRecorder rec;
  const std::string folder = winfs::ModuleFolder();  // made when asked for
  ASSERT_TRUE(winfs::WriteFileBytes(folder + "\\Help File.pdf", "pdf"));
  EXPECT_GT(shellapi::ShellExecute(0, "open", "http://example.org/a?b=1"), 32);
  EXPECT_GT(shellapi::ShellExecute(0, "", folder + "\\help file.PDF"), 32);
  EXPECT_EQ(shellapi::ShellExecute(0, "open", "C:\\KEVOR\\none.pdf"), shellapi::SE_ERR_FNF);
  EXPECT_EQ(shellapi::ShellExecute(0, "open", "file:///etc/passwd"), shellapi::SE_ERR_ACCESSDENIED);
  EXPECT_EQ(shellapi::ShellExecute(0, "open", "javascript:alert(1)"), shellapi::SE_ERR_ACCESSDENIED);
  EXPECT_EQ(shellapi::ShellExecute(0, "print", "http://example.org"), shellapi::SE_ERR_NOASSOC);
  EXPECT_EQ(shellapi::ShellExecute(0, "open", "  "), shellapi::SE_ERR_FNF);
  ASSERT_EQ(rec.calls().size(), 2u);
  EXPECT_EQ(rec.calls()[0].target, "http://example.org/a?b=1");
  EXPECT_EQ(fs::path(rec.calls()[1].target), winfs::Resolve(folder + "\\Help File.pdf"));
  EXPECT_TRUE(fs::path(rec.calls()[1].target).is_absolute());
}

TEST_F(ShellTest, ShellExecuteInATestRunWithoutRecorderStartsNothing) {
  EXPECT_EQ(shellapi::ShellExecute(0, "open", "http://example.org"), shellapi::SE_ERR_NOASSOC);
}

TEST(ShellProgram, FolderIsTheExecutablesInWindowsForm) {
  const auto file = shellapi::ProgramFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(winfs::ToLinux(shellapi::ProgramFolder()), file.parent_path());
  EXPECT_NE(shellapi::ProgramFolder().back(), '\\');
}

TEST(ShellDesktop, ExecLineQuotesTheProgram) {
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/opt/kevor/Zimview", "\"/opt/kevor/Zimview\" %u"},
      {"/opt/my apps/Zim$view", "\"/opt/my apps/Zim\\\\$view\" %u"},
      {"/opt/100%/a\"b", "\"/opt/100%%/a\\\\\"b\" %u"},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\" %u"},
  };
  for (const auto& c : cases) EXPECT_EQ(shellapi::DesktopExecLine(c.program), c.exec) << c.program;
}

TEST_F(ShellTest, DesktopAssociationWritesEntryAndMimeType) {
  shellapi::DesktopAssociation a{"zimview", "KEVOR 3D-Zimmerix", "/opt/kevor/Zimview", "application/x-kevor-zuv",
                                 "3D project <ZUV>", {"*.zuv"}, {"emo"}};
  const fs::path home = dir() / "data";
  ASSERT_TRUE(shellapi::WriteDesktopAssociation(a, home));
  const std::string entry = Slurp(home / "applications" / "zimview.desktop");
  EXPECT_NE(entry.find("Exec=\"/opt/kevor/Zimview\" %u\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=application/x-kevor-zuv;x-scheme-handler/emo;\n"), std::string::npos);
  const std::string mime = Slurp(home / "mime" / "packages" / "zimview.xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-kevor-zuv\">"), std::string::npos);
  EXPECT_NE(mime.find("<comment>3D project &lt;ZUV&gt;</comment>"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.zuv\"/>"), std::string::npos);

  a.name = "two\nlines";
  EXPECT_FALSE(shellapi::WriteDesktopAssociation(a, home));
  a.name = "ok";
  a.program = "relative/Zimview";
  EXPECT_FALSE(shellapi::WriteDesktopAssociation(a, home));
  EXPECT_NE(Slurp(home / "applications" / "zimview.desktop").find("Name=KEVOR 3D-Zimmerix"), std::string::npos);
}

}  // namespace
