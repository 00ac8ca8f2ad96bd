// The list of the own file dialog: one line per entry, one selected, a
// thin scroll column at the right. Click selects, a double click or Enter
// activates; the wheel, the arrow, page, Home and End keys, typed first
// letters and the scroll column move through it. A press in the column's
// track pages towards the pointer (repeating while held, until the thumb
// reaches it); the thumb drags.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/TypeAhead.h"
#include "platform/win/Messages.h"

namespace commdlg {

using namespace win32;

class ListPane : public forms::Control {
 public:
  std::string TypeName() const override { return "ListPane"; }

  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& Items() const { return items_; }
  int Selected() const { return selected_; }  // -1: none
  // Enter opens the selected row rather than pressing the default button.
  bool WantsKey(int vk) const override { return vk == win::VK_RETURN && selected_ >= 0; }
  void Select(int index);                     // out of range: none
  int TopIndex() const { return top_; }
  int VisibleRows() const;
  int RowHeight() const;

  forms::Event<int> SelectionChanged;
  forms::Event<int> Activated;

  // With the focus, the dotted mark lies on the selected row, or on the
  // first visible one while none is selected.
  bool DrawsFocusMark() const override { return true; }

  static constexpr int kScrollWidth = 12;

 protected:
  const char* WindowClass() const override { return "CommDlgList"; }
  DWORD WindowExStyle() const override;
  void OnPaint(HDC dc) override;
  void OnMouse(forms::MouseInput& e) override;
  void OnKey(forms::KeyInput& e) override;
  void OnChar(forms::CharInput& e) override;
  void OnTimer(forms::TimerInput& e) override;
  void OnCaptureLost(forms::CaptureLostInput& e) override;

 private:
  struct Thumb {
    int top, height;
  };
  Thumb thumb() const;  // in the scroll column; height 0 while all rows show
  void pressColumn(int y);
  void dragThumb(int y);
  void letGo();
  void pageTowards(int y);
  bool key(int vk);
  int rowAt(POINT p) const;
  void scrollTo(int top);
  void ensureVisible(int index);
  void moveSelection(int index);
  int lastTop() const;

  std::vector<std::string> items_;
  int selected_ = -1;
  int top_ = 0;
  forms::TypeAhead typeAhead_;
  // The left button holds the thumb (dragging_, grabbed at dragOffset_
  // from its top) or pages the track towards heldY_ (paging_).
  bool dragging_ = false;
  int dragOffset_ = 0;
  bool paging_ = false;
  int heldY_ = 0;
};

}  // namespace commdlg
