/*
 * Implements the registry accessor. Each call turns the signed ClassKey into a root key, opens or
 * creates SectionKey, and works on the value named ValueKey, with OpenedKey closing the key on
 * every way out. Reading records the stored type in ValueType, and writing picks its encoding from
 * ValueType, so a read before a write selects the encoding of the value found. Failures raise
 * automation errors through Raise, carrying the source from the options. The association methods
 * reuse the value writer: they point SectionKey at each key in turn and write its default value.
 */
#include "controls/services/CLS_Registry.h"

#include "platform/automation/Error.h"
#include "platform/registry/Registry.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace kevor {
namespace {

using namespace winreg;

// Rights of a key that is created or opened for writing.
constexpr uint32_t kWriteRights = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                  KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK;

// Closes an opened key on every way out.
class OpenedKey {
 public:
  OpenedKey() = default;
  ~OpenedKey() {
    if (h_) RegCloseKey(h_);
  }
  // Copying is deleted so that one opened key is closed exactly once.
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  HKEY* out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  // 0 stands for no key, so the destructor closes only a key that an open or create call filled in
  // through out().
  HKEY h_ = 0;
};

// ClassKey's signed number, such as the class's HKEY_CLASSES_ROOT of INT32_MIN, is cast straight
// to the handle type.
HKEY Root(int32_t classKey) { return static_cast<HKEY>(classKey); }

// An expandable text holds a "%" and another one at least two positions later.
bool HasEnvironmentReference(const std::string& s) {
  // Positions are 1-based, with 0 for not found. In "%PATH%" the first sign is at 1 and a second
  // is found from 3, so it counts. In "%%" none is found from 3, so it does not.
  int64_t first = text::InStr(s, "%");
  return first > 0 && text::InStr(s, "%", first + 2) > 0;
}

int32_t Int32From(const std::vector<uint8_t>& data, bool bigEndian) {
  // A stored value shorter than 4 bytes reads its missing bytes as zero.
  uint8_t b[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < data.size(); ++i) b[i] = data[i];
  // Bytes 01 00 00 00 give 1 when read little-endian and 16,777,216 when read big-endian.
  uint32_t v = bigEndian ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                         : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
  return static_cast<int32_t>(v);
}

}  // namespace

void CLS_Registry::Raise(int32_t number, std::string message) const {
  throw automation::Error(number, options_.source, std::move(message));
}

bool CLS_Registry::KeyExists() const {
  OpenedKey key;
  // Only query rights are requested, so a key that is readable but not writable still counts as
  // existing.
  return RegOpenKeyEx(Root(classKey_), sectionKey_, 0, KEY_QUERY_VALUE, key.out()) == ERROR_SUCCESS;
}

bool CLS_Registry::CreateKey() {
  OpenedKey key;
  // RegCreateKeyEx also opens a key that already exists, so true comes back in both cases; only a
  // failure raises.
  if (RegCreateKeyEx(Root(classKey_), sectionKey_, 0, "", REG_OPTION_NON_VOLATILE, kWriteRights, nullptr,
                     key.out(), nullptr) != ERROR_SUCCESS)
    Raise(kErrRegistry, "Failed to create registry Key: '" + sectionKey_);
  return true;
}

bool CLS_Registry::DeleteKey() {
  if (RegDeleteKey(Root(classKey_), sectionKey_) == ERROR_SUCCESS) return true;
  // When RegDeleteKey fails, for a missing key for example, the options decide between returning
  // false and raising.
  if (!options_.deleteKeyRaises) return false;
  Raise(kErrRegistry,
        "Failed to delete registry Key: '" + std::to_string(classKey_) + "',Section: '" + sectionKey_);
}

bool CLS_Registry::DeleteValue() {
  OpenedKey key;
  // This never raises: a key that cannot be opened for writing and a value that cannot be deleted
  // both give false.
  if (RegOpenKeyEx(Root(classKey_), sectionKey_, 0, kWriteRights, key.out()) != ERROR_SUCCESS) return false;
  return RegDeleteValue(key.get(), valueKey_) == ERROR_SUCCESS;
}

