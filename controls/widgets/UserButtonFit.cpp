/*
 * Clamps each side to 60, setting stretch if either side was cut, then centres the result: 120 x
 * 40 becomes 60 x 40, stretched, at left 19, top 12.
 */
#include "controls/widgets/UserButtonFit.h"

namespace kevor::widgets {

TileFit FitTilePicture(double naturalWidth, double naturalHeight) {
  TileFit f{0, 0, naturalWidth, naturalHeight, false};
  if (f.width > kTileBox) {
    f.width = kTileBox;
    f.stretch = true;
  }
  if (f.height > kTileBox) {
    f.height = kTileBox;
    f.stretch = true;
  }
  f.left = (kTileCell - f.width) / 2;
  f.top = (kTileBox - f.height) / 2 + 2;
  return f;
}

}  // namespace kevor::widgets
