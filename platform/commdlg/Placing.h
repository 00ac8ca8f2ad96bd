// The form and the controls of the own dialogs: a fixed dialog with a title
// bar, laid out in client pixels.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Scale.h"

namespace commdlg {

// Fixed dialog border, title and close button only, not in the task bar,
// pixel scale.
inline void SetupDialogForm(forms::Form& f, std::string caption) {
  f.SetBorderStyle(forms::vbFixedDialog);
  f.SetMinButton(false);
  f.SetMaxButton(false);
  f.SetShowInTaskbar(false);
  f.SetScaleMode(forms::vbPixels);
  f.SetCaption(std::move(caption));
}

// Sizes a loaded form so that its client area is w x h pixels.
inline void SetClientSize(forms::Form& f, int w, int h) {
  const double frameW = f.Width() - f.ScaleWidth() * forms::kTwipsPerPixel;
  const double frameH = f.Height() - f.ScaleHeight() * forms::kTwipsPerPixel;
  f.Move(f.Left(), f.Top(), frameW + w * forms::kTwipsPerPixel, frameH + h * forms::kTwipsPerPixel);
}

template <class T>
std::shared_ptr<T> PlaceControl(forms::Form& f, std::shared_ptr<T> c, const char* name, int x, int y, int w, int h) {
  f.Add<T>(c, name);
  c->Move(x, y, w, h);
  return c;
}

template <class T>
std::shared_ptr<T> PlaceControl(forms::Form& f, const char* name, int x, int y, int w, int h) {
  return PlaceControl(f, std::make_shared<T>(), name, x, y, w, h);
}

// A transparent one-line label.
inline std::shared_ptr<forms::Label> PlaceLabel(forms::Form& f, const char* name, int x, int y, std::string text) {
  auto l = PlaceControl<forms::Label>(f, name, x, y, 140, 16);
  l->SetBackStyle(0);
  l->SetCaption(std::move(text));
  return l;
}

}  // namespace commdlg
