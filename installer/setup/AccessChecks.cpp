#include "installer/setup/AccessChecks.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "installer/setup/SystemFolders.h"
#include "installer/setup/TextUtilities.h"
#include "platform/fs/Beneath.h"
#include "platform/registry/Registry.h"
#include "platform/win/Clock.h"

namespace pkstub {

namespace {

constexpr const char* kCheckLine = "Installer";
constexpr const char* kCheckKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer";
constexpr const char* kCheckValue = "CheckDate";

// "dd.mm.yyyy hh:nn:ss"
std::string NowText() {
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04u %02u:%02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

class Key {
 public:
  ~Key() {
    if (h_) winreg::RegCloseKey(h_);
  }
  winreg::HKEY* out() { return &h_; }
  winreg::HKEY get() const { return h_; }

 private:
  winreg::HKEY h_ = 0;
};

bool WriteCheckDate(const std::string& stamp) {
  Key key;
  if (winreg::RegCreateKeyEx(winreg::HKEY_LOCAL_MACHINE, kCheckKey, 0, "", winreg::REG_OPTION_NON_VOLATILE,
                             winreg::KEY_ALL_ACCESS, nullptr, key.out(), nullptr) != winreg::ERROR_SUCCESS)
    return false;
  const std::string data = stamp + '\0';
  return winreg::RegSetValueEx(key.get(), kCheckValue, 0, winreg::REG_SZ,
                               reinterpret_cast<const uint8_t*>(data.data()),
                               static_cast<uint32_t>(data.size())) == winreg::ERROR_SUCCESS;
}

// Reads the value and deletes it; the key stays.
std::string TakeCheckDate() {
  Key key;
  if (winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, kCheckKey, 0, winreg::KEY_ALL_ACCESS, key.out()) !=
      winreg::ERROR_SUCCESS)
    return "";
  uint32_t type = 0, size = 0;
  std::string value;
  if (winreg::RegQueryValueEx(key.get(), kCheckValue, nullptr, &type, nullptr, &size) == winreg::ERROR_SUCCESS &&
      type == winreg::REG_SZ) {
    value.resize(size);
    if (winreg::RegQueryValueEx(key.get(), kCheckValue, nullptr, &type, reinterpret_cast<uint8_t*>(value.data()),
                                &size) != winreg::ERROR_SUCCESS)
      value.clear();
    value = TrimAtNull(value.substr(0, size));
  }
  winreg::RegDeleteValue(key.get(), kCheckValue);
  return value;
}

// The check's key and the keys above it, while they hold nothing: a setup
// that goes no further leaves no row.
void RemoveEmptyCheckKeys() {
  std::string key = kCheckKey;
  while (!key.empty()) {
    Key k;
    uint32_t subKeys = 1, values = 1;
    if (winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, key, 0, winreg::KEY_READ, k.out()) != winreg::ERROR_SUCCESS ||
        winreg::RegQueryInfoKey(k.get(), &subKeys, nullptr, &values, nullptr, nullptr) != winreg::ERROR_SUCCESS ||
        subKeys != 0 || values != 0)
      return;
    winreg::RegDeleteKey(winreg::HKEY_LOCAL_MACHINE, key);
    const size_t cut = key.rfind('\\');
    key = cut == std::string::npos ? std::string() : key.substr(0, cut);
  }
}

}  // namespace

bool CanWriteSystemDir() {
  const winfs::Beneath probe = winfs::ResolveChosen(AddBackslash(QuerySystemDir()) + "$check$.tmp");
  winfs::RemoveBeneath(probe);
  const std::string line = std::string(kCheckLine) + "\r\n";
  const bool written = winfs::WriteBeneath(probe, line);
  const bool same = written && winfs::ReadBeneath(probe, 1024) == line;
  winfs::RemoveBeneath(probe);
  return same;
}

bool CanWriteRegistry() {
  const std::string stamp = NowText();
  if (!WriteCheckDate(stamp)) return false;
  const std::string read = TakeCheckDate();
  RemoveEmptyCheckKeys();
  return !read.empty() && read == stamp;
}

}  // namespace pkstub
