// The arithmetic of the menu bar's title strip: the colour gradient rows, the
// edge colours they leave behind, and the recessed caption field. Kept apart
// from drawing so the exact row colours can be checked on their own.
//
// The colour fractions live in 32-bit floats and every step is worked out in
// double precision and stored back as a float; the rounding of that storage
// decides the last bit of a row's colour (row 0 of a light blue strip is 153,
// not 154), so the types here are part of the behaviour.
#pragma once

#include <cstdint>
#include <vector>

namespace kevor::widgets {

// Red, green and blue of an OLE colour as fractions of 255.
struct ColorFractions {
  float r = 0, g = 0, b = 0;
};

// The bytes of the colour as they stand: a system colour (high bit set) is
// not translated, its low bytes are used.
ColorFractions SplitColor(uint32_t oleColor);
// [fraction * 255] per channel, halves to even, as a plain RGB colour.
uint32_t FractionsColor(const ColorFractions& f);
// One step of a gradient: each fraction moves by `delta` (double precision),
// is stored back as a float and kept within 0 .. 1.
ColorFractions StepFractions(const ColorFractions& f, double delta);

inline constexpr double kDarkerStep = -0.03;
inline constexpr double kLighterStep = 0.01;
// The lower half of the strip is drawn down to this row whatever the height.
inline constexpr int kLastLowerRow = 31;

struct GradientRow {
  int y = 0;
  uint32_t color = 0;  // plain RGB colour (0x00BBGGRR)
};

struct TitleGradient {
  std::vector<GradientRow> lower;  // from [H / 2 + 3] down to row 31
  std::vector<GradientRow> upper;  // from [H / 2 - 3] up to row 0
  uint32_t darkEdge = 0;           // last lower row, black when none was drawn
  uint32_t lightEdge = 0;          // last upper row, black when none was drawn
};

// The rows of a title strip `height` pixels high on `backColor`.
TitleGradient ComputeTitleGradient(uint32_t backColor, double height);

// The recessed field behind the caption: its box and the rows that shade it.
struct CaptionField {
  int left = 0, right = 0, top = 0, bottom = 0;
  std::vector<GradientRow> upper;  // from [H / 2 - 2] up to `top`, darker per row
  std::vector<GradientRow> lower;  // from [H / 2 + 2] down to `bottom`, lighter per row
};

CaptionField ComputeCaptionField(uint32_t backColor, double height, double surfaceWidth, double iconLeft,
                                 double iconWidth, double textHeight);

}  // namespace kevor::widgets
