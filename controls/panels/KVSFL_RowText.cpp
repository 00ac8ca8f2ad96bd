// A row's text: multi-line in tall rows; in short rows the inline markup
// (numbered pictures, an early end of bold, rules, columns) and, for a header
// with bars, the column lines drawn down through the rows.
#include <algorithm>
#include <optional>
#include <vector>

#include "controls/panels/KVSFL.h"
#include "controls/panels/KVSFLPaint.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

constexpr uint32_t kBlack = 0x000000;
// Rows at least this tall print their raw text over several lines and skip all markup.
constexpr int kTallRow = 19;

// Keeps empty pieces and always yields one more piece than there are separators: "a||b" split at
// "|" gives a, an empty piece and b.
std::vector<std::string> Split(const std::string& s, std::string_view sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Cuts for display only: at the first line break or code 0 that does not
// start the text.
std::string CutAtBreaks(std::string t) {
  const size_t crlf = t.find("\r\n");
  if (crlf != std::string::npos && crlf > 0) t.resize(crlf);
  const size_t nul = t.find('\0');
  if (nul != std::string::npos && nul > 0) t.resize(nul);
  return t;
}

// True when the text without outer blanks holds only `ch` (an empty text too).
bool IsRuleOf(const std::string& t, char ch) {
  const std::string trimmed = text::Trim(t);
  return std::all_of(trimmed.begin(), trimmed.end(), [ch](char c) { return c == ch; });
}

// The user picture a piece "...index=n" names: 1 .. count, else nothing.
std::optional<int32_t> PictureNumber(const std::string& piece, int32_t count) {
  // Needs exactly one "=": "index=2" gives 2, while "index=2=3" gives nothing.
  const auto fields = Split(piece, "=");
  if (fields.size() != 2) return std::nullopt;
  const auto number = text::ParseNumberText(fields[1]);
  if (!number) return std::nullopt;
  const auto n = text::CheckedToI4(*number);
  if (!n || *n < 1 || *n > count) return std::nullopt;
  return n;
}

// Light row colours that keep the table's bars; any other row colour makes a
// group row.
bool IsGroupRow(int32_t rowColor) {
  switch (rowColor) {
    case 0:
    case 0xF0F0F0:
    case 0xFFFFFE:
    case 0xF0F0FF:
    case 0xFFF0F0:
      return false;
    default:
      return true;
  }
}

}  // namespace

void KVSFL::DrawRowText(const KVSFLPaint& p, int32_t i, int x, int ty, int tx, int y) {
  const std::string& stored = Items[static_cast<size_t>(i)].ItemText;
  if (p.R >= kTallRow) {
    win32::RECT r{tx, ty, p.W, ty + p.R + 1};
    if (IsColour(Surface().ForeColor())) gdi::DrawText(Surface().hDC(), stored, &r, 0);
    return;
  }

  std::optional<double> savedSize;
  if (FontScale > 0) {
    // The saved size is rounded half to even, so 8.5 comes back as 8; the scaled size is size ×
    // FontScale × 0.75, so 10 and 1.2 give 9.
    savedSize = text::RoundHalfEven(Surface().Font()->Size());
    Surface().Font()->SetSize(Surface().Font()->Size() * FontScale * 0.75);
  }

  Surface().SetCurrentX(x);
  Surface().SetCurrentY(ty);
  // Picture markup wins over every other form and is looked for in the stored text, before any cut
  // at a line break.
  if (Contains(stored, "[image]")) {
    DrawPictureMarks(p, stored, y);
  } else {
    const std::string t = CutAtBreaks(stored);
    // Only the text before and right after the first "</B>" is printed; any third piece is
    // dropped, and bold stays off afterwards.
    if (Contains(t, "</B>")) {
      const auto pieces = Split(t, "</B>");
      Print(pieces[0]);
      if (pieces.size() > 1) {
        SetFontBold(false);
        Print(pieces[1]);
      }
    } else if (IsRuleOf(t, '-')) {
      DrawRule(p, t, ty, tx, false);
    } else if (IsRuleOf(t, '=')) {
      DrawRule(p, t, ty, tx, true);
    } else if (Contains(t, "|")) {
      DrawColumns(p, stored, t, ty, tx);
    } else {
      Print(t);
    }
  }

  if (savedSize) Surface().Font()->SetSize(*savedSize);
}

void KVSFL::DrawPictureMarks(const KVSFLPaint& p, const std::string& text, int y) {
  // A piece without "index=" is printed; a piece whose number falls outside 1 .. UserPictureCount
  // is dropped whole, its text included.
  for (const auto& piece : Split(text, "[image]")) {
    if (!Contains(piece, "index=")) {
      Print(piece);
      continue;
    }
    const auto n = PictureNumber(piece, UserPictureCount);
    if (!n || static_cast<size_t>(*n) > UserPictures.size()) continue;
    const double px = Surface().CurrentX(), py = Surface().CurrentY();
    // White parts of the picture leave the row as it is.
    PaintPicture(UserPictures[static_cast<size_t>(*n - 1)], KVSFLPaint::Round(px), y, p.R, p.R,
                             gdi::SRCAND);
    // The print position moves by the width of "WWW" whatever the picture's width, and Y is put
    // back for the next piece.
    Surface().SetCurrentX(px + Surface().TextWidth("WWW"));
    Surface().SetCurrentY(py);
  }
}

