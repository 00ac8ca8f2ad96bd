// What the panel tests share: a record of the events a control raises, and
// presses on a panel's owner-drawn list at a row.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "controls/panels/KVSFL.h"
#include "platform/present/Headless.h"
#include "platform/win/WindowSystem.h"
#include "platform/automation/Dispatch.h"

namespace kevor::test {

using automation::Variant;

struct EventLog {
  struct Raised {
    int number;
    std::vector<Variant> args;
  };
  std::vector<Raised> events;

  explicit EventLog(automation::Dispatch& source) {
    source.advise([this](int number, std::vector<Variant>& args) { events.push_back({number, args}); });
  }
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.number);
    return out;
  }
  void Clear() { events.clear(); }
};

}  // namespace kevor::test

#include "controls/widgets/PanelFrame.h"
#include "platform/forms/Framework.h"

namespace kevor::test {

// A fresh framework and a loaded form that hosts the panel under test at
// (0, 0) in pixels, hidden as its host keeps it until it shows it.
class PanelHost : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    form = std::make_shared<forms::Form>();
    form->Load();
  }
  void TearDown() override {
    form->Unload();
    form.reset();
    forms::ResetFramework();
  }
  template <class T>
  forms::ExtenderRef Place(std::shared_ptr<T> panel, const char* name, int width, int height) {
    constexpr double kTwips = 15;
    auto ext = forms::PlaceUserControl(*form, std::move(panel), name, 0, 0, width * kTwips, height * kTwips);
    ext->SetVisible(false);
    return ext;
  }

  // The owner-drawn list FL of a placed panel.
  static KVSFL& ListOf(forms::UserControl& panel) {
    return dynamic_cast<KVSFL&>(*dynamic_cast<forms::Extender&>(*panel.FindControl("FL")).Object());
  }
  static win32::HWND ListWindow(forms::UserControl& panel) { return panel.FindControl("FL")->hWnd(); }
  static void Pump() {
    while (win::DoEvents()) {
    }
  }
  // A press and release of a button at the middle of a row of the list.
  static void ClickRow(forms::UserControl& panel, int row, int rowHeight,
                       win::MouseButton button = win::MouseButton::Left) {
    const int y = row * rowHeight + rowHeight / 2;
    present::Press(ListWindow(panel), 20, y, button);
    present::Release(ListWindow(panel), 20, y, button);
    Pump();
  }
  static void DoubleClickRow(forms::UserControl& panel, int row, int rowHeight) {
    present::DoubleClick(ListWindow(panel), 20, row * rowHeight + rowHeight / 2);
    Pump();
  }

  // The frame's close symbol clicked, and a drag of the panel by its caption.
  static void ClickClose(forms::UserControl& panel, widgets::PanelFrame& frame) {
    const win32::RECT x = frame.CloseSymbol()->PixelRect();
    present::Click(panel.hWnd(), x.left + 5, x.top + 5);
    Pump();
  }
  static void DragCaption(forms::UserControl& panel, win::MouseButton button = win::MouseButton::Left) {
    present::Drag(panel.hWnd(), {20, 8}, {40, 20}, 4, button);
    Pump();
  }

  std::shared_ptr<forms::Form> form;
};

}  // namespace kevor::test
