// The picture box: a windowed control with the drawing verbs, a persistent
// image (AutoRedraw), a background picture that it can size itself to
// (AutoSize), its own scale mode, and room for child controls. An aligned
// picture box (Align) keeps to an edge of its container, spanning its inner
// width or height, and follows the container's resizes.
#pragma once

#include "platform/forms/Container.h"
#include "platform/forms/Control.h"
#include "platform/forms/DrawSurface.h"

namespace forms {

inline constexpr int16_t vbAlignNone = 0;
inline constexpr int16_t vbAlignTop = 1;
inline constexpr int16_t vbAlignBottom = 2;
inline constexpr int16_t vbAlignLeft = 3;
inline constexpr int16_t vbAlignRight = 4;

class PictureBox : public Control, public Container {
 public:
  Container* AsContainer() override { return this; }
  PictureBox();
  ~PictureBox() override;
  std::string TypeName() const override { return "PictureBox"; }

  DrawSurface& Surface() { return surface_; }
  const DrawSurface& Surface() const { return surface_; }

  bool AutoRedraw() const { return surface_.AutoRedraw(); }
  void SetAutoRedraw(bool v) { surface_.SetAutoRedraw(v); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // 0 none, 1 fixed single (a sunken two-pixel edge).
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s);
  int16_t Align() const { return align_; }
  // vbAlignNone, vbAlignTop, vbAlignBottom, vbAlignLeft or vbAlignRight.
  void SetAlign(int16_t a);
  void SetVisible(bool v) override;
  const PictureRef& Picture() const { return surface_.Picture(); }
  void SetPicture(PictureRef p);
  PictureRef Image() const { return surface_.Image(); }
  HDC hDC() { return surface_.hDC(); }
  uint32_t BackColor() const { return surface_.BackColor(); }
  void SetBackColor(uint32_t c) { surface_.SetBackColor(c); Invalidate(); }
  uint32_t ForeColor() const { return surface_.ForeColor(); }
  void SetForeColor(uint32_t c) { surface_.SetForeColor(c); }
  FontRef GetFont() const override { return surface_.Font(); }
  void SetFont(FontRef f) override;
  int16_t ScaleMode() const { return surface_.ScaleMode(); }
  void SetScaleMode(int16_t m) { surface_.SetScaleMode(m); }
  double ScaleWidth() const { return surface_.ScaleWidth(); }
  double ScaleHeight() const { return surface_.ScaleHeight(); }
  void CopyDesign(const Control& from) override;

  Event<> Paint;
  Event<> Resize;

  // ---- Container ----
  HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override { return surface_.ScaleMode(); }
  FontRef ContainerFont() const override { return surface_.Font(); }
  Form* OwningForm() const override { return ParentForm(); }
  UserControl* OwningUserControl() const override { return parent_ ? parent_->OwningUserControl() : nullptr; }
  std::string InheritedToolTip() const override { return EffectiveToolTip(); }

  int16_t MouseScaleMode() const override { return surface_.ScaleMode(); }

 protected:
  // Holders of other controls, not stops of their own.
  bool DefaultTabStop() const override { return false; }
  const char* WindowClass() const override { return "FormsPictureBox"; }
  DWORD WindowExStyle() const override;
  void OnSited() override;
  void OnResized() override;
  void PaintWindow(HWND hwnd) override { PaintContainer(hwnd, surface_, [this] { Paint(); }); }
  void sizeToPicture();

 private:
  DrawSurface surface_{vbTwips};
  bool autoSize_ = false;
  int16_t borderStyle_ = 1;
  int16_t align_ = vbAlignNone;
};

}  // namespace forms
