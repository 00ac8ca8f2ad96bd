/*
 * Handles the text box's editing, line layout, painting and scrolling inside its own window. The
 * text is stored as UTF-8 in text_, but every position, selection bound and length is counted in
 * code points, so methods convert with ToU32 before indexing. Layout is not cached: layOutLines
 * rebuilds the line ranges for the current width each time painting, hit testing, caret movement
 * or scrolling needs them. Keys and mouse input go through editingKey, mouseSelects and the
 * clipboard helpers into select, moveCaret and SetSelText, then scrollCaretIntoView. scrollTo and
 * updateBar keep topLine_ and the vertical bar in step, with syncingBar_ stopping them from
 * calling each other back.
 */
#include "platform/forms/TextBox.h"

#include <algorithm>
#include <tuple>

#include "platform/forms/Form.h"
#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/forms/ScrollBar.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Ansi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {
// The bar scrolls the lines; the focus stays in the box.
class LinesBar final : public ScrollBar {
 public:
  // Refusing focus means clicking the bar never takes the caret and keys away from the box.
  bool CanGetFocus() const override { return false; }
};
}  // namespace

// Sites the vertical bar as a child of the box's own window, in pixels and with the box's font and
// form.
class TextBox::BarHost final : public Container {
 public:
  explicit BarHost(TextBox& box) : box_(box) {}
  HWND ContainerWindow() const override { return box_.hWnd(); }
  int16_t ContainerScaleMode() const override { return vbPixels; }
  FontRef ContainerFont() const override { return box_.GetFont(); }
  Form* OwningForm() const override { return box_.ParentForm(); }

 private:
  TextBox& box_;
};

TextBox::TextBox() = default;
TextBox::~TextBox() = default;

// Switching modes starts again at the first line, because the old top line belongs to a different
// layout.
void TextBox::SetMultiLine(bool v) {
  multiLine_ = v;
  topLine_ = 0;
  updateBar();
  Invalidate();
}

void TextBox::SetScrollBars(int16_t v) {
  // Values outside 0 to 3 are clamped, e.g. 7 becomes 3.
  scrollBars_ = static_cast<int16_t>(std::clamp<int>(v, 0, 3));
  updateBar();
  Invalidate();
}

// Clipping children stops the box's painting from drawing over the scroll bar's child window.
DWORD TextBox::WindowStyle() const { return win::WS_CLIPCHILDREN; }

void TextBox::Unsite() {
  // The bar is unsited while its host still exists, and both are gone before the box itself is
  // unsited.
  if (vbar_) vbar_->Unsite();
  vbar_.reset();
  barHost_.reset();
  Control::Unsite();
}

int TextBox::lineHeight() const {
  MeasureDC m(font_);
  // Never less than 1, because VisibleLines and positionAt divide by it.
  return std::max(1, m.LineHeight());
}

int TextBox::textWidth() const {
  RECT rc{};
  if (hwnd_) win::GetClientRect(hwnd_, &rc);
  // Two pixels of margin on each side; without a window the client rectangle is empty and the
  // result is 1.
  int w = static_cast<int>(rc.right) - 4;
  if (vbar_) w -= vbar_->PixelRect().width();
  return std::max(1, w);
}

int32_t TextBox::LineCount() const {
  return static_cast<int32_t>(layOutLines(text::ToU32(text_), textWidth()).size());
}

int32_t TextBox::VisibleLines() const {
  RECT rc{};
  if (hwnd_) win::GetClientRect(hwnd_, &rc);
  // Text starts one pixel down, e.g. a 50-pixel client with 16-pixel lines shows 3 lines.
  return std::max(1, (static_cast<int>(rc.bottom) - 1) / lineHeight());
}

size_t TextBox::lineOf(const std::vector<LineRange>& lines, int32_t pos) {
  // A position that equals the next line's first belongs to that next line, not to the end of this
  // one. layOutLines always returns at least one line.
  for (size_t i = 0; i < lines.size(); ++i)
    if (pos >= lines[i].first && pos <= lines[i].end && !(i + 1 < lines.size() && pos == lines[i + 1].first))
      return i;
  for (size_t i = lines.size(); i-- > 0;)  // in the line break after a line
    if (pos >= lines[i].first) return i;
  return 0;
}

