// Registry accessor: created for one piece of work, pointed at a root key, a
// key path and a value name, then used to test, create and delete keys, read
// and write typed values, list a key and write a file association. Every
// call opens the key it needs and closes it before it returns.
//
// The main program, the installer and the web-page control compile this same
// class into themselves (it needs nothing of the control library, only the
// platform's registry, text and automation parts); their differences are
// options of the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/Variant.h"

namespace kevor {

class CLS_Registry {
 public:
  struct Options {
    // Source of the errors raised: the holder's file name and the class name.
    std::string source = "KEVOR_ZM.CLS_Registry";
    // The installer's copy reports a failed DeleteKey by its result alone.
    bool deleteKeyRaises = true;
  };

  // Root keys as the signed 32-bit numbers that ClassKey holds.
  static constexpr int32_t HKEY_CLASSES_ROOT = INT32_MIN;
  static constexpr int32_t HKEY_CURRENT_USER = INT32_MIN + 1;
  static constexpr int32_t HKEY_LOCAL_MACHINE = INT32_MIN + 2;

  // Error numbers raised.
  static constexpr int32_t kErrRegistry = 26001;
  static constexpr int32_t kErrWriteFailed = -2147194455;
  static constexpr int32_t kErrEnumerate = -2147194454;
  static constexpr int32_t kErrParameterList = -2147194452;
  static constexpr int32_t kErrClassUndefined = -2147194451;

  CLS_Registry() = default;
  explicit CLS_Registry(Options options) : options_(std::move(options)) {}

  bool KeyExists() const;
  bool CreateKey();
  bool DeleteKey();
  bool DeleteValue();

  // Reading sets ValueType to the type found; a value that cannot be read
  // gives a copy of Default.
  automation::Variant Value();
  void Value(const automation::Variant& newValue);

  // Names at indices 1..count are elements 0..count-1.
  bool EnumerateValues(std::vector<std::string>& sKeyNames, int32_t& iKeyCount);
  bool EnumerateSections(std::vector<std::string>& sSect, int32_t& iSectCount);

  void CreateEXEAssociation(const std::string& sExePath, const std::string& sClassName,
                            const std::string& sClassDescription, const std::string& sAssociation,
                            const std::string& sOpenMenuText = "", bool bSupportPrint = false,
                            const std::string& sPrintMenuText = "", bool bSupportNew = false,
                            const std::string& sNewMenuText = "", bool bSupportInstall = false,
                            const std::string& sInstallMenuText = "", int32_t lDefaultIconIndex = -1);
  // vItems: verb name, menu text and command, three by three.
  void CreateAdditionalEXEAssociations(const std::string& sClassName,
                                       const std::vector<automation::Variant>& vItems);

  int32_t ValueType() const { return valueType_; }
  void ValueType(int32_t v) { valueType_ = v; }
  int32_t ClassKey() const { return classKey_; }
  void ClassKey(int32_t v) { classKey_ = v; }
  const std::string& SectionKey() const { return sectionKey_; }
  void SectionKey(std::string v) { sectionKey_ = std::move(v); }
  const std::string& ValueKey() const { return valueKey_; }
  void ValueKey(std::string v) { valueKey_ = std::move(v); }
  const automation::Variant& Default() const { return default_; }
  void Default(automation::Variant v) { default_ = std::move(v); }

 private:
  [[noreturn]] void Raise(int32_t number, std::string message) const;
  std::string SetValueMessage(const automation::Variant& newValue) const;
  automation::Variant Decode(uint32_t type, const std::vector<uint8_t>& data) const;
  void WriteDefault(const std::string& section, const std::string& text);

  Options options_;
  int32_t classKey_ = 0;
  std::string sectionKey_;
  std::string valueKey_;
  int32_t valueType_ = 0;
  automation::Variant default_;
};

}  // namespace kevor
