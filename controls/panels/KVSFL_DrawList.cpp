// Painting: the whole control is drawn into the persistent image after every
// change, in one fixed order, and shown at once. Resize placement of the
// scroll bars and their change handling live here too.
#include <algorithm>
#include <cmath>
#include <string>

#include "controls/panels/KVSFL.h"
#include "controls/panels/KVSFLPaint.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kDarkGrey = 0x808080;

// Digit pattern of the row numbers by item count.
std::string NumberPattern(int32_t count) {
  // Digits of the highest row number, at most five; e.g. 120 items give "000".
  if (count <= 9) return "0";
  if (count <= 99) return "00";
  if (count <= 999) return "000";
  if (count <= 9999) return "0000";
  return "00000";
}

std::string Padded(int32_t number, size_t digits) {
  std::string s = std::to_string(number);
  // Left-pads with zeros up to the pattern length; e.g. 7 with three digits gives "007".
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

// The numbering colour: the header colour, darkened by 20 in each component
// when a header text is shown. A system colour is resolved first.
uint32_t NumberingColour(int32_t headerColor, bool darken) {
  if (!darken) return static_cast<uint32_t>(headerColor);
  if (!KVSFL::IsColour(static_cast<uint32_t>(headerColor))) return static_cast<uint32_t>(headerColor);
  // The subtraction acts on the whole translated value; e.g. 0xC0C0C0 gives 0xACACAC, while
  // 0x0A0A0A goes below 0.
  const int64_t k = int64_t{forms::TranslateColor(static_cast<uint32_t>(headerColor))} - 0x141414;
  return k < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(k);  // no colour: the fill is skipped
}

}  // namespace

int KVSFLPaint::Round(double v) { return text::CheckedToI4(v).value_or(0); }

// ------------------------------------------------------------ drawing verbs

void KVSFL::Line(int x1, int y1, int x2, int y2, uint32_t colour, forms::LineBox box) {
  // Values that are no colour are dropped here, so the 0xFFFFFFFF from NumberingColour draws
  // nothing.
  if (IsColour(colour)) Surface().Line(x1, y1, x2, y2, colour, box);
}

void KVSFL::Print(std::string_view text) {
  // Without a usable fore colour no text is drawn, but CurrentX still moves by its width so later
  // text keeps its place.
  if (IsColour(Surface().ForeColor())) {
    Surface().Print(text, false);
  } else {
    Surface().SetCurrentX(Surface().CurrentX() + Surface().TextWidth(text));
  }
}

void KVSFL::PaintPicture(const automation::ObjectRef& picture, int x, int y, int width, int height,
                         win32::DWORD rop) {
  const auto* pic = dynamic_cast<const pictures::Picture*>(picture.get());
  if (pic) Surface().PaintPicture(*pic, x, y, width, height, {}, {}, {}, {}, rop);
}

void KVSFL::SetFontBold(bool on) {
  if (Surface().Font()->Bold() != on) Surface().Font()->SetBold(on);
}

void KVSFL::SetFontItalic(bool on) {
  if (Surface().Font()->Italic() != on) Surface().Font()->SetItalic(on);
}

