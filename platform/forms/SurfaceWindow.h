// What forms and user controls share: their own window with a drawing
// surface under the controls they hold, painted, sized and given its
// pointer the same way.
#pragma once

#include "platform/forms/Container.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/InputTarget.h"

namespace forms {

class SurfaceWindow : public Container, public InputTarget {
 public:
  Container* AsContainer() override { return this; }
  HWND hWnd() const { return hwnd_; }
  DrawSurface& Surface() { return surface_; }
  const DrawSurface& Surface() const { return surface_; }

  // ---- Container ----
  HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override { return surface_.ScaleMode(); }
  FontRef ContainerFont() const override { return surface_.Font(); }

  float ToMouseUnits(int px) const override { return static_cast<float>(surface_.PixelsToX(px)); }

 protected:
  // The surface was painted (without a persistent image) or its window sized.
  virtual void SurfacePainted() = 0;
  virtual void SurfaceResized() = 0;

  HWND MouseWindow() const override { return hwnd_; }
  // The surface, the Paint event and the windowless controls.
  void PaintWindow(HWND hwnd) override { PaintContainer(hwnd, surface_, [this] { SurfacePainted(); }); }
  // The surface and the aligned controls follow the client area, then Resize.
  void WindowSized() override;
  // MousePointer and MouseIcon, with the tooltip its controls inherit.
  void OnCursorQuery(CursorQueryInput& e) override;

  HWND hwnd_ = 0;
  DrawSurface surface_{vbTwips};
  int16_t mousePointer_ = 0;
  PictureRef mouseIcon_;
};

}  // namespace forms
