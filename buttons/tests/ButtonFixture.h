// A hover button on a shown host form, with the window system on a virtual
// clock, the exact test face for every font, input at surface pixels and the
// control's events recorded by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buttons/HooverButton.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Framework.h"
#include "platform/win/WindowSystem.h"

namespace btns::test {

class HostForm : public forms::Form {
 public:
  HostForm() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 240 * 15, 120 * 15);
  }
};

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    HooverButton::SetSharedDrawEdge(false);
    host = forms::LoadForm<HostForm>();
    host->Show();
  }
  void TearDown() override {
    ext.reset();
    if (host) host->Unload();
    host.reset();
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
  }

  // Places a button of w x h pixels at (10, 10); bag null: a new control.
  HooverButton& place(const automation::PropertyBag* bag = nullptr, int w = 81, int h = 36) {
    ext = forms::PlaceUserControl(*host, std::make_shared<HooverButton>(), "Command1", 10, 10, w, h, bag);
    button()->advise([this](int n, std::vector<automation::Variant>& args) {
      const auto* info = button()->typeInfo().findEvent(n);
      std::string e = info ? info->name : std::to_string(n);
      if (args.size() == 4) e += "(" + args[0].toString() + "," + args[2].toString() + "," + args[3].toString() + ")";
      events.push_back(e);
    });
    win::DoEvents();
    return *button();
  }
  HooverButton* button() const { return static_cast<HooverButton*>(ext->Object().get()); }
  HWND surfaceWnd() const { return button()->Surface1()->hWnd(); }

  POINT screen(int x, int y) const {
    POINT p{x, y};
    win::ClientToScreen(surfaceWnd(), &p);
    return p;
  }
  void move(int x, int y) {
    win::InjectMouseMove(screen(x, y));
    win::DoEvents();
  }
  void press(int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, true, screen(x, y));
    win::DoEvents();
  }
  void release(int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, false, screen(x, y));
    win::DoEvents();
  }
  // A whole click, then enough time that the next press starts a new pair.
  void click(int x, int y) {
    press(x, y);
    release(x, y);
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }

  // The surface as shown, after pending paints.
  COLORREF pixel(int x, int y) {
    win::UpdateWindow(surfaceWnd());
    win::DoEvents();
    return win::GetWindowSurface(surfaceWnd())->GetPixel(x, y);
  }
  // Bounding box of the pixels of one colour inside the surface (empty when none).
  RECT boxOf(COLORREF c) {
    win::DoEvents();
    auto s = win::GetWindowSurface(surfaceWnd());
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < s->Height(); ++y)
      for (int x = 0; x < s->Width(); ++x)
        if (s->GetPixel(x, y) == c) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.left == INT32_MAX) return RECT{};
    return r;
  }

  std::shared_ptr<HostForm> host;
  forms::ExtenderRef ext;
  std::vector<std::string> events;
};

// A solid bitmap picture.
inline std::shared_ptr<pictures::Picture> SolidPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  pictures::Image img(w, h, pictures::Argb(r, g, b));
  return pictures::Picture::FromImage(img);
}

}  // namespace btns::test
