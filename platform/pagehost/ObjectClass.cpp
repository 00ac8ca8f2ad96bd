/*
 * Turns an <object> element's classid attribute into a class name, decides whether a page may
 * place that class, and loads the class's library when the class registry does not know it yet.
 * Registry lookups lead from a programmatic identifier to a braced class id, and from that id to
 * its InprocServer32 library. SetPageClasses replaces the process-wide list of placeable classes;
 * while that list is empty, the built-in one applies.
 */
#include "platform/pagehost/ObjectClass.h"

#include <dlfcn.h>

#include <cctype>

#include <vector>

#include "platform/automation/ClassRegistry.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace pagehost {

namespace {

// Reads the default value of HKEY_CLASSES_ROOT\key in two calls, size first and then data. A
// missing key, a non-string value or an empty one yields an empty string. Trailing NULs are
// dropped before the ANSI text is converted.
std::string DefaultText(std::string_view key) {
  using namespace winreg;
  HKEY k = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  uint32_t type = 0, size = 0;
  std::string value;
  if (RegQueryValueEx(k, "", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) &&
      size > 0) {
    std::vector<uint8_t> data(size);
    if (RegQueryValueEx(k, "", nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      value.assign(data.begin(), data.begin() + size);
      while (!value.empty() && value.back() == '\0') value.pop_back();
    }
  }
  RegCloseKey(k);
  return text::FromAnsi(value);
}

std::vector<std::string>& PageClasses() {
  static std::vector<std::string> classes;
  return classes;
}

// Needs something between the braces, so "{}" does not count.
bool Braced(std::string_view id) { return id.size() > 2 && id.front() == '{' && id.back() == '}'; }

}  // namespace

std::string ClassIdOf(std::string_view attribute) {
  std::string v(attribute);
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!v.empty() && blank(v.front())) v.erase(v.begin());
  while (!v.empty() && blank(v.back())) v.pop_back();
  // The prefix matches without regard to case and needs text after it, so "clsid:" alone comes
  // back unchanged.
  if (v.size() > 6 && text::EqualsAsciiNoCase(v.substr(0, 6), "clsid:")) {
    std::string id = v.substr(6);
    if (id.front() != '{') id = "{" + id + "}";
    return id;
  }
  return v;
}

std::string RegisteredLibrary(std::string_view classId) {
  // Parts of a registry path never hold a separator of their own.
  if (classId.empty() || classId.find('\\') != std::string_view::npos) return {};
  // A programmatic id such as "Test.Klasse" is resolved through its "<id>\CLSID" value. The result
  // must be braced and free of separators, so a value like "{...}\InprocServer32" cannot steer the
  // lookup into another key.
  std::string clsid = Braced(classId) ? std::string(classId) : DefaultText(std::string(classId) + "\\CLSID");
  if (!Braced(clsid) || clsid.find('\\') != std::string::npos) return {};
  return DefaultText("CLSID\\" + clsid + "\\InprocServer32");
}

bool EnsureClassLoaded(std::string_view classId) {
  auto& classes = automation::ClassRegistry::instance();
  if (classes.has(classId)) return true;
  const std::string library = RegisteredLibrary(classId);
  if (library.empty()) return false;
  const auto file = winfs::Resolve(library);
  // The library stays loaded: its classes belong to this process now.
  if (file.empty() || !::dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL)) return false;
  // Loading the library is expected to register its classes; success counts only if this class is
  // now among them.
  return classes.has(classId);
}

bool PagePlaceable(std::string_view classId) {
  static const std::vector<std::string> kSystem = {
      "{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31}",  // KV_ZMRT.TControl
      "KV_ZMRT.TControl",
      "KV_PUBLICLOADER.PublicHTTP",
  };
  const auto& listed = PageClasses().empty() ? kSystem : PageClasses();
  for (const auto& c : listed)
    if (text::EqualsAsciiNoCase(c, classId)) return true;
  return false;
}

void SetPageClasses(std::vector<std::string> classes) { PageClasses() = std::move(classes); }

}  // namespace pagehost
