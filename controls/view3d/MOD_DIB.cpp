/*
 * Plays a metafile picture into a device context with its drawing mapped onto a pixel rectangle.
 * It saves the map mode, the window origin and extent, and the viewport origin first, and restores
 * them after playing.
 */
#include "controls/view3d/MOD_DIB.h"

#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureHandles.h"
#include "platform/text/Numbers.h"

namespace kevor::MOD_DIB {

void PlayMetafileAt(win32::HDC hDC, float X, float Y, float Width, float Height, const pictures::Picture& Picture) {
  if (Picture.Type() != pictures::PICTYPE_METAFILE || !hDC) return;
  // Each float must convert to a 32-bit integer; a value that does not leaves its result empty and
  // nothing is drawn.
  const auto w = text::CheckedToI4(Width), h = text::CheckedToI4(Height);
  const auto x = text::CheckedToI4(X), y = text::CheckedToI4(Y);
  if (!w || !h || !x || !y) return;
  // Anisotropic mode lets the x and y scales differ, so the drawing can fill a rectangle of any
  // aspect.
  const int previousMode = gdi::SetMapMode(hDC, gdi::MM_ANISOTROPIC);
  win32::POINT windowOrg{}, viewportOrg{};
  win32::SIZE windowExt{};
  gdi::SetWindowOrgEx(hDC, 0, 0, &windowOrg);
  gdi::SetWindowExtEx(hDC, *w, *h, &windowExt);
  gdi::SetViewportOrgEx(hDC, *x, *y, &viewportOrg);
  gdi::SetViewportExtEx(hDC, *w, *h, nullptr);
  pictures::PlayMetaFile(hDC, Picture.Handle());
  gdi::SetWindowOrgEx(hDC, windowOrg.x, windowOrg.y, nullptr);
  gdi::SetWindowExtEx(hDC, windowExt.cx, windowExt.cy, nullptr);
  gdi::SetViewportOrgEx(hDC, viewportOrg.x, viewportOrg.y, nullptr);
  // SetMapMode returns zero when it fails, so the mode is put back only when a previous one was
  // read.
  if (previousMode) gdi::SetMapMode(hDC, previousMode);
}

}  // namespace kevor::MOD_DIB
