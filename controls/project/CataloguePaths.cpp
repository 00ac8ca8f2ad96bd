/*
 * Turns names read from project and catalogue files into Windows-style paths that stay under a
 * given root, and builds content server addresses. JoinBeneath checks a name and joins it part by
 * part. CatalogueBeneath uses JoinBeneath only as a gate before resolving the name, and
 * TextureBeneath cuts a stored path at "TEXTURES" and then applies the same check. The server base
 * is one shared string that SetContentServerBase overwrites.
 */
#include "controls/project/CataloguePaths.h"

#include <cstdlib>

#include "controls/services/Mod_Global.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

bool HasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

std::string& ServerBase() {
  // The environment is read only once, on first use.
  static std::string base = [] {
    const char* env = std::getenv("KV_CONTENT_SERVER");
    return std::string(env && *env ? env : "http://localhost/tom");
  }();
  return base;
}

}  // namespace

std::optional<std::string> JoinBeneath(std::string_view root, std::string_view relative) {
  // A colon anywhere is refused, so a drive letter can never enter the joined path.
  if (HasControl(relative) || relative.find(':') != std::string_view::npos) return std::nullopt;
  std::string out = std::string(root);
  bool any = false;
  size_t start = 0;
  // The `<=` lets the part after the last separator be read: "a\\b" gives "a", then "b".
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '\\') out += '\\';
      out += part;
      any = true;
    }
    start = end + 1;
  }
  // A name made only of separators or "." parts, such as "\\.\\", gives nothing instead of the
  // root itself.
  if (!any) return std::nullopt;
  return out;
}

winfs::Beneath CatalogueBeneath(std::string_view root, std::string_view relative) {
  if (!JoinBeneath(root, relative)) return {};
  const size_t start = relative.find_first_not_of("\\/");
  if (start == std::string_view::npos) return {};
  return winfs::ResolveBeneath(root, relative.substr(start));
}

bool IsWorkingFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || HasControl(name)) return false;
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return name != "1.~" && name != "2.~";
}

winfs::Beneath TextureBeneath(std::string_view root, std::string_view storedPath) {
  const std::string p = text::UCase(storedPath);
  const int64_t k = text::InStr(p, "TEXTURES");
  // InStr counts from 1: "C:\\X\\TEXTURES\\A.BMP" gives k = 6, so the joined name is
  // "TEXTURES\\A.BMP".
  if (k < 1) return {};
  return CatalogueBeneath(root, text::Trim(text::Mid(p, k)));
}

std::string ContentServerBase() { return ServerBase(); }
void SetContentServerBase(std::string url) { ServerBase() = std::move(url); }

std::string CatalogueFileURL(std::string_view storedPath) {
  return ContentServerBase() + "/" + text::LCase(Mod_Global::PathToURL(text::LCase(storedPath)));
}

}  // namespace kevor
