// A shown host form in pixels on a virtual clock, with the exact test face
// for every font: the widget tests place one control on it, deliver input at
// the pixels of a window and read back what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/PropertyBag.h"
#include "platform/forms/Framework.h"
#include "platform/win/WindowSystem.h"

namespace kevor::widgets::test {

using automation::Variant;
using win32::COLORREF;
using win32::HWND;
using win32::POINT;
using win32::RGB;

class HostForm : public forms::Form {
 public:
  HostForm() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 640 * 15, 480 * 15);
  }
};

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    host = forms::LoadForm<HostForm>();
    host->Show();
  }
  void TearDown() override {
    unplace();
    if (host) host->Unload();
    host.reset();
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
  }

  // Places a control at (x, y) with w x h pixels and records its events by
  // name, with the arguments after a colon.
  template <class T>
  T& place(std::shared_ptr<T> control, int x, int y, int w, int h, const automation::PropertyBag* bag = nullptr) {
    ext = forms::PlaceUserControl(*host, control, "Widget1", x, y, w, h, bag);
    control->advise([this, raw = control.get()](int n, std::vector<Variant>& args) {
      const auto* info = raw->typeInfo().findEvent(n);
      std::string e = info ? info->name : std::to_string(n);
      for (size_t i = 0; i < args.size(); ++i) e += (i ? "," : ":") + args[i].toString();
      events.push_back(e);
    });
    win::DoEvents();
    return *control;
  }

  // Takes the placed control off the host again.
  void unplace() {
    if (ext) host->Remove(*ext);
    ext.reset();
    win::DoEvents();
  }

  // Input at client pixels of a window; each call runs the loop once.
  static POINT screen(HWND h, int x, int y) {
    POINT p{x, y};
    win::ClientToScreen(h, &p);
    return p;
  }
  static void move(HWND h, int x, int y) {
    win::InjectMouseMove(screen(h, x, y));
    win::DoEvents();
  }
  static void press(HWND h, int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, true, screen(h, x, y));
    win::DoEvents();
  }
  static void release(HWND h, int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, false, screen(h, x, y));
    win::DoEvents();
  }
  // A whole click, then enough time that the next press starts a new pair.
  static void click(HWND h, int x, int y, win::MouseButton b = win::MouseButton::Left) {
    press(h, x, y, b);
    release(h, x, y, b);
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }

  // A press, moves in steps to another point, and the release, all queued
  // before the loop runs, so that a move loop started by the press finds them.
  static void drag(HWND h, POINT from, POINT to, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, true, screen(h, from.x, from.y));
    for (int i = 1; i <= 4; ++i)
      win::InjectMouseMove(screen(h, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
    win::InjectMouseButton(b, false, screen(h, to.x, to.y));
    win::DoEvents();
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }

  // What a window shows at a client pixel, after pending paints.
  static COLORREF pixel(HWND h, int x, int y) {
    win::UpdateWindow(h);
    win::DoEvents();
    return win::GetWindowSurface(h)->GetPixel(x, y);
  }
  // The outer rectangle of the placed control in the host's pixels.
  win32::RECT outer() const { return ext->PixelRect(); }

  std::shared_ptr<HostForm> host;
  forms::ExtenderRef ext;
  std::vector<std::string> events;
};

}  // namespace kevor::widgets::test
