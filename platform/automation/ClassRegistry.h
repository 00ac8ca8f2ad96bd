// Creation of automation objects by programmatic identifier or class id.
// Libraries register their classes when they load.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace automation {

using Factory = std::function<ObjectRef()>;

struct ClassEntry {
  std::string progId;
  std::string clsid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", may be empty
  Factory factory;
};

class ClassRegistry {
 public:
  static ClassRegistry& instance();

  // Registers (or replaces) a class. Matching is without regard to case.
  void registerClass(std::string progId, std::string clsid, Factory factory);
  void unregisterClass(std::string_view progIdOrClsid);

  // Null when the class is unknown or its factory fails.
  ObjectRef create(std::string_view progIdOrClsid) const;
  bool has(std::string_view progIdOrClsid) const;
  std::vector<ClassEntry> entries() const;

  // Told of every class registered while it is set (self-registration
  // learns this way which classes a library brings); null stops it.
  using Observer = std::function<void(const ClassEntry&)>;
  void setObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  const ClassEntry* find(std::string_view key) const;
  std::vector<ClassEntry> classes_;
  Observer observer_;
};

// CreateObject: like ClassRegistry::create, but raises error 429 when the
// class cannot be created.
ObjectRef CreateObject(std::string_view progIdOrClsid);

// Registers a class at library load: `static automation::AutoRegister r{...};`
struct AutoRegister {
  AutoRegister(std::string progId, std::string clsid, Factory factory);
};

}  // namespace automation
