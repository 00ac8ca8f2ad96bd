// What list and combo boxes share: the item list, the selected index
// (ListIndex, -1 for none) that follows insertions and removals, and the
// colours. Changing the selection, by the user or by code, raises Click.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/Control.h"
#include "platform/forms/ListItems.h"
#include "platform/forms/TypeAhead.h"

namespace forms {

class ListControl : public Control {
 public:
  ListItems& Items() { return items_; }
  const ListItems& Items() const { return items_; }
  void AddItem(std::string text, std::optional<int32_t> index = {});
  void RemoveItem(int32_t index);
  virtual void Clear();
  int32_t ListCount() const { return items_.Count(); }
  std::string List(int32_t index) const { return items_.Text(index); }
  int32_t NewIndex() const { return items_.NewIndex(); }
  int32_t ListIndex() const { return listIndex_; }
  // -1 .. ListCount - 1, else error 380.
  void SetListIndex(int32_t i);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool v) { items_.SetSorted(v); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; Invalidate(); }

 protected:
  // The selection changed (before Click).
  virtual void OnSelected() {}
  // The selected item was removed.
  virtual void OnSelectionRemoved() {}
  // The selection raises Click itself.
  void OnLeftClick() override {}
  // The arrow keys pick the entry below or above, Home and End the first
  // and the last; with Alt held they are left to the control.
  void OnKey(KeyInput& e) override;
  // A typed character picks the next entry with those first letters.
  void OnChar(CharInput& e) override;

  ListItems items_;
  int32_t listIndex_ = -1;
  uint32_t backColor_ = 0x80000005;
  uint32_t foreColor_ = 0x80000008;
  TypeAhead typeAhead_;
};

}  // namespace forms
