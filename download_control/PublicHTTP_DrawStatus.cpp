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

struct Scheme {
  uint32_t surface, info, wall, floor;
  std::array<uint32_t, 2> stripe[2];  // by StripeToggle (false, true): left and right part
  uint32_t busyText, idleText;
};
constexpr Scheme kBlue{RGB(0, 0, 128), RGB(0, 0, 0), RGB(0, 0, 192), RGB(128, 128, 255),
                       {{{RGB(0, 0, 192), RGB(0, 0, 208)}}, {{RGB(0, 0, 224), RGB(0, 0, 240)}}},
                       RGB(255, 255, 255), RGB(192, 192, 192)};
constexpr Scheme kGrey{RGB(192, 192, 192), RGB(192, 192, 192), RGB(160, 160, 160), RGB(224, 224, 224),
                       {{{RGB(160, 160, 160), RGB(176, 176, 176)}}, {{RGB(192, 192, 192), RGB(208, 208, 208)}}},
                       RGB(0, 0, 0), RGB(64, 64, 64)};

// Halves to even; a value beyond 32 bits (a hostile interval) gives nothing.
std::optional<int> Round(double v) { return text::CheckedToI4(v); }

uint32_t Shade(int r, int g, int b, int less) {
  auto c = [less](int v) { return static_cast<uint8_t>(std::max(v - less, 0)); };
  return RGB(c(r), c(g), c(b));
}

// A polygon drawn with its outline and a solid fill in one colour.
void FilledPolygon(forms::DrawSurface& s, std::initializer_list<win32::POINT> points, uint32_t colour) {
  const win32::HDC dc = s.hDC();
  const win32::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, colour);
  const win32::HBRUSH brush = gdi::CreateSolidBrush(colour);
  const win32::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
  const win32::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
  gdi::Polygon(dc, std::data(points), static_cast<int>(points.size()));
  gdi::SelectObject(dc, oldPen);
  gdi::SelectObject(dc, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);
}

}  // namespace

void PublicHTTP::DrawStatus() {
  forms::DrawSurface& s = Surface();
  const int W = Round(s.ScaleWidth()).value_or(0);
  const int H = Round(s.ScaleHeight()).value_or(0);
  if (!BackgroundDrawn) DrawBackground(W);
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
  AnimationPhase += 5;
  if (AnimationPhase > 9) AnimationPhase = 0;
}

void PublicHTTP::DrawBackground(int W) {
  const Scheme& c = Graytone_ ? kGrey : kBlue;
  forms::DrawSurface& s = Surface();
  s.SetBackColor(c.surface);
  Info->SetBackColor(c.info);
  s.Cls();
  BackgroundDrawn = true;
  s.Line(0, 0, W, 30, c.wall, LineBox::BoxFilled);
  s.Line(0, 31, W, 40, c.floor, LineBox::BoxFilled);
  for (int y : {0, 10, 20, 30, 40, 35}) s.Line(0, y, W, y, kBlack);
  for (int x = W - 1; x >= 0; x -= 20) {
    s.Line(x, 0, x, 30, kBlack);
    s.Line(x, 30, x - 10, 40, kBlack);
  }
}

void PublicHTTP::DrawStrip(int W) {
  const Scheme& c = Graytone_ ? kGrey : kBlue;
  forms::DrawSurface& s = Surface();
  const auto& wall = c.stripe[StripeToggle ? 1 : 0];
  s.Line(W - 9, 0, W - 4, 30, wall[0], LineBox::BoxFilled);
  s.Line(W - 5, 0, W, 30, wall[1], LineBox::BoxFilled);
  s.Line(W - 9, 31, W + 1, 71, c.floor, LineBox::BoxFilled);
  s.Line(W - 9, 35, W, 35, kBlack);
  StripeToggle = !StripeToggle;
  for (int y : {0, 10, 20, 30, 35}) s.Line(W - 9, y, W, y, kBlack);
  if (AnimationPhase == 5) {
    s.Line(W - 1, 0, W - 1, 30, kBlack);
    s.Line(W - 1, 30, W - 11, 40, kBlack);
  }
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
  const Scheme& c = Graytone_ ? kGrey : kBlue;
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
  i.Print("Load:   " + text::Format(LastBytesReceived_ / 1024.0, "0.00") + " kByte");
}

}  // namespace kvpublic
