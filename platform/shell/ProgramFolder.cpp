/*
 * Tells the running executable from the /proc/self/exe link and gives its folder as Windows-style
 * text.
 */
#include "platform/shell/ProgramFolder.h"

#include "platform/fs/Paths.h"

namespace shellapi {

std::filesystem::path ProgramFile() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::string ProgramFolder() {
  const auto file = ProgramFile();
  if (file.empty()) return {};
  // The size limit keeps the backslash of a drive root such as "Z:\".
  std::string folder = winfs::ToWindows(file.parent_path());
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace shellapi
