// The text box: one line or several (MultiLine), typed into from the
// keyboard unless Locked, at most MaxLength characters (0: no limit), with
// the caret and selection counted in characters. Every change of Text
// raises Change. Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy, cut
// and paste through the clipboard (cut and paste not when Locked). The
// selection grows from its anchor with Shift and the arrows, Home or End,
// with a drag or a Shift+click; a double click selects a word. A single
// line scrolls sideways to keep the caret in view; the selection shows
// while the box has the focus.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace forms {

class TextBox : public Control {
 public:
  std::string TypeName() const override { return "TextBox"; }

  const std::string& Text() const { return text_; }
  void SetText(std::string t);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool v) { multiLine_ = v; Invalidate(); }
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

  int32_t SelStart() const { return selStart_; }
  void SetSelStart(int32_t v);
  int32_t SelLength() const { return selLength_; }
  void SetSelLength(int32_t v);
  std::string SelText() const;
  // Replaces the selection (Locked does not apply to code).
  void SetSelText(std::string_view t);

  Event<> Change;

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void CopyDesign(const Control& from) override;

 protected:
  const char* WindowClass() const override { return "FormsTextBox"; }
  DWORD WindowExStyle() const override;
  HCURSOR DefaultCursor() const override;
  void OnPaint(HDC dc) override;

 private:
  int32_t length() const;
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
  void paintSingleLine(HDC dc, const RECT& client);
  void paintLines(HDC dc, const RECT& client);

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
};

}  // namespace forms