void KVSFL::DrawRule(const KVSFLPaint& p, const std::string& text, int ty, int tx, bool twice) {
  const std::string rest = text::LTrim(text);
  // Leading blanks are measured as that many spaces, so the rule starts under the text and ends
  // after the trimmed text's width.
  const size_t blanks = text.size() - rest.size();
  const double x1 = tx + (blanks ? Surface().TextWidth(std::string(blanks, ' ')) : 0);
  const int left = KVSFLPaint::Round(x1);
  const int right = KVSFLPaint::Round(x1 + Surface().TextWidth(rest));
  const int ym = KVSFLPaint::Round(ty + p.R / 2.0);
  if (twice) {
    Line(left, ym - 1, right, ym - 1, kBlack);
    Line(left, ym + 1, right, ym + 1, kBlack);
  } else {
    Line(left, ym, right, ym, kBlack);
  }
}

void KVSFL::DrawColumns(const KVSFLPaint& p, const std::string& stored, const std::string& text, int ty, int tx) {
  // Bars reach half of p.R above the text and half below its bottom: with p.R 16 and ty 100 they
  // run from 92 to 124.
  const int y1 = KVSFLPaint::Round(ty - p.R / 2.0);
  const int y2 = KVSFLPaint::Round(ty + p.R + p.R / 2.0);
  Print(text::Replace(text, "|", " "));

  const std::string trimmed = text::Trim(stored);
  const bool opens = CloseTable && !trimmed.empty() && trimmed.front() == '|';
  const bool closes = CloseTable && !trimmed.empty() && trimmed.back() == '|';
  const double blank = Surface().TextWidth(" ");
  const auto pieces = Split(text, "|");
  const size_t bars = pieces.size() - 1;
  double at = tx;
  for (size_t j = 0; j < bars; ++j) {
    // at is the right edge of the blank for bar j, rounded at each step: tx 4, piece width 7 and
    // blank 3 give 14.
    at = KVSFLPaint::Round(at + Surface().TextWidth(pieces[j]) + blank);
    int bar = static_cast<int>(at);
    // With CloseTable, a bar that starts the trimmed text draws its line at the blank's left, and
    // one that ends it draws at the blank's middle less 2.
    if (j == 0 && opens)
      bar = KVSFLPaint::Round(at - blank);  // left edge of the blank
    else if (j + 1 == bars && closes)
      bar = KVSFLPaint::Round(at - blank / 2 - 2);
    Line(bar, y1, bar, y2, kBlack);
  }
}

void KVSFL::DrawHeaderMarks(const KVSFLPaint& p) {
  // The underline is drawn only when the header is shown, though the column lines below are drawn
  // either way.
  if (HeaderEnabled) Line(0, p.R, p.W, p.R, kBlack);
  const std::string shown = text::Replace(HeaderText, "|", " ");
  const double blank = Surface().TextWidth(" ");
  // Asks for a full-width line above the next row; carried from bar to bar.
  bool ruleAbove = false;
  for (int64_t pos = text::InStr(HeaderText, "|"); pos > 0; pos = text::InStr(HeaderText, "|", pos + 1)) {
    // The width of the shown text up to and including this bar's blank, less half a blank, puts
    // the line in the middle of that blank.
    const int sx = KVSFLPaint::Round(p.hx + Surface().TextWidth(text::Left(shown, pos)) - blank / 2);
    if (sx <= p.N) continue;
    if (HeaderEnabled) Line(sx, 0, sx, p.R, kBlack);
    int y = p.y0;
    if (LastIndex >= 0) {
      for (int32_t i = p.first; i <= p.last; ++i) {
        const int32_t rowColor = ValidIndex(i) ? Items[static_cast<size_t>(i)].ItemRowColor : 0;
        // A group row gets a full-width line above it (except at the top), no column line, and a
        // line above the row after it.
        if (IsGroupRow(rowColor)) {
          if (i != p.first) Line(0, y, p.W, y, kBlack);
          ruleAbove = true;
        } else {
          if (ruleAbove) Line(0, y, p.W, y, kBlack);
          Line(sx, y, sx, y + p.R, kBlack);
          // A coloured light row, or any coloured row next, asks for a line above the following
          // row.
          ruleAbove = rowColor != 0;
          if (i != p.last && ValidIndex(i + 1) && Items[static_cast<size_t>(i + 1)].ItemRowColor != 0)
            ruleAbove = true;
        }
        y += p.R;
        if (y > p.H + p.R) break;
      }
    }
    // Below the last row drawn, the column line runs on to p.H, with the carried line drawn across
    // if one was asked for.
    if (p.H > y) {
      Line(sx, y, sx, p.H, kBlack);
      if (ruleAbove) Line(0, y, p.W, y, kBlack);
    }
  }
}

}  // namespace kevor
