/*
 * Connects the picture box's properties, its DrawSurface and its parent's layout. Font, picture
 * and colour settings pass through to the surface; the surface is attached to the window once the
 * box is sited and is told of every client-area change. Each change that can move an aligned box
 * (siting, resizing, Align, Visible) asks the parent container to lay out its aligned controls
 * again.
 */
#include "platform/forms/PictureBox.h"

#include "platform/win/WindowSystem.h"

namespace forms {

PictureBox::PictureBox() = default;

PictureBox::~PictureBox() {
  // Children are taken out of the box and unsited before the surface is detached from the window.
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
  surface_.Detach();
}

DWORD PictureBox::WindowExStyle() const { return borderStyle_ ? win::WS_EX_CLIENTEDGE : 0; }

void PictureBox::OnSited() {
  // The font reaches the surface before Attach, so the surface starts with it.
  if (font_) surface_.SetFont(font_);
  surface_.Attach(hwnd_);
  if (align_ != vbAlignNone && parent_) parent_->AlignControls();
}

// Aligned children first, so that the Resize event sees them in place.
void PictureBox::OnResized() {
  surface_.ClientResized();
  if (align_ != vbAlignNone && parent_) parent_->AlignControls();
  AlignControls();
  Resize();
}

void PictureBox::SetFont(FontRef f) {
  if (!f) return;
  Control::SetFont(f);
  surface_.SetFont(std::move(f));
}

void PictureBox::SetBorderStyle(int16_t s) {
  // Any nonzero style is stored as 1.
  borderStyle_ = s ? 1 : 0;
  if (hwnd_) {
    win::SetWindowLong(hwnd_, win::GWL_EXSTYLE, static_cast<LONG>(WindowExStyle()));
    // The client edge changes the client area, so the surface is told as on a resize; AutoSize
    // then refits the window to the new frame.
    surface_.ClientResized();
  }
  if (autoSize_) sizeToPicture();
}

void PictureBox::SetAlign(int16_t a) {
  if (a < vbAlignNone || a > vbAlignRight) throw automation::Error(automation::kErrInvalidCall, "Align");
  align_ = a;
  if (parent_ && a != vbAlignNone) parent_->AlignControls();
}

void PictureBox::SetVisible(bool v) {
  Control::SetVisible(v);
  if (align_ != vbAlignNone && parent_) parent_->AlignControls();
}

void PictureBox::SetAutoSize(bool v) {
  autoSize_ = v;
  if (v) sizeToPicture();
}

void PictureBox::sizeToPicture() {
  const auto& p = surface_.Picture();
  // There is nothing to fit without a picture, or with a picture of type none.
  if (!p || p->Type() == pictures::PICTYPE_NONE) return;
  int frameW = 0, frameH = 0;
  if (hwnd_) {
    RECT w, c;
    win::GetWindowRect(hwnd_, &w);
    win::GetClientRect(hwnd_, &c);
    // The frame is the window size minus the client size. A 100x50 picture in a box with a 2-pixel
    // client edge on each side gives a 104x54 window, keeping its top-left corner.
    frameW = w.width() - c.width();
    frameH = w.height() - c.height();
  }
  const RECT r = PixelRect();
  SetPixelRect(RECT{r.left, r.top, r.left + p->PixelWidth() + frameW, r.top + p->PixelHeight() + frameH});
}

void PictureBox::SetPicture(PictureRef p) {
  surface_.SetPicture(std::move(p));
  if (autoSize_) sizeToPicture();
}

void PictureBox::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  // Fields are assigned directly, so copying a design neither realigns nor autosizes.
  if (auto* o = dynamic_cast<const PictureBox*>(&from)) {
    autoSize_ = o->autoSize_;
    borderStyle_ = o->borderStyle_;
    align_ = o->align_;
    surface_.SetScaleMode(o->surface_.ScaleMode());
    surface_.SetForeColor(o->surface_.ForeColor());
    surface_.SetBackColor(o->surface_.BackColor());
    surface_.SetAutoRedraw(o->surface_.AutoRedraw());
    surface_.SetPicture(o->surface_.Picture());
  }
}

}  // namespace forms