void TextBox::scrollTo(int32_t line) {
  // e.g. 10 lines with 4 visible gives last = 6, so scrollTo(8) stops at 6; a single-line box
  // always stays at 0.
  const int32_t last = multiLine_ ? std::max(0, LineCount() - VisibleLines()) : 0;
  line = std::clamp(line, 0, last);
  if (line != topLine_) {
    topLine_ = line;
    Invalidate();
  }
  // The bar's value is an int16_t, so it is capped at 32767. syncingBar_ stops the bar's Change or
  // Scroll handler from calling scrollTo again.
  if (vbar_ && !syncingBar_ && vbar_->Value() != topLine_) {
    syncingBar_ = true;
    vbar_->SetValue(static_cast<int16_t>(std::min(topLine_, int32_t{32767})));
    syncingBar_ = false;
  }
}

void TextBox::scrollCaretIntoView() {
  if (!multiLine_) return;
  const auto lines = layOutLines(text::ToU32(text_), textWidth());
  const int32_t at = static_cast<int32_t>(lineOf(lines, caret())), visible = VisibleLines();
  if (at < topLine_) scrollTo(at);
  else if (at >= topLine_ + visible) scrollTo(at - visible + 1);
}

void TextBox::moveLines(int count, bool extend) {
  const auto u = text::ToU32(text_);
  const int width = textWidth();
  const auto lines = layOutLines(u, width);
  const size_t from = lineOf(lines, caret());
  MeasureDC m(font_);
  const LineRange& l = lines[from];
  // The caret's x in pixels is the line's alignment offset plus the width of the text before it.
  // The target line is then hit-tested at that x, so the column holds across lines of different
  // length.
  const int x = lineLeft(l, u, width) +
                m.Extent(text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(l.first),
                                                                    static_cast<size_t>(caret() - l.first))))
                    .cx;
  // Moving past either end stops at the first or last line.
  const int32_t to = std::clamp(static_cast<int32_t>(from) + count, 0, static_cast<int32_t>(lines.size()) - 1);
  moveCaret(positionOnLine(u, lines, static_cast<size_t>(to), x, width), extend);
}

void TextBox::updateBar() {
  // With no window or no bar wanted, any bar is removed. topLine_ is kept for a multi-line box and
  // cleared otherwise.
  if (!wantsBar() || !hwnd_) {
    if (vbar_) {
      vbar_->Unsite();
      vbar_.reset();
      barHost_.reset();
    }
    topLine_ = wantsBar() || multiLine_ ? topLine_ : 0;
    return;
  }
  RECT rc{};
  win::GetClientRect(hwnd_, &rc);
  // The bar is the system's scroll bar width, but never wider than the client area.
  const int w = std::min(static_cast<int>(win::GetSystemMetrics(win::SM_CXVSCROLL)), static_cast<int>(rc.right));
  // The host and bar are created once. Their events are connected to follow, which scrolls the
  // lines to the bar's value unless the change came from scrollTo itself.
  if (!vbar_) {
    barHost_ = std::make_unique<BarHost>(*this);
    vbar_ = barHost_->Add<LinesBar>("VScroll");
    vbar_->SetMin(0);
    vbar_->SetSmallChange(1);
    auto follow = [this] {
      if (!syncingBar_) {
        syncingBar_ = true;
        scrollTo(vbar_->Value());
        syncingBar_ = false;
      }
    };
    vbar_->Change.connectForSourceLife(follow);
    vbar_->Scroll.connectForSourceLife(follow);
  }
  // The bar is placed before the line count because textWidth subtracts its width, so the wrap
  // uses the width left beside it.
  vbar_->SetPixelRect(RECT{rc.right - w, 0, rc.right, rc.bottom});
  const int32_t last = std::max(0, LineCount() - VisibleLines());
  // The range is set with syncingBar_ raised so that a Change or Scroll from these setters does
  // not scroll from follow. scrollTo then clamps topLine_ to the new range and syncs the bar's
  // value.
  syncingBar_ = true;
  vbar_->SetMax(static_cast<int16_t>(std::min(last, int32_t{32767})));
  vbar_->SetLargeChange(static_cast<int16_t>(std::clamp(VisibleLines(), 1, 32767)));
  vbar_->SetEnabled(last > 0 && Enabled());
  syncingBar_ = false;
  scrollTo(topLine_);
}

