// Reader of a web server's directory index page (saved to a file): lists its
// sub-folders, its picture files and its parent folder, names decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace kevor {

class CLS_WebSite : public automation::Dispatch {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId ParentDirectory = 0x68030005;
    static constexpr automation::DispId Clear = 0x60030006;
    static constexpr automation::DispId ParseFile = 0x60030007;
    static constexpr automation::DispId URL = 0x68030004;
    static constexpr automation::DispId PictureCount = 0x68030003;
    static constexpr automation::DispId DirectoryCount = 0x68030002;
    static constexpr automation::DispId Pictures = 0x68030001;
    static constexpr automation::DispId Directories = 0x68030000;
  };
  static constexpr const char* kProgId = "KEVOR_3DZMX.CLS_WebSite";

  CLS_WebSite() { Clear(); }

  const automation::TypeInfo& typeInfo() const override;
  static const automation::TypeInfo& Type();

  void Clear();
  // OnlyBMP as the 16-bit boolean it arrives as: -1 lists ".BMP" pictures
  // marked "[IMG]", 0 lists ".THN" files, any other value lists no pictures.
  void ParseFile(const std::string& FileName, int16_t OnlyBMP = 0);
  // The same on the page's bytes instead of a file: UTF-8 when a <meta> tag
  // of the page says so or, naming no charset, the bytes are valid UTF-8
  // beyond ASCII (Utf8); else the ANSI code page.
  void ParseContent(std::string_view page, int16_t OnlyBMP = 0);
  // Bytes as UTF-8, each invalid sequence as U+FFFD.
  static std::string DecodeUtf8(std::string_view bytes);

  // Entries from index 1; any index outside the list reads as "" and is
  // ignored when written.
  std::string Pictures(int32_t index) const;
  void Pictures(int32_t index, std::string name);
  std::string Directories(int32_t index) const;
  void Directories(int32_t index, std::string name);
  // An entry's link as the page holds it, before its name was cleaned.
  std::string PictureLink(int32_t index) const;
  std::string DirectoryLink(int32_t index) const;

  std::string ParentDirectory;
  std::string URL;
  int32_t PictureCount = 0;
  int32_t DirectoryCount = 0;
  // The last page parsed declared itself UTF-8.
  bool Utf8 = false;

 private:
  void ParseLine(const std::string& line, int16_t OnlyBMP);

  std::vector<std::string> pictures_;     // index 1 is element 0
  std::vector<std::string> directories_;
  std::vector<std::string> pictureLinks_, directoryLinks_;
};

}  // namespace kevor
