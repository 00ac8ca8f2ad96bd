/*
 * Tests of the automation layer, each checking behaviour through the public calls only. Counter
 * and Ticker declare their members and events in a TypeInfo built once per class. The tests then
 * reach those members by id or by name, in any letter case, through get, put, call and callRef.
 * Events go to sinks registered with advise, and handlers change the argument list in place for
 * the source to read back. Further tests pin down Variant coercion and copying, PropertyBag
 * defaults and round trips, and ClassRegistry creation by ProgID or class id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/PropertyBag.h"

using namespace automation;

namespace {

// A small class with every kind of member the controls use.
class Counter : public Dispatch {
 public:
  // Every Counter returns the same static TypeInfo, so member lookup never depends on the
  // instance.
  const TypeInfo& typeInfo() const override { return Info(); }
  static const TypeInfo& Info() {
    // The lambda runs only on the first call to Info, and later calls reuse the finished table.
    static TypeInfo t = [] {
      TypeInfo t("Counter", "Test.Counter", "{00000000-0000-0000-0000-000000000001}");
      // A prop given only a getter, like ReadOnly below, is the case that ErrorsAreNumbered
      // expects to fail with kErrReadOnly on put. The second name holds a no-break space and is
      // looked up in another letter case, so case folding must also work on a non-ASCII name.
      Members<Counter>(t)
          .prop(0x68030000, "Value", [](Counter& c, Args&) { return Variant(c.value); },
                [](Counter& c, Args&, const Variant& v) { c.value = v.toI4(); })
          .prop(0x68030001, "Randfarbe\u00A0hinten", [](Counter& c, Args&) { return Variant(c.colour); },
                [](Counter& c, Args&, const Variant& v) { c.colour = v.toI4(); })
          .prop(0x68030002, "Item", [](Counter& c, Args& a) { return Variant(c.items.at(a.i4(0))); },
                [](Counter& c, Args& a, const Variant& v) { c.items.at(a.i4(0)) = v.toString(); })
          .prop(0x68030003, "ReadOnly", [](Counter&, Args&) { return Variant(int32_t{7}); })
          .method(0x60030004, "Add",
                  [](Counter& c, Args& a) {
                    // With Value at 0, call("Add") gives 1 from the default, Add(4) then gives 5,
                    // and Add(missing) gives 6, because an explicit missing marker takes the
                    // default as well.
                    c.value += a.i4(0, 1);
                    // The optional second argument is stored as it arrives, so an omitted one is
                    // the missing marker (checked at 288).
                    c.lastData = a[1];
                    return Variant(c.value);
                  })
          .method(0x60030005, "Clamp",
                  [](Counter& c, Args& a) {
                    // required(0) makes an omitted first argument the kErrArgNotOptional error
                    // rather than a missing marker.
                    double v = a.required(0).toR8();
                    // Writes the clamped value into argument 0, which callRef hands back to the
                    // caller: 2.5 becomes 1.0.
                    a.set(0, Variant(v < 0 ? 0.0 : v > 1 ? 1.0 : v));
                    return Variant();
                  })
          .method(0x60030006, "Fire",
                  [](Counter& c, Args&) {
                    // raiseEvent returns the argument list after every sink has run, so index 1
                    // carries whatever Cancel the handlers left.
                    auto back = c.raiseEvent(1, {Variant(int32_t{3}), Variant::boolean(false)});
                    c.cancelled = back[1].toBool();
                    return Variant();
                  })
          .event(1, "Changed", {"Value", "Cancel"});
      return t;
    }();
    return t;
  }
  int32_t value = 0;
  int32_t colour = 0;
  bool cancelled = false;
  Variant lastData;
  // Item indexes with at(), so only 0 and 1 are valid indexes here.
  std::vector<std::string> items{"a", "b"};
};

}  // namespace

TEST(Dispatch, MembersByIdAndNameWithoutRegardToCase) {
  auto c = std::make_shared<Counter>();
  // The int16 value passes through the setter's toI4, so a narrower integer type is accepted.
  c->putId(0x68030000, Variant(int16_t{5}));
  EXPECT_EQ(c->get("VALUE").toI4(), 5);
  c->put("randfarbe\u00A0HINTEN", Variant(int32_t{0xFF}));
  EXPECT_EQ(c->getId(0x68030001).toI4(), 0xFF);
  EXPECT_EQ(c->idOfName("add"), 0x60030004);
  EXPECT_EQ(c->idOfName("nope"), kDispIdUnknown);
  // Indexed property: index first, value last.
  c->put("Item", Variant("z"), {Variant(int32_t{1})});
  EXPECT_EQ(c->get("Item", {Variant(int32_t{1})}).toString(), "z");
}

TEST(Dispatch, OptionalArgumentsArriveAsMissingMarker) {
  auto c = std::make_shared<Counter>();
  EXPECT_EQ(c->call("Add").toI4(), 1);
  EXPECT_TRUE(c->lastData.isMissing());
  EXPECT_EQ(c->call("Add", {Variant(int32_t{4}), Variant("x")}).toI4(), 5);
  EXPECT_EQ(c->lastData.toString(), "x");
  // An explicit missing marker counts as omitted.
  EXPECT_EQ(c->call("Add", {Variant::missing()}).toI4(), 6);
}

TEST(Dispatch, ByReferenceArgumentsAreWrittenBack) {
  auto c = std::make_shared<Counter>();
  std::vector<Variant> args{Variant(2.5)};
  // callRef takes the vector by reference, which is what lets Clamp's set(0, ...) reach args.
  c->callRef("Clamp", args);
  EXPECT_EQ(args[0].toR8(), 1.0);
}

TEST(Dispatch, ErrorsAreNumbered) {
  auto c = std::make_shared<Counter>();
  struct Case {
    std::function<void()> call;
    int32_t number;
  } cases[] = {
      {[&] { c->call("Missing"); }, kErrNoSuchMember},
      {[&] { c->put("ReadOnly", Variant(int32_t{1})); }, kErrReadOnly},
      {[&] { c->call("Clamp"); }, kErrArgNotOptional},
      {[&] { c->put("Value", Variant("abc")); }, kErrTypeMismatch},
      {[&] { c->put("Value", Variant(3e10)); }, kErrOverflow},
  };
  // Every case must throw; one that returns normally is reported through ADD_FAILURE with its
  // expected number.
  for (auto& k : cases) {
    try {
      k.call();
      ADD_FAILURE() << "no error for " << k.number;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), k.number) << e.description();
    }
  }
}

TEST(Dispatch, EventsPassArgumentsByReference) {
  auto c = std::make_shared<Counter>();
  std::vector<int> seen;
  // The returned cookie is the only handle for disconnecting this sink later.
  int cookie = c->advise([&](int n, std::vector<Variant>& a) {
    seen.push_back(n);
    EXPECT_EQ(a[0].toI4(), 3);
    // The handler writes Cancel into the caller's list, so Fire reads true from back[1].
    a[1] = Variant::boolean(true);
  });
  c->call("Fire");
  EXPECT_TRUE(c->cancelled);
  c->unadvise(cookie);
  c->call("Fire");
  // With no sink connected, Cancel stays false and the handler saw exactly one raise.
  EXPECT_FALSE(c->cancelled);
  EXPECT_EQ(seen, std::vector<int>{1});
  ASSERT_NE(c->typeInfo().findEvent("changed"), nullptr);
  EXPECT_EQ(c->typeInfo().findEvent("changed")->number, 1);
}

// Handlers that connect and disconnect sinks while an event is raised, also
// from an event raised inside a handler: a sink disconnected meanwhile gets
// no more events, one connected meanwhile gets the next ones.
TEST(Dispatch, SinksChangedByHandlersWhileAnEventIsRaised) {
  auto c = std::make_shared<Counter>();
  std::vector<std::string> seen;
  int second = 0, added = 0;
  bool nested = true;
  c->advise([&](int, std::vector<Variant>&) {
    seen.push_back("first");
    if (nested) {
      nested = false;
      // The nested raise reaches first, second and third. Back in the outer raise, second is then
      // skipped because it has left, and added is skipped because it arrived meanwhile. That gives
      // first, first, second, third, third.
      c->call("Fire");  // the same event from inside: every sink as it stands now
      c->unadvise(second);
      added = c->advise([&](int, std::vector<Variant>&) { seen.push_back("added"); });
    }
  });
  second = c->advise([&](int, std::vector<Variant>&) { seen.push_back("second"); });
  c->advise([&](int, std::vector<Variant>&) { seen.push_back("third"); });
  c->call("Fire");
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "first", "second", "third", "third"}));
  seen.clear();
  c->call("Fire");
  // By now nested is false, so first does nothing more, and added, connected during the earlier
  // raise, gets this one.
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "added"}));
  // A sink disconnecting itself and the one after it.
  int self = 0, after = 0;
  // self and after are captured by reference and read only when an event runs, by which time both
  // hold their cookies.
  self = c->advise([&](int, std::vector<Variant>&) {
    c->unadvise(self);
    c->unadvise(after);
  });
  after = c->advise([&](int, std::vector<Variant>&) { seen.push_back("after"); });
  c->unadvise(added);
  seen.clear();
  c->call("Fire");
  c->call("Fire");
  // after never runs, since self removes it first in the same raise, and self runs only once. That
  // leaves first and third for both raises.
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "first", "third"}));
  EXPECT_TRUE(c->hasEventSinks());
}

namespace {

// A source whose event Tick(Value, Cancel) also reaches sinks through a
// typed interface while every sink offers one.
class TickEvents : public EventInterface {
 public:
  virtual void Tick(int32_t value, int32_t& cancel) = 0;
};

class Ticker : public Dispatch {
 public:
  const TypeInfo& typeInfo() const override { return Info(); }
  static const TypeInfo& Info() {
    static TypeInfo t = [] {
      TypeInfo t("Ticker");
      Members<Ticker>(t).event(1, "Tick", {"Value", "Cancel"});
      return t;
    }();
    return t;
  }
  // True when a sink cancelled.
  bool Fire(int32_t value) {
    // The typed arguments travel to the call lambda through raiseOnInterfaces as an untyped
    // pointer. Cancel starts at 0 and is shared by every sink in turn.
    struct Event {
      int32_t value, cancel;
    } e{value, 0};
    const auto call = [](EventInterface& sink, void* c) {
      auto& ev = *static_cast<Event*>(c);
      static_cast<TickEvents&>(sink).Tick(ev.value, ev.cancel);
    };
    // A true result means the typed path was taken and every sink has already run through Tick.
    if (raiseOnInterfaces(call, &e)) return e.cancel != 0;
    // This is the fallback when some sink offers no acceptable interface, with Cancel read back
    // from index 1.
    return raiseEvent(1, {Variant(value), Variant(int32_t{0})})[1].toI4() != 0;
  }

 protected:
  bool takesEventInterface(const EventInterface& sink) const override {
    // Only sinks derived from TickEvents count as offering the typed interface; OtherEvents does
    // not.
    return dynamic_cast<const TickEvents*>(&sink) != nullptr;
  }
};

// A sink that records what reaches it and by which path.
struct TickSink : TickEvents {
  std::function<void(int32_t value, int32_t& cancel)> on;
  int typed = 0, dispatched = 0;
  void Tick(int32_t value, int32_t& cancel) override {
    ++typed;
    on(value, cancel);
  }
  EventHandler Handler() {
    return [this](int, std::vector<Variant>& a) {
      ++dispatched;
      // Copied out because on() takes Cancel by reference.
      int32_t cancel = a[1].toI4();
      on(a[0].toI4(), cancel);
      // Written back in place, so the next sink and Fire see the Cancel this sink set.
      a[1].setI4(cancel);
    };
  }
};

class OtherEvents : public EventInterface {};

}  // namespace

// Sinks that all offer the typed interface get the event through it, in
// connection order, Cancel passing from one to the next; while one sink
// offers none (or one the source does not take) every sink gets the
// dispatch event instead, with the same arguments.
TEST(Dispatch, TypedEventInterfaceWhileEverySinkOffersOne) {
  auto t = std::make_shared<Ticker>();
  std::vector<std::string> seen;
  auto sink = [&](const std::string& name, bool cancels) {
    auto s = std::make_shared<TickSink>();
    s->on = [&seen, name, cancels](int32_t value, int32_t& cancel) {
      seen.push_back(name + " " + std::to_string(value) + " " + std::to_string(cancel));
      if (cancels) cancel = -1;
    };
    return s;
  };
  auto a = sink("a", true), b = sink("b", false);
  t->advise(a->Handler(), a);
  t->advise(b->Handler(), b);
  // a sets Cancel to -1 and b sees it, so Fire returns true. Both calls went through Tick.
  EXPECT_TRUE(t->Fire(5));
  EXPECT_EQ(seen, (std::vector<std::string>{"a 5 0", "b 5 -1"}));
  EXPECT_EQ(a->typed + b->typed, 2);
  EXPECT_EQ(a->dispatched + b->dispatched, 0);

  for (const bool otherInterface : {false, true}) {
    SCOPED_TRACE(otherInterface ? "a sink offering another interface" : "a sink offering none");
    auto c = sink("c", false);
    // c has either no interface object or one that takesEventInterface rejects; both cases turn
    // the whole raise to the dispatch path.
    const int cookie = otherInterface ? t->advise(c->Handler(), std::make_shared<OtherEvents>()) : t->advise(c->Handler());
    seen.clear();
    EXPECT_TRUE(t->Fire(6));
    // On the dispatch path Cancel still passes along: b and c both see a's -1.
    EXPECT_EQ(seen, (std::vector<std::string>{"a 6 0", "b 6 -1", "c 6 -1"}));
    EXPECT_EQ(a->dispatched + b->dispatched + c->dispatched, 3);
    t->unadvise(cookie);
    a->dispatched = b->dispatched = c->dispatched = 0;
  }
  seen.clear();
  t->Fire(7);
  // Two earlier typed calls plus two more now that c has gone.
  EXPECT_EQ(a->typed + b->typed, 4) << "typed again once the other sink left";
}

// The typed path keeps the dispatch path's handling of sinks changed while
// the event is raised (also from a raise inside a handler): the same
// scenario through both paths gives the same events.
TEST(Dispatch, SinksChangedDuringATypedRaise) {
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "dispatch");
    auto t = std::make_shared<Ticker>();
    std::vector<std::string> seen;
    std::vector<std::shared_ptr<TickSink>> sinks;
    // A sink named `name` whose ticks run `then`; the one added during the
    // raise offers no typed interface, which turns the next raises to the
    // dispatch path.
    auto connect = [&](const std::string& name, bool offers, std::function<void()> then = nullptr) {
      auto s = std::make_shared<TickSink>();
      s->on = [&seen, name, then](int32_t, int32_t&) {
        seen.push_back(name);
        if (then) then();
      };
      sinks.push_back(s);
      // The dispatch run registers every sink without an interface, so its typed counter must stay
      // 0.
      return offers && typed ? t->advise(s->Handler(), s) : t->advise(s->Handler());
    };
    int second = 0, added = 0;
    bool nested = true;
    connect("first", true, [&] {
      if (!nested) return;
      nested = false;
      t->Fire(1);
      t->unadvise(second);
      added = connect("added", false);
    });
    second = connect("second", true);
    connect("third", true);
    t->Fire(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first", "second", "third", "third"}));
    int typedCalls = 0;
    for (const auto& s : sinks) typedCalls += s->typed;
    // In the first raise, added has not been called yet, so all five calls went through Tick.
    EXPECT_EQ(typedCalls, typed ? 5 : 0);
    seen.clear();
    t->Fire(1);
    // added offers no interface, so this raise uses the dispatch path and the typed count stays at
    // 5.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "added"}));
    t->unadvise(added);
    seen.clear();
    t->Fire(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
    typedCalls = 0;
    for (const auto& s : sinks) typedCalls += s->typed;
    // Five earlier calls plus first and third, typed again once added has left.
    EXPECT_EQ(typedCalls, typed ? 7 : 0) << "typed again once the sink without it left";
  }
}

TEST(Variant, Coercions) {
  EXPECT_EQ(Variant("12").toI4(), 12);
  // Half to even: 2.5 rounds down to 2, while 3.5 at 534 rounds up to 4.
  EXPECT_EQ(Variant(2.5).toI4(), 2);   // half to even
  EXPECT_EQ(Variant(3.5).toI2(), 4);
  EXPECT_EQ(Variant(-0.5).toI4(), 0);
  EXPECT_EQ(Variant::boolean(true).toI4(), -1);
  EXPECT_EQ(Variant::boolean(true).toString(), "True");
  EXPECT_EQ(Variant(1.5).toString(), "1.5");
  EXPECT_EQ(Variant(1e20).toString(), "1E+20");
  EXPECT_EQ(Variant(0.1f).toString(), "0.1");
  EXPECT_EQ(Variant().toI4(), 0);
  EXPECT_EQ(Variant().toString(), "");
  EXPECT_EQ(Variant("&HFF").toI4(), 255);
  EXPECT_EQ(Variant("&HFFFF").toI4(), -1);
  // 40000 is above the int16 maximum of 32767.
  EXPECT_THROW(Variant(40000).toI2(), Error);
  EXPECT_THROW(Variant(std::nan("")).toI4(), Error);
  EXPECT_TRUE(Variant::missing().isMissing());
  EXPECT_FALSE(Variant().isMissing());
  EXPECT_FALSE(Variant::nothing().toObject());
  // Set in place or made a 32-bit integer, whatever the value held.
  for (Variant v : {Variant(int32_t{1}), Variant("text"), Variant(int16_t{3}), Variant()}) {
    v.setI4(-7);
    EXPECT_EQ(v, Variant(int32_t{-7}));
  }
}

TEST(Variant, ArraysAreValues) {
  Variant a = Variant::stringArray({"x", "y"}, 1);
  // Variant keeps arrays in a shared_ptr. This test expects the non-const array() of b to write
  // without touching a, whose items and equality stay unchanged.
  Variant b = a;
  b.array()->items[0] = Variant("changed");
  EXPECT_EQ(a.toStringArray(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(b.array()->lowerBound, 1);
  EXPECT_FALSE(a == b);
}

TEST(PropertyBag, KeysWithoutCaseAndDefaultsNotWritten) {
  PropertyBag bag;
  // A value equal to its default is not stored at all.
  bag.WriteProperty("BackColor", Variant(static_cast<int32_t>(0x8000000F)), Variant(static_cast<int32_t>(0x8000000F)));
  EXPECT_FALSE(bag.contains("backcolor"));
  bag.WriteProperty("Caption", Variant("Hallo"), Variant(""));
  bag.WriteProperty("Height", Variant(12.5f), Variant(int32_t{0}));
  EXPECT_EQ(bag.ReadProperty("caption", Variant("x")).toString(), "Hallo");
  EXPECT_EQ(bag.ReadProperty("missing", Variant(int32_t{4})).toI4(), 4);
  // A default of another numeric type still counts as equal.
  bag.WriteProperty("Width", Variant(int16_t{0}), Variant(int32_t{0}));
  EXPECT_FALSE(bag.contains("width"));

  PropertyBag back;
  // A serialize and parse round trip keeps the stored type, and Height comes back as R4 rather
  // than a wider number.
  ASSERT_TRUE(PropertyBag::parse(bag.serialize(), back));
  EXPECT_EQ(back.ReadProperty("CAPTION").toString(), "Hallo");
  EXPECT_EQ(back.ReadProperty("height").type(), VarType::R4);
  EXPECT_FLOAT_EQ(back.ReadProperty("height").toR4(), 12.5f);
}

TEST(PropertyBag, ParseRejectsBrokenText) {
  PropertyBag b;
  // parse reports each malformed text by returning false rather than by throwing.
  for (const char* bad : {"x", "k = q:1", "k = i2:99999", "k = s:\"abc", "k = s:\"\\x4\"", "k = i4:"})
    EXPECT_FALSE(PropertyBag::parse(bad, b)) << bad;
}

TEST(ClassRegistry, CreatesByProgIdOrClassId) {
  // The registry is process-wide, so the class is unregistered at the end to leave no entry behind
  // for other tests.
  ClassRegistry::instance().registerClass("Test.Counter", "{00000000-0000-0000-0000-000000000001}",
                                          [] { return std::make_shared<Counter>(); });
  // The ProgID is matched without regard to case.
  EXPECT_TRUE(CreateObject("test.counter"));
  EXPECT_TRUE(CreateObject("{00000000-0000-0000-0000-000000000001}"));
  try {
    CreateObject("No.Such");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrCantCreate);
  }
  ClassRegistry::instance().unregisterClass("Test.Counter");
  EXPECT_FALSE(ClassRegistry::instance().has("Test.Counter"));
}