// Counts code points, not UTF-8 bytes.
int32_t TextBox::length() const { return static_cast<int32_t>(text::ToU32(text_).size()); }

void TextBox::SetText(std::string t) {
  // Setting identical text raises no Change.
  if (t == text_) return;
  text_ = std::move(t);
  // The selection collapses at its old start, pulled back to the new end if the text is shorter.
  // The lines scroll to the top unless SetSelText set keepTop_.
  selStart_ = std::min(selStart_, length());
  selLength_ = 0;
  if (!keepTop_) topLine_ = 0;
  updateBar();
  Invalidate();
  Change();
}

void TextBox::SetBorderStyle(int16_t s) {
  // Any nonzero value becomes 1, and a live window gets its client edge added or removed at once.
  borderStyle_ = s ? 1 : 0;
  if (hwnd_) win::SetWindowLong(hwnd_, win::GWL_EXSTYLE, static_cast<LONG>(WindowExStyle()));
  Invalidate();
}

DWORD TextBox::WindowExStyle() const { return borderStyle_ ? win::WS_EX_CLIENTEDGE : 0; }
HCURSOR TextBox::DefaultCursor() const { return win::LoadCursor(0, win::IDC_IBEAM); }

void TextBox::SetSelStart(int32_t v) {
  selStart_ = std::clamp(v, 0, length());
  selLength_ = 0;
  caretFirst_ = false;
  Invalidate();
}

void TextBox::SetSelLength(int32_t v) {
  // e.g. text of 10 with SelStart 7 allows a SelLength of at most 3.
  selLength_ = std::clamp(v, 0, length() - selStart_);
  caretFirst_ = false;
  Invalidate();
}

void TextBox::select(int32_t from, int32_t to) {
  const int32_t n = length();
  from = std::clamp(from, 0, n);
  to = std::clamp(to, 0, n);
  selStart_ = std::min(from, to);
  selLength_ = std::abs(to - from);
  // e.g. select(7, 3) gives SelStart 3 and SelLength 4 with caretFirst_ set, so caret() is 3 and
  // anchor() is 7.
  caretFirst_ = to < from;
  Invalidate();
}

namespace {
// Letters, digits and the underscore make words; every other character
// that is not blank belongs to a run of punctuation.
int CharClass(char32_t c) {
  // Class 0 is blanks, 1 is word characters and 2 is punctuation.
  if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n') return 0;
  // Every code point from 0x80 up counts as a word character. OR-ing 0x20 folds ASCII capitals
  // onto lower case for the letter test.
  if (c >= 0x80 || c == U'_' || (c >= U'0' && c <= U'9') || ((c | 0x20) >= U'a' && (c | 0x20) <= U'z')) return 1;
  return 2;
}
}  // namespace

void TextBox::selectWordAt(int32_t pos) {
  const auto u = text::ToU32(text_);
  const int32_t n = static_cast<int32_t>(u.size());
  // An empty box has nothing to select. A position past the end uses the last character.
  if (n == 0) return;
  if (pos >= n) pos = n - 1;
  const int cls = CharClass(u[static_cast<size_t>(pos)]);
  // The run of characters of the same class as the one at pos is selected, e.g. in "ab, cd"
  // position 1 selects "ab", and a double click on a blank selects the run of blanks.
  int32_t from = pos, to = pos + 1;
  while (from > 0 && CharClass(u[static_cast<size_t>(from - 1)]) == cls) --from;
  while (to < n && CharClass(u[static_cast<size_t>(to)]) == cls) ++to;
  select(from, to);
}

int32_t TextBox::wordStartBefore(int32_t pos) const {
  const auto u = text::ToU32(text_);
  // Blanks to the left are skipped first, then the run before them, e.g. "foo  bar" at 5 skips to
  // 3 and returns 0.
  pos = std::clamp(pos, 0, static_cast<int32_t>(u.size()));
  while (pos > 0 && CharClass(u[static_cast<size_t>(pos - 1)]) == 0) --pos;
  if (pos == 0) return 0;
  const int cls = CharClass(u[static_cast<size_t>(pos - 1)]);
  while (pos > 0 && CharClass(u[static_cast<size_t>(pos - 1)]) == cls) --pos;
  return pos;
}

