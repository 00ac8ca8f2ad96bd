// A fresh framework on the virtual clock, the transfer engine's hidden form
// discarded between tests, and a scripted reader in place of the network
// unless a test installs the real one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/services/forAsyncTransfer.h"
#include "platform/forms/Framework.h"
#include "platform/net/ScriptedReader.h"
#include "platform/win/MessageLoop.h"

namespace kevor::test {

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    reader = std::make_shared<net::ScriptedReader>();
    net::SetReader(reader);
  }
  void TearDown() override {
    forAsyncTransfer::Discard();
    net::SetReader(nullptr);
    reader.reset();
    forms::ResetFramework();
  }
  static double Seconds() { return std::chrono::duration<double>(win::Now()).count(); }

  std::shared_ptr<net::ScriptedReader> reader;
};

// A slow server: one byte every `everyMs` of `count`, of an announced `bytesMax`.
inline std::vector<net::ScriptStep> Drip(int count, int everyMs, int64_t bytesMax) {
  std::vector<net::ScriptStep> steps;
  for (int i = 1; i <= count; ++i) steps.push_back(net::ScriptStep::progress(i * everyMs, bytesMax, "x"));
  return steps;
}

// The events an automation object raises: numbers and arguments.
struct EventLog {
  struct Raised {
    int number;
    std::vector<automation::Variant> args;
  };
  std::vector<Raised> events;

  explicit EventLog(automation::Dispatch& source) : source_(source) {
    cookie_ = source.advise([this](int n, std::vector<automation::Variant>& a) { events.push_back({n, a}); });
  }
  ~EventLog() { source_.unadvise(cookie_); }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.number);
    return out;
  }

 private:
  automation::Dispatch& source_;
  int cookie_ = 0;
};

}  // namespace kevor::test
