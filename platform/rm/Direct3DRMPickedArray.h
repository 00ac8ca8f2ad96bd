// The result of a pick: the visuals under a pixel, nearest first, each with
// the frames from the scene's root down to the frame that holds it.
#pragma once

#include <memory>
#include <vector>

#include "platform/rm/Direct3DRMArray.h"
#include "platform/rm/RmTypes.h"

namespace rm {

class Direct3DRMPickedArray {
 public:
  struct Entry {
    std::shared_ptr<Direct3DRMVisual> visual;
    std::shared_ptr<Direct3DRMFrameArray> frames;
    D3DRMPICKDESC desc;
    double distance = 0;  // along the pick ray, for ordering
  };

  explicit Direct3DRMPickedArray(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  uint32_t GetSize() const { return static_cast<uint32_t>(entries_.size()); }
  HRESULT GetPick(uint32_t index, std::shared_ptr<Direct3DRMVisual>& visual,
                  std::shared_ptr<Direct3DRMFrameArray>& frames, D3DRMPICKDESC& desc) const {
    if (index >= entries_.size()) return D3DRMERR_BADVALUE;
    visual = entries_[index].visual;
    frames = entries_[index].frames;
    desc = entries_[index].desc;
    return D3DRM_OK;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace rm
