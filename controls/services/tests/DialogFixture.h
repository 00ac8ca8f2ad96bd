// The library's modal dialogs on a fresh window system with the exact test
// face: the next modal window is answered by a scripted action, hover
// buttons are clicked with injected input, and the language is restored.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "buttons/HooverButton.h"
#include "controls/services/DialogFrame.h"
#include "controls/services/Mod_Global.h"
#include "platform/forms/Framework.h"
#include "platform/win/WindowSystem.h"

namespace kevor::test {

using namespace win32;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    script.install();
    Mod_Global::LanguageCode = 0;
    ASSERT_TRUE(LoadButtonLibrary()) << "the button library is built beside the control library";
  }
  void TearDown() override {
    EXPECT_EQ(script.pending(), 0u) << "a scripted dialog did not come";
    Mod_Global::LanguageCode = 0;
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
  }

  // The next modal window must be a form of type D; `act` answers it.
  template <class D>
  void answer(std::function<void(D&)> act) {
    forms::ExpectForm<D>(script, std::move(act));
  }

  static POINT screenOf(HWND h, POINT client) {
    win::ClientToScreen(h, &client);
    return client;
  }
  // A left click in the middle of a control (a hover button's surface fills it).
  static void click(const forms::Control& c) {
    const RECT& r = c.PixelRect();
    const POINT p = screenOf(c.hWnd(), POINT{r.width() / 2, r.height() / 2});
    win::InjectMouseMove(p);
    win::InjectMouseButton(win::MouseButton::Left, true, p);
    win::InjectMouseButton(win::MouseButton::Left, false, p);
    win::DoEvents();
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  // Presses on a point of a window, moves the pointer by (dx, dy) and lets go.
  static void drag(HWND h, POINT client, int dx, int dy) {
    const POINT p = screenOf(h, client);
    win::InjectMouseMove(p);
    win::InjectMouseButton(win::MouseButton::Left, true, p);
    win::InjectMouseMove(POINT{p.x + dx / 2, p.y + dy / 2});
    win::InjectMouseMove(POINT{p.x + dx, p.y + dy});
    win::InjectMouseButton(win::MouseButton::Left, false, POINT{p.x + dx, p.y + dy});
    win::DoEvents();
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  static std::string captionOf(const forms::ExtenderRef& b) { return b->getId(btns::dispid::Caption).toString(); }

  win::ScriptedResponder script;
};

}  // namespace kevor::test
