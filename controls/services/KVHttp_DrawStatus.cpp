// One frame of the download control's display: the speed graph scrolls 9
// pixels to the left by a block copy of the surface onto itself and gets a
// new strip at the right edge (with a 3D bar while data flows); the info
// strip is redrawn whole. The full background is drawn only after a resize
// or a change of colour scheme.
#include <algorithm>
#include <array>

#include "controls/services/KVHttp.h"
#include "controls/services/Mod_Global.h"
#include "platform/forms/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace kevor {

namespace {

using forms::LineBox;
using namespace win32;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kPercentBar = 0xFF0000;

int Round(double v) { return text::CheckedToI4(v).value_or(0); }

uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) | c(g) << 8 | c(b) << 16;
}

}  // namespace

void KVHttp::DrawStatus() {
  forms::DrawSurface& s = Surface();
  const int W = Round(s.ScaleWidth());
  if (!BackgroundDrawn_) DrawBackground(W);
  // Scroll: the surface onto itself, 9 pixels to the left.
  const HDC dc = s.hDC();
  gdi::BitBlt(dc, -9, 0, W, Round(s.ScaleHeight()), dc, 0, 0, gdi::SRCCOPY);
  DrawStrip(W);

  int v = Round(GraphValue_);
  if (GraphMax_ < v) GraphMax_ = static_cast<float>(v);
  if (RecentBytes_ > 0 && RecentSeconds_ > 0) {
    const int j = Round(RecentBytes_ / 1024.0 / RecentSeconds_ * 3.5);
    if (j != v) {
      if (j > 1) v = j;
      if (GraphMax_ < v) GraphMax_ = static_cast<float>(v);
    }
  }
  if (v > 0) DrawBar(W, v);
  s.Refresh();
  s.SetFillStyle(1);

  DrawInfo();
  if (Inset_) s.Line(0, s.ScaleHeight() - 1, W, s.ScaleHeight() - 1, kBlack);
  AnimationPhase_ += 5;
  if (AnimationPhase_ >= 10) AnimationPhase_ = 0;
}

void KVHttp::DrawBar(int W, int v) {
  int r = 50, g = 255, b = 50;
  if (v <= Round(GraphMax_ / 4)) {
    r = 255, g = 50, b = 50;
  } else if (v <= Round(GraphMax_ / 2) && v >= 11) {
    r = 255, g = 200, b = 50;
  } else if (v <= Round(3 * GraphMax_ / 4) && v >= 18) {
    r = 200, g = 255, b = 50;
  }
  const uint32_t top = Rgb(r, g, b);
  const uint32_t front = Rgb(r - 50, g - 50, b - 50);
  const uint32_t side = Rgb(r - 100, g - 100, b - 100);
  const double h = std::min(100.0 / GraphMax_ * v / 100.0 * 30.0, 30.0);
  const int topY = Round(30 - h), frontTopY = Round(40 - h);
  forms::DrawSurface& s = Surface();
  FilledPolygon(s, {{W - 9, 40}, {W - 2, 30}, {W - 2, topY}, {W - 9, frontTopY}}, side);
  s.Line(W - 9, 40, W - 14, 40 - h, front, LineBox::BoxFilled);
  FilledPolygon(s, {{W - 7, topY}, {W - 2, topY}, {W - 9, frontTopY}, {W - 14, frontTopY}}, top);
}

void KVHttp::DrawInfo() {
  const Scheme& c = Colours();
  forms::DrawSurface& i = Info->Surface();
  const double Wi = i.ScaleWidth(), Hi = i.ScaleHeight();
  i.Cls();
  i.Line(0, 28, Wi, 28, kWhite);
  if (Graytone_) {
    i.Line(0, 27, Wi, 27, kShadow);
    i.Line(Wi - 1, 0, Wi - 1, 40, kWhite);
    i.Line(Wi - 2, 0, Wi - 2, 40, kShadow);
  } else {
    i.Line(Wi - 1, 0, Wi - 1, 40, kWhite);
  }
  i.SetFontTransparent(true);
  i.SetFont(forms::Font::Create("Arial", 7));
  if (Busy()) {
    i.SetForeColor(c.busyText);
    std::string percent;
    int p = 0;
    if (LastBytesToLoad_ != 0) {
      if (auto v = text::CheckedToI4(100.0 / LastBytesToLoad_ * LastBytesReceived_)) {
        p = *v;
        percent = std::to_string(p) + "%";
      }
    }
    const int barRight = Round(p * (Wi - 2) / 100);
    // Boxes include their far corner: a bar of barRight pixels ends before it.
    if (barRight > 0) i.Line(0, 29, barRight - 1, Hi, kPercentBar, LineBox::BoxFilled);
    i.SetCurrentX(Wi / 2 - i.TextWidth(percent) / 2);
    i.SetCurrentY(Hi - i.TextHeight("1,") + 1);
    i.Print(percent);
    double speed = 0;
    const double seconds = static_cast<double>(ActivityClock() - StartTime_);
    if (seconds > 0) speed = LastBytesReceived_ / 1024.0 / seconds;
    i.SetCurrentX(3);
    i.SetCurrentY(2);
    i.Print("Speed: " + text::Format(speed, "0.0") + " kB/s");
    i.SetCurrentX(3);
    PrintAmountReceived(i, Wi - 4);
  } else {
    if (++IdleTicks_ >= 7) {
      IdleTicks_ = 0;
      i.SetForeColor(c.idleText);
      i.SetCurrentX(3);
      i.SetCurrentY(Hi - i.TextHeight("1,") + 1);
      i.Print(Mod_Global::LanguageCode == 1 ? "Inactive" : "Inaktiv");
    }
  }
}

}  // namespace kevor
