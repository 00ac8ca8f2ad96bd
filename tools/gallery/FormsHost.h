// A gallery window as the container of forms controls placed in it, in
// pixels and the dialog font.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/CommandButton.h"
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

struct DemoButton {
  const char* caption;
  std::function<void()> click;
};

// A row of command buttons along the bottom of `area`, kept in `out`;
// returns where the row ends.
inline int PlaceButtonRow(FormsHost& host, const win32::RECT& area, std::initializer_list<DemoButton> row,
                           std::vector<std::shared_ptr<forms::CommandButton>>& out, int width = 120,
                           int step = 126) {
  int x = area.left;
  for (const DemoButton& b : row) {
    auto button = std::make_shared<forms::CommandButton>();
    host.Add(button, std::string("Button") + std::to_string(out.size()));
    button->Move(x, area.bottom - 28, width, 26);
    button->SetCaption(b.caption);
    button->Click.connectForSourceLife(b.click);
    out.push_back(button);
    x += step;
  }
  return x;
}

}  // namespace gallery
