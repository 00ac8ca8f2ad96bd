/*
 * Draws and drives an owner-painted list: items_ hold the rows, selected_ the highlighted one (-1
 * for none) and top_ the first visible row. Every scroll goes through scrollTo, which clamps top_
 * to 0..lastTop, and each user-driven selection change goes through moveSelection, which clamps
 * the row, brings it into view and raises SelectionChanged. OnPaint draws the rows, the focus mark
 * and a hand-drawn scroll column kScrollWidth pixels wide whose thumb comes from thumb(). A left
 * press in that column either starts a thumb drag or starts paging, repeated by a window timer
 * until the button is released or capture is lost.
 */
#include "platform/commdlg/ListPane.h"

#include <algorithm>

#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/forms/ScrollBar.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace commdlg {

namespace {

SIZE ClientSize(HWND h) {
  RECT r{};
  if (h) win::GetClientRect(h, &r);
  return SIZE{r.width(), r.height()};
}

}  // namespace

DWORD ListPane::WindowExStyle() const { return win::WS_EX_CLIENTEDGE; }

int ListPane::RowHeight() const {
  forms::MeasureDC m(font_);
  // Two pixels of padding per row; the minimum of 1 keeps the divisions in VisibleRows and rowAt
  // away from zero.
  return std::max(1, m.LineHeight() + 2);
}

// At least one row counts as visible even when the client area is shorter than a row.
int ListPane::VisibleRows() const { return std::max(1, static_cast<int>(ClientSize(hwnd_).cy) / RowHeight()); }

// Largest top_ that still fills the view: 30 items with 10 visible give 20; fewer items than rows
// give 0.
int ListPane::lastTop() const { return std::max(0, static_cast<int>(items_.size()) - VisibleRows()); }

// New items reset selection and scroll without raising SelectionChanged.
void ListPane::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  selected_ = -1;
  top_ = 0;
  Invalidate();
}

// Select changes the row silently; only moveSelection raises SelectionChanged.
void ListPane::Select(int index) {
  const int n = static_cast<int>(items_.size());
  selected_ = index >= 0 && index < n ? index : -1;
  if (selected_ >= 0) ensureVisible(selected_);
  Invalidate();
}

void ListPane::scrollTo(int top) {
  top = std::clamp(top, 0, lastTop());
  if (top == top_) return;
  top_ = top;
  Invalidate();
}

void ListPane::ensureVisible(int index) {
  // Scrolls the least needed: a row above the view becomes the top, a row below becomes the
  // bottom, e.g. index 25 with 10 rows visible gives top 16.
  if (index < top_) scrollTo(index);
  else if (index >= top_ + VisibleRows()) scrollTo(index - VisibleRows() + 1);
}

void ListPane::moveSelection(int index) {
  if (items_.empty()) return;
  // Clamping keeps Up on row 0 at row 0; from no selection (-1), Up and Down both land on row 0.
  index = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
  // No event is raised when the row does not change.
  if (index == selected_) return;
  Select(index);
  SelectionChanged(selected_);
}

int ListPane::rowAt(POINT p) const {
  // Points in the scroll column or below the last item give -1.
  if (p.x < 0 || p.y < 0 || p.x >= ClientSize(hwnd_).cx - kScrollWidth) return -1;
  const int row = top_ + p.y / RowHeight();
  return row < static_cast<int>(items_.size()) ? row : -1;
}