automation::Variant CLS_Registry::Value() {
  OpenedKey key;
  if (RegOpenKeyEx(Root(classKey_), sectionKey_, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
    return default_;
  uint32_t type = 0, size = 0;
  // The first query passes no buffer, to learn the type and size; ERROR_MORE_DATA counts as
  // success at this step.
  LONG rc = RegQueryValueEx(key.get(), valueKey_, nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return default_;
  // ValueType is updated even if the read that follows fails, so a later write uses the type just
  // found.
  valueType_ = static_cast<int32_t>(type);
  std::vector<uint8_t> data(size);
  // If the second read fails, data keeps its full size as zero bytes and is decoded that way.
  if (size > 0 && RegQueryValueEx(key.get(), valueKey_, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
    data.resize(size);
  return Decode(type, data);
}

automation::Variant CLS_Registry::Decode(uint32_t type, const std::vector<uint8_t>& data) const {
  switch (type) {
    case REG_SZ:
    case REG_MULTI_SZ:
    case REG_EXPAND_SZ: {
      // The text is the data without its terminating NUL; a value of no bytes
      // at all has no such text.
      if (data.empty()) throw automation::Error(automation::kErrInvalidCall, options_.source);
      // Only the final byte is dropped, so any inner NULs of a REG_MULTI_SZ stay in the text.
      std::string s = text::FromAnsi(std::string(data.begin(), data.end() - 1));
      if (type == REG_EXPAND_SZ) s = ExpandEnvironmentStrings(s);
      return automation::Variant(s);
    }
    case REG_DWORD: return automation::Variant(Int32From(data, false));
    case REG_DWORD_BIG_ENDIAN: return automation::Variant(Int32From(data, true));
    // Any other type, REG_BINARY included, comes back as its bytes plus one zero byte: 3 stored
    // bytes give 4 elements.
    default: {
      std::vector<uint8_t> bytes = data;
      bytes.push_back(0);  // indexed 0..n, one zero byte beyond the data
      return automation::Variant(std::move(bytes));
    }
  }
}

std::string CLS_Registry::SetValueMessage(const automation::Variant& newValue) const {
  std::string valueText;
  try {
    valueText = newValue.toString();
  } catch (const automation::Error&) {
    // A value without a text form (an object) leaves its place empty.
  }
  // ClassKey appears as its signed number, for example -2147483648 for HKEY_CLASSES_ROOT.
  return "Failed to set registry value Key: '" + std::to_string(classKey_) + "',Section: '" + sectionKey_ +
         "',Key: '" + valueKey_ + "' to value: '" + valueText + "'";
}

void CLS_Registry::Value(const automation::Variant& newValue) {
  OpenedKey key;
  // A missing key is created before any value is written; a failure raises with the attempted
  // value in its message.
  if (RegCreateKeyEx(Root(classKey_), sectionKey_, 0, "", REG_OPTION_NON_VOLATILE, kWriteRights, nullptr,
                     key.out(), nullptr) != ERROR_SUCCESS)
    Raise(kErrRegistry, SetValueMessage(newValue));

  LONG rc = ERROR_INVALID_DATA;
  // The encoding follows ValueType, set by the caller or by an earlier read, not the type held by
  // newValue.
  switch (valueType_) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::string s = newValue.toString();
      // The stored type depends only on the text: "%TEMP%\x" becomes REG_EXPAND_SZ and "50%" stays
      // REG_SZ.
      uint32_t type = HasEnvironmentReference(s) ? REG_EXPAND_SZ : REG_SZ;
      std::string bytes = text::ToAnsi(s);
      // The NUL is counted in the stored size and matches the byte that Decode drops.
      bytes.push_back('\0');
      rc = RegSetValueEx(key.get(), valueKey_, 0, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()));
      break;
    }
    case REG_BINARY: {
      // A value that is not a byte array raises kErrRegistry with the standard description before
      // anything is written.
      if (newValue.type() != automation::VarType::ByteArray) Raise(kErrRegistry, automation::standardDescription(kErrRegistry));
      std::vector<uint8_t> bytes = newValue.toBytes();
      rc = RegSetValueEx(key.get(), valueKey_, 0, REG_BINARY, bytes.data(), static_cast<uint32_t>(bytes.size()));
      break;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
      auto t = newValue.type();
      if (t != automation::VarType::I2 && t != automation::VarType::I4) return;  // nothing written or reported
      auto v = static_cast<uint32_t>(newValue.toI4());
      // Both dword types are stored as REG_DWORD with the low byte first, so 258 gives 02 01 00
      // 00.
      uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
      rc = RegSetValueEx(key.get(), valueKey_, 0, REG_DWORD, bytes, 4);
      break;
    }
    // rc keeps ERROR_INVALID_DATA here, so any other ValueType, REG_MULTI_SZ included, ends in
    // kErrWriteFailed.
    default: break;  // no type that this class writes
  }
  if (rc != ERROR_SUCCESS) Raise(kErrWriteFailed, SetValueMessage(newValue));
}

bool CLS_Registry::EnumerateValues(std::vector<std::string>& sKeyNames, int32_t& iKeyCount) {
  iKeyCount = 0;
  sKeyNames.clear();
  OpenedKey key;
  // A key that cannot be opened gives true with an empty list and a count of 0.
  if (RegOpenKeyEx(Root(classKey_), sectionKey_, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) return true;
  uint32_t longest = 0;
  // longest is the longest value name. cch is reset on each pass because RegEnumValue overwrites
  // it with the name's length, which Left then keeps.
  RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, &longest, nullptr);
  for (uint32_t index = 0;; ++index) {
    std::string name;
    uint32_t cch = longest + 1;
    // Listing stops at the first index that does not succeed, which is normally when no values are
    // left.
    if (RegEnumValue(key.get(), index, &name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    ++iKeyCount;
    sKeyNames.push_back(text::Left(name, cch));
  }
  return true;
}

bool CLS_Registry::EnumerateSections(std::vector<std::string>& sSect, int32_t& iSectCount) {
  iSectCount = 0;
  sSect.clear();
  OpenedKey key;
  try {
    if (RegOpenKeyEx(Root(classKey_), sectionKey_, 0, KEY_ENUMERATE_SUB_KEYS, key.out()) != ERROR_SUCCESS)
      return true;
    for (uint32_t index = 0;; ++index) {
      std::string name;
      // Each subkey name is read with a 255-character limit and cut at its first NUL.
      uint32_t cch = 255;
      if (RegEnumKeyEx(key.get(), index, &name, &cch) != ERROR_SUCCESS) break;
      sSect.push_back(name.substr(0, name.find('\0')));
      ++iSectCount;
    }
  } catch (const automation::Error& e) {
    // Errors inside the listing are raised again as kErrEnumerate with their own text.
    Raise(kErrEnumerate, e.description());
  } catch (const std::exception& e) {
    Raise(kErrEnumerate, e.what());
  }
  return true;
}

void CLS_Registry::WriteDefault(const std::string& section, const std::string& text) {
  // SectionKey is left on the key written last. The caller must have set ValueType to REG_SZ and
  // cleared ValueKey so that the key's default value is the one written.
  sectionKey_ = section;
  Value(automation::Variant(text));
}

void CLS_Registry::CreateEXEAssociation(const std::string& sExePath, const std::string& sClassName,
                                        const std::string& sClassDescription, const std::string& sAssociation,
                                        const std::string& sOpenMenuText, bool bSupportPrint,
                                        const std::string& sPrintMenuText, bool bSupportNew,
                                        const std::string& sNewMenuText, bool bSupportInstall,
                                        const std::string& sInstallMenuText, int32_t lDefaultIconIndex) {
  std::string exe = text::Trim(sExePath);
  // Quotes are added only where missing: C:\a b.exe becomes "C:\a b.exe", and an empty path
  // becomes a pair of quotes.
  if (exe.empty() || exe.front() != '"') exe.insert(exe.begin(), '"');
  if (exe.size() < 2 || exe.back() != '"') exe.push_back('"');
  const std::string arg = "\"%1\"";

  // These three settings make each WriteDefault below set a default text value under
  // HKEY_CLASSES_ROOT.
  classKey_ = HKEY_CLASSES_ROOT;
  valueType_ = REG_SZ;
  valueKey_.clear();
  const std::string shell = sClassName + "\\shell\\";
  // The extension key is pointed at the class name first; the class key then gets its description
  // and its verbs.
  WriteDefault("." + sAssociation, sClassName);
  WriteDefault(sClassName, sClassDescription);
  WriteDefault(shell + "open", sOpenMenuText.empty() ? "&Open" : sOpenMenuText);
  // Program and argument stand apart, so that the argument reaches the program as one.
  WriteDefault(shell + "open\\command", exe + " " + arg);
  if (bSupportPrint) {
    WriteDefault(shell + "print", sPrintMenuText.empty() ? "&Print" : sPrintMenuText);
    // A command whose only percent sign is the one in %1, such as "C:\a.exe" /p "%1", is stored as
    // REG_SZ.
    WriteDefault(shell + "print\\command", exe + " /p " + arg);
  }
  if (bSupportInstall) {
    WriteDefault(shell + "add", sInstallMenuText.empty() ? "&Install " + sAssociation : sInstallMenuText);
    WriteDefault(shell + "add\\command", exe + " /a " + arg);
  }
  if (bSupportNew) {
    WriteDefault(shell + "new", sNewMenuText.empty() ? "&New" : sNewMenuText);
    WriteDefault(shell + "new\\command", exe + " /n " + arg);
  }
  // A negative index, including the default -1, writes no icon; an index of 0 gives "C:\a.exe",0.
  if (lDefaultIconIndex >= 0) WriteDefault(sClassName + "\\DefaultIcon", exe + "," + std::to_string(lDefaultIconIndex));
}

void CLS_Registry::CreateAdditionalEXEAssociations(const std::string& sClassName,
                                                   const std::vector<automation::Variant>& vItems) {
  // Items come in threes: 6 items make two verbs, while 5 raise the parameter-list error.
  if (vItems.size() % 3 != 0)
    Raise(kErrParameterList, "Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command");
  sectionKey_ = sClassName;
  // The class key must already exist, for example from an earlier CreateEXEAssociation.
  if (!KeyExists())
    Raise(kErrClassUndefined, "Error - attempt to create additional associations before class defined.");
  for (size_t i = 0; i < vItems.size(); i += 3) {
    valueType_ = REG_SZ;
    valueKey_.clear();
    // A write that fails is skipped; the next one is made.
    try {
      // A verb name that cannot become text skips its whole triple through the outer catch.
      std::string verb = sClassName + "\\shell\\" + vItems[i].toString();
      try {
        WriteDefault(verb, vItems[i + 1].toString());
      } catch (const automation::Error&) {
      }
      try {
        WriteDefault(verb + "\\command", vItems[i + 2].toString());
      } catch (const automation::Error&) {
      }
    } catch (const automation::Error&) {
    }
  }
}

}  // namespace kevor
