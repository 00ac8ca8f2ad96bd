// Presentation: the rendered frame (or the ray-traced picture) on the
// control's surface, the floor-map overlay over it, and the notice in the
// bottom right corner.
#include "controls/services/cDIBSection.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Numbers.h"
#include "platform/win/Clock.h"

namespace kevor {

using widgets::Try;

namespace view3d {
// The holder of the rights in the shown picture, printed after the year.
std::string NoticeHolder = "KEVOR";
}  // namespace view3d

namespace {

int32_t N(double v) { return text::CheckedToI4(v).value_or(0); }

}  // namespace

void KEVOR_3D::RepaintView() {
  MapCamera.Visible = false;
  CurrentRoom = 0;
  if (!RMDevice) return;
  // A device not drawn into yet (the view was hidden while the portal was
  // shown, or nothing was opened) shows the scene's background, not black.
  if (!framed_ && RenderDC == 0 && RMViewport) {
    RenderView();
    return;
  }
  if (RenderDC != 0) {
    Try([&] { ShowRenderCopy(); });
  } else {
    RMDevice->Update();
  }
  Try([&] { DrawMapOverlay(); });
  Try([&] { DrawNotice(); });
}

void KEVOR_3D::DrawNotice() {
  win::SYSTEMTIME today;
  win::GetLocalTime(&today);
  const std::string text = "\xC2\xA9 " + std::to_string(today.wYear) + " " + view3d::NoticeHolder;
  const double cw = ScaleWidth(), ch = ScaleHeight();
  ShadowText(text, 8, false, [&](double width) { return std::pair{cw - N(width) - 3, ch - 15}; });
}

void KEVOR_3D::ShowRenderCopy(int32_t top, int32_t rows, win32::HDC view) {
  const int32_t height = N(ScaleHeight());
  if (rows < 0 || top + rows > height) rows = height - top;
  if (rows <= 0) return;
  if (view == 0) view = Surface().hDC();
  gdi::BitBlt(view, 0, top, N(ScaleWidth()), rows, static_cast<win32::HDC>(RenderDC), 0, top, gdi::SRCCOPY);
}

void KEVOR_3D::DropRenderCapture() {
  if (RenderPicture) {
    Try([&] { RenderPicture->ClearUp(); });
    RenderPicture.reset();
  }
  RenderDC = 0;
}

}  // namespace kevor
