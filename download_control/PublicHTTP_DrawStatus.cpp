// One frame of the download control's display: the speed graph scrolls 9
// pixels to the left by a block copy of the surface onto itself and gets a
// new strip at the right edge, with a 3D column whose height and colour show
// the speed; the info strip is redrawn whole. The full background is drawn
// only after a resize or a change of colour scheme.
#include <algorithm>
#include <array>

#include "download_control/PublicHTTP.h"
#include "platform/forms/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace kvpublic {

namespace {

using forms::LineBox;
using win32::RGB;

constexpr uint32_t kBlack = RGB(0, 0, 0);
constexpr uint32_t kWhite = RGB(255, 255, 255);
constexpr uint32_t kShadow = RGB(128, 128, 128);
constexpr uint32_t kPercentBar = RGB(0, 0, 255);

// Halves to even; a value beyond 32 bits (a hostile interval) gives nothing.
std::optional<int> Round(double v) { return text::CheckedToI4(v); }

uint32_t Shade(int r, int g, int b, int less) {
  auto c = [less](int v) { return static_cast<uint8_t>(std::max(v - less, 0)); };
  return RGB(c(r), c(g), c(b));
}

}  // namespace

void PublicHTTP::DrawStatus() {
  forms::DrawSurface& s = Surface();
  const int W = Round(s.ScaleWidth()).value_or(0);
  const int H = Round(s.ScaleHeight()).value_or(0);
  if (!BackgroundDrawn_) DrawBackground(W);
  const win32::HDC dc = s.hDC();
  gdi::BitBlt(dc, -9, 0, W, H, dc, 0, 0, gdi::SRCCOPY);
  DrawStrip(W);

  int h = Round(BarHeight).value_or(0);
  if (IntervalSeconds > 0 && IntervalBytes > 0) {
    if (auto interval = Round(IntervalBytes / 1024.0 / IntervalSeconds * 3.5); interval && *interval != h && *interval > 1)
      h = *interval;
  }
  if (h > 0) DrawColumn(W, h);

  DrawInfo();
  if (Inset_) s.Line(0, H - 1, W, H - 1, kBlack);
  AnimationPhase_ += 5;
  if (AnimationPhase_ > 9) AnimationPhase_ = 0;
}

// The column's colour tells the speed: red up to 3 kB/s, orange up to 5,
// green up to 7, white above.
void PublicHTTP::DrawColumn(int W, int h) {
  int r = 255, g = 255, b = 255;
  if (h <= 10) {
    r = 255, g = 50, b = 50;
  } else if (h <= 17) {
    r = 255, g = 200, b = 50;
  } else if (h <= 24) {
    r = 50, g = 255, b = 50;
  }
  forms::DrawSurface& s = Surface();
  FilledPolygon(s, {{W - 9, 40}, {W - 2, 30}, {W - 2, 30 - h}, {W - 9, 40 - h}}, Shade(r, g, b, 100));
  s.Line(W - 9, 40, W - 14, 40 - h, Shade(r, g, b, 50), LineBox::BoxFilled);
  FilledPolygon(s, {{W - 7, 30 - h}, {W - 2, 30 - h}, {W - 9, 40 - h}, {W - 14, 40 - h}}, RGB(r, g, b));
  s.Refresh();
}

void PublicHTTP::DrawInfo() {
  const Scheme& c = Colours();
  forms::DrawSurface& i = Info->Surface();
  const double Wi = i.ScaleWidth(), Hi = i.ScaleHeight();
  i.Cls();
  i.Line(0, 28, Wi, 28, kWhite);
  i.Line(Wi - 1, 0, Wi - 1, 40, kWhite);
  if (Graytone_) {
    i.Line(0, 27, Wi, 27, kShadow);
    i.Line(Wi - 2, 0, Wi - 2, 40, kShadow);
  }
  i.SetFontTransparent(true);
  i.SetFont(forms::Font::Create("Arial", 7));
  if (!Busy()) {
    i.SetForeColor(c.idleText);
    i.SetCurrentX(3);
    i.SetCurrentY(Hi - i.TextHeight("1,") + 1);
    i.Print("Inaktiv");
    return;
  }
  i.SetForeColor(c.busyText);
  std::string label;
  if (LastBytesToLoad_ != 0) {
    if (auto percent = Round(100.0 / LastBytesToLoad_ * LastBytesReceived_)) {
      label = std::to_string(*percent) + "%";
      if (auto b = Round((Wi - 2) / 100 * *percent)) i.Line(0, 29, *b, Hi, kPercentBar, LineBox::BoxFilled);
    }
  }
  i.SetCurrentX(Wi / 2 - i.TextWidth(label) / 2);
  i.SetCurrentY(Hi - i.TextHeight("1,") + 1);
  i.Print(label);
  double speed = 0;
  const double seconds = static_cast<double>(kevor::ActivityClock() - StartTime);
  if (seconds > 0) speed = LastBytesReceived_ / 1024.0 / seconds;
  i.SetCurrentX(3);
  i.SetCurrentY(2);
  i.Print("Speed: " + text::Format(speed, "0.0") + " kB/s");
  i.SetCurrentX(3);
  PrintAmountReceived(i, Wi - 4);
}

}  // namespace kvpublic
