// A gallery window as the container of forms controls placed in it, in
// pixels and the dialog font.
#pragma once

#include "platform/forms/Container.h"
#include "platform/forms/Font.h"

namespace gallery {

class FormsHost final : public forms::Container {
 public:
  explicit FormsHost(win32::HWND hwnd) : hwnd_(hwnd), font_(forms::Font::Create("MS Sans Serif", 8.25)) {}
  win32::HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override { return forms::vbPixels; }
  forms::FontRef ContainerFont() const override { return font_; }
  forms::Form* OwningForm() const override { return nullptr; }

 private:
  win32::HWND hwnd_;
  forms::FontRef font_;
};

}  // namespace gallery
