#include "platform/forms/TextBox.h"

#include <algorithm>

#include "platform/forms/Form.h"
#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Ansi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

int32_t TextBox::length() const { return static_cast<int32_t>(text::ToU32(text_).size()); }

void TextBox::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  selStart_ = std::min(selStart_, length());
  selLength_ = 0;
  Invalidate();
  Change();
}

void TextBox::SetBorderStyle(int16_t s) {
  borderStyle_ = s ? 1 : 0;
  if (hwnd_) win::SetWindowLong(hwnd_, win::GWL_EXSTYLE, static_cast<LONG>(WindowExStyle()));
  Invalidate();
}

DWORD TextBox::WindowExStyle() const { return borderStyle_ ? win::WS_EX_CLIENTEDGE : 0; }
HCURSOR TextBox::DefaultCursor() const { return win::LoadCursor(0, win::IDC_IBEAM); }

void TextBox::SetSelStart(int32_t v) {
  selStart_ = std::clamp(v, 0, length());
  selLength_ = 0;
  Invalidate();
}

void TextBox::SetSelLength(int32_t v) {
  selLength_ = std::clamp(v, 0, length() - selStart_);
  Invalidate();
}

std::string TextBox::SelText() const {
  const auto u = text::ToU32(text_);
  return text::FromU32(std::u32string_view(u).substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_)));
}

void TextBox::SetSelText(std::string_view t) {
  auto u = text::ToU32(text_);
  const auto ins = text::ToU32(t);
  u.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), ins);
  const int32_t caret = selStart_ + static_cast<int32_t>(ins.size());
  SetText(text::FromU32(u));
  selStart_ = caret;
  selLength_ = 0;
}

// Keyboard input: replaces the selection unless the box is locked or the
// result would pass MaxLength.
void TextBox::typed(std::string_view insert) {
  if (locked_) return;
  const int32_t added = static_cast<int32_t>(text::ToU32(insert).size());
  if (maxLength_ > 0 && length() - selLength_ + added > maxLength_) {
    win::MessageBeep(0);
    return;
  }
  SetSelText(insert);
}

bool TextBox::clipboardKey(int16_t key) {
  switch (key) {
    case 'A':
      selStart_ = 0;
      SetSelLength(length());
      return true;
    case 'C':
      copySelection();
      return true;
    case 'X':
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
  if (!multiLine_) u = u.substr(0, u.find_first_of(U"\r\n"));
  if (maxLength_ > 0) {
    const int32_t room = std::max(0, maxLength_ - (length() - selLength_));
    if (static_cast<int32_t>(u.size()) > room) {
      win::MessageBeep(0);
      u.resize(static_cast<size_t>(room));
    }
  }
  if (!u.empty() || selLength_) SetSelText(text::FromU32(u));
}

int32_t TextBox::positionAt(int x) const {
  MeasureDC m(font_);
  const auto u = text::ToU32(text_);
  int32_t best = 0;
  for (size_t i = 1; i <= u.size(); ++i) {
    if (u[i - 1] == U'\r' || u[i - 1] == U'\n') break;
    const SIZE s = m.Extent(text::FromU32(std::u32string_view(u).substr(0, i)));
    if (s.cx > x - 2) {
      const SIZE prev = m.Extent(text::FromU32(std::u32string_view(u).substr(0, i - 1)));
      return (x - 2 - prev.cx) * 2 < s.cx - prev.cx ? static_cast<int32_t>(i - 1) : static_cast<int32_t>(i);
    }
    best = static_cast<int32_t>(i);
  }
  return best;
}

void TextBox::OnPaint(HDC dc) {
  RECT rc{};
  win::GetClientRect(hwnd_, &rc);
  FillOle(dc, rc, backColor_);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, TranslateColor(Enabled() ? foreColor_ : 0x80000011));
  RECT r{2, 1, rc.right - 2, rc.bottom};
  UINT f = gdi::DT_NOPREFIX;
  f |= multiLine_ ? gdi::DT_WORDBREAK : gdi::DT_SINGLELINE;
  if (alignment_ == 1) f |= gdi::DT_RIGHT;
  else if (alignment_ == 2) f |= gdi::DT_CENTER;
  gdi::DrawText(dc, text_, &r, f);
  if (win::GetFocus() == hwnd_ && !multiLine_ && alignment_ == 0) {
    MeasureDC m(font_);
    const auto u = text::ToU32(text_);
    const SIZE s = m.Extent(text::FromU32(std::u32string_view(u).substr(0, static_cast<size_t>(selStart_ + selLength_))));
    const RECT caret{2 + s.cx, 1, 3 + s.cx, 1 + m.LineHeight()};
    gdi::InvertRect(dc, &caret);
  }
}

LRESULT TextBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case win::WM_CHAR: {
      int16_t ch = static_cast<int16_t>(wParam);
      if (Form* f = ParentForm(); f && f->PreviewKey(msg, wParam)) return 0;
      KeyPress(ch);
      if (ch == 0) return 0;
      if (ch == '\r') {
        if (multiLine_) typed("\r\n");
      } else if (static_cast<char32_t>(static_cast<uint16_t>(ch)) >= 0x20) {
        std::string s;
        text::AppendUtf8(s, static_cast<char32_t>(static_cast<uint16_t>(ch)));
        typed(s);
      }
      return 0;
    }
    case win::WM_KEYDOWN: {
      int16_t key = static_cast<int16_t>(wParam), shift = CurrentShiftState();
      if (Form* f = ParentForm(); f && f->PreviewKey(msg, wParam)) return 0;
      KeyDown(key, shift);
      if ((shift & vbCtrlMask) && clipboardKey(key)) return 0;
      const int32_t caret = selStart_ + selLength_;
      switch (key) {
        case win::VK_LEFT: SetSelStart(selLength_ ? selStart_ : caret - 1); break;
        case win::VK_RIGHT: SetSelStart(caret + (selLength_ ? 0 : 1)); break;
        case win::VK_HOME: SetSelStart(0); break;
        case win::VK_END: SetSelStart(length()); break;
        case win::VK_BACK:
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
      return 0;
    }
    case win::WM_LBUTTONDOWN:
      SetSelStart(positionAt(win::PointFromLParam(lParam).x));
      break;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  return DefaultProc(msg, wParam, lParam);
}

void TextBox::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const TextBox*>(&from)) {
    text_ = o->text_;
    multiLine_ = o->multiLine_;
    locked_ = o->locked_;
    maxLength_ = o->maxLength_;
    borderStyle_ = o->borderStyle_;
    alignment_ = o->alignment_;
    backColor_ = o->backColor_;
    foreColor_ = o->foreColor_;
  }
}

}  // namespace forms
