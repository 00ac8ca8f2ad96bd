// The open, save and colour dialogs of the platform for the library's own
// use: a caller creates one object per command, sets its properties, shows
// one dialog and, when that returns true, reads FileName or Color.
#pragma once

#include <cstdint>
#include <string>

#include "platform/automation/Dispatch.h"

namespace kevor {

namespace apidialog_dispid {
inline constexpr automation::DispId Color = 0x68030000;
inline constexpr automation::DispId FileName = 0x68030001;
inline constexpr automation::DispId Flags = 0x68030002;
inline constexpr automation::DispId Filter = 0x68030003;
inline constexpr automation::DispId ShowColor = 0x60030004;
inline constexpr automation::DispId InitDir = 0x68030005;
inline constexpr automation::DispId OwnerHwnd = 0x68030006;
inline constexpr automation::DispId ShowOpen = 0x60030007;
inline constexpr automation::DispId ShowSave = 0x60030008;
inline constexpr automation::DispId DlgTitle = 0x68030009;
}  // namespace apidialog_dispid

class APIDialog final : public automation::Dispatch {
 public:
  // Only red, green and blue are kept: a system colour's flag is dropped.
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t c) { color_ = c & 0x00FFFFFFu; }
  // The chosen file after ShowOpen or ShowSave, cut at its first NUL.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string v) { fileName_ = std::move(v); }
  int32_t Flags() const { return flags_; }
  void SetFlags(int32_t v) { flags_ = v; }
  // Written as description and pattern pairs separated by "|"; kept with
  // every "|" a NUL and a NUL at the end.
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string_view v);
  const std::string& InitDir() const { return initDir_; }
  void SetInitDir(std::string v) { initDir_ = std::move(v); }
  uint32_t OwnerHwnd() const { return owner_; }
  void SetOwnerHwnd(uint32_t h) { owner_ = h; }
  const std::string& DlgTitle() const { return title_; }
  void SetDlgTitle(std::string v) { title_ = std::move(v); }

  // True when the user confirmed; a dialog that cannot be shown gives false.
  bool ShowColor();
  bool ShowOpen();
  bool ShowSave();

  const automation::TypeInfo& typeInfo() const override;

 private:
  bool ShowFile(bool save);

  uint32_t color_ = 0;
  std::string fileName_;
  int32_t flags_ = 0;
  std::string filter_;
  std::string initDir_;
  uint32_t owner_ = 0;
  std::string title_;
};

}  // namespace kevor
