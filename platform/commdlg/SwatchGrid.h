// A grid of colour swatches for the own colour dialog: a click selects one.
#pragma once

#include <vector>

#include "platform/forms/Control.h"

namespace commdlg {

using namespace win32;

class SwatchGrid : public forms::Control {
 public:
  explicit SwatchGrid(int columns = 8) : columns_(columns < 1 ? 1 : columns) {}
  std::string TypeName() const override { return "SwatchGrid"; }

  void SetColors(std::vector<COLORREF> colors);
  const std::vector<COLORREF>& Colors() const { return colors_; }
  void SetColor(int index, COLORREF c);
  int Selected() const { return selected_; }  // -1: none
  void Select(int index);
  // The swatch at a client point, -1 outside every swatch.
  int IndexAt(POINT p) const;
  // Centre of a swatch in client pixels.
  POINT CenterOf(int index) const;

  forms::Event<int> SelectionChanged;

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  const char* WindowClass() const override { return "CommDlgSwatches"; }
  void OnPaint(HDC dc) override;

 private:
  SIZE cell() const;
  int rows() const;

  std::vector<COLORREF> colors_;
  int columns_;
  int selected_ = -1;
};

}  // namespace commdlg
