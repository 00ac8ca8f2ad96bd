// A fresh window system on the virtual clock per test, and a pump that runs
// the loop until a condition holds (bounded in real time, since the server
// answers in real time).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/net/Reader.h"
#include "platform/win/WindowSystem.h"

namespace nettest {

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override { win::ResetWindowSystem(true); }
  void TearDown() override { win::ResetWindowSystem(true); }

  static bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds realLimit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + realLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!win::DoEvents()) win::WaitForWork();
    }
    return true;
  }
};

// What one read reported.
struct ReadLog {
  std::vector<net::ReadState> progress;
  std::optional<net::ReadState> complete;
  int afterComplete = 0;  // notifications that came after the completion

  net::ReadEvents events() {
    net::ReadEvents e;
    e.progress = [this](const net::ReadState& s) {
      if (complete) ++afterComplete;
      progress.push_back(s);
    };
    e.complete = [this](const net::ReadState& s) {
      if (complete) ++afterComplete;
      complete = s;
    };
    return e;
  }
};

}  // namespace nettest
