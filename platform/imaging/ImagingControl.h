// A host's imaging control, as small as the download control's hosts need:
// a picture that can be set whole (SetPicture) or fed in pieces between
// StartFeedLoad and StopFeedLoad, and BITMAP, the handle of its bitmap
// (setting 0 clears the picture). Fed bytes are decoded when the feed stops.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/pictures/Picture.h"

namespace imaging {

class ImagingControl final : public automation::Dispatch {
 public:
  static constexpr const char* kProgId = "KV_IMAGING.ImagingControl";

  // 0 when it shows no bitmap.
  uint32_t BITMAP() const;
  // 0 clears the picture; any other value is refused (error 5).
  void SetBITMAP(int32_t handle);
  // The three flags of a feed (kept for the host to read back).
  void StartFeedLoad(int16_t a, int16_t b, int16_t c);
  // Bytes of a running feed; ignored without one.
  void FeedLoad(const std::vector<uint8_t>& bytes);
  // Ends the feed and shows what the fed bytes decode to (nothing when they
  // do not decode).
  void StopFeedLoad();
  void SetPicture(std::shared_ptr<pictures::Picture> picture);

  const std::shared_ptr<pictures::Picture>& Picture() const { return picture_; }
  int StopCount() const { return stops_; }

  const automation::TypeInfo& typeInfo() const override;

 private:
  std::shared_ptr<pictures::Picture> picture_;
  std::vector<uint8_t> fed_;
  bool feeding_ = false;
  int stops_ = 0;
};

}  // namespace imaging
