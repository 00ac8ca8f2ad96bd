// The library's in-process server entry points. Classes register themselves
// when the library loads; these let an installer register and remove them
// explicitly, as the platform's setup code expects.
#include "platform/automation/ClassRegistry.h"
#include "raytracer/CKVRenderCtrl.h"
#include "raytracer/CKVRenderPropPage.h"

namespace {
constexpr long kOk = 0;
constexpr long kFalse = 1;
}  // namespace

extern "C" long DllRegisterServer() {
  auto& registry = automation::ClassRegistry::instance();
  registry.registerClass(kvrender::kRenderCtrlProgId, kvrender::kRenderCtrlClsid,
                         [] { return std::make_shared<kvrender::CKVRenderCtrl>(); });
  registry.registerClass(kvrender::kRenderPropPageProgId, kvrender::kRenderPropPageClsid,
                         [] { return std::make_shared<kvrender::CKVRenderPropPage>(); });
  return kOk;
}

extern "C" long DllUnregisterServer() {
  auto& registry = automation::ClassRegistry::instance();
  registry.unregisterClass(kvrender::kRenderCtrlProgId);
  registry.unregisterClass(kvrender::kRenderPropPageProgId);
  return kOk;
}

// Objects are shared references that keep the library's code alive through
// their hosts; the library is never unloaded while the process runs.
extern "C" long DllCanUnloadNow() { return kFalse; }

// The class object of a class identifier: a factory, or null when unknown.
extern "C" long DllGetClassObject(const char* clsid, automation::Factory* out) {
  if (!clsid || !out) return kFalse;
  std::string id = clsid;
  if (id == kvrender::kRenderCtrlClsid) *out = [] { return std::make_shared<kvrender::CKVRenderCtrl>(); };
  else if (id == kvrender::kRenderPropPageClsid) *out = [] { return std::make_shared<kvrender::CKVRenderPropPage>(); };
  else return kFalse;
  return kOk;
}
