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
  if (RenderDC != 0) {
    Try([&] {
      gdi::BitBlt(Surface().hDC(), 0, 0, N(ScaleWidth()), N(ScaleHeight()), static_cast<win32::HDC>(RenderDC), 0, 0,
                  gdi::SRCCOPY);
    });
  } else {
    RMDevice->Update();
  }
  Try([&] { DrawMapOverlay(); });
  Try([&] { DrawNotice(); });
}

void KEVOR_3D::DrawNotice() {
  auto& s = Surface();
  const auto font = s.Font() ? s.Font()->Clone() : forms::Font::Create("Arial", 8);
  font->SetSize(8);
  font->SetBold(false);
  const auto previousFont = s.Font();
  const uint32_t previousColour = s.ForeColor();
  s.SetFont(font);
  win::SYSTEMTIME today;
  win::GetLocalTime(&today);
  const std::string text = "\xC2\xA9 " + std::to_string(today.wYear) + " " + view3d::NoticeHolder;
  const int32_t w = N(s.TextWidth(text));
  const double cw = ScaleWidth(), ch = ScaleHeight();
  s.SetFontTransparent(true);
  s.SetForeColor(0x00FFFFFF);
  s.SetCurrentX(cw - w - 3);
  s.SetCurrentY(ch - 15);
  s.Print(text, false);
  s.SetForeColor(0x00000000);
  s.SetCurrentX(cw - w - 4);
  s.SetCurrentY(ch - 16);
  s.Print(text, false);
  s.SetForeColor(previousColour);
  s.SetFont(previousFont);
}

void KEVOR_3D::DropRenderCapture() {
  if (RenderPicture) {
    Try([&] { RenderPicture->ClearUp(); });
    RenderPicture.reset();
  }
  RenderDC = 0;
}

}  // namespace kevor
