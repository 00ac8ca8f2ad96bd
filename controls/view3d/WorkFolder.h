// The 3D control's working folder ("KV3DTMP"): project body, .x data,
// pictures and render files. Each running control gets a private folder of
// its own (mode 0700) on the private drive C: of the user's base folder,
// where a download control may write, so two programs never share one and
// nothing is written beside the program; it goes with the control. Callers
// use the program's Windows-style paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kevor::view3d {

class WorkFolder {
 public:
  WorkFolder() = default;
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // The folder (created on first use, again when it was removed), without a
  // trailing backslash. Empty when it, or the "work" folder that holds it,
  // is not a real folder of the user with mode 0700 (see
  // winfs::CreatePrivateFolder): callers then report the error and write
  // nothing.
  std::string Path();
  // A file in the folder: Path() + "\" + name; empty when Path() is.
  std::string File(std::string_view name);
  // Makes sure the folder exists, then deletes "1.~", "2.~" and every "*.bmp"
  // and "*.x" in it (extensions without regard to case).
  void Clean();
  // Deletes the folder with everything in it.
  void Remove();

  const std::filesystem::path& LinuxPath() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace kevor::view3d
