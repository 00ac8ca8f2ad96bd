/*
 * Keeps the selected index in step with the item list and turns keys and typed characters into
 * selection changes. Every selection change goes through SetListIndex, which checks the range,
 * calls the OnSelected hook, repaints and raises Click. AddItem and RemoveItem shift listIndex_
 * directly and raise no Click.
 */
#include "platform/forms/ListControl.h"

#include <algorithm>

#include "platform/automation/Error.h"
#include "platform/win/WindowSystem.h"

namespace forms {

void ListControl::AddItem(std::string text, std::optional<int32_t> index) {
  const int32_t at = items_.Add(std::move(text), index);
  // An insert at or before the selection pushes it down one: selection 3 with an insert at 2
  // becomes 4. With no selection (-1) nothing moves.
  if (listIndex_ >= at && listIndex_ >= 0) ++listIndex_;
  Invalidate();
}

void ListControl::RemoveItem(int32_t index) {
  items_.Remove(index);
  if (listIndex_ == index) {
    listIndex_ = -1;
    // The selection is dropped without Click; subclasses learn of it only through
    // OnSelectionRemoved.
    OnSelectionRemoved();
  } else if (listIndex_ > index) {
    --listIndex_;
  }
  Invalidate();
}

void ListControl::Clear() {
  items_.Clear();
  listIndex_ = -1;
  Invalidate();
}

void ListControl::SetListIndex(int32_t i) {
  if (i < -1 || i >= items_.Count()) throw automation::Error(380, TypeName(), "Invalid property value");
  // Setting the same index gives no repaint and no Click.
  if (i == listIndex_) return;
  listIndex_ = i;
  OnSelected();
  Invalidate();
  Click();
}

void ListControl::OnKey(KeyInput& e) {
  e.ignore();
  if (!e.down || (CurrentShiftState() & vbAltMask) || items_.Count() == 0) return;
  int32_t to = listIndex_;
  switch (e.vk) {
    case win::VK_DOWN: to = std::min(listIndex_ + 1, items_.Count() - 1); break;
    // With no selection (-1), Up stays at -1 while Down goes to min(0, Count-1) = 0.
    case win::VK_UP: to = listIndex_ > 0 ? listIndex_ - 1 : listIndex_; break;
    case win::VK_HOME: to = 0; break;
    case win::VK_END: to = items_.Count() - 1; break;
    default: return;
  }
  if (to != listIndex_) SetListIndex(to);
}

void ListControl::OnChar(CharInput& e) {
  e.ignore();
  // TypeAhead gets the current selection, the count, and a lambda that reads item texts by index.
  const int found = typeAhead_.Find(e.ch, listIndex_, items_.Count(), [this](int i) { return items_.Text(i); });
  if (found >= 0 && found != listIndex_) SetListIndex(found);
}

}  // namespace forms
