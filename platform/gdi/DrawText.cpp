// Formatted text in a rectangle: line breaks, word wrap, alignment,
// mnemonic underlines and measuring.
#include <algorithm>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextRun.h"

namespace gdi {

namespace {

// One line to draw: its characters (in the text laid out) and the one to
// underline.
struct Line {
  std::u32string_view text;
  int mnemonic = -1;
  int width = 0;
};

// Removes the "&" markers: "&&" is a literal "&", "&x" marks x.
std::u32string StripPrefixes(std::u32string in, UINT format, int* mnemonic) {
  *mnemonic = -1;
  if ((format & DT_NOPREFIX) || in.find(U'&') == std::u32string::npos) return in;
  std::u32string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != U'&') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 1 >= in.size()) break;  // a trailing marker shows nothing
    ++i;
    if (in[i] != U'&' && !(format & DT_HIDEPREFIX)) *mnemonic = static_cast<int>(out.size());
    out.push_back(in[i]);
  }
  return out;
}

// Rebuilds text character by character, keeping the marked character's
// index in step: emit(c, out) appends what c becomes.
template <class F>
std::u32string Rewrite(const std::u32string& in, int* mnemonic, F&& emit) {
  std::u32string out;
  int moved = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    if (static_cast<int>(i) == *mnemonic) moved = static_cast<int>(out.size());
    emit(in[i], out);
  }
  *mnemonic = moved >= 0 && moved < static_cast<int>(out.size()) ? moved : -1;
  return out;
}

// Tabs become spaces up to the next stop when DT_EXPANDTABS asks for it.
std::u32string ExpandTabs(const std::u32string& in, FontInstance& font, int tabWidth, int* mnemonic) {
  int x = 0;
  const int space = std::max(1, font.Advance(U' '));
  return Rewrite(in, mnemonic, [&](char32_t c, std::u32string& out) {
    if (c == U'\r' || c == U'\n') x = 0;
    if (c != U'\t') {
      out.push_back(c);
      x += font.Advance(c);
      return;
    }
    const int next = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
    do {
      out.push_back(U' ');
      x += space;
    } while (x < next);
  });
}

// A single line shows no line breaks at all.
std::u32string RemoveBreaks(const std::u32string& in, int* mnemonic) {
  return Rewrite(in, mnemonic, [](char32_t c, std::u32string& out) {
    if (c != U'\r' && c != U'\n') out.push_back(c);
  });
}

// Ranges [begin, end) of the paragraphs between CR, LF and CR LF.
std::vector<std::pair<size_t, size_t>> SplitParagraphs(const std::u32string& text) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'\r' && text[i] != U'\n') continue;
    out.emplace_back(begin, i);
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    begin = i + 1;
  }
  out.emplace_back(begin, text.size());
  return out;
}

// Breaks a paragraph at spaces so that lines fit maxWidth; a word wider than
// the line keeps a line of its own. The spaces at a break are dropped.
std::vector<std::pair<size_t, size_t>> WrapParagraph(std::u32string_view p, FontInstance& font, int maxWidth) {
  std::vector<std::pair<size_t, size_t>> lines;
  size_t start = 0;
  while (start < p.size() || lines.empty()) {
    size_t end = start, lastFit = start;
    int width = 0;
    bool fitted = false;
    while (end < p.size()) {
      // The next word with the spaces in front of it.
      size_t wordEnd = end;
      while (wordEnd < p.size() && p[wordEnd] == U' ') ++wordEnd;
      while (wordEnd < p.size() && p[wordEnd] != U' ') ++wordEnd;
      int w = width;
      for (size_t i = end; i < wordEnd; ++i) w += font.Advance(p[i]);
      if (w > maxWidth && fitted) break;
      width = w;
      end = wordEnd;
      lastFit = wordEnd;
      fitted = true;
    }
    lines.emplace_back(start, lastFit);
    start = lastFit;
    while (start < p.size() && p[start] == U' ') ++start;
    if (start >= p.size()) break;
  }
  return lines;
}

