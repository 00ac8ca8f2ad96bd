// Icon (".ICO") and cursor (".CUR") files: a directory of images in several
// sizes and depths, each a DIB with an AND mask; cursors add a hot spot.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/pictures/Image.h"
#include "platform/pictures/Status.h"

namespace pictures {

struct IconImage {
  Image image;         // alpha 0 where the mask lets the background through
  uint16_t bitCount = 0;
  win32::POINT hotSpot;  // cursors only
};

struct IconSet {
  bool cursor = false;
  std::vector<IconImage> images;

  // The image to draw at cx by cy: an exact size (deepest first), else the
  // smallest larger one, else the largest. Null when there are no images.
  const IconImage* best(int32_t cx, int32_t cy) const;
};

// Standard size a picture of an icon reports and draws at by default.
inline constexpr int32_t kDefaultIconSize = 32;

bool LooksLikeIcon(std::span<const uint8_t> data);

Status DecodeIcon(std::span<const uint8_t> data, IconSet& out, const DecodeLimits& limits = {});

}  // namespace pictures
