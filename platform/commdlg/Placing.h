// Placing the controls of the own dialogs at client pixels.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

namespace commdlg {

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
