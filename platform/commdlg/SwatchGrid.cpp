/*
 * Draws a list of colours as equal cells, filled row by row with columns_ cells across, and maps
 * mouse presses back to a cell index. Painting, IndexAt and CenterOf all share the same cell(),
 * which comes from the control's pixel rectangle divided by the column and row counts, so hit
 * testing and drawing agree. The selection is an index, with -1 for none. SetColors and Select
 * clear it when it falls outside the colours.
 */
#include "platform/commdlg/SwatchGrid.h"

#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace commdlg {

// This is a ceiling division with at least one row: 16 colours in 8 columns give 2 rows, 17 give
// 3, and none give 1, so cell() never divides by zero.
int SwatchGrid::rows() const { return std::max(1, (static_cast<int>(colors_.size()) + columns_ - 1) / columns_); }

SIZE SwatchGrid::cell() const {
  const RECT& r = PixelRect();
  // Each cell is at least one pixel each way, which keeps the divisions in IndexAt valid on a tiny
  // control.
  return SIZE{std::max<LONG>(1, r.width() / columns_), std::max<LONG>(1, r.height() / rows())};
}

void SwatchGrid::SetColors(std::vector<COLORREF> colors) {
  colors_ = std::move(colors);
  if (selected_ >= static_cast<int>(colors_.size())) selected_ = -1;
  Invalidate();
}

void SwatchGrid::SetColor(int index, COLORREF c) {
  if (index < 0 || index >= static_cast<int>(colors_.size())) return;
  colors_[static_cast<size_t>(index)] = c;
  Invalidate();
}

void SwatchGrid::Select(int index) {
  selected_ = index >= 0 && index < static_cast<int>(colors_.size()) ? index : -1;
  Invalidate();
}

int SwatchGrid::IndexAt(POINT p) const {
  const SIZE c = cell();
  if (p.x < 0 || p.y < 0) return -1;
  const int col = p.x / c.cx, row = p.y / c.cy;
  // A point in the leftover pixels right of the last full column hits no swatch. Rows below the
  // last colour fall out by the index check that follows.
  if (col >= columns_) return -1;
  const int i = row * columns_ + col;
  return i < static_cast<int>(colors_.size()) ? i : -1;
}

POINT SwatchGrid::CenterOf(int index) const {
  const SIZE c = cell();
  return POINT{(index % columns_) * c.cx + c.cx / 2, (index / columns_) * c.cy + c.cy / 2};
}

void SwatchGrid::OnPaint(HDC dc) {
  const RECT& pr = PixelRect();
  forms::FillOle(dc, RECT{0, 0, pr.width(), pr.height()}, forms::vbButtonFace);
  const SIZE c = cell();
  for (int i = 0; i < static_cast<int>(colors_.size()); ++i) {
    RECT r{(i % columns_) * c.cx, (i / columns_) * c.cy, 0, 0};
    r.right = r.left + c.cx;
    r.bottom = r.top + c.cy;
    // The black frame fills the cell's outer pixel. The swatch is then inset by two pixels, so the
    // sunken edge and the fill sit inside the frame.
    if (i == selected_) {
      HBRUSH black = gdi::CreateSolidBrush(RGB(0, 0, 0));
      gdi::FrameRect(dc, &r, black);
      gdi::DeleteObject(black);
    }
    gdi::InflateRect(&r, -2, -2);
    gdi::DrawEdge(dc, &r, gdi::EDGE_SUNKEN, gdi::BF_RECT | gdi::BF_ADJUST);
    HBRUSH fill = gdi::CreateSolidBrush(colors_[static_cast<size_t>(i)]);
    gdi::FillRect(dc, &r, fill);
    gdi::DeleteObject(fill);
  }
}

LRESULT SwatchGrid::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A double click arrives as its own message and selects just as a press does. Either way the
  // message still goes on to the default handling.
  if (msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONDBLCLK) {
    const int i = IndexAt(win::PointFromLParam(lParam));
    if (i >= 0) {
      Select(i);
      SelectionChanged(i);
    }
  }
  return DefaultProc(msg, wParam, lParam);
}

}  // namespace commdlg