int32_t TextBox::wordStartAfter(int32_t pos) const {
  const auto u = text::ToU32(text_);
  const int32_t n = static_cast<int32_t>(u.size());
  pos = std::clamp(pos, 0, n);
  // The rest of the run at pos is skipped, then the following blanks, e.g. "foo bar" at 1 returns
  // 4.
  if (pos < n && CharClass(u[static_cast<size_t>(pos)]) != 0) {
    const int cls = CharClass(u[static_cast<size_t>(pos)]);
    while (pos < n && CharClass(u[static_cast<size_t>(pos)]) == cls) ++pos;
  }
  while (pos < n && CharClass(u[static_cast<size_t>(pos)]) == 0) ++pos;
  return pos;
}

std::string TextBox::SelText() const {
  const auto u = text::ToU32(text_);
  return text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_)));
}

void TextBox::SetSelText(std::string_view t) {
  auto u = text::ToU32(text_);
  const auto ins = text::ToU32(t);
  // The selection is replaced in code points, and the caret lands after the inserted text.
  u.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), ins);
  const int32_t caret = selStart_ + static_cast<int32_t>(ins.size());
  // keepTop_ keeps the lines where they are during SetText. The selection is set only afterwards,
  // because SetText collapses it. Locked is not checked here.
  keepTop_ = true;
  SetText(text::FromU32(u));
  keepTop_ = false;
  selStart_ = caret;
  selLength_ = 0;
  caretFirst_ = false;
}

// Keyboard input: replaces the selection unless the box is locked or the
// result would pass MaxLength.
void TextBox::typed(std::string_view insert) {
  if (locked_) return;
  const int32_t added = static_cast<int32_t>(text::ToU32(insert).size());
  // The count is of characters after the selection is removed, e.g. MaxLength 10, length 9 and 2
  // selected allow 9 - 2 + 1 = 8 after typing one.
  if (maxLength_ > 0 && length() - selLength_ + added > maxLength_) {
    win::MessageBeep(0);
    return;
  }
  SetSelText(insert);
  scrollCaretIntoView();
}

// All four keys count as handled even when nothing happens, so keyPressed stops there.
bool TextBox::clipboardKey(int16_t key) {
  switch (key) {
    case 'A':
      select(0, length());
      return true;
    case 'C':
      copySelection();
      return true;
    case 'X':
      // Cut deletes only when the copy succeeded: there is a selection and the clipboard opened.
      if (!locked_ && copySelection()) SetSelText("");
      return true;
    case 'V':
      paste();
      return true;
    default:
      return false;
  }
}

bool TextBox::copySelection() {
  if (!selLength_ || !win::OpenClipboard(hwnd_)) return false;
  win::EmptyClipboard();
  win::SetClipboardText(SelText());
  win::CloseClipboard();
  return true;
}

// Pastes what fits: one line in a single-line box, and no more characters
// than MaxLength leaves room for.
void TextBox::paste() {
  if (locked_ || !win::OpenClipboard(hwnd_)) return;
  const std::optional<std::string> clip = win::GetClipboardText();
  win::CloseClipboard();
  if (!clip) return;
  std::u32string u = text::ToU32(*clip);
  // A single-line box keeps the text up to the first CR or LF, or all of it when there is none.
  if (!multiLine_) u = u.substr(0, u.find_first_of(U"\r\n"));
  if (maxLength_ > 0) {
    // e.g. MaxLength 10, length 8 and 1 selected leave room 3, so a 5-character paste beeps and
    // inserts 3.
    const int32_t room = std::max(0, maxLength_ - (length() - selLength_));
    if (static_cast<int32_t>(u.size()) > room) {
      win::MessageBeep(0);
      u.resize(static_cast<size_t>(room));
    }
  }
  // Nothing to insert with nothing selected leaves the text and selection untouched.
  if (!u.empty() || selLength_) SetSelText(text::FromU32(u));
}

