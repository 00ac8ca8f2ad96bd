/*
 * Tests how link names are cleaned, how CreateLinkFile writes desktop entries into the
 * applications folder, and which status RegisterComponent returns for each kind of file. The link
 * tests first set State().ProgmanGroup, because CreateLinkFile cleans that group name, stores it
 * back and makes the group folder from it. The registration tests first set the carried helper
 * resources with SetHelperResources. When resources include the setup kit, ExtractHelperFiles
 * places it in the system folder, and a later InstallFiles run can then register libraries.
 */
#include <gtest/gtest.h>

#include "installer/setup/Components.h"
#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"
#include "platform/shell/Shortcuts.h"

namespace {

using namespace pkstub;
using installer_test::InstallRoot;
using kevor::CLS_Registry;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, not an
// error.
std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Letters, digits, '-', '_', blanks, '$' and '&' are kept. '.', '/', ':', '\\', '*' and '?' each
// become one blank. Some non-ASCII sequences pass unchanged, while the two-byte sequence in the
// last case becomes a single blank.
TEST(LinkNames, OnlyAllowedCharactersStay) {
  const std::pair<const char*, const char*> cases[] = {
      {"zimview.exe", "zimview exe"},
      {"3D-Zimmerix_1 $&", "3D-Zimmerix_1 $&"},
      {"a/b:c\\d*e?", "a b c d e "},
      {"M\xC3\xB6" "bel \xC3\x9F \xC2\xA9 \xC2\xAE", "M\xC3\xB6" "bel \xC3\x9F \xC2\xA9 \xC2\xAE"},
      {"caf\xC3\xA9", "caf "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CleanLinkName(in), out) << in;
}

using Links = InstallRoot;

TEST_F(Links, ProgramLinksInternetLinksAndTheGroupFolder) {
  // A group name with separators in it, so the cleaning of State().ProgmanGroup shows in both the
  // folder name and the stored value.
  State().ProgmanGroup = "KEVOR/3D:Zimmerix";
  winfs::MkDir("C:\\KEVOR");
  winfs::WriteFileBytes("C:\\KEVOR\\zimview.exe", "x");
  // An empty link name makes the link take the cleaned file name, here "zimview exe".
  EXPECT_TRUE(CreateLinkFile("C:\\KEVOR\\zimview.exe", "", kLinkGroup, "Das Programm", "", "C:\\a b\\%1.KEY"));
  EXPECT_EQ(State().ProgmanGroup, "KEVOR 3D Zimmerix");
  const auto group = winshell::ApplicationsFolder() / "KEVOR 3D Zimmerix";
  auto program = winfs::ReadFileBytes(winfs::ToWindows(group / "zimview exe.desktop"));
  ASSERT_TRUE(program);
  EXPECT_NE(program->find("Type=Application\n"), std::string::npos);
  // One argument, quoted, "%" doubled; the working folder is the program's.
  EXPECT_NE(program->find(" \"C:\\\\\\\\a b\\\\\\\\%%1.KEY\"\n"), std::string::npos) << *program;
  // The working folder is written as the mapped Linux path of the Windows folder, not as the
  // Windows form.
  EXPECT_NE(program->find("Path=" + winfs::Resolve("C:\\KEVOR").string() + "\n"), std::string::npos) << *program;

  const std::pair<std::string, std::string> webs[] = {
      {"HTTP://www.kevor.example/", "HTTP://www.kevor.example/"},
      {"http://x.example/a", "http://x.example/a"},
      {"C:\\KEVOR\\info.php4", "file://" + winfs::Resolve("C:\\KEVOR\\info.php4").string()},
  };
  for (const auto& [web, url] : webs) {
    SCOPED_TRACE(web);
    EXPECT_TRUE(CreateLinkFile(web, "Web Seite", kLinkGroup, "", "", ""));
    auto link = winfs::ReadFileBytes(winfs::ToWindows(group / "Web Seite.desktop"));
    ASSERT_TRUE(link);
    EXPECT_NE(link->find("Type=Link\nURL=" + url + "\n"), std::string::npos) << *link;
  }

  // An empty target is refused, even though the link name is valid.
  EXPECT_FALSE(CreateLinkFile("", "x", kLinkGroup, "", "", ""));
  // No Quick Launch bar here: nothing is written, and that is no failure.
  const auto before = FilesInRoot().size();
  EXPECT_TRUE(CreateLinkFile("C:\\KEVOR\\zimview.exe", "Quick", kLinkQuickLaunch, "", "", ""));
  EXPECT_EQ(FilesInRoot().size(), before);
}

// A plain file sits where the group folder must go, so the folder cannot be created and the call
// returns false.
TEST_F(Links, GroupFolderThatCannotBeMadeFails) {
  std::filesystem::create_directories(winshell::ApplicationsFolder());
  std::ofstream(winshell::ApplicationsFolder() / "Blocked") << "a file, not a folder";
  State().ProgmanGroup = "Blocked";
  EXPECT_FALSE(CreateLinkFile("C:\\KEVOR\\zimview.exe", "Z", kLinkGroup, "", "", ""));
}

using Registration = InstallRoot;

TEST_F(Registration, StatusesByExtensionAndAMissingKit) {
  // Clears the carried resources so that no setup kit is present for the first checks.
  SetHelperResources({});
  EXPECT_EQ(RegisterComponent(""), kRegisterUnreachable);
  EXPECT_EQ(RegisterComponent("C:\\WINDOWS\\SYSTEM32\\x.ocx"), kRegisterUnreachable) << "no setup kit";
  EXPECT_EQ(RegisterComponent("C:\\WINDOWS\\SYSTEM32\\readme.txt"), kRegisterOk);
  EXPECT_EQ(RegisterComponent("C:\\KEVOR\\missing.exe"), kRegisterUnreachable);

  // A program registers itself by being started with "/REGSERVER"; the
  // wait lets window events run for 3 seconds of the virtual clock.
  winfs::MkDir("C:\\KEVOR");
  // A shell script stands as the program, and it must be made executable before it can be started.
  winfs::WriteFileBytes("C:\\KEVOR\\server.exe", "#!/bin/sh\nexit 0\n");
  ::chmod(winfs::Resolve("C:\\KEVOR\\server.exe").c_str(), 0755);
  // The elapsed time is read from the virtual clock, so the wait adds exactly 3 seconds without
  // real delay.
  const auto start = win::Now();
  EXPECT_EQ(RegisterComponent("C:\\KEVOR\\server.exe"), kRegisterOk);
  EXPECT_EQ(win::Now() - start, std::chrono::seconds(3));
}

#if defined(KV_SETUPKIT_LIB) && defined(KV_TEST_SERVER_LIB)
TEST_F(Registration, InstalledLibraryRegistersThroughTheCarriedKit) {
  const auto kit = FileBytes(KV_SETUPKIT_LIB);
  const auto control = FileBytes(KV_SETUPKIT_LIB);  // stands in for the zlib control: it has the entry
  // The resource list is the kit, the control, and an empty third slot. ExtractHelperFiles writes
  // the kit as sfx32.dll, byte for byte, and also writes czip.ocx.
  SetHelperResources({kit, control, {}});
  ExtractHelperFiles();
  EXPECT_EQ(winfs::FileLen("C:\\WINDOWS\\SYSTEM32\\sfx32.dll"), static_cast<int64_t>(kit.size()));
  EXPECT_TRUE(winfs::FileExists("C:\\WINDOWS\\SYSTEM32\\czip.ocx"));

  installer_test::Sample s;
  pkpack::SetupFileEntry widget;
  widget.name = "widget.ocx";
  widget.dirMacro = "$WinSysPath";
  widget.register_ = 1;
  // The widget goes to the system folder with its register flag set, so InstallFiles registers it
  // through the extracted kit.
  s.packer.addFile(0, widget, FileBytes(KV_TEST_SERVER_LIB));
  Load(s.packer.build());
  installer_test::RecordingPage page;
  // kErrorCollect lists each failure without asking, so the run continues past the failing ocx.
  page.answer = kErrorCollect;
  InstallFiles(page);

  // kevor_zm.ocx of the sample is no library; the widget registers.
  ASSERT_EQ(State().ErrorList.size(), 1u);
  EXPECT_NE(State().ErrorList[0].find("kevor_zm.ocx"), std::string::npos);
  EXPECT_EQ(RegText(CLS_Registry::HKEY_CLASSES_ROOT, "KitTest.Widget\\CLSID", ""),
            "{0A1B2C3D-0000-4000-8000-000000000001}");
  EXPECT_EQ(RegText(CLS_Registry::HKEY_CLASSES_ROOT, "CLSID\\{0A1B2C3D-0000-4000-8000-000000000001}\\InprocServer32", ""),
            "C:\\WINDOWS\\SYSTEM32\\widget.ocx");
  // Clears the resources again so that later tests see no kit.
  SetHelperResources({});
}
#endif

}  // namespace