void KVSFL::DrawList() {
  ++paints_;
  // A row height of 0 would divide by zero in the fit counts below, so it is set to 18 and stays
  // so.
  if (Bildinhalt == 0) Bildinhalt = 18;
  KVSFLPaint p;
  p.W = KVSFLPaint::Round(ScaleWidth());
  p.H = KVSFLPaint::Round(ScaleHeight());
  p.R = Bildinhalt;
  p.oneRow = ListStyle == 1;

  // Scroll-bar visibility.
  if (p.oneRow) {
    VS->SetVisible(false);
    // Rows under the header; e.g. H 60 and R 18 with a header give (60-18)/18 = 2, so HS shows
    // once LastIndex reaches 2.
    const int fit = (HeaderEnabled ? p.H - p.R : p.H) / p.R;
    HS->SetVisible(LastIndex >= fit);
  } else {
    HS->SetVisible(false);
    // Rows above HS2 while it shows; e.g. H 100, HS2 16 and R 18 give 84/18 = 4, so VS shows from
    // four items on.
    const int fit = (HS2->Visible() ? p.H - static_cast<int>(HS2->Height()) : p.H) / p.R;
    VS->SetVisible(LastIndex + 1 >= fit);
  }

  Surface().Cls();
  // Rows start one pixel down, one more in the single-row style, and one row height lower under a
  // header.
  p.y0 = 1 + (p.oneRow ? 1 : 0) + (HeaderEnabled ? p.R : 0);

  if (LastIndex >= 0) {
    if (p.oneRow) {
      // The single-row style draws only the row that HS points at.
      p.first = p.last = HS->Value();
    } else {
      p.first = VS->Value();
      // Drawing runs from the scroll value toward VS->Max and is cut off at the bottom by the
      // loop.
      p.last = VS->Max();
    }

    const int hs2 = HS2->Visible() ? HS2->Value() : 0;
    if (Numerierung) {
      p.pattern = NumberPattern(LastIndex + 1);
      // The number column is the pattern's text width plus 12 px.
      p.N = KVSFLPaint::Round(Surface().TextWidth(p.pattern) + 12);
      p.K = NumberingColour(Picture2BackColor, !HeaderText.empty());
      Line(0, 0, p.N, p.H, p.K, forms::LineBox::BoxFilled);
    }
    // Row content starts after the number column, moved left by HS2's scroll amount.
    TextLeft = p.N - hs2;

    int y = p.y0;
    for (int32_t i = p.first; i <= p.last; ++i) {
      if (ValidIndex(i)) DrawRow(p, i, y);
      // y advances for invalid indices too, so the rows after them keep their places.
      y += p.R;
      // Stops once the next row would start below the client height; the row that straddles it has
      // already been drawn.
      if (y > p.H) break;
    }
  }

  // Resets the styles the last row left, so the header text is drawn plain.
  SetFontBold(false);
  SetFontItalic(false);

  if (!HeaderText.empty()) {
    // An empty list measures no text start; its header is written at x 2.
    p.hx = p.measured ? p.M - 2 : 2;
    if (HeaderEnabled) {
      Line(0, 0, p.W, p.R, static_cast<uint32_t>(Picture2BackColor), forms::LineBox::BoxFilled);
      Line(0, p.R, p.W, p.R, kBlack);
      Surface().SetCurrentX(p.hx);
      Surface().SetCurrentY(1);
      // Bars in the header text are shown as spaces.
      Print(text::Replace(HeaderText, "|", " "));
    }
    // The number column's separator starts one row height down whether or not a header row is
    // shown.
    if (p.N > 0) Line(p.N, p.R, p.N, p.H, kBlack);
    if (HeaderText.find('|') != std::string::npos) DrawHeaderMarks(p);
  }

  if (BorderStyle == 1) {
    // The box ends at W-1, H-1 because Line covers both end points.
    Line(0, 0, p.W - 1, p.H - 1, kBlack, forms::LineBox::Box);
  } else if (BorderStyle == 2) {
    Line(0, 0, p.W - 1, p.H - 1, static_cast<uint32_t>(RandfarbeVorn), forms::LineBox::Box);
    // Style 2 draws the whole frame in RandfarbeVorn, then redraws the top and left edges in
    // RandfarbeHinten.
    Line(0, 0, p.W - 1, 0, static_cast<uint32_t>(RandfarbeHinten));
    Line(0, 0, 0, p.H - 1, static_cast<uint32_t>(RandfarbeHinten));
  }

  // Shown once after everything is drawn, so one paint adds one refresh.
  Surface().Refresh();
  // HS2 spans from just right of the number column, leaving 16 px on the right for VS while it is
  // visible.
  Place(*HS2, p.N + 1, p.H - 16, VS->Visible() ? p.W - p.N - 17 : p.W - p.N - 1, 16);
}

void KVSFL::DrawRow(KVSFLPaint& p, int32_t i, int y) {
  const KVSFLItem& item = Items[static_cast<size_t>(i)];
  // The single-row style never draws a selection bar.
  const bool selected = !p.oneRow && i == ListIndex;
  int offset = item.ItemIndent + 2;

  // 0 means no row colour, so pure black cannot serve as a row colour.
  if (item.ItemRowColor != 0)
    Line(TextLeft + offset, y, p.W - 2, y + p.R - 1, static_cast<uint32_t>(item.ItemRowColor),
                     forms::LineBox::BoxFilled);
  // The selection bar is drawn over any row colour.
  if (selected)
    Line(TextLeft + offset, y, p.W - 2, y + p.R - 1, static_cast<uint32_t>(Balkenfarbe),
                     forms::LineBox::BoxFilled);

  // Fixedsys has no bold face worth the name: bold items are set in italics.
  if (Schriftart == 3)
    SetFontItalic(item.ItemBold);
  else
    SetFontBold(item.ItemBold);

  int x = TextLeft + offset;
  int ty = y + 1;
  if (item.ItemCheckBox == 1) {
    DrawCheckBox(x, ty, item.ItemChecked >= 1);
    offset += 16;
    // With a picture and a row height other than 18, room for the picture (row height plus 2)
    // follows the check box; at 18 no pictures are drawn.
    if (item.ItemPicture && p.R != 18) offset += p.R + 2;
    x = TextLeft + offset;
    ty = y + 1;
  }

  const uint32_t foreColor = Surface().ForeColor();
  Surface().SetForeColor(static_cast<uint32_t>(selected ? Balkentextfarbe : item.ItemColor));
  // Text never starts closer than 4 px to TextLeft.
  const int tx = std::max(x, TextLeft + 4);
  // p.M keeps the largest text start over the drawn rows, for placing the header.
  p.M = p.measured ? std::max(p.M, tx) : tx;
  p.measured = true;
  DrawRowText(p, i, x, ty, tx, y);
  // The saved fore colour is put back before the next row or the header is printed.
  Surface().SetForeColor(foreColor);

  // The picture fills a square one row height wide, ending 2 px before the text start.
  if (p.R != 18) PaintPicture(item.ItemPicture, TextLeft + offset - p.R - 2, y, p.R, p.R);

  if (Numerierung) {
    // The number cell is filled again over anything the row drew there, then the 1-based padded
    // number is printed.
    Line(0, y, p.N, y + p.R, p.K, forms::LineBox::BoxFilled);
    SetFontBold(false);
    SetFontItalic(false);
    Surface().SetCurrentX(6);
    Surface().SetCurrentY(y + 2);
    Print(Padded(i + 1, p.pattern.size()));
  }

  // A tree line for indents of 30 or more with rows up to 31 px: it runs down the full row, or
  // only to the middle on the last drawn row, then 8 px toward the text.
  if (item.ItemIndent >= 30 && p.R <= 31) {
    // E.g. indent 30 without a check box gives offset 32, so lx is TextLeft + 5.
    const int lx = TextLeft + offset - 27;
    const int mid = y + p.R / 2;
    Line(lx, y, lx, i < p.last ? y + p.R : mid, kDarkGrey);
    Line(lx, mid, lx + 8, mid, kDarkGrey);
  }
}