std::vector<TextBox::LineRange> TextBox::layOutLines(const std::u32string& u, int width) const {
  const auto isBreak = [](char32_t c) { return c == U'\r' || c == U'\n'; };
  const int32_t n = static_cast<int32_t>(u.size());
  std::vector<LineRange> lines;
  // A single-line box has one range, up to the first line break.
  if (!multiLine_) {
    int32_t e = 0;
    while (e < n && !isBreak(u[static_cast<size_t>(e)])) ++e;
    lines.push_back({0, e});
    return lines;
  }
  MeasureDC m(font_);
  const auto widthOf = [&](int32_t from, int32_t to) {
    return m.Extent(text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(from), static_cast<size_t>(to - from))))
        .cx;
  };
  // Each paragraph between breaks is wrapped on its own. An empty paragraph, or one after a
  // trailing break, gives an empty line where the caret can sit.
  int32_t pb = 0;
  while (true) {
    int32_t pe = pb;
    while (pe < n && !isBreak(u[static_cast<size_t>(pe)])) ++pe;
    // Words with the blanks in front of them, as long as they fit.
    int32_t start = pb;
    do {
      int32_t fit = start;
      bool fitted = false;
      for (int32_t end = start; end < pe;) {
        // Each step takes the blanks before a word and the word itself. The first word of a line
        // is always taken, even if too wide, so each line advances. Later words are taken only
        // while the width measured from the line's start fits.
        int32_t wordEnd = end;
        while (wordEnd < pe && u[static_cast<size_t>(wordEnd)] == U' ') ++wordEnd;
        while (wordEnd < pe && u[static_cast<size_t>(wordEnd)] != U' ') ++wordEnd;
        if (fitted && widthOf(start, wordEnd) > width) break;
        end = fit = wordEnd;
        fitted = true;
      }
      lines.push_back({start, fit});
      // The blanks at a wrap belong to no line, e.g. "hello world" wrapped after "hello" gives
      // {0,5} and {6,11}.
      start = fit;
      while (start < pe && u[static_cast<size_t>(start)] == U' ') ++start;
    } while (start < pe);
    if (pe >= n) break;
    // CR LF is skipped as one break; a lone CR or LF is skipped as one character.
    pb = pe + ((u[static_cast<size_t>(pe)] == U'\r' && pe + 1 < n && u[static_cast<size_t>(pe) + 1] == U'\n') ? 2 : 1);
  }
  return lines;
}

int TextBox::lineLeft(const LineRange& line, const std::u32string& u, int width) const {
  if (alignment_ != 1 && alignment_ != 2) return 0;
  MeasureDC m(font_);
  const int w = m.Extent(text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(line.first),
                                                                      static_cast<size_t>(line.end - line.first))))
                    .cx;
  // Right alignment (1) puts the text against the right edge and centred (2) splits the space,
  // e.g. width 100 and text 40 give 60 and 30.
  return alignment_ == 1 ? width - w : (width - w) / 2;
}

int32_t TextBox::positionAt(int x, int y) const {
  const auto u = text::ToU32(text_);
  const int width = textWidth();
  const auto lines = layOutLines(u, width);
  // Rows start one pixel down, e.g. with 16-pixel lines y = 40 is row 2, counted from the top line
  // and clamped to the last line.
  const int row = y < 1 ? 0 : (y - 1) / lineHeight();
  const size_t i = std::min(lines.size() - 1, static_cast<size_t>(std::max(0, (multiLine_ ? topLine_ : 0) + row)));
  int left = 2;
  // Left-aligned single lines are scrolled sideways, so the hidden pixels are added back to x.
  if (!multiLine_ && alignment_ == 0) left -= scrollX_;
  return positionOnLine(u, lines, i, x - left, width);
}

int32_t TextBox::positionOnLine(const std::u32string& u, const std::vector<LineRange>& lines, size_t i, int x,
                                int width) const {
  MeasureDC m(font_);
  const LineRange& line = lines[i];
  const int left = lineLeft(line, u, width);
  const auto widthTo = [&](int32_t to) {
    return m.Extent(text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(line.first),
                                                                 static_cast<size_t>(to - line.first))))
        .cx;
  };
  // The first character whose right edge passes x is found, then whichever of its edges is nearer
  // wins. e.g. edges at 20 and 30 with x at 24 give k - 1, and at 26 give k. Past the line's end
  // the result is line.end.
  for (int32_t k = line.first + 1; k <= line.end; ++k) {
    const int w = widthTo(k);
    if (w > x - left) {
      const int prev = widthTo(k - 1);
      return (x - left - prev) * 2 < w - prev ? k - 1 : k;
    }
  }
  return line.end;
}

