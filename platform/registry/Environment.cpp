#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/fs/Folders.h"
#include "platform/registry/Registry.h"
#include "platform/text/Strings.h"

extern char** environ;

namespace winreg {
namespace {

// Expansion beyond this size keeps the remaining references as they stand.
constexpr size_t kMaxExpandedBytes = 1u << 20;

// The environment looked up as the platform does, where names do not depend
// on case: the exact name first, then any case. Made once per expansion, with
// the Windows folder asked for only when a reference needs it.
class Environment {
 public:
  Environment() {
    for (char** e = environ; e && *e; ++e) {
      std::string_view entry(*e);
      size_t eq = entry.find('=');
      if (eq == std::string_view::npos) continue;
      std::string name(entry.substr(0, eq));
      std::string_view value = entry.substr(eq + 1);
      folded_.try_emplace(text::UCase(name), value);
      exact_.try_emplace(std::move(name), value);
    }
  }

  std::optional<std::string_view> Lookup(const std::string& name) {
    if (auto it = exact_.find(name); it != exact_.end()) return it->second;
    std::string up = text::UCase(name);
    if (auto it = folded_.find(up); it != folded_.end()) return it->second;
    if (up == "WINDIR" || up == "SYSTEMROOT") {
      if (!windows_) windows_ = winfs::GetWindowsDirectory();
      return std::string_view(*windows_);
    }
    return std::nullopt;
  }

 private:
  std::unordered_map<std::string, std::string_view> exact_, folded_;
  std::optional<std::string> windows_;
};

}  // namespace

std::string ExpandEnvironmentStrings(std::string_view src) {
  Environment env;
  const size_t cap = std::max(kMaxExpandedBytes, src.size());
  std::string out;
  size_t i = 0;
  while (i < src.size()) {
    size_t open = src.find('%', i);
    if (open == std::string_view::npos) break;
    size_t close = src.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(src.substr(i, open - i));
    std::string name(src.substr(open + 1, close - open - 1));
    auto value = name.empty() ? std::nullopt : env.Lookup(name);
    if (value && out.size() + value->size() + (src.size() - close - 1) <= cap) {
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
