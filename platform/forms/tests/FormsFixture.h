// A fresh window system on a virtual clock, the exact test face for every
// font, and a shown borderless host form in pixels with input helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/Framework.h"
#include "platform/win/WindowSystem.h"

namespace formstest {

using namespace forms;
using automation::Variant;

// What a window shows at a client point, after pending paints.
inline COLORREF Shown(HWND h, int x, int y) {
  // Pending paints are flushed first.
  win::UpdateWindow(h);
  win::DoEvents();
  RECT w;
  win::GetWindowRect(h, &w);
  POINT origin{0, 0};
  win::ClientToScreen(h, &origin);
  // The window surface covers the whole window, frame included, so the client point is shifted by
  // the client origin's offset from the window's top-left.
  return win::GetWindowSurface(h)->GetPixel(x + origin.x - w.left, y + origin.y - w.top);
}

class Host : public Form {
 public:
  // A borderless 300×200 pixel form whose scale unit is the pixel.
  Host() {
    SetBorderStyle(vbBSNone);
    SetScaleMode(vbPixels);
    Move(0, 0, 300 * 15, 200 * 15);
  }
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a reset framework, with unexpected modal forms recorded rather than
    // shown.
    ResetFramework();
    win::SetUnexpectedModalHandler([this](const std::string& what) { unexpected.push_back(what); });
    Font::SetFaceOverride(gdi::kTestFontFace);
    host = LoadForm<Host>();
    host->Show();
  }
  void TearDown() override {
    if (host) host->Unload();
    host.reset();
    ResetFramework();
    Font::SetFaceOverride("");
    // gtest evaluates the streamed message only when the check fails, that is, only when the list
    // is not empty.
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  }

  static POINT screenOf(HWND h, int x, int y) {
    POINT p{x, y};
    win::ClientToScreen(h, &p);
    return p;
  }
  static void move(HWND h, int x, int y) {
    win::InjectMouseMove(screenOf(h, x, y));
    win::DoEvents();
  }
  static void press(HWND h, int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, true, screenOf(h, x, y));
    win::DoEvents();
  }
  static void release(HWND h, int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, false, screenOf(h, x, y));
    win::DoEvents();
  }
  static void click(HWND h, int x, int y) {
    press(h, x, y);
    release(h, x, y);
    // The virtual clock moves a full second, so the next input comes well after this click.
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  static COLORREF shown(HWND h, int x, int y) { return Shown(h, x, y); }

  std::shared_ptr<Host> host;
  std::vector<std::string> unexpected;
};

}  // namespace formstest
