/*
 * Stores item texts with their ItemData in a vector. A new item goes at a given index, at the end,
 * or, in a sorted list, after every item whose folded text is equal or lower. NewIndex records the
 * position of the last insert, and removal and clearing reset it to -1. The indexed accessors
 * raise error 381 on a bad index, while Text returns an empty string instead.
 */
#include "platform/forms/ListItems.h"

#include <algorithm>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Error.h"

namespace forms {

void ListItems::check(int32_t index) const {
  if (index < 0 || index >= Count()) throw automation::Error(381, "ListBox", "Invalid property array index");
}

int32_t ListItems::Add(std::string text, std::optional<int32_t> index) {
  int32_t at = Count();
  if (index) {
    // An explicit index may equal Count, which appends; anything beyond raises the invalid-call
    // error. An explicit index overrides sorting.
    if (*index < 0 || *index > Count()) throw automation::Error(automation::kErrInvalidCall, "ListBox");
    at = *index;
  } else if (sorted_) {
    const std::string key = automation::foldName(text);
    // upper_bound puts the new item after existing items that fold equal, so equal entries keep
    // the order they were added in: folded a, b, b with a new b gives index 3.
    at = static_cast<int32_t>(std::upper_bound(items_.begin(), items_.end(), key,
                                               [](const std::string& k, const Item& it) {
                                                 return k < automation::foldName(it.text);
                                               }) -
                              items_.begin());
  }
  items_.insert(items_.begin() + at, Item{std::move(text), 0});
  newIndex_ = at;
  return at;
}

void ListItems::Remove(int32_t index) {
  if (index < 0 || index >= Count()) throw automation::Error(automation::kErrInvalidCall, "ListBox");
  items_.erase(items_.begin() + index);
  // After a removal no insert position is valid any longer.
  newIndex_ = -1;
}

void ListItems::Clear() {
  items_.clear();
  newIndex_ = -1;
}

std::string ListItems::Text(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].text : std::string();
}

void ListItems::SetText(int32_t index, std::string text) {
  check(index);
  items_[static_cast<size_t>(index)].text = std::move(text);
}

int32_t ListItems::ItemData(int32_t index) const {
  check(index);
  return items_[static_cast<size_t>(index)].data;
}

void ListItems::SetItemData(int32_t index, int32_t data) {
  check(index);
  items_[static_cast<size_t>(index)].data = data;
}

int32_t ListItems::Find(std::string_view text) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].text == text) return i;
  return -1;
}

}  // namespace forms
