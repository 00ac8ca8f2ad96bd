// Typed events of the framework's controls: handlers run in the order they
// were connected and may change arguments passed by reference. Every connect
// states how long its handler lives:
//  - connect(h) returns the Connection that ends it (kept by the caller);
//  - connect(owner, h) ends it with its owner (Connections): an object that
//    listens to another keeps one Connections member, declared last so it
//    ends first, and its handlers can never run on a destroyed listener;
//  - connectForSourceLife(h) lives as long as the event itself: for a handler
//    whose captures outlive the source (a listener's own events, those of the
//    children it owns).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace forms {

// One handler's link to its event; disconnecting it (or the event's end)
// stops the handler, even during a firing that already started.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, nullptr)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      disconnect_ = std::exchange(o.disconnect_, nullptr);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { disconnect(); }

  void disconnect() {
    if (auto d = std::exchange(disconnect_, nullptr)) d();
  }

 private:
  std::function<void()> disconnect_;
};

// The connections a listener made; all end when it is destroyed.
class Connections {
 public:
  void add(Connection c) { list_.push_back(std::move(c)); }
  void clear() { list_.clear(); }

 private:
  std::vector<Connection> list_;
};

template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;

  Event() = default;
  // A copy would carry handlers no Connection tracks.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { clear(); }

  // Connects a handler that ends with the returned connection.
  [[nodiscard]] Connection connect(Handler h) {
    const int id = add(std::move(h));
    std::weak_ptr<Slots> slots = slots_;
    return Connection([slots, id] {
      if (auto s = slots.lock()) remove(*s, id);
    });
  }
  // Connects a handler that ends with its owner.
  void connect(Connections& owner, Handler h) { owner.add(connect(std::move(h))); }
  // Connects a handler that lives as long as this event.
  void connectForSourceLife(Handler h) { add(std::move(h)); }

  void clear() {
    for (auto& s : slots_->list) s->live = false;
    slots_->list.clear();
  }
  bool connected() const { return !slots_->list.empty(); }

  // A handler may connect, disconnect or destroy the source: run a copy,
  // skipping handlers disconnected meanwhile.
  void operator()(A... a) const {
    auto copy = slots_->list;
    for (auto& s : copy)
      if (s->live && s->handler) s->handler(a...);
  }

 private:
  struct Slot {
    int id;
    Handler handler;
    bool live;
  };
  struct Slots {
    std::vector<std::shared_ptr<Slot>> list;
    int next = 1;
  };
  int add(Handler h) {
    slots_->list.push_back(std::make_shared<Slot>(Slot{slots_->next, std::move(h), true}));
    return slots_->next++;
  }
  static void remove(Slots& s, int id) {
    std::erase_if(s.list, [id](const auto& slot) {
      if (slot->id != id) return false;
      slot->live = false;
      return true;
    });
  }

  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace forms