void ListPane::OnPaint(HDC dc) {
  const SIZE size = ClientSize(hwnd_);
  const RECT all{0, 0, size.cx, size.cy};
  forms::FillOle(dc, all, forms::vbWindowBackground);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const int h = RowHeight();
  const int listRight = size.cx - kScrollWidth;
  for (int row = top_, y = 0; row < static_cast<int>(items_.size()) && y < size.cy; ++row, y += h) {
    RECT r{0, y, listRight, y + h};
    const bool sel = row == selected_;
    if (sel) gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
    gdi::SetTextColor(dc, gdi::GetSysColor(sel ? gdi::COLOR_HIGHLIGHTTEXT : gdi::COLOR_WINDOWTEXT));
    r.left += 3;
    gdi::DrawText(dc, items_[static_cast<size_t>(row)], &r,
                  gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  }
  if (ShowsFocusMark()) {
    // With no selection the focus mark sits on the first visible row; it is drawn only while its
    // row is on screen.
    const int row = selected_ >= 0 ? selected_ : top_;
    RECT mark{0, (row - top_) * h, listRight, (row - top_ + 1) * h};
    if (mark.bottom > 0 && mark.top < size.cy) gdi::DrawFocusRect(dc, &mark);
  }
  // The scroll column: a track and a thumb for the visible part.
  RECT track{listRight, 0, size.cx, size.cy};
  gdi::FillRect(dc, &track, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  if (const Thumb t = thumb(); t.height > 0) {
    RECT box{listRight + 1, t.top, size.cx - 1, t.top + t.height};
    gdi::DrawEdge(dc, &box, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_MIDDLE);
  }
}

ListPane::Thumb ListPane::thumb() const {
  const int n = static_cast<int>(items_.size());
  if (n <= VisibleRows()) return Thumb{0, 0};
  const int height = static_cast<int>(ClientSize(hwnd_).cy);
  // Thumb height is proportional to the visible share, at least 8 pixels, with 64-bit products
  // against overflow; e.g. height 180, 10 of 40 rows visible gives 45, and top_ 15 of lastTop 30
  // puts it at 135*15/30 = 67.
  const int thumbH = std::max(8, static_cast<int>(int64_t{height} * VisibleRows() / n));
  return Thumb{static_cast<int>(int64_t{height - thumbH} * top_ / std::max(1, lastTop())), thumbH};
}

namespace {
constexpr UINT kRepeatTimer = 1;
}  // namespace

// A page towards the pointer while it lies beyond the thumb.
void ListPane::pageTowards(int y) {
  const Thumb t = thumb();
  if (y < t.top) scrollTo(top_ - VisibleRows());
  else if (y >= t.top + t.height) scrollTo(top_ + VisibleRows());
}

void ListPane::pressColumn(int y) {
  const Thumb t = thumb();
  if (t.height == 0) return;
  if (y >= t.top && y < t.top + t.height) {
    dragging_ = true;
    dragOffset_ = y - t.top;
    return;
  }
  paging_ = true;
  heldY_ = y;
  pageTowards(y);
  // The first page happens at once; the timer waits kScrollRepeatDelayMs before OnTimer repeats at
  // kScrollRepeatMs.
  if (hwnd_) win::SetTimer(hwnd_, kRepeatTimer, forms::kScrollRepeatDelayMs);
}

void ListPane::dragThumb(int y) {
  const Thumb t = thumb();
  const int room = static_cast<int>(ClientSize(hwnd_).cy) - t.height;
  if (t.height == 0 || room <= 0) return;
  const int pos = std::clamp(y - dragOffset_, 0, room);
  // Maps the thumb position back to a top row, rounded to nearest: with room 135, lastTop 30 and
  // pos 67, (2010+67)/135 gives 15.
  scrollTo((pos * lastTop() + room / 2) / room);
}

void ListPane::letGo() {
  dragging_ = false;
  if (!paging_) return;
  paging_ = false;
  if (hwnd_) win::KillTimer(hwnd_, kRepeatTimer);
}

void ListPane::OnMouse(forms::MouseInput& e) {
  // Ignored by default so the form still raises the public mouse events; only row double-clicks
  // and the wheel accept.
  e.ignore();  // the public mouse events follow
  const bool left = e.button == forms::vbLeftButton;
  const bool inColumn = e.point.x >= ClientSize(hwnd_).cx - kScrollWidth;
  switch (e.kind) {
    case forms::MouseKind::DoubleClick:
      if (!left) break;
      if (const int row = rowAt(e.point); row >= 0) {
        moveSelection(row);
        Activated(row);
        e.accept();
        break;
      }
      // A double click on the scroll column or below the rows is rewritten as a press, so fast
      // clicks on the track keep paging.
      e.kind = forms::MouseKind::Press;  // a double click in the column is a second press
      e.message = win::WM_LBUTTONDOWN;
      [[fallthrough]];
    case forms::MouseKind::Press:
      if (!left) break;
      if (inColumn) pressColumn(e.point.y);
      else if (const int row = rowAt(e.point); row >= 0) moveSelection(row);
      break;
    case forms::MouseKind::Move:
      if (!dragging_ && !paging_) break;
      // With the button no longer held (released outside the window), drag and paging end here.
      if (!(e.held & forms::vbLeftButton)) letGo();  // released elsewhere
      else if (dragging_) dragThumb(e.point.y);
      else heldY_ = e.point.y;
      break;
    case forms::MouseKind::Release:
      if (left) letGo();
      break;
    case forms::MouseKind::Wheel:
      // A standard 120-unit wheel notch moves three rows; turning away (positive delta) scrolls
      // up.
      scrollTo(top_ - e.delta / 40);
      e.accept();
      break;
  }
}

void ListPane::OnTimer(forms::TimerInput& e) {
  // Other timers are passed on; a tick after paging ended only stops the timer.
  if (e.id != kRepeatTimer) return e.ignore();
  if (!paging_) {
    win::KillTimer(hwnd_, kRepeatTimer);
    return;
  }
  win::SetTimer(hwnd_, kRepeatTimer, forms::kScrollRepeatMs);
  pageTowards(heldY_);
}

void ListPane::OnCaptureLost(forms::CaptureLostInput& e) {
  letGo();
  e.ignore();
}

// The moving keys and Enter; other keys go on to the form's preview and KeyDown.
bool ListPane::key(int vk) {
  switch (vk) {
    case win::VK_UP: moveSelection(selected_ - 1); return true;
    case win::VK_DOWN: moveSelection(selected_ + 1); return true;
    case win::VK_PRIOR: moveSelection(selected_ - VisibleRows()); return true;
    case win::VK_NEXT: moveSelection(selected_ + VisibleRows()); return true;
    case win::VK_HOME: moveSelection(0); return true;
    case win::VK_END: moveSelection(static_cast<int>(items_.size()) - 1); return true;
    case win::VK_RETURN:
      // Enter is consumed even with no selection, though WantsKey claims it only when a row is
      // selected.
      if (selected_ >= 0) Activated(selected_);
      return true;
    default: return false;
  }
}

void ListPane::OnKey(forms::KeyInput& e) {
  // Key releases and keys that key() does not handle go on unhandled.
  if (!e.down || !key(e.vk)) e.ignore();
}

void ListPane::OnChar(forms::CharInput& e) {
  e.ignore();
  const int n = static_cast<int>(items_.size());
  // The type-ahead search reads row text through the lambda, starting from the current selection;
  // a hit moves the selection and raises SelectionChanged.
  const int found = typeAhead_.Find(e.ch, selected_, n, [this](int i) { return items_[static_cast<size_t>(i)]; });
  if (found >= 0) moveSelection(found);
}

}  // namespace commdlg
