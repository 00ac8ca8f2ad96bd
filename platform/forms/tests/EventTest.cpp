// Connections that end with their owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/forms/Event.h"

namespace {

using forms::Connections;
using forms::Event;

// A copy would carry handlers no connection tracks.
static_assert(!std::is_copy_constructible_v<Event<int&>> && !std::is_copy_assignable_v<Event<int&>>);

struct Source {
  Event<int&> Fired;
};

// Listens to a source it does not own, as a panel listens to a control.
struct Listener {
  std::vector<int> seen;
  std::vector<std::string>* trace = nullptr;
  Listener(Source& s, std::vector<std::string>* t = nullptr) : trace(t) {
    s.Fired.connect(links, [this](int& v) {
      seen.push_back(v);
      if (trace) trace->push_back("listener " + std::to_string(v));
    });
  }
  Connections links;
};

TEST(EventConnections, EndWithTheirOwner) {
  Source source;
  auto listener = std::make_unique<Listener>(source);
  int v = 1;
  source.Fired(v);
  EXPECT_EQ(listener->seen, (std::vector<int>{1}));
  listener.reset();
  EXPECT_FALSE(source.Fired.connected());
  v = 2;
  source.Fired(v);  // would run on the destroyed listener (a sanitizer fault)
}

TEST(EventConnections, ListenerDestroyedByAnEarlierHandlerOfTheSameFiring) {
  Source source;
  std::vector<std::string> trace;
  std::unique_ptr<Listener> listener;
  source.Fired.connectForSourceLife([&](int& v) {
    trace.push_back("first " + std::to_string(v));
    listener.reset();
  });
  listener = std::make_unique<Listener>(source, &trace);
  int v = 7;
  source.Fired(v);
  EXPECT_EQ(trace, (std::vector<std::string>{"first 7"}));
}

TEST(EventConnections, OutliveTheirSourceAndStopOnDisconnect) {
  auto source = std::make_unique<Source>();
  Listener listener(*source);
  auto scoped = source->Fired.connect([&](int& v) { v *= 10; });
  int v = 3;
  source->Fired(v);
  EXPECT_EQ(listener.seen, (std::vector<int>{3}));
  EXPECT_EQ(v, 30) << "arguments by reference";
  scoped.disconnect();
  v = 4;
  source->Fired(v);
  EXPECT_EQ(v, 4);
  source.reset();  // the listener's connection ends with nothing left to do
}

}  // namespace
