/*
 * Wraps retained-mode objects in automation faces and unwraps them again. ToVariant looks the
 * object up in a registry keyed by its address and reuses the face while that face is alive, so
 * converting one object twice gives the same automation object. ObjectOf goes back through the
 * face to the object it holds. The registry holds faces only weakly, so it never keeps a face or
 * its object alive.
 */
#include "platform/rm/RmDispatch.h"

#include <algorithm>
#include <map>

namespace rm {

namespace {

// The live face of each object. An entry's object stays alive while its face
// does, so its address is not reused meanwhile; expired entries are pruned.
std::map<const Direct3DRMObject*, std::weak_ptr<RmObjectFace>>& Faces() {
  static std::map<const Direct3DRMObject*, std::weak_ptr<RmObjectFace>> faces;
  return faces;
}

}  // namespace

const automation::TypeInfo& RmObjectFace::typeInfo() const {
  using F = RmObjectFace;
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("Direct3DRMObject");
    automation::Members<F>(t)
        .prop(1, "Name", [](F& f, automation::Args&) { return automation::Variant(f.Object()->GetName()); })
        .prop(2, "AppData", [](F& f, automation::Args&) { return automation::Variant(f.Object()->GetAppData()); });
    return t;
  }();
  return info;
}

automation::Variant ToVariant(const std::shared_ptr<Direct3DRMObject>& object) {
  if (!object) return automation::Variant::nothing();
  auto& faces = Faces();
  // The threshold follows the live count after each sweep, so sweeps stay rare: 100 live faces
  // left after a sweep put the next one at 200, and it never drops below 64.
  static size_t pruneAt = 64;
  if (faces.size() >= pruneAt) {
    std::erase_if(faces, [](const auto& entry) { return entry.second.expired(); });
    pruneAt = std::max<size_t>(64, 2 * faces.size());
  }
  // operator[] inserts an empty entry for a new address, which fails to lock, so the same slot is
  // then filled with the new face.
  if (auto face = faces[object.get()].lock()) return automation::Variant(automation::ObjectRef(face));
  auto face = std::make_shared<RmObjectFace>(object);
  faces[object.get()] = face;
  return automation::Variant(automation::ObjectRef(face));
}

std::shared_ptr<Direct3DRMObject> ObjectOf(const automation::Variant& v) {
  const auto* ref = v.get<automation::ObjectRef>();
  if (!ref || !*ref) return nullptr;
  const auto face = std::dynamic_pointer_cast<RmObjectFace>(*ref);
  return face ? face->Object() : nullptr;
}

}  // namespace rm
