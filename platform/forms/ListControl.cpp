#include "platform/forms/ListControl.h"

#include "platform/automation/Error.h"
#include "platform/win/WindowSystem.h"

namespace forms {

void ListControl::AddItem(std::string text, std::optional<int32_t> index) {
  const int32_t at = items_.Add(std::move(text), index);
  if (listIndex_ >= at && listIndex_ >= 0) ++listIndex_;
  Invalidate();
}

void ListControl::RemoveItem(int32_t index) {
  items_.Remove(index);
  if (listIndex_ == index) {
    listIndex_ = -1;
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
  if (i == listIndex_) return;
  listIndex_ = i;
  OnSelected();
  Invalidate();
  Click();
}

void ListControl::OnKey(KeyInput& e) {
  if (e.down && e.vk == win::VK_DOWN && listIndex_ + 1 < items_.Count()) SetListIndex(listIndex_ + 1);
  if (e.down && e.vk == win::VK_UP && listIndex_ > 0) SetListIndex(listIndex_ - 1);
  e.ignore();
}

}  // namespace forms
