#include <cstdlib>

#include "platform/fs/Folders.h"
#include "platform/registry/Registry.h"
#include "platform/text/Strings.h"

extern char** environ;

namespace winreg {
namespace {

// The environment is case-sensitive here and not on the platform the
// program expects: take the exact name first, then any case.
std::optional<std::string> Lookup(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return std::string(v);
  std::string up = text::UCase(name);
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string_view::npos && text::UCase(entry.substr(0, eq)) == up)
      return std::string(entry.substr(eq + 1));
  }
  if (up == "WINDIR" || up == "SYSTEMROOT") return winfs::GetWindowsDirectory();
  return std::nullopt;
}

}  // namespace

std::string ExpandEnvironmentStrings(std::string_view src) {
  std::string out;
  size_t i = 0;
  while (i < src.size()) {
    size_t open = src.find('%', i);
    if (open == std::string_view::npos) break;
    size_t close = src.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(src.substr(i, open - i));
    std::string name(src.substr(open + 1, close - open - 1));
    auto value = name.empty() ? std::nullopt : Lookup(name);
    if (value) {
      out += *value;
      i = close + 1;
    } else {
      // Not a reference: keep the first "%" and look again from the second.
      out += '%';
      i = open + 1;
      out.append(src.substr(i, close - i));
      i = close;
    }
  }
  out.append(src.substr(i));
  return out;
}

}  // namespace winreg