// One line scrolled sideways so that the caret stays inside, with the
// selection in the highlight colours while the box has the focus.
void TextBox::paintSingleLine(HDC dc, const RECT& rc) {
  MeasureDC m(font_);
  const auto u = text::ToU32(text_);
  const auto widthOf = [&](int32_t chars) {
    return m.Extent(text::FromU32(std::u32string_view(u).substr(0, static_cast<size_t>(chars)))).cx;
  };
  // room is the client width less the 2-pixel margins. scrollX_ is clamped so no more than one
  // empty pixel shows past the end.
  const int room = std::max(1, static_cast<int>(rc.right) - 4);
  const int caretX = widthOf(caret());
  const int total = widthOf(static_cast<int32_t>(u.size()));
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, total - room + 1));
  // e.g. room 100 and caret at 250 scroll to 151, putting the caret in the last pixel. Moving back
  // to 120 then scrolls to 95, leaving a quarter of the room to its left.
  if (caretX - scrollX_ > room - 1) scrollX_ = caretX - room + 1;
  if (caretX < scrollX_) scrollX_ = std::max(0, caretX - room / 4);  // some text left of the caret shows

  // Saving the DC restores the clip and text colour changed below.
  const int saved = gdi::SaveDC(dc);
  gdi::IntersectClipRect(dc, 2, 0, rc.right - 2, rc.bottom);
  const int x0 = 2 - scrollX_;
  gdi::TextOut(dc, x0, 1, text_);
  const bool focused = win::GetFocus() == hwnd_;
  if (focused && selLength_) {
    // The selection is filled and its text drawn again in the highlight text colour over the plain
    // text.
    const int x1 = x0 + widthOf(selStart_), x2 = x0 + widthOf(selStart_ + selLength_);
    const RECT sel{x1, 1, x2, 1 + m.LineHeight()};
    gdi::FillRect(dc, &sel, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
    gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    gdi::TextOut(dc, x1, 1, SelText());
  }
  if (focused) {
    // The caret is a one-pixel column inverted across the line's height.
    const RECT bar{x0 + caretX, 1, x0 + caretX + 1, 1 + m.LineHeight()};
    gdi::InvertRect(dc, &bar);
  }
  gdi::RestoreDC(dc, saved);
}

void TextBox::OnPaint(HDC dc) {
  RECT rc{};
  win::GetClientRect(hwnd_, &rc);
  FillOle(dc, rc, backColor_);
  // Transparent background mode keeps TextOut from painting cells over the fill and the highlight.
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, TranslateColor(Enabled() ? foreColor_ : 0x80000011));
  if (!multiLine_ && alignment_ == 0) {
    paintSingleLine(dc, rc);
    return;
  }
  // Leaving sideways scroll at 0 means a later single-line paint starts from the left edge.
  scrollX_ = 0;
  paintLines(dc, rc);
}

