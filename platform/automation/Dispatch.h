// Late binding: objects reached by dispatch identifier or by member name,
// with optional and by-reference arguments and numbered events.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Error.h"
#include "platform/automation/Variant.h"

namespace automation {

using DispId = int32_t;

inline constexpr DispId kDispIdValue = 0;
inline constexpr DispId kDispIdUnknown = -1;
inline constexpr DispId kDispIdFont = -512;
inline constexpr DispId kDispIdEnabled = -514;
inline constexpr DispId kDispIdBackColor = -501;
inline constexpr DispId kDispIdForeColor = -513;
inline constexpr DispId kDispIdBorderStyle = -504;
inline constexpr DispId kDispIdHwnd = -515;
inline constexpr DispId kDispIdRefresh = -550;
inline constexpr DispId kDispIdAbout = -552;

enum class InvokeKind : uint8_t { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// The arguments of one call in declaration order. A callee may write into an
// argument that is passed by reference; the caller reads it back afterwards.
// Arguments that the caller left out read as the missing marker.
class Args {
 public:
  Args() = default;
  explicit Args(std::vector<Variant>& v) : v_(&v) {}

  size_t count() const { return v_ ? v_->size() : 0; }
  // Argument i (from 0); the missing marker beyond the end.
  const Variant& operator[](size_t i) const;
  bool has(size_t i) const { return i < count() && !(*v_)[i].isMissing(); }
  bool isMissing(size_t i) const { return !has(i); }

  // Writes back a by-reference argument; ignored when the caller passed fewer arguments.
  void set(size_t i, Variant value);

  // Typed reads with a default for a missing argument; required() raises error 449.
  int32_t i4(size_t i, int32_t def = 0) const { return has(i) ? (*this)[i].toI4() : def; }
  int16_t i2(size_t i, int16_t def = 0) const { return has(i) ? (*this)[i].toI2() : def; }
  double r8(size_t i, double def = 0) const { return has(i) ? (*this)[i].toR8() : def; }
  float r4(size_t i, float def = 0) const { return has(i) ? (*this)[i].toR4() : def; }
  bool boolean(size_t i, bool def = false) const { return has(i) ? (*this)[i].toBool() : def; }
  std::string str(size_t i, std::string def = {}) const { return has(i) ? (*this)[i].toString() : def; }
  const Variant& required(size_t i) const;

 private:
  std::vector<Variant>* v_ = nullptr;
  static const Variant kMissing;
};

class Dispatch;

// One member of a class's table. Handlers receive the object they were invoked
// on. Indexed properties receive their indices as the leading arguments; a put
// receives the new value separately.
struct Member {
  DispId id = 0;
  std::string name;
  bool isMethod = false;
  std::function<Variant(Dispatch&, Args&)> get;              // property read or method call
  std::function<void(Dispatch&, Args&, const Variant&)> put;  // property write (let)
  std::function<void(Dispatch&, Args&, const Variant&)> putRef;  // property write (set)
};

struct EventInfo {
  int number = 0;  // from 1 in declaration order
  std::string name;
  std::vector<std::string> params;
};

// Metadata of a class: its identity, members and events. One per class,
// built once and shared by all its instances.
class TypeInfo {
 public:
  TypeInfo(std::string className, std::string progId = {}, std::string clsid = {});

  const std::string& className() const { return className_; }
  const std::string& progId() const { return progId_; }
  const std::string& clsid() const { return clsid_; }

  TypeInfo& add(Member m);
  TypeInfo& addEvent(int number, std::string name, std::vector<std::string> params = {});

  const Member* find(DispId id) const;
  // Lookup without regard to case; names may hold U+00A0.
  const Member* find(std::string_view name) const;
  const EventInfo* findEvent(std::string_view name) const;
  const EventInfo* findEvent(int number) const;
  const std::vector<Member>& members() const { return members_; }
  const std::vector<EventInfo>& events() const { return events_; }

 private:
  std::string className_, progId_, clsid_;
  std::vector<Member> members_;
  std::vector<EventInfo> events_;
  std::map<DispId, size_t> byId_;
  std::map<std::string, size_t> byName_;  // folded names
};

// Builder that keeps a class's table readable: one line per member.
template <class T>
class Members {
 public:
  explicit Members(TypeInfo& t) : t_(t) {}

  // Read-write (or read-only when `set` is empty) property.
  Members& prop(DispId id, std::string name, std::function<Variant(T&, Args&)> get,
                std::function<void(T&, Args&, const Variant&)> set = nullptr) {
    Member m;
    m.id = id;
    m.name = std::move(name);
    if (get) m.get = [get](Dispatch& d, Args& a) { return get(static_cast<T&>(d), a); };
    if (set) m.put = [set](Dispatch& d, Args& a, const Variant& v) { set(static_cast<T&>(d), a, v); };
    t_.add(std::move(m));
    return *this;
  }
  // Property assigned by reference (objects such as pictures and fonts); the
  // same setter serves both let and set.
  Members& propRef(DispId id, std::string name, std::function<Variant(T&, Args&)> get,
                   std::function<void(T&, Args&, const Variant&)> set) {
    Member m;
    m.id = id;
    m.name = std::move(name);
    if (get) m.get = [get](Dispatch& d, Args& a) { return get(static_cast<T&>(d), a); };
    if (set) {
      m.putRef = [set](Dispatch& d, Args& a, const Variant& v) { set(static_cast<T&>(d), a, v); };
      m.put = m.putRef;
    }
    t_.add(std::move(m));
    return *this;
  }
  Members& method(DispId id, std::string name, std::function<Variant(T&, Args&)> call) {
    Member m;
    m.id = id;
    m.name = std::move(name);
    m.isMethod = true;
    m.get = [call](Dispatch& d, Args& a) { return call(static_cast<T&>(d), a); };
    t_.add(std::move(m));
    return *this;
  }
  Members& event(int number, std::string name, std::vector<std::string> params = {}) {
    t_.addEvent(number, std::move(name), std::move(params));
    return *this;
  }

