#include "platform/commdlg/ListPane.h"

#include <algorithm>

#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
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
  return std::max(1, m.LineHeight() + 2);
}

int ListPane::VisibleRows() const { return std::max(1, static_cast<int>(ClientSize(hwnd_).cy) / RowHeight()); }

int ListPane::lastTop() const { return std::max(0, static_cast<int>(items_.size()) - VisibleRows()); }

void ListPane::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  selected_ = -1;
  top_ = 0;
  Invalidate();
}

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
  if (index < top_) scrollTo(index);
  else if (index >= top_ + VisibleRows()) scrollTo(index - VisibleRows() + 1);
}

void ListPane::moveSelection(int index) {
  if (items_.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
  if (index == selected_) return;
  Select(index);
  SelectionChanged(selected_);
}

int ListPane::rowAt(POINT p) const {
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
    const int row = selected_ >= 0 ? selected_ : top_;
    RECT mark{0, (row - top_) * h, listRight, (row - top_ + 1) * h};
    if (mark.bottom > 0 && mark.top < size.cy) gdi::DrawFocusRect(dc, &mark);
  }
  // The scroll column: a track and a thumb for the visible part.
  RECT track{listRight, 0, size.cx, size.cy};
  gdi::FillRect(dc, &track, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  const int n = static_cast<int>(items_.size());
  if (n > VisibleRows()) {
    const int thumbH = std::max(8, static_cast<int>(int64_t{size.cy} * VisibleRows() / n));
    const int thumbY = static_cast<int>(int64_t{size.cy - thumbH} * top_ / std::max(1, lastTop()));
    RECT thumb{listRight + 1, thumbY, size.cx - 1, thumbY + thumbH};
    gdi::DrawEdge(dc, &thumb, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_MIDDLE);
  }
}

LRESULT ListPane::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case win::WM_LBUTTONDOWN: {
      const POINT p = win::PointFromLParam(lParam);
      if (p.x >= ClientSize(hwnd_).cx - kScrollWidth) {
        scrollTo(p.y < ClientSize(hwnd_).cy / 2 ? top_ - VisibleRows() : top_ + VisibleRows());
      } else if (const int row = rowAt(p); row >= 0) {
        moveSelection(row);
      }
      break;
    }
    case win::WM_LBUTTONDBLCLK: {
      const int row = rowAt(win::PointFromLParam(lParam));
      if (row >= 0) {
        moveSelection(row);
        Activated(row);
      }
      return 0;
    }
    case win::WM_MOUSEWHEEL: {
      const int delta = static_cast<int16_t>(win::HIWORD(wParam));
      scrollTo(top_ - delta / 40);
      return 0;
    }
    case win::WM_KEYDOWN:
      switch (static_cast<int>(wParam)) {
        case win::VK_UP: moveSelection(selected_ - 1); return 0;
        case win::VK_DOWN: moveSelection(selected_ + 1); return 0;
        case win::VK_PRIOR: moveSelection(selected_ - VisibleRows()); return 0;
        case win::VK_NEXT: moveSelection(selected_ + VisibleRows()); return 0;
        case win::VK_HOME: moveSelection(0); return 0;
        case win::VK_END: moveSelection(static_cast<int>(items_.size()) - 1); return 0;
        case win::VK_RETURN:
          if (selected_ >= 0) Activated(selected_);
          return 0;
        default: break;
      }
      break;
    default:
      break;
  }
  return DefaultProc(msg, wParam, lParam);
}

}  // namespace commdlg
