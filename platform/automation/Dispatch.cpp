#include "platform/automation/Dispatch.h"

#include <algorithm>

#include "platform/text/Ansi.h"

namespace automation {

const Variant Args::kMissing = Variant::missing();

const Variant& Args::operator[](size_t i) const { return i < count() ? (*v_)[i] : kMissing; }

void Args::set(size_t i, Variant value) {
  if (i < count()) (*v_)[i] = std::move(value);
}

const Variant& Args::required(size_t i) const {
  if (!has(i)) throw Error(kErrArgNotOptional);
  return (*this)[i];
}

std::string foldName(std::string_view name) {
  std::u32string u = text::ToU32(name);
  for (auto& c : u) {
    if (c >= 'A' && c <= 'Z') c += 32;
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 32;
  }
  return text::FromU32(u);
}

TypeInfo::TypeInfo(std::string className, std::string progId, std::string clsid)
    : className_(std::move(className)), progId_(std::move(progId)), clsid_(std::move(clsid)) {}

TypeInfo& TypeInfo::add(Member m) {
  auto it = byId_.find(m.id);
  if (it != byId_.end()) {
    // A second entry for one id fills in what the first lacked (a separate put or putRef).
    Member& old = members_[it->second];
    if (m.get) old.get = std::move(m.get);
    if (m.put) old.put = std::move(m.put);
    if (m.putRef) old.putRef = std::move(m.putRef);
    return *this;
  }
  byName_[foldName(m.name)] = members_.size();
  byId_[m.id] = members_.size();
  members_.push_back(std::move(m));
  return *this;
}

TypeInfo& TypeInfo::addEvent(int number, std::string name, std::vector<std::string> params) {
  events_.push_back({number, std::move(name), std::move(params)});
  return *this;
}

const Member* TypeInfo::find(DispId id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &members_[it->second];
}

const Member* TypeInfo::find(std::string_view name) const {
  auto it = byName_.find(foldName(name));
  return it == byName_.end() ? nullptr : &members_[it->second];
}

const EventInfo* TypeInfo::findEvent(std::string_view name) const {
  auto f = foldName(name);
  for (const auto& e : events_)
    if (foldName(e.name) == f) return &e;
  return nullptr;
}

const EventInfo* TypeInfo::findEvent(int number) const {
  for (const auto& e : events_)
    if (e.number == number) return &e;
  return nullptr;
}

Dispatch::~Dispatch() = default;

namespace {

// Objects raising events on this thread: their sink lists are neither
// copied nor moved meanwhile. Sinks disconnected by a handler are marked
// (cookie 0) and those connected are held back in the object's Changes; both
// take effect when the object's outermost raise returns. A raise itself
// only pushes and pops its object (one for every pixel of a photo).
struct Changes {
  const Dispatch* source;
  std::vector<detail::EventSink> connected;
  bool disconnected = false;
};
struct EventState {
  std::vector<const Dispatch*> raising;
  std::vector<Changes> changes;
  // Objects whose method runs on this thread, each kept alive by its Held.
  std::vector<const Dispatch*> held;
};
// Reached once a call (every pixel of a photo). The thread's state is made
// on its first use; the pointer to it is a plain value in the process's
// static TLS block (the library is loaded with the programs, and the block
// keeps room for a few bytes when a library is opened later), so a reach is
// one load from the thread pointer: no call into the dynamic loader and no
// check of an initialisation guard.
__attribute__((tls_model("initial-exec"))) thread_local EventState* t_state = nullptr;

EventState& MakeEvents() {
  static thread_local EventState state;
  t_state = &state;
  return state;
}

EventState& Events() {
  if (EventState* s = t_state) return *s;
  return MakeEvents();
}

// Whether `list` holds d, looked for from its latest entry (a raise's own
// object or method is most likely the latest; the lists are short).
bool Holds(const std::vector<const Dispatch*>& list, const Dispatch* d) {
  for (size_t i = list.size(); i > 0; --i)
    if (list[i - 1] == d) return true;
  return false;
}

bool Raises(const EventState& t, const Dispatch* d) { return Holds(t.raising, d); }

Changes& ChangesOf(EventState& t, const Dispatch* d) {
  for (Changes& c : t.changes)
    if (c.source == d) return c;
  return t.changes.emplace_back(Changes{d, {}, false});
}

}  // namespace

// The sinks changed while d raised, once its outermost raise returns.
void Dispatch::applySinkChanges(void* state) {
  auto& t = *static_cast<EventState*>(state);
  auto it = std::find_if(t.changes.begin(), t.changes.end(), [&](const Changes& c) { return c.source == this; });
  if (it == t.changes.end()) return;
  Changes c = std::move(*it);
  t.changes.erase(it);
  if (c.disconnected) std::erase_if(sinks_, [](const detail::EventSink& s) { return s.cookie == 0; });
  for (auto& s : c.connected) sinks_.push_back(std::move(s));
  noteSinks();
}

void Dispatch::noteSinks() {
  allTyped_ = std::all_of(sinks_.begin(), sinks_.end(), [](const detail::EventSink& s) { return s.cookie == 0 || s.typed; });
  connected_ = static_cast<size_t>(
      std::count_if(sinks_.begin(), sinks_.end(), [](const detail::EventSink& s) { return s.cookie != 0; }));
}

namespace {

class Held {
 public:
  explicit Held(Dispatch& d) : keep_(d.weak_from_this().lock()) {
    if (keep_) Events().held.push_back(&d);
  }
  ~Held() {
    if (keep_) Events().held.pop_back();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  std::shared_ptr<Dispatch> keep_;
};

}  // namespace

Variant Dispatch::Invoke(DispId id, InvokeKind kind, std::vector<Variant>& args) {
  const Member* m = typeInfo().find(id);
  if (!m) throw Error(kErrNoSuchMember, typeInfo().className());
  switch (kind) {
    case InvokeKind::Method: {
      // Alive while the method runs: the events it raises need not each
      // keep it alive.
      const Held held(*this);
      if (!m->get) throw Error(kErrNoSuchMember, typeInfo().className());
      Args a(args);
      return m->get(*this, a);
    }
    case InvokeKind::PropertyGet: {
      if (!m->get) throw Error(m->isMethod ? kErrNoSuchMember : kErrWriteOnly, typeInfo().className());
      Args a(args);
      return m->get(*this, a);
    }
    case InvokeKind::PropertyPut:
    case InvokeKind::PropertyPutRef: {
      auto& setter = (kind == InvokeKind::PropertyPutRef && m->putRef) ? m->putRef : m->put;
      if (!setter || m->isMethod) throw Error(kErrReadOnly, typeInfo().className());
      if (args.empty()) throw Error(kErrArgNotOptional, typeInfo().className());
      // The new value comes last, after any indices.
      Variant value = args.back();
      std::vector<Variant> indices(args.begin(), args.end() - 1);
      Args a(indices);
      setter(*this, a, value);
      return {};
    }
  }
  return {};
}

DispId Dispatch::idOfName(std::string_view name) const {
  const Member* m = typeInfo().find(name);
  return m ? m->id : kDispIdUnknown;
}

namespace {
DispId RequireId(const Dispatch& d, std::string_view name) {
  DispId id = d.idOfName(name);
  if (id == kDispIdUnknown && !d.typeInfo().find(name))
    throw Error(kErrNoSuchMember, d.typeInfo().className(),
                standardDescription(kErrNoSuchMember) + ": " + std::string(name));
  return id;
}
}  // namespace

Variant Dispatch::get(std::string_view name, std::vector<Variant> indices) {
  return Invoke(RequireId(*this, name), InvokeKind::PropertyGet, indices);
}

void Dispatch::put(std::string_view name, Variant value, std::vector<Variant> indices) {
  indices.push_back(std::move(value));
  Invoke(RequireId(*this, name), InvokeKind::PropertyPut, indices);
}

void Dispatch::putRef(std::string_view name, Variant value) {
  std::vector<Variant> a{std::move(value)};
  Invoke(RequireId(*this, name), InvokeKind::PropertyPutRef, a);
}

Variant Dispatch::call(std::string_view name, std::vector<Variant> args) {
  return Invoke(RequireId(*this, name), InvokeKind::Method, args);
}

Variant Dispatch::callRef(std::string_view name, std::vector<Variant>& args) {
  return Invoke(RequireId(*this, name), InvokeKind::Method, args);
}

Variant Dispatch::getId(DispId id, std::vector<Variant> indices) {
  return Invoke(id, InvokeKind::PropertyGet, indices);
}

void Dispatch::putId(DispId id, Variant value, std::vector<Variant> indices) {
  indices.push_back(std::move(value));
  Invoke(id, InvokeKind::PropertyPut, indices);
}

Variant Dispatch::callId(DispId id, std::vector<Variant> args) { return Invoke(id, InvokeKind::Method, args); }

void MakeThreadEventState() { Events(); }

EventInterface::~EventInterface() = default;

int Dispatch::advise(EventHandler handler, std::shared_ptr<EventInterface> typed) {
  int cookie = nextCookie_++;
  if (typed && !takesEventInterface(*typed)) typed.reset();
  EventState& t = Events();
  detail::EventSink sink{cookie, std::move(handler), std::move(typed)};
  if (Raises(t, this)) {
    ChangesOf(t, this).connected.push_back(std::move(sink));
  } else {
    sinks_.push_back(std::move(sink));
    noteSinks();
  }
  return cookie;
}

void Dispatch::unadvise(int cookie) {
  if (cookie == 0) return;
  EventState& t = Events();
  Changes* raising = Raises(t, this) ? &ChangesOf(t, this) : nullptr;
  if (raising) std::erase_if(raising->connected, [&](const detail::EventSink& s) { return s.cookie == cookie; });
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->cookie == cookie) {
      if (raising) {
        it->cookie = 0;  // its handler may be running
        raising->disconnected = true;
      } else {
        sinks_.erase(it);
      }
      noteSinks();
      return;
    }
  }
}

