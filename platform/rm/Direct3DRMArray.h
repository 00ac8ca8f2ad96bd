// The arrays that frames, meshes and viewports hand out (visuals, children,
// lights, faces, frame paths): a snapshot taken at the call, indexed from 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rm/RmTypes.h"

namespace rm {

template <class T>
class Direct3DRMArray {
 public:
  Direct3DRMArray() = default;
  explicit Direct3DRMArray(std::vector<std::shared_ptr<T>> items) : items_(std::move(items)) {}

  uint32_t GetSize() const { return static_cast<uint32_t>(items_.size()); }
  HRESULT GetElement(uint32_t index, std::shared_ptr<T>& out) const {
    if (index >= items_.size()) return D3DRMERR_BADVALUE;
    out = items_[index];
    return D3DRM_OK;
  }
  const std::vector<std::shared_ptr<T>>& Items() const { return items_; }

 private:
  std::vector<std::shared_ptr<T>> items_;
};

class Direct3DRMVisual;
class Direct3DRMFrame;
class Direct3DRMLight;
class Direct3DRMFace;
using Direct3DRMVisualArray = Direct3DRMArray<Direct3DRMVisual>;
using Direct3DRMFrameArray = Direct3DRMArray<Direct3DRMFrame>;
using Direct3DRMLightArray = Direct3DRMArray<Direct3DRMLight>;
using Direct3DRMFaceArray = Direct3DRMArray<Direct3DRMFace>;

}  // namespace rm
