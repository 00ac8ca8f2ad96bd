// Retained-mode objects as automation values: frames, mesh builders,
// materials, textures and the rest travel through dispatch arguments in one
// automation object that holds a counted reference to the retained-mode
// object. One object gets one face for as long as that face lives, so
// identity comparisons of automation values hold.
#pragma once

#include <memory>

#include "platform/automation/Dispatch.h"
#include "platform/rm/Direct3DRMObject.h"

namespace rm {

class RmObjectFace final : public automation::Dispatch {
 public:
  explicit RmObjectFace(std::shared_ptr<Direct3DRMObject> object) : object_(std::move(object)) {}
  const std::shared_ptr<Direct3DRMObject>& Object() const { return object_; }
  // Name (read) and AppData (read), for hosts that only look.
  const automation::TypeInfo& typeInfo() const override;

 private:
  std::shared_ptr<Direct3DRMObject> object_;
};

// The object as an automation value; a null object gives "nothing".
automation::Variant ToVariant(const std::shared_ptr<Direct3DRMObject>& object);

// The retained-mode object inside a value, when it is of kind T; null for
// empty, missing, "nothing", other objects and other kinds.
std::shared_ptr<Direct3DRMObject> ObjectOf(const automation::Variant& v);
template <class T>
std::shared_ptr<T> FromVariant(const automation::Variant& v) {
  return std::dynamic_pointer_cast<T>(ObjectOf(v));
}

}  // namespace rm
