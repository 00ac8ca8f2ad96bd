// The sorted key list: text keys, each with a list of 32-bit items in the
// order they were added. Created through the class registry by its class
// identifier; key indices and item positions count from 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace keylist {

inline constexpr const char* kSortedKeyListClsid = "{6460720E-0D69-46C0-BE55-E75D77180DAC}";
inline constexpr const char* kSortedKeyListIid = "{F582A37E-5A7F-4906-9F18-F21E5FD5F2D2}";
inline constexpr const char* kSortedKeyListProgId = "KVPlatform.SortedKeyList";

class SortedKeyList : public automation::Dispatch {
 public:
  const automation::TypeInfo& typeInfo() const override;

  // Adds the key unless it is present; either way it becomes the last key.
  void AddKey(std::string_view key);
  // Index of the key last given to AddKey; -1 before the first.
  int32_t LastKeyIndex() const { return last_; }
  int32_t KeyCount() const { return static_cast<int32_t>(keys_.size()); }
  const std::string& Key(int32_t index) const;
  // The first item of the key (the group's representative); 0 for a bad
  // index or a key without items.
  int32_t KeyItem(int32_t index) const;
  // False for a bad index.
  bool AddKeyItem(int32_t index, int32_t value);
  // Ascending by the bytes of the key; ascending = false sorts descending.
  // Item lists keep their order. LastKeyIndex follows its key.
  void SortKeys(bool ascending);
  int32_t KeyItemCount(int32_t index) const;
  // 0 for a bad index or position.
  int32_t KeyItemAt(int32_t index, int32_t position) const;

 private:
  struct Entry {
    std::string key;
    std::vector<int32_t> items;
  };
  const Entry* at(int32_t index) const;

  std::vector<Entry> keys_;
  std::unordered_map<std::string, int32_t> index_;
  int32_t last_ = -1;
};

// A new list from the class registry; null when the class is not there.
std::shared_ptr<SortedKeyList> CreateSortedKeyList();

}  // namespace keylist
