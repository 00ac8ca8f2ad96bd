// The text box: one line or several (MultiLine), typed into from the
// keyboard unless Locked, at most MaxLength characters (0: no limit), with
// the caret and selection counted in characters. Every change of Text
// raises Change. Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy, cut
// and paste through the clipboard (cut and paste not when Locked). The
// selection grows from its anchor with Shift and the arrows, Home or End,
// with a drag or a Shift+click; a double click selects a word. A single
// line scrolls sideways to keep the caret in view; the selection shows
// while the box has the focus. Several lines scroll up and down: the arrows,
// Page Up and Down, Ctrl+Home and Ctrl+End move the caret and keep it in
// view (Home and End go to the ends of its line), the wheel and the
// vertical scroll bar (ScrollBars 2 or 3) move the lines without it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Container.h"
#include "platform/forms/Control.h"

namespace forms {

class ScrollBar;

// ScrollBars of text boxes.
inline constexpr int16_t vbSBNone = 0;
inline constexpr int16_t vbVertical = 2;
inline constexpr int16_t vbBoth = 3;

class TextBox : public Control {
 public:
  TextBox();
  std::string TypeName() const override { return "TextBox"; }

  const std::string& Text() const { return text_; }
  void SetText(std::string t);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool v);
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v; }
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t n) { maxLength_ = n < 0 ? 0 : n; }
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s);
  int16_t Alignment() const { return alignment_; }
  void SetAlignment(int16_t a) { alignment_ = a; Invalidate(); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; Invalidate(); }
  // Only the vertical bar of a multi-line box is drawn (its lines wrap).
  int16_t ScrollBars() const { return scrollBars_; }
  void SetScrollBars(int16_t v);
  // The first line shown of a multi-line box (0-based).
  int32_t TopLine() const { return topLine_; }
  // Lines of a multi-line box as laid out now, and how many fit.
  int32_t LineCount() const;
  int32_t VisibleLines() const;
  // The vertical bar while one shows (for tests and hosts).
  ScrollBar* VerticalBar() const { return vbar_.get(); }

  int32_t SelStart() const { return selStart_; }
  void SetSelStart(int32_t v);
  int32_t SelLength() const { return selLength_; }
  void SetSelLength(int32_t v);
  std::string SelText() const;
  // Replaces the selection (Locked does not apply to code).
  void SetSelText(std::string_view t);

  Event<> Change;

  void CopyDesign(const Control& from) override;
  void Unsite() override;
  ~TextBox() override;

 protected:
  const char* WindowClass() const override { return "FormsTextBox"; }
  DWORD WindowStyle() const override;
  DWORD WindowExStyle() const override;
  HCURSOR DefaultCursor() const override;
  void OnPaint(HDC dc) override;
  void OnMouse(MouseInput& e) override;
  void OnKey(KeyInput& e) override;
  void OnChar(CharInput& e) override { charTyped(e.wParam); }
  void OnFocus(FocusInput& e) override;
  void OnSited() override { updateBar(); }
  void OnResized() override { updateBar(); }
  void OnEnabledChanged() override { updateBar(); }

 private:
  int32_t length() const;
  void charTyped(WPARAM wParam);
  void keyPressed(WPARAM wParam);
  void editingKey(int16_t key, int16_t shift);
  void mouseSelects(const MouseInput& e);
  void typed(std::string_view insert);
  // Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V; false for other keys.
  bool clipboardKey(int16_t key);
  bool copySelection();
  void paste();
  // The character position nearest a point of the client area.
  int32_t positionAt(int x, int y) const;
  // Lines of a multi-line box as [first, end) character ranges: broken at
  // CR, LF and CR LF and, at blanks, where the next word would not fit.
  struct LineRange {
    int32_t first, end;
  };
  std::vector<LineRange> layOutLines(const std::u32string& u, int width) const;
  int lineLeft(const LineRange& line, const std::u32string& u, int width) const;
  int32_t caret() const { return caretFirst_ ? selStart_ : selStart_ + selLength_; }
  int32_t anchor() const { return caretFirst_ ? selStart_ + selLength_ : selStart_; }
  // Selects from anchor to caret (either order).
  void select(int32_t anchor, int32_t caret);
  void moveCaret(int32_t to, bool extend) { select(extend ? anchor() : to, to); }
  void selectWordAt(int32_t pos);
  // Where Ctrl+Left and Ctrl+Right take the caret from `pos`: the start of
  // the word before it, or of the next word.
  int32_t wordStartBefore(int32_t pos) const;
  int32_t wordStartAfter(int32_t pos) const;
  void paintSingleLine(HDC dc, const RECT& client);
  void paintLines(HDC dc, const RECT& client);
  // Width for the text (the client area less the bar) and line height.
  int textWidth() const;
  int lineHeight() const;
  // The line that shows the caret (a caret at a wrap starts the next line).
  static size_t lineOf(const std::vector<LineRange>& lines, int32_t pos);
  // The position on line i nearest x pixels from the text's left edge.
  int32_t positionOnLine(const std::u32string& u, const std::vector<LineRange>& lines, size_t i, int x,
                         int width) const;
  // Scrolls the lines so that the top one is `line` (clamped).
  void scrollTo(int32_t line);
  void scrollCaretIntoView();
  // Moves the caret `count` lines down (up when negative), keeping its x.
  void moveLines(int count, bool extend);
  // Creates, places or removes the vertical bar and sets its range.
  void updateBar();
  bool wantsBar() const { return multiLine_ && (scrollBars_ & vbVertical) != 0; }

  std::string text_;
  bool multiLine_ = false;
  bool locked_ = false;
  int32_t maxLength_ = 0;
  int16_t borderStyle_ = 1;
  int16_t alignment_ = 0;
  uint32_t backColor_ = 0x80000005;
  uint32_t foreColor_ = 0x80000008;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  bool caretFirst_ = false;  // the caret is at the start of the selection
  bool selecting_ = false;   // the left button is held
  int scrollX_ = 0;          // pixels of a single line scrolled out on the left
  int16_t scrollBars_ = vbSBNone;
  int32_t topLine_ = 0;
  // The bar is a child window of the box; this container sites it there.
  class BarHost;
  std::unique_ptr<BarHost> barHost_;
  std::shared_ptr<ScrollBar> vbar_;
  bool syncingBar_ = false;
  bool keepTop_ = false;  // a replaced selection keeps the lines where they are
};

}  // namespace forms
