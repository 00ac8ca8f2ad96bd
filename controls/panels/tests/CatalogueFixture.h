// A small catalogue made on disk for the browser and catalogue panel tests:
//   C:\DB\TEXTURES\                 the root of the tree
//     HOLZ UND STEIN\  (sub-folder, with one thumbnail of its own)
//       dielen.thn + dielen.bmp
//     fliesen\         (empty sub-folder)
//     eiche_hell.thn + EICHE_HELL.bmp / .dmo   catalogue files of 3 bytes
//     Marmor.THN + Marmor.BMP / .DMO           empty catalogue files
//     zement.thn                               no catalogue file
//     notes.txt                                not a thumbnail
//     a|b.thn, .hidden.thn                     never listed
// Thumbnails are small BMP pictures, each of a size of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureFiles.h"

namespace kevor::test {

class CatalogueFixture {
 public:
  static constexpr const char* kRoot = "C:\\DB\\TEXTURES";
  static constexpr const char* kWood = "C:\\DB\\TEXTURES\\HOLZ UND STEIN";
  static constexpr const char* kTiles = "C:\\DB\\TEXTURES\\fliesen";

  CatalogueFixture() {
    const std::filesystem::path root = winfs::ToLinux(kRoot);
    std::filesystem::create_directories(root / "HOLZ UND STEIN");
    std::filesystem::create_directories(root / "fliesen");
    Thumbnail(root / "eiche_hell.thn", 40, 30);
    Thumbnail(root / "Marmor.THN", 100, 50);
    Thumbnail(root / "zement.thn", 20, 20);
    Thumbnail(root / "HOLZ UND STEIN" / "dielen.thn", 60, 60);
    Write(root / "EICHE_HELL.bmp", "abc");
    Write(root / "eiche_hell.dmo", "abc");
    Write(root / "Marmor.BMP", "");
    Write(root / "Marmor.DMO", "");
    Write(root / "HOLZ UND STEIN" / "dielen.bmp", "x");
    Write(root / "notes.txt", "x");
    Thumbnail(root / "a|b.thn", 20, 20);  // a name no drag text could carry
    Thumbnail(root / ".hidden.thn", 20, 20);
  }

  static std::string In(const char* folder, const char* name) { return std::string(folder) + "\\" + name; }

 private:
  static void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static void Thumbnail(const std::filesystem::path& p, int w, int h) {
    pictures::Image img(w, h, pictures::Argb(200, 160, 90));
    auto pic = pictures::Picture::FromImage(img);
    pictures::SavePicture(*pic, winfs::ToWindows(p));
  }

  winfs::ScopedUserBase base_;
};

}  // namespace kevor::test
