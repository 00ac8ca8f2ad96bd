/*
 * Makes a picture box behave as a hover button. Attach subclasses the box's window so that Message
 * sees its messages. Mouse moves, presses and releases update three flags (hover_, pressed_,
 * down_) while holding the mouse capture, and each change invalidates the box so that Paint
 * redraws from those flags. Paint lets the box's old window procedure draw the background, then
 * adds the edge or frame, the state picture and caption, and the focus mark. Click fires only when
 * a press that began on the box ends with the pointer inside, and MouseEnter and MouseLeave fire
 * as hover_ changes.
 */
#include "buttons/CHoverButton.h"

#include "buttons/HooverButton.h"
#include "buttons/modCBDeclares.h"
#include "buttons/modCBSubclass.h"
#include "platform/automation/Settings.h"
#include "platform/forms/Form.h"
#include "platform/forms/Scale.h"
#include "platform/text/Ansi.h"

namespace btns {

namespace {
// Rounds a computed layout position to whole pixels with the forms rounding helper, so every blit
// and text rectangle lands on integer coordinates.
int N(double v) { return forms::RoundI4(v); }

// The keyboard focus is on the button (its surface or the control around
// it) and its form shows keyboard cues.
bool FocusMarkShows(HWND surface) {
  const HWND focus = win::GetFocus();
  // The focus counts when it is on the surface or on its parent window, and a null focus means no
  // mark.
  if (!focus || (focus != surface && focus != win::GetParent(surface))) return false;
  const forms::Control* c = forms::Control::FromHwnd(surface);
  const forms::Form* f = c ? c->ParentForm() : nullptr;
  return f && f->KeyboardCues();
}
}  // namespace

CHoverButton::~CHoverButton() {
  // Detach resets surface_, so a button that was already detached does not unsubclass a second
  // time here.
  if (surface_ && surface_->hWnd()) Unsubclass(surface_->hWnd());
}

void CHoverButton::RedrawIfAttached() {
  // Before Attach, setters only store their values, and the first paint after Attach uses them.
  if (surface_) Redraw();
}

void CHoverButton::SetBorderStyle(int32_t style) {
  borderStyle_ = style;
  // Only styles 1 to 3 change the edge flags, and any other value is stored but keeps the previous
  // edges. No redraw is requested, so the new edges show at the next paint.
  switch (style) {
    case 1: raisedEdge_ = gdi::BDR_RAISEDINNER; sunkenEdge_ = gdi::BDR_SUNKENINNER; break;
    case 2: raisedEdge_ = gdi::BDR_RAISEDOUTER; sunkenEdge_ = gdi::BDR_SUNKENOUTER; break;
    case 3: raisedEdge_ = gdi::EDGE_RAISED; sunkenEdge_ = gdi::EDGE_SUNKEN; break;
    default: break;
  }
}

void CHoverButton::SetEdgeColor(COLORREF c) { edgeColor_ = c; RedrawIfAttached(); }
void CHoverButton::SetDisabledEdgeColor(COLORREF c) { disabledEdgeColor_ = c; RedrawIfAttached(); }
// Paint treats exactly -1 as enabled when it picks the idle frame colour, and HooverButton passes
// -1 or 0.
void CHoverButton::SetEnabled(int16_t v) { enabled_ = v; RedrawIfAttached(); }
void CHoverButton::SetCaption(std::string c) { caption_ = std::move(c); RedrawIfAttached(); }
void CHoverButton::SetFontBold(int16_t v) { fontBold_ = v; RedrawIfAttached(); }
void CHoverButton::SetTextMode(int16_t m) { textMode_ = m; RedrawIfAttached(); }

// A surface that was attached earlier is not unsubclassed here; Detach does that. Subclassing is
// skipped if the box has no window yet, and in that case no messages reach Message.
void CHoverButton::Attach(std::shared_ptr<forms::PictureBox> surface) {
  surface_ = std::move(surface);
  if (surface_ && surface_->hWnd()) Subclass(surface_->hWnd(), this);
}

void CHoverButton::Detach() {
  if (!surface_) return;
  // The subclass is removed while surface_ still holds the box, so its window handle is still
  // available.
  if (surface_->hWnd()) Unsubclass(surface_->hWnd());
  surface_.reset();
}

void CHoverButton::Redraw() {
  // Only invalidates the whole client area with an erase; the drawing happens later, when WM_PAINT
  // reaches Message.
  if (surface_ && surface_->hWnd()) win::InvalidateRect(surface_->hWnd(), nullptr, TRUE);
}

void CHoverButton::SetStatePic(std::shared_ptr<forms::PictureBox> picture) { statePicture_ = std::move(picture); }

LRESULT CHoverButton::Message(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Paint, mouse-move and left-button messages are handled here alone, and result stays 0 for
  // them. Focus changes redraw so the focus mark updates, then pass on to the old procedure.
  automation::CarryOn([&] {
    switch (msg) {
      case win::WM_PAINT: Paint(hWnd, msg, wParam, lParam); break;
      case win::WM_MOUSEMOVE: TrackPointer(lParam); break;
      case win::WM_LBUTTONDOWN: Press(wParam); break;
      case win::WM_LBUTTONUP: Release(); break;
      case win::WM_SETFOCUS:
      case win::WM_KILLFOCUS:
        Redraw();
        result = CallOldWindowProc(hWnd, msg, wParam, lParam);
        break;
      default: result = CallOldWindowProc(hWnd, msg, wParam, lParam); break;
    }
  });
  return result;
}

bool CHoverButton::IsPointInRect(LPARAM lParam) const {
  RECT rc{};
  if (surface_) win::GetClientRect(surface_->hWnd(), &rc);
  const int x = LoWord(lParam);
  const int y = HiWord(lParam);
  // Both edges are inclusive, so a point at x == rc.right still counts as inside. Without a
  // surface, rc stays all zero and only the point (0,0) passes.
  return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

void CHoverButton::TrackPointer(LPARAM lParam) {
  if (!surface_) return;
  const HWND h = surface_->hWnd();
  const bool inside = IsPointInRect(lParam);
  // Outside a press the capture is taken on every move, so moving off the box still delivers a
  // mouse move here. That move clears hover_ and releases the capture.
  if (!down_) {
    if (win::GetCapture() != h) win::SetCapture(h);
    if (inside && !hover_) {
      hover_ = true;
      Redraw();
      MouseEnter();
    } else if (!inside && hover_) {
      hover_ = false;
      win::ReleaseCapture();
      Redraw();
      MouseLeave();
    }
    return;
  }
  // During a press only pressed_ follows the pointer, so dragging out draws the button raised and
  // dragging back in draws it sunken.
  if (inside && !pressed_) {
    pressed_ = true;
    Redraw();
  } else if (!inside && pressed_) {
    pressed_ = false;
    Redraw();
  }
}

void CHoverButton::Press(WPARAM wParam) {
  forms::NoteInputKind(false);  // the press skips the framework's own window procedure
  win::ReleaseCapture();
  // Only a press with MK_LBUTTON (bit 1 of wParam) on an attached surface starts tracking. hover_
  // is cleared so that Release can restore it from pressed_.
  if (!(wParam & 1) || !surface_) return;
  down_ = true;
  pressed_ = true;
  hover_ = false;
  win::SetCapture(surface_->hWnd());
  Redraw();
}

void CHoverButton::Release() {
  win::ReleaseCapture();
  if (!down_) return;
  // Releasing inside leaves the button hovered and fires Click after the redraw, so handlers see
  // the idle state. Releasing outside clears hover_ and fires nothing.
  hover_ = pressed_;
  pressed_ = false;
  down_ = false;
  Redraw();
  if (hover_) Click();
}

void CHoverButton::Paint(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The surface paints its own background first.
  CallOldWindowProc(hWnd, msg, wParam, lParam);
  if (!surface_) return;
  RECT r{};
  win::GetClientRect(hWnd, &r);
  const int w = r.width(), h = r.height();
  // The surface's own device context carries its font, text colour,
  // transparent text and no fill; it belongs to the surface.
  const HDC dc = surface_->hDC();
  if (!dc) return;

  const bool drawEdge = HooverButton::SharedDrawEdge();
  // Pressed and inside gives a sunken soft edge with the content shifted one pixel; pressed and
  // outside gives a raised soft edge; hover gives a raised edge; idle gives a one-pixel frame.
  // While the shared DrawEdge flag is off, no edge or frame is drawn in any state.
  if (down_ && pressed_) {
    if (drawEdge) gdi::DrawEdge(dc, &r, sunkenEdge_, gdi::BF_RECT | gdi::BF_SOFT);
    gdi::OffsetRect(&r, 1, 1);
  } else if (down_) {
    if (drawEdge) gdi::DrawEdge(dc, &r, raisedEdge_, gdi::BF_RECT | gdi::BF_SOFT);
  } else if (hover_) {
    if (drawEdge) gdi::DrawEdge(dc, &r, raisedEdge_, gdi::BF_RECT);
  } else if (drawEdge) {
    const HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, enabled_ == -1 ? edgeColor_ : disabledEdgeColor_);
    // The old object is selected back before DeleteObject, because GDI does not delete a pen that
    // is still selected into a DC.
    const HGDIOBJ old = gdi::SelectObject(dc, pen);
    gdi::Rectangle(dc, 0, 0, w, h);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(pen);
  }

  // The caption goes through the system code page, as single-byte text drawing does.
  const std::string caption = text::FromAnsi(text::ToAnsi(caption_));
  const UINT centred = gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER;
  const auto& p = statePicture_;
  // The picture counts only if the state box exists, holds a picture and that picture's type is
  // not PICTYPE_NONE. Otherwise the caption alone is drawn centred, and an empty caption draws
  // nothing.
  const bool hasImage = p && p->Picture() && p->Picture()->Type() != pictures::PICTYPE_NONE;
  if (!hasImage) {
    if (!caption.empty()) gdi::DrawTextEx(dc, caption, &r, centred, nullptr);
  } else {
    PaintStatePicture(dc, r, w, h, caption);
  }
  // The focus mark goes over the picture.
  if (FocusMarkShows(hWnd)) {
    // Inset three pixels on each side: a 75x23 surface gets the mark from (3,3) to (72,20).
    RECT mark{3, 3, w - 3, h - 3};
    gdi::DrawFocusRect(dc, &mark);
  }
}

void CHoverButton::PaintStatePicture(HDC dc, RECT r, int w, int h, const std::string& caption) {
  const UINT centred = gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER;
  const auto& p = statePicture_;
  // Text mode 0 puts the picture above the caption, and mode 1 draws the caption centred over the
  // picture. Any other mode, or an empty caption, draws only the centred picture, without the
  // one-pixel press shift.
  const double pw = p->ScaleWidth(), ph = p->ScaleHeight();
  const double th = p->Surface().TextHeight(caption_);
  const HDC src = p->hDC();
  if (!caption.empty() && textMode_ == 0) {
    // Example for mode 0 with w=80, h=60, pw=ph=16 and th=14: x = 40-8 = 32 and y = 30-7-8-2 = 13.
    // The text rectangle then runs from 13+16+1 = 30 to 14+30+10 = 54.
    int x = N(w / 2.0 - pw / 2), y = N(h / 2.0 - th / 2 - ph / 2 - 2);
    if (pressed_) ++x, ++y;
    gdi::BitBlt(dc, x, y, static_cast<int>(pw), static_cast<int>(ph), src, 0, 0, gdi::SRCCOPY);
    RECT t{r.left, 0, r.right, 0};
    t.top = N(ph + y + 1);
    t.bottom = N(th + t.top + 10);
    gdi::DrawTextEx(dc, caption, &t, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_TOP, nullptr);
  } else if (!caption.empty() && textMode_ == 1) {
    int x = N(w / 2.0 - pw / 2), y = N(h / 2.0 - ph / 2);
    if (pressed_) ++x, ++y;
    gdi::BitBlt(dc, x, y, static_cast<int>(pw), static_cast<int>(ph), src, 0, 0, gdi::SRCCOPY);
    gdi::DrawTextEx(dc, caption, &r, centred, nullptr);
  } else {
    const int x = N((w - pw) / 2), y = N((h - ph) / 2);
    gdi::BitBlt(dc, x, y, static_cast<int>(pw), static_cast<int>(ph), src, 0, 0, gdi::SRCCOPY);
  }
}

}  // namespace btns
