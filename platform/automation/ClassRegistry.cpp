/*
 * Keeps one process-wide list of classes, matched without regard to case by progId or by clsid.
 * Registering a progId that is already present replaces its clsid and factory in place, and every
 * registration is passed to the observer if one is set. Lookups scan the list in order. create
 * returns null for an unknown class, an empty factory or a factory that throws, and CreateObject
 * turns that null into error 429.
 */
#include "platform/automation/ClassRegistry.h"

namespace automation {

ClassRegistry& ClassRegistry::instance() {
  // A function-local static is built on first use, so AutoRegister objects in other libraries can
  // register during their static initialisation whatever the initialisation order.
  static ClassRegistry r;
  return r;
}

const ClassEntry* ClassRegistry::find(std::string_view key) const {
  auto k = foldName(key);
  for (const auto& c : classes_)
    if (foldName(c.progId) == k || (!c.clsid.empty() && foldName(c.clsid) == k)) return &c;
  return nullptr;
}

void ClassRegistry::registerClass(std::string progId, std::string clsid, Factory factory) {
  auto k = foldName(progId);
  for (auto& c : classes_) {
    // Replacement matches by progId only; a clsid that another entry already uses is not checked.
    if (foldName(c.progId) == k) {
      c.clsid = std::move(clsid);
      c.factory = std::move(factory);
      if (observer_) observer_(c);
      return;
    }
  }
  classes_.push_back({std::move(progId), std::move(clsid), std::move(factory)});
  if (observer_) observer_(classes_.back());
}

void ClassRegistry::unregisterClass(std::string_view key) {
  auto k = foldName(key);
  // Removes every matching entry, whether it matches by progId or by clsid.
  std::erase_if(classes_, [&](const ClassEntry& c) {
    return foldName(c.progId) == k || (!c.clsid.empty() && foldName(c.clsid) == k);
  });
}

ObjectRef ClassRegistry::create(std::string_view key) const {
  const ClassEntry* c = find(key);
  if (!c || !c->factory) return nullptr;
  try {
    return c->factory();
  } catch (...) {
    return nullptr;
  }
}

bool ClassRegistry::has(std::string_view key) const { return find(key) != nullptr; }

std::vector<ClassEntry> ClassRegistry::entries() const { return classes_; }

ObjectRef CreateObject(std::string_view key) {
  auto obj = ClassRegistry::instance().create(key);
  if (!obj) throw Error(kErrCantCreate, std::string(key));
  return obj;
}

AutoRegister::AutoRegister(std::string progId, std::string clsid, Factory factory) {
  ClassRegistry::instance().registerClass(std::move(progId), std::move(clsid), std::move(factory));
}

}  // namespace automation
