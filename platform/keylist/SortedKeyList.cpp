/*
 * Keeps keys in keys_, in insertion or sorted order. index_ maps each key text to its position in
 * keys_, and last_ holds the position of the key most recently given to AddKey. AddKey appends to
 * both containers, and SortKeys reorders keys_ and then rewrites every position in index_, so the
 * two stay in step. The typed members answer a bad index with 0, false or an empty string. The
 * automation members in typeInfo check indices first and raise a subscript error.
 */
#include "platform/keylist/SortedKeyList.h"

#include <algorithm>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Error.h"

namespace keylist {

using automation::Args;
using automation::Variant;

namespace {

automation::AutoRegister registration{kSortedKeyListProgId, kSortedKeyListClsid,
                                      [] { return std::make_shared<SortedKeyList>(); }};

// Automation callers learn of a bad index; the typed members only refuse.
void CheckIndex(const SortedKeyList& list, int32_t index) {
  if (index < 0 || index >= list.KeyCount()) throw automation::Error(automation::kErrSubscript, "SortedKeyList");
}

}  // namespace

const automation::TypeInfo& SortedKeyList::typeInfo() const {
  using C = SortedKeyList;
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("SortedKeyList", kSortedKeyListProgId, kSortedKeyListClsid);
    automation::Members<C>(t)
        .method(1, "AddKey", [](C& c, Args& a) { return c.AddKey(a.required(0).toString()), Variant(); })
        .prop(2, "LastKeyIndex", [](C& c, Args&) { return Variant(c.LastKeyIndex()); })
        .prop(3, "KeyCount", [](C& c, Args&) { return Variant(c.KeyCount()); })
        .method(4, "KeyItem",
                [](C& c, Args& a) {
                  const int32_t k = a.required(0).toI4();
                  CheckIndex(c, k);
                  return Variant(c.KeyItem(k));
                })
        .method(5, "AddKeyItem",
                [](C& c, Args& a) {
                  const int32_t k = a.required(0).toI4();
                  CheckIndex(c, k);
                  c.AddKeyItem(k, a.required(1).toI4());
                  return Variant();
                })
        .method(6, "SortKeys", [](C& c, Args& a) { return c.SortKeys(a.required(0).toBool()), Variant(); })
        .method(7, "KeyItemCount",
                [](C& c, Args& a) {
                  const int32_t k = a.required(0).toI4();
                  CheckIndex(c, k);
                  return Variant(c.KeyItemCount(k));
                })
        .method(8, "KeyItemAt", [](C& c, Args& a) {
          const int32_t k = a.required(0).toI4(), n = a.required(1).toI4();
          CheckIndex(c, k);
          // The item position is checked here as well, because KeyItemAt would quietly return 0.
          if (n < 0 || n >= c.KeyItemCount(k)) throw automation::Error(automation::kErrSubscript, "SortedKeyList");
          return Variant(c.KeyItemAt(k, n));
        });
    return t;
  }();
  return info;
}

const SortedKeyList::Entry* SortedKeyList::at(int32_t index) const {
  if (index < 0 || index >= KeyCount()) return nullptr;
  return &keys_[static_cast<size_t>(index)];
}

void SortedKeyList::AddKey(std::string_view key) {
  // KeyCount() is the index the push_back below gives a new key. For a present key, try_emplace
  // leaves the map unchanged and it->second is the existing index. Adding "a", "b", "a" gives 0,
  // 1, 0.
  const auto [it, added] = index_.try_emplace(std::string(key), KeyCount());
  if (added) keys_.push_back({std::string(key), {}});
  last_ = it->second;
}

const std::string& SortedKeyList::Key(int32_t index) const {
  // The static empty string lets a bad index still return a reference that outlives the call.
  static const std::string none;
  const Entry* e = at(index);
  return e ? e->key : none;
}

int32_t SortedKeyList::KeyItem(int32_t index) const {
  const Entry* e = at(index);
  return e && !e->items.empty() ? e->items.front() : 0;
}

bool SortedKeyList::AddKeyItem(int32_t index, int32_t value) {
  if (!at(index)) return false;
  keys_[static_cast<size_t>(index)].items.push_back(value);
  return true;
}

void SortedKeyList::SortKeys(bool ascending) {
  // The key text is taken before sorting because last_ is a position, and the sort moves it.
  const std::string lastKey = last_ >= 0 ? keys_[static_cast<size_t>(last_)].key : std::string();
  std::sort(keys_.begin(), keys_.end(), [ascending](const Entry& a, const Entry& b) {
    return ascending ? a.key < b.key : b.key < a.key;
  });
  // Keys are distinct, so this overwrites each map entry once and adds none. With keys b, a, c and
  // last_ at b's 0, an ascending sort gives a, b, c and last_ becomes 1.
  for (int32_t i = 0; i < KeyCount(); ++i) index_[keys_[static_cast<size_t>(i)].key] = i;
  if (last_ >= 0) last_ = index_[lastKey];
}

int32_t SortedKeyList::KeyItemCount(int32_t index) const {
  const Entry* e = at(index);
  return e ? static_cast<int32_t>(e->items.size()) : 0;
}

int32_t SortedKeyList::KeyItemAt(int32_t index, int32_t position) const {
  const Entry* e = at(index);
  if (!e || position < 0 || position >= static_cast<int32_t>(e->items.size())) return 0;
  return e->items[static_cast<size_t>(position)];
}

std::shared_ptr<SortedKeyList> CreateSortedKeyList() {
  // The cast yields null when the registry returns nothing or an object of another class.
  return std::dynamic_pointer_cast<SortedKeyList>(automation::ClassRegistry::instance().create(kSortedKeyListClsid));
}

}  // namespace keylist
