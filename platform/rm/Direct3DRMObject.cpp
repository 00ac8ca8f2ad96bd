/*
 * Stores an object's name and application value, and lets a visual view itself as a mesh builder.
 */
#include "platform/rm/Direct3DRMObject.h"

#include "platform/rm/Direct3DRMMeshBuilder.h"

namespace rm {

HRESULT Direct3DRMObject::SetAppData(int32_t data) {
  appData_ = data;
  return D3DRM_OK;
}

HRESULT Direct3DRMObject::SetName(std::string_view name) {
  name_.assign(name);
  return D3DRM_OK;
}

HRESULT Direct3DRMObject::GetName(std::string& out) const {
  out = name_;
  return D3DRM_OK;
}

HRESULT Direct3DRMVisual::QueryMeshBuilder(std::shared_ptr<Direct3DRMMeshBuilder>& out) {
  // Any other visual casts to empty, which clears out; this needs shared_ptr ownership.
  out = std::dynamic_pointer_cast<Direct3DRMMeshBuilder>(shared_from_this());
  return out ? D3DRM_OK : E_NOINTERFACE;
}

}  // namespace rm