// What every raise does around its sinks: the source kept alive (a handler
// may release it) unless a method of it runs and does, the object marked
// as raising on this thread, and the sinks changed meanwhile applied once
// its outermost raise returns. The sink list does not change length
// meanwhile, so the sinks are walked by index.
class Dispatch::Raising {
 public:
  [[gnu::always_inline]] explicit Raising(Dispatch& d) : d_(d), t_(Events()) {
    if (!Holds(t_.held, &d)) keep_ = d.weak_from_this().lock();
    outermost_ = !Raises(t_, &d);
    t_.raising.push_back(&d);
  }
  [[gnu::always_inline]] ~Raising() {
    t_.raising.pop_back();
    if (outermost_ && !t_.changes.empty()) d_.applySinkChanges(&t_);
  }
  Raising(const Raising&) = delete;
  Raising& operator=(const Raising&) = delete;

 private:
  Dispatch& d_;
  EventState& t_;
  std::shared_ptr<Dispatch> keep_;
  bool outermost_;
};

void Dispatch::raiseEventOn(int number, std::vector<Variant>& args) {
  const Raising raising(*this);
  for (size_t i = 0, n = sinks_.size(); i < n; ++i) {
    if (sinks_[i].cookie == 0) continue;
    EventHandler& handler = sinks_[i].handler;
    if (handler) handler(number, args);
  }
}

void Dispatch::raiseTyped(TypedCall call, void* context) {
  const Raising raising(*this);
  for (const detail::EventSink *s = sinks_.data(), *end = s + sinks_.size(); s != end; ++s)
    if (s->cookie != 0) call(*s->typed, context);
}

}  // namespace automation