// Lines of `all`, which must outlive them.
std::vector<Line> LayOut(const std::u32string& all, int mnemonic, UINT format, FontInstance& font, int maxWidth) {
  std::vector<Line> out;
  for (const auto& [pb, pe] : SplitParagraphs(all)) {
    const std::u32string_view para = std::u32string_view(all).substr(pb, pe - pb);
    std::vector<std::pair<size_t, size_t>> pieces;
    if (format & DT_WORDBREAK) {
      pieces = WrapParagraph(para, font, maxWidth);
    } else {
      pieces.emplace_back(0, para.size());
    }
    for (const auto& [b, e] : pieces) {
      Line line;
      line.text = para.substr(b, e - b);
      const int64_t m = int64_t{mnemonic} - static_cast<int64_t>(pb + b);
      if (mnemonic >= 0 && m >= 0 && m < static_cast<int64_t>(e - b)) line.mnemonic = static_cast<int>(m);
      line.width = RunWidth(font, line.text);
      out.push_back(std::move(line));
    }
  }
  return out;
}

}  // namespace

int DrawTextEx(HDC h, std::string_view text, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  auto dc = LookupDC(h);
  if (!dc || !rect) return 0;
  auto font = DcFont(*dc);
  const TEXTMETRIC& tm = font->Metrics();
  RECT r = dc->RectToDevice(*rect);
  if (params) {
    r.left += params->iLeftMargin;
    r.right -= params->iRightMargin;
  }
  int mnemonic = -1;
  std::u32string chars = StripPrefixes(Characters(text), format, &mnemonic);
  if (params) params->uiLengthDrawn = static_cast<UINT>(Characters(text).size());
  if ((format & DT_EXPANDTABS) && chars.find(U'\t') != std::u32string::npos) {
    int tabChars = params ? params->iTabLength : 8;
    if (format & DT_TABSTOP) tabChars = static_cast<int>((format >> 8) & 0xFF);
    chars = ExpandTabs(chars, *font, std::max(0, tabChars) * tm.tmAveCharWidth, &mnemonic);
  }
  if (chars.empty()) {  // nothing to show or measure
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }
  const bool single = format & DT_SINGLELINE;
  if (single) chars = RemoveBreaks(chars, &mnemonic);
  const std::vector<Line> lines = LayOut(chars, mnemonic, single ? format & ~DT_WORDBREAK : format, *font,
                                         r.right - r.left);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int total = static_cast<int>(std::min<int64_t>(int64_t{lineHeight} * static_cast<int64_t>(lines.size()),
                                                       0x3FFFFFFF));

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    const POINT a = dc->ToLogical(POINT{r.left, r.top});
    const POINT b = dc->ToLogical(POINT{r.left + widest, r.top + total});
    rect->right = rect->left + (b.x - a.x);
    rect->bottom = rect->top + (b.y - a.y);
    return static_cast<int>(b.y - a.y);
  }

  int y = r.top;
  if (single && (format & DT_VCENTER)) y = (r.top + r.bottom - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = r.bottom - lineHeight;

  Painter painter(*dc, 0);
  if (!(format & DT_NOCLIP)) painter.Restrict(r);
  const RunStyle base = DcRunStyle(*dc);
  const RECT reach = painter.Reach(0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t top64 = y + int64_t{lineHeight} * static_cast<int64_t>(i);
    if (top64 >= reach.bottom) break;
    const int top = static_cast<int>(top64);
    if (top + lineHeight <= reach.top) continue;
    const Line& l = lines[i];
    int x = r.left;
    if (format & DT_CENTER) x = (r.left + r.right - l.width) / 2;
    else if (format & DT_RIGHT) x = r.right - l.width;
    RunStyle style = base;
    style.mnemonic = l.mnemonic;
    DrawRun(painter, *font, x, top, l.text, style);
  }
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - r.top + lineHeight;
  return total;
}

int DrawText(HDC dc, std::string_view text, RECT* rect, UINT format) {
  return DrawTextEx(dc, text, rect, format, nullptr);
}

}  // namespace gdi