void KVSFL::DrawCheckBox(int cx, int cy, bool checked) {
  if (!TreeStyle) {
    Line(cx, cy, cx + 12, cy + 12, kWhite, forms::LineBox::BoxFilled);
    Line(cx, cy, cx + 12, cy, kBlack);
    Line(cx, cy, cx, cy + 12, kBlack);
    Line(cx + 1, cy + 1, cx + 11, cy + 11, kLightGrey, forms::LineBox::Box);
    Line(cx + 1, cy + 1, cx + 11, cy + 1, kDarkGrey);
    Line(cx + 1, cy + 1, cx + 1, cy + 11, kDarkGrey);
    if (checked) {
      Surface().SetDrawWidth(2);
      Line(cx + 4, cy + 6, cx + 7, cy + 9, kBlack);
      Line(cx + 6, cy + 9, cx + 9, cy + 4, kBlack);
      Surface().SetDrawWidth(1);
    }
  } else {
    // An expander: minus while unchecked, plus while checked.
    Line(cx + 1, cy + 1, cx + 13, cy + 13, kWhite, forms::LineBox::BoxFilled);
    Line(cx + 1, cy + 1, cx + 13, cy + 13, kBlack, forms::LineBox::Box);
    Line(cx + 4, cy + 7, cx + 11, cy + 7, kBlack);
    if (checked) Line(cx + 7, cy + 4, cx + 7, cy + 11, kBlack);
  }
}

// ------------------------------------------------------------ resize, scroll

void KVSFL::UserControl_Resize() {
  if (ListStyle == 1) {
    // Single-row style: the control is one row plus 4 px high, or plus 8 px with BorderStyle 3;
    // e.g. 18 gives 22 px, which is 330 twips.
    const int rowPixels = Bildinhalt + (BorderStyle == 3 ? 8 : 4);
    SetControlHeight(rowPixels * forms::kTwipsPerPixel);
    const int W = KVSFLPaint::Round(ScaleWidth());
    const int H = KVSFLPaint::Round(ScaleHeight());
    const int w = static_cast<int>(HS->Width());
    if (BorderStyle == 1)
      Place(*HS, W - w, 1, w, H - 1);
    else if (BorderStyle == 2)
      Place(*HS, W - w - 1, 1, w, H - 2);
    else
      Place(*HS, W - w, 0, w, H);
    // VS is moved past the right edge; DrawList hides it in this style as well.
    VS->SetLeft(W + 50);
  } else {
    const int W = KVSFLPaint::Round(ScaleWidth());
    const int H = KVSFLPaint::Round(ScaleHeight());
    if (BorderStyle == 1 || BorderStyle == 2)
      Place(*VS, W - 17, 1, 16, H - 2);
    else
      Place(*VS, W - 16, 0, 16, H);
    HS->SetLeft(W + 50);
    HS->SetVisible(false);
    // HS2 ranges over four times the width; a width above 8191 px does not fit int16 and leaves
    // the maximum as it was.
    if (const auto max = text::CheckedToI2(4.0 * W)) HS2->SetMax(*max);
  }
  DrawList();
}

void KVSFL::VS_Change() {
  // Change is also raised when the range clamps the value; a hidden or disabled bar does not
  // repaint.
  if (VS->Visible() && VS->Enabled()) DrawList();
}

void KVSFL::HS2_Change() {
  if (HS2->Visible() && HS2->Enabled()) DrawList();
}

void KVSFL::HS_Change() {
  if (!HS->Visible() || !HS->Enabled()) return;
  // In the single-row style the scroll value is the selection, and the owner is notified before
  // the repaint.
  ListIndex = HS->Value();
  NotifySelection();
  DrawList();
}

}  // namespace kevor
