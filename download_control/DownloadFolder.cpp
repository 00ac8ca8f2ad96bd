#include "download_control/DownloadFolder.h"

#include <cstdlib>
#include <fstream>

#include "platform/fs/Folders.h"

namespace kvpublic {

namespace {

std::filesystem::path& ChosenFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// XDG_DOWNLOAD_DIR of the user's folder settings ("$HOME/..." or absolute).
std::filesystem::path XdgDownloadFolder() {
  const std::string home = Env("HOME");
  if (home.empty()) return {};
  std::filesystem::path config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.is_relative()) config = std::filesystem::path(home) / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    std::filesystem::path dir(value);
    // The home folder itself means the downloads have no folder of their own.
    if (dir.is_relative() || dir == std::filesystem::path(home)) return {};
    return dir;
  }
  return {};
}

}  // namespace

std::filesystem::path DownloadFolder() {
  if (!ChosenFolder().empty()) return ChosenFolder();
  if (Env("KV_TEST") != "1") {
    std::error_code ec;
    const auto xdg = XdgDownloadFolder();
    if (!xdg.empty() && std::filesystem::is_directory(xdg, ec)) return xdg;
  }
  auto own = winfs::UserBase() / "Downloads";
  winfs::CreatePrivateFolder(own);
  return own;
}

void SetDownloadFolder(std::filesystem::path folder) { ChosenFolder() = std::move(folder); }

std::string PlainFileName(std::string_view given) {
  const size_t cut = given.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? given : given.substr(cut + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return {};
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return {};
  return std::string(name);
}

winfs::Beneath TargetFile(std::string_view given) {
  const std::string name = PlainFileName(given);
  if (name.empty()) return {};
  return winfs::ResolveBeneathFolder(DownloadFolder(), name);
}

}  // namespace kvpublic
