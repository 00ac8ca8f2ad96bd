// The list box: a column of item texts, one selected (ListIndex, -1 for
// none), scrolled by TopIndex; Click whenever the selection changes, by the
// user or by code, DblClick on a double click.
#pragma once

#include "platform/forms/ListControl.h"
#include "platform/win/Styles.h"

namespace forms {

class ListBox : public ListControl {
 public:
  std::string TypeName() const override { return "ListBox"; }

  void Clear() override;
  std::string Text() const { return items_.Text(listIndex_); }
  int32_t TopIndex() const { return topIndex_; }
  void SetTopIndex(int32_t i);
  // Rows that fit the box.
  int32_t VisibleRows() const;

 protected:
  const char* WindowClass() const override { return "FormsListBox"; }
  DWORD WindowExStyle() const override { return win::WS_EX_CLIENTEDGE; }
  void OnSelected() override;
  void OnPaint(HDC dc) override;
  int rowHeight() const;
  void OnMouse(MouseInput& e) override;

 private:
  int32_t topIndex_ = 0;
};

}  // namespace forms
