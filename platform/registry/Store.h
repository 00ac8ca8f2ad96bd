// The registry's contents: a tree of keys under the predefined roots, each
// key with typed values, names matched without regard to case, and its text
// file form. The file is outside input: reading never fails on any content,
// it keeps what it can understand, skips the rest and reports whether it
// understood the whole file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winreg {

struct RegValue {
  std::string name;  // as first written; empty for the key's default value
  uint32_t type = 0;
  std::string data;  // raw bytes
  std::string folded;  // name for comparisons
};

class RegKey {
 public:
  explicit RegKey(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  RegKey* child(std::string_view name);
  const RegKey* child(std::string_view name) const;
  RegKey& addChild(std::string_view name);  // returns the existing one if present
  bool removeChild(std::string_view name);
  // Sub-keys in the order of their folded names.
  std::vector<const RegKey*> children() const;
  size_t childCount() const { return children_.size(); }

  const RegValue* value(std::string_view name) const;
  void setValue(std::string_view name, uint32_t type, std::string data);
  bool removeValue(std::string_view name);
  // Values in the order they were first written.
  const std::vector<RegValue>& values() const { return values_; }

 private:
  // Orders folded names and counts its comparisons (see ParseReport).
  struct CountedLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  std::string name_;
  std::map<std::string, std::unique_ptr<RegKey>> children_;  // by folded name
  std::vector<RegValue> values_;
  std::map<std::string, size_t, CountedLess> valueIndex_;  // folded name -> position in values_
};

struct ParseReport {
  bool whole = true;            // every line understood, the last one ended
  size_t skippedLines = 0;
  uint64_t nameComparisons = 0;  // work of the value lookups while reading
};

// Limits of names and depth, as the platform has them.
inline constexpr size_t kMaxKeyNameChars = 255;
inline constexpr size_t kMaxValueNameChars = 16383;
inline constexpr size_t kMaxDepth = 512;

class RegTree {
 public:
  RegTree();

  // The root of a predefined handle (HKEY_CLASSES_ROOT ...), null for others.
  RegKey* root(uint32_t hkey);
  const RegKey* root(uint32_t hkey) const;
  static const char* rootName(uint32_t hkey);
  static std::optional<uint32_t> rootOfName(std::string_view name);

  // Text form: a header line, then for every key a line "K", TAB and its full
  // path ("HKEY_CURRENT_USER\Software\..."), followed by one line per value:
  // "V", TAB, name, TAB, type in decimal, TAB, data in hexadecimal. Names
  // escape control characters, "%" and "\" as "%XX".
  std::string serialize() const;
  static RegTree parse(std::string_view text, ParseReport* report = nullptr);

 private:
  std::map<uint32_t, std::unique_ptr<RegKey>> roots_;
};

// Folded form of a name for comparisons.
std::string FoldName(std::string_view name);

}  // namespace winreg
