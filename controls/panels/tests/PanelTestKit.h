// What the panel tests share: a record of the events a control raises, and
// presses on a panel's owner-drawn list at a row.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "controls/panels/KVSFL.h"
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

// The list behind a panel's FL, 200 x 180 pixels so that every test row is shown.
inline KVSFL& ListOf(automation::Dispatch& fl) {
  auto& list = dynamic_cast<KVSFL&>(fl);
  list.UserControl.SetSizePixels(200, 180);
  return list;
}

// A press and release of `button` at the middle of row `row` (rows of `rowHeight` pixels).
inline void ClickRow(KVSFL& list, int row, int16_t button, int rowHeight) {
  const float y = static_cast<float>(row * rowHeight + rowHeight / 2);
  list.MouseDown(button, 0, 20, y);
  list.MouseUp(button, 0, 20, y);
}

}  // namespace kevor::test
