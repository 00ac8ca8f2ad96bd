// The host's property bag: typed values under keys matched without regard to
// case. A value equal to its default is not written; a read of an absent key
// gives the default.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace automation {

class PropertyBag {
 public:
  Variant ReadProperty(std::string_view key, const Variant& def = Variant()) const;
  void WriteProperty(std::string_view key, const Variant& value, const Variant& def = Variant());

  bool contains(std::string_view key) const;
  void remove(std::string_view key);
  void clear() { values_.clear(); }
  size_t size() const { return values_.size(); }
  // Keys as first written, in order of their folded form.
  std::vector<std::string> keys() const;

  // Text form for stored forms: one "key = value" line per entry, typed.
  // Objects are not stored.
  std::string serialize() const;
  static bool parse(std::string_view text, PropertyBag& out);

 private:
  struct Entry {
    std::string key;
    Variant value;
  };
  std::map<std::string, Entry> values_;
};

}  // namespace automation
