#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/desktop/ProjectAssociation.h"
#include "platform/fs/Folders.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The association passes the checks of the desktop's writer for a program
// anywhere (blanks, quotes, "%" in its folder): the entry, the type and the
// icon are written, the entry naming the icon and the windows' class the
// program's windows carry.
TEST(ProjectAssociation, IsWrittenForAProgramInAnyFolder) {
  winfs::ScopedUserBase base;
  for (const char* folder : {"KEVOR", "3D Zimmerix \"neu\" 100%"}) {
    SCOPED_TRACE(folder);
    const fs::path data = base.path() / "data";
    fs::remove_all(data);
    const auto a = kevor::ProjectAssociation(base.path() / folder / "Zimview");
    ASSERT_TRUE(shellapi::WriteDesktopAssociation(a, data));
    const std::string entry = Slurp(data / "applications" / (a.id + ".desktop"));
    EXPECT_NE(entry.find("\nExec=" + shellapi::DesktopExecLine(a.program) + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\nIcon=") + kevor::kProductIconName + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\nStartupWMClass=") + kevor::kProductWindowClass + "\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-kevor-zuv;x-scheme-handler/emo;"), std::string::npos) << entry;
    EXPECT_NE(Slurp(data / "mime" / "packages" / (a.id + ".xml")).find("<glob pattern=\"*.zuv\"/>"), std::string::npos);
    EXPECT_EQ(Slurp(shellapi::IconFile(data, a.icon)), a.iconPicture);
  }
}

// The drawn icon shows the picture's parts in their colours at every size,
// with clear corners; sizes without pixels give none.
TEST(ProjectAssociation, IconPixelsFollowThePicture) {
  for (const int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const auto pixels = kevor::ProductIconPixels(size);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size) * size);
    const auto at = [&](double x, double y) {  // in the picture's 48 units
      return pixels[static_cast<size_t>(y * size / 48) * size + static_cast<size_t>(x * size / 48)];
    };
    EXPECT_EQ(at(0.2, 0.2), 0u) << "corner";
    EXPECT_EQ(at(4, 4), 0xFF000080u) << "background";
    EXPECT_EQ(at(24, 18), 0xFFC00000u) << "roof";
    EXPECT_EQ(at(16, 36), 0xFFF0E6C8u) << "wall";
    EXPECT_EQ(at(24, 35), 0xFF8080C0u) << "door";
  }
  EXPECT_TRUE(kevor::ProductIconPixels(0).empty());
  EXPECT_TRUE(kevor::ProductIconPixels(-3).empty());
}

}  // namespace
