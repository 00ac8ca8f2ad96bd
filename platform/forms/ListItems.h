// The item list of list and combo boxes: texts with a 32-bit ItemData each,
// kept in the order added or sorted without regard to case, and the index
// of the item added last (NewIndex).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace forms {

class ListItems {
 public:
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v) { sorted_ = v; }
  // Returns the index of the new item; an index beyond the end raises error 5.
  int32_t Add(std::string text, std::optional<int32_t> index = {});
  void Remove(int32_t index);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Empty text outside the list, as the framework reads List(i).
  std::string Text(int32_t index) const;
  void SetText(int32_t index, std::string text);
  int32_t ItemData(int32_t index) const;
  void SetItemData(int32_t index, int32_t data);
  int32_t NewIndex() const { return newIndex_; }
  int32_t Find(std::string_view text) const;  // -1 when absent

 private:
  struct Item {
    std::string text;
    int32_t data = 0;
  };
  void check(int32_t index) const;
  std::vector<Item> items_;
  bool sorted_ = false;
  int32_t newIndex_ = -1;
};

}  // namespace forms