// Several lines (or one aligned line) with the selection of each line in the
// highlight colours and the caret while the box has the focus.
void TextBox::paintLines(HDC dc, const RECT& rc) {
  MeasureDC m(font_);
  const auto u = text::ToU32(text_);
  const auto piece = [&](int32_t from, int32_t to) {
    return text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  };
  const int width = textWidth();
  const int lineHeight = m.LineHeight();
  const auto lines = layOutLines(u, width);
  const bool focused = win::GetFocus() == hwnd_;
  const int32_t selEnd = selStart_ + selLength_, at = caret();
  // The colour set by OnPaint is kept so that each line can restore it after a selection has
  // changed it.
  const COLORREF textColour = gdi::GetTextColor(dc);
  const int first = multiLine_ ? std::clamp(topLine_, 0, static_cast<int32_t>(lines.size()) - 1) : 0;

  const int saved = gdi::SaveDC(dc);
  // Clipping to the text width keeps the text out of the bar's column.
  gdi::IntersectClipRect(dc, 2, 1, 2 + width, rc.bottom);
  for (size_t i = static_cast<size_t>(first); i < lines.size(); ++i) {
    const LineRange& l = lines[i];
    const int top = 1 + static_cast<int>(i - static_cast<size_t>(first)) * lineHeight;
    // Lines below the client area are not drawn.
    if (top >= rc.bottom) break;
    const int x = 2 + lineLeft(l, u, width);
    gdi::SetTextColor(dc, textColour);
    gdi::TextOut(dc, x, top, piece(l.first, l.end));
    if (!focused) continue;
    // The part of the selection on this line is [a, b), empty when the selection misses it.
    const int32_t a = std::max(selStart_, l.first), b = std::min(selEnd, l.end);
    if (a < b) {
      const int x1 = x + m.Extent(piece(l.first, a)).cx, x2 = x + m.Extent(piece(l.first, b)).cx;
      const RECT sel{x1, top, x2, top + lineHeight};
      gdi::FillRect(dc, &sel, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
      gdi::TextOut(dc, x1, top, piece(a, b));
    }
    if (lineOf(lines, at) == i) {
      const int cx = x + m.Extent(piece(l.first, at)).cx;
      const RECT bar{cx, top, cx + 1, top + lineHeight};
      gdi::InvertRect(dc, &bar);
    }
  }
  gdi::RestoreDC(dc, saved);
}

// A character typed: the form's preview and the KeyPress event first (which
// may swallow it), then Enter or a printable character into the text.
void TextBox::charTyped(WPARAM wParam) {
  int16_t ch = static_cast<int16_t>(wParam);
  // The form's preview may consume the character before KeyPress sees it; a character that is 0
  // after KeyPress types nothing.
  if (Form* f = ParentForm(); f && f->PreviewKey(win::WM_CHAR, wParam)) return;
  KeyPress(ch);
  if (ch == 0) return;
  // Enter adds CR LF in a multi-line box and nothing in a single line. Other control characters
  // below 0x20 are dropped. Going through uint16_t keeps characters above 0x7FFF from turning
  // negative.
  if (ch == '\r') {
    if (multiLine_) typed("\r\n");
  } else if (static_cast<char32_t>(static_cast<uint16_t>(ch)) >= 0x20) {
    std::string s;
    text::AppendUtf8(s, static_cast<char32_t>(static_cast<uint16_t>(ch)));
    typed(s);
  }
}

// A key pressed: the form's preview and the KeyDown event first, then the
// clipboard's Ctrl keys, then the caret's and the text's keys. Moving keys,
// and keys that change the text or selection, bring the caret into view
// (not Shift or Ctrl on their own after the wheel).
void TextBox::keyPressed(WPARAM wParam) {
  int16_t key = static_cast<int16_t>(wParam), shift = CurrentShiftState();
  if (Form* f = ParentForm(); f && f->PreviewKey(win::WM_KEYDOWN, wParam)) return;
  KeyDown(key, shift);
  if ((shift & vbCtrlMask) && clipboardKey(key)) return;
  // The state before the key is saved so that a key which changes nothing, such as Shift alone,
  // leaves a wheel-scrolled view alone. Page Up to Down, Home, End and the arrows always bring the
  // caret back.
  const auto before = std::make_tuple(selStart_, selLength_, caretFirst_, text_.size());
  editingKey(key, shift);
  const bool moving = (key >= win::VK_PRIOR && key <= win::VK_DOWN);
  if (moving || std::make_tuple(selStart_, selLength_, caretFirst_, text_.size()) != before) scrollCaretIntoView();
}

// The caret moved or the text changed by a key (Shift extends the
// selection); other keys do nothing.
void TextBox::editingKey(int16_t key, int16_t shift) {
  const bool extend = (shift & vbShiftMask) != 0;
  const int32_t at = caret();
  switch (key) {
    case win::VK_LEFT:
      // Plain Left with a selection collapses it to its start. Right collapses it to its end.
      // select clamps moves past either end of the text.
      if (shift & vbCtrlMask) moveCaret(wordStartBefore(at), extend);
      else if (extend) moveCaret(at - 1, true);
      else moveCaret(selLength_ ? selStart_ : at - 1, false);
      break;
    case win::VK_RIGHT:
      if (shift & vbCtrlMask) moveCaret(wordStartAfter(at), extend);
      else if (extend) moveCaret(at + 1, true);
      else moveCaret(selLength_ ? selStart_ + selLength_ : at + 1, false);
      break;
    case win::VK_UP:
    case win::VK_DOWN:
      if (multiLine_) moveLines(key == win::VK_UP ? -1 : 1, extend);
      break;
    case win::VK_PRIOR:
    case win::VK_NEXT:
      if (multiLine_) {
        // A page is one line less than the view, so one line stays in sight. The lines scroll
        // first, then the caret moves by the same count.
        const int page = std::max(1, VisibleLines() - 1);
        scrollTo(topLine_ + (key == win::VK_PRIOR ? -page : page));
        moveLines(key == win::VK_PRIOR ? -page : page, extend);
      }
      break;
    case win::VK_HOME:
    case win::VK_END: {
      const bool toEnd = key == win::VK_END;
      // Ctrl, or a single line, goes to the ends of the whole text. Otherwise Home and End go to
      // the ends of the caret's line.
      if (!multiLine_ || (shift & vbCtrlMask)) {
        moveCaret(toEnd ? length() : 0, extend);
      } else {
        const auto lines = layOutLines(text::ToU32(text_), textWidth());
        const LineRange& l = lines[lineOf(lines, at)];
        moveCaret(toEnd ? l.end : l.first, extend);
      }
      break;
    }
    case win::VK_BACK:
      // With nothing selected, Backspace selects the character before the caret and Delete the one
      // after, so both delete through SetSelText.
      if (!locked_ && !selLength_ && selStart_ > 0) {
        selStart_ -= 1;
        selLength_ = 1;
      }
      if (!locked_ && selLength_) SetSelText("");
      break;
    case win::VK_DELETE:
      if (!locked_ && !selLength_ && selStart_ < length()) selLength_ = 1;
      if (!locked_ && selLength_) SetSelText("");
      break;
    default: break;
  }
}

// The left button places the caret (Shift extends the selection), selects
// a word with a double click and drags a selection.
void TextBox::mouseSelects(const MouseInput& e) {
  const POINT p = e.point;
  // Only the left button selects; moves pass through so a drag can follow them.
  if (e.kind != MouseKind::Move && e.button != vbLeftButton) return;
  switch (e.kind) {
    case MouseKind::Press:
      moveCaret(positionAt(p.x, p.y), (e.keys & vbShiftMask) != 0);
      selecting_ = true;
      break;
    case MouseKind::DoubleClick:
      selectWordAt(positionAt(p.x, p.y));
      selecting_ = false;
      break;
    case MouseKind::Move:
      // A drag extends from the anchor and scrolls the lines when it passes the top or bottom.
      if (selecting_ && (e.held & vbLeftButton)) {
        moveCaret(positionAt(p.x, p.y), true);
        scrollCaretIntoView();
      }
      break;
    case MouseKind::Release:
      selecting_ = false;
      break;
    case MouseKind::Wheel: break;
  }
}

void TextBox::OnMouse(MouseInput& e) {
  if (e.kind == MouseKind::Wheel && multiLine_) {
    // Each notch scrolls kWheelLines lines, positive notches upward, without moving the caret.
    scrollTo(topLine_ - e.notches * kWheelLines);
    return;
  }
  mouseSelects(e);
  e.ignore();
}

void TextBox::OnKey(KeyInput& e) {
  // Only key presses are handled; releases are ignored.
  if (e.down) keyPressed(e.wParam);
  else e.ignore();
}

void TextBox::OnFocus(FocusInput& e) {
  Invalidate();  // the caret and the selection show only with the focus
  e.ignore();
}

void TextBox::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  // Only design properties are copied, by direct assignment, so no Invalidate, bar update or
  // Change follows. The selection and scroll state stay as they are.
  if (auto* o = dynamic_cast<const TextBox*>(&from)) {
    text_ = o->text_;
    multiLine_ = o->multiLine_;
    locked_ = o->locked_;
    maxLength_ = o->maxLength_;
    borderStyle_ = o->borderStyle_;
    alignment_ = o->alignment_;
    scrollBars_ = o->scrollBars_;
    backColor_ = o->backColor_;
    foreColor_ = o->foreColor_;
  }
}

}  // namespace forms
