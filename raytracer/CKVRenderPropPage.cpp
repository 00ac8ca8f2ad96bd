/*
 * Supplies the property page's type information and registers a factory for it under the page's
 * ProgID and CLSID during static initialisation; each call to the factory makes a new shared
 * CKVRenderPropPage.
 */
#include "raytracer/CKVRenderPropPage.h"

#include "platform/automation/ClassRegistry.h"

namespace kvrender {

const automation::TypeInfo& CKVRenderPropPage::typeInfo() const {
  static const automation::TypeInfo type("KVRenderPropPage", kRenderPropPageProgId, kRenderPropPageClsid);
  return type;
}

namespace {
const automation::AutoRegister g_register{kRenderPropPageProgId, kRenderPropPageClsid,
                                          [] { return std::make_shared<CKVRenderPropPage>(); }};
}  // namespace

}  // namespace kvrender
