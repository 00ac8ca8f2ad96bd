// What one run of the list's paint routine works with: the client size, the
// row height, the row range and what the rows measured for the header.
#pragma once

#include <cstdint>
#include <string>

namespace kevor {

struct KVSFLPaint {
  int W = 0, H = 0;  // client area in pixels
  int R = 18;        // row height
  bool oneRow = false;
  int32_t first = 0, last = -1;  // rows to draw; `last` is the bound of the range
  int y0 = 0;                    // top of the first row
  int N = 0;                     // width of the number column
  uint32_t K = 0;                // its colour (OLE)
  std::string pattern;           // digits of the row numbers
  bool measured = false;         // a row has set M
  int M = 0;                     // widest text start
  int hx = 0;                    // x of the header text

  // Nearest whole pixel, halves to even.
  static int Round(double v);
};

}  // namespace kevor
