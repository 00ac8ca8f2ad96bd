// The list box: a column of item texts, one selected (ListIndex, -1 for
// none), scrolled by TopIndex; Click whenever the selection changes, by the
// user or by code, DblClick on a double click.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/ListItems.h"
#include "platform/win/Styles.h"

namespace forms {

class ListBox : public Control {
 public:
  std::string TypeName() const override { return "ListBox"; }

  ListItems& Items() { return items_; }
  const ListItems& Items() const { return items_; }
  void AddItem(std::string text, std::optional<int32_t> index = {});
  void RemoveItem(int32_t index);
  void Clear();
  int32_t ListCount() const { return items_.Count(); }
  std::string List(int32_t index) const { return items_.Text(index); }
  int32_t NewIndex() const { return items_.NewIndex(); }
  int32_t ListIndex() const { return listIndex_; }
  void SetListIndex(int32_t i);
  std::string Text() const { return items_.Text(listIndex_); }
  int32_t TopIndex() const { return topIndex_; }
  void SetTopIndex(int32_t i);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool v) { items_.SetSorted(v); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; Invalidate(); }
  // Rows that fit the box.
  int32_t VisibleRows() const;

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  const char* WindowClass() const override { return "FormsListBox"; }
  DWORD WindowExStyle() const override { return win::WS_EX_CLIENTEDGE; }
  // The selection raises Click itself.
  void OnLeftClick() override {}
  void OnPaint(HDC dc) override;
  int rowHeight() const;

  ListItems items_;

 private:
  int32_t listIndex_ = -1;
  int32_t topIndex_ = 0;
  uint32_t backColor_ = 0x80000005;
  uint32_t foreColor_ = 0x80000008;
};

}  // namespace forms
