// The status panel both download controls show. One frame: the speed graph
// scrolls 9 pixels to the left by a block copy of the surface onto itself
// and gets a new strip at the right edge, with the control's speed column
// while data flows; the info strip is redrawn whole. The full background is
// drawn only after a resize or a change of colour scheme.
#include <optional>
#include <string>

#include "controls/services/DownloadControl.h"
#include "platform/forms/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace kevor {

namespace {

using forms::LineBox;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kPercentBar = 0xFF0000;  // blue

int RoundOr0(double v) { return text::CheckedToI4(v).value_or(0); }

}  // namespace

void DownloadControl::DrawBackground(int W) {
  const Scheme& c = Colours();
  forms::DrawSurface& s = Surface();
  s.SetBackColor(c.surface);
  Info->SetBackColor(c.info);
  s.Cls();
  BackgroundDrawn_ = true;
  s.Line(0, 0, W, 30, c.wall, LineBox::BoxFilled);
  s.Line(0, 31, W, 40, c.floor, LineBox::BoxFilled);
  for (int y : {0, 10, 20, 30, 40, 35}) s.Line(0, y, W, y, kBlack);
  for (int x = W - 1; x >= 0; x -= 20) {
    s.Line(x, 0, x, 30, kBlack);
    s.Line(x, 30, x - 10, 40, kBlack);
  }
}

// The grid moves left 9 pixels a frame, with a new vertical every second one.
void DownloadControl::DrawStrip(int W) {
  const Scheme& c = Colours();
  forms::DrawSurface& s = Surface();
  const auto& wall = c.stripe[StripeToggle_ ? 1 : 0];
  s.Line(W - 9, 0, W - 4, 30, wall[0], LineBox::BoxFilled);
  s.Line(W - 5, 0, W, 30, wall[1], LineBox::BoxFilled);
  s.Line(W - 9, 31, W + 1, 71, c.floor, LineBox::BoxFilled);
  s.Line(W - 9, 35, W, 35, kBlack);
  StripeToggle_ = !StripeToggle_;
  for (int y : {0, 10, 20, 30, 35}) s.Line(W - 9, y, W, y, kBlack);
  if (AnimationPhase_ == 5) {
    s.Line(W - 1, 0, W - 1, 30, kBlack);
    s.Line(W - 1, 30, W - 11, 40, kBlack);
  }
}

void DownloadControl::FilledPolygon(forms::DrawSurface& s, std::initializer_list<win32::POINT> points,
                                    uint32_t colour) {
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

void DownloadControl::PrintAmountReceived(forms::DrawSurface& i, double right) const {
  const std::string amount = text::Format(LastBytesReceived_ / 1024.0, "0.00") + " kByte";
  std::string line = "Load:   " + amount;
  for (int blanks = 2; blanks >= 1 && i.CurrentX() + i.TextWidth(line) > right; --blanks)
    line = "Load:" + std::string(static_cast<size_t>(blanks), ' ') + amount;
  i.Print(line);
}

void DownloadControl::DrawStatus() {
  forms::DrawSurface& s = Surface();
  const int W = RoundOr0(s.ScaleWidth()), H = RoundOr0(s.ScaleHeight());
  if (!BackgroundDrawn_) DrawBackground(W);
  // Scroll: the surface onto itself, 9 pixels to the left.
  const win32::HDC dc = s.hDC();
  gdi::BitBlt(dc, -9, 0, W, H, dc, 0, 0, gdi::SRCCOPY);
  DrawStrip(W);
  DrawColumn(W);
  DrawInfo();
  if (Inset_) s.Line(0, H - 1, W, H - 1, kBlack);
  AnimationPhase_ += 5;
  if (AnimationPhase_ >= 10) AnimationPhase_ = 0;
}

void DownloadControl::DrawInfo() {
  const Scheme& c = Colours();
  forms::DrawSurface& i = Info->Surface();
  const double Wi = i.ScaleWidth(), Hi = i.ScaleHeight();
  i.Cls();
  i.Line(0, 28, Wi, 28, kWhite);
  if (Graytone_) i.Line(0, 27, Wi, 27, kShadow);
  i.Line(Wi - 1, 0, Wi - 1, 40, kWhite);
  if (Graytone_) i.Line(Wi - 2, 0, Wi - 2, 40, kShadow);
  i.SetFontTransparent(true);
  i.SetFont(forms::Font::Create("Arial", 7));
  if (!Busy()) {
    if (const auto word = IdleWord()) {
      i.SetForeColor(c.idleText);
      i.SetCurrentX(3);
      i.SetCurrentY(Hi - i.TextHeight("1,") + 1);
      i.Print(*word);
    }
    return;
  }
  i.SetForeColor(c.busyText);
  std::optional<int> percent;
  if (LastBytesToLoad_ != 0) percent = text::CheckedToI4(100.0 / LastBytesToLoad_ * LastBytesReceived_);
  const std::string label = percent ? std::to_string(*percent) + "%" : "";
  if (const int last = PercentBarLast(percent, Wi); last >= 0)
    i.Line(0, 29, last, Hi, kPercentBar, LineBox::BoxFilled);
  i.SetCurrentX(Wi / 2 - i.TextWidth(label) / 2);
  i.SetCurrentY(Hi - i.TextHeight("1,") + 1);
  i.Print(label);
  double speed = 0;
  const double seconds = static_cast<double>(ActivityClock() - StartTime_);
  if (seconds > 0) speed = LastBytesReceived_ / 1024.0 / seconds;
  i.SetCurrentX(3);
  i.SetCurrentY(2);
  i.Print("Speed: " + text::Format(speed, "0.0") + " kB/s");
  i.SetCurrentX(3);
  PrintAmountReceived(i, Wi - 4);
}

}  // namespace kevor