 private:
  TypeInfo& t_;
};

// Receives the events of one source object: number from 1, arguments that the
// handler may change (by reference) and the source reads back.
using EventHandler = std::function<void(int number, std::vector<Variant>& args)>;

// The base of a typed event interface (virtual methods with typed
// arguments) that a sink may offer beside its handler, as a connection
// point may deliver a vtable event interface instead of the dispatch one.
// A source that knows the interface calls it directly; it behaves as the
// sink's handler does for the same event.
class EventInterface {
 public:
  virtual ~EventInterface();
};

namespace detail {
struct EventSink {
  int cookie;  // 0: disconnected during a raise
  EventHandler handler;
  std::shared_ptr<EventInterface> typed;  // null unless the source takes it
};
}  // namespace detail

// An automation object: table-driven Invoke and event connections.
class Dispatch : public std::enable_shared_from_this<Dispatch> {
 public:
  virtual ~Dispatch();
  Dispatch() = default;
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;

  virtual const TypeInfo& typeInfo() const = 0;

  // Calls a member. Raises automation::Error for an unknown member (438), a
  // wrong kind of access, or whatever the member raises.
  virtual Variant Invoke(DispId id, InvokeKind kind, std::vector<Variant>& args);

  DispId idOfName(std::string_view name) const;  // kDispIdUnknown when absent

  // Host-side conveniences (by name, without regard to case).
  Variant get(std::string_view name, std::vector<Variant> indices = {});
  void put(std::string_view name, Variant value, std::vector<Variant> indices = {});
  void putRef(std::string_view name, Variant value);
  Variant call(std::string_view name, std::vector<Variant> args = {});
  // By name with by-reference arguments read back by the caller.
  Variant callRef(std::string_view name, std::vector<Variant>& args);
  // By dispatch identifier.
  Variant getId(DispId id, std::vector<Variant> indices = {});
  void putId(DispId id, Variant value, std::vector<Variant> indices = {});
  Variant callId(DispId id, std::vector<Variant> args = {});

  // Event connections: several sinks may listen; each gets every event.
  // `typed`, when the source takes it (takesEventInterface), may deliver
  // some of the events in the handler's place.
  int advise(EventHandler handler, std::shared_ptr<EventInterface> typed = nullptr);
  void unadvise(int cookie);
  bool hasEventSinks() const { return !sinks_.empty(); }

 protected:
  // Raises event `number` to every sink; returns the arguments as the sinks left them.
  std::vector<Variant> raiseEvent(int number, std::vector<Variant> args = {}) {
    raiseEventOn(number, args);
    return args;
  }
  // The same on the caller's list, which the sinks see and may change (an
  // event raised for every pixel keeps one list).
  void raiseEventOn(int number, std::vector<Variant>& args);

  // Whether a sink's typed interface is one this source calls.
  virtual bool takesEventInterface(const EventInterface&) const { return false; }
  // Calls `call(sink, context)` for every connected sink's typed interface
  // (one takesEventInterface took), in connection order and with
  // raiseEventOn's bookkeeping (the sinks changed meanwhile, the source
  // kept alive); false, calling none, while a sink offers none: the source
  // then raises the dispatch event to all.
  using TypedCall = void (*)(EventInterface& sink, void* context);
  bool raiseOnInterfaces(TypedCall call, void* context) {
    if (!allTyped_) return false;
    raiseTyped(call, context);
    return true;
  }
  // Whether exactly one sink is connected and it offers a typed interface
  // this source takes: one call of it may then carry what several events
  // to several sinks could not.
  bool oneTypedSink() const { return allTyped_ && connected_ == 1; }

 private:
  class Raising;
  void raiseTyped(TypedCall call, void* context);
  void applySinkChanges(void* state);
  void noteSinks();

  std::vector<detail::EventSink> sinks_;
  int nextCookie_ = 1;
  bool allTyped_ = true;  // every connected sink offers a typed interface this source takes
  size_t connected_ = 0;  // sinks not disconnected
};

// Case-folding used for member names and property-bag keys: ASCII and the
// Latin-1 letters of UTF-8 folded to lower case.
std::string foldName(std::string_view name);

// Makes the calling thread's event state now. Its first use registers its
// destructor under the dynamic loader's lock; a thread that may connect or
// raise events while another thread loads a large library (the program's
// main thread while the 3D driver loads) calls this before that load begins.
void MakeThreadEventState();

}  // namespace automation
