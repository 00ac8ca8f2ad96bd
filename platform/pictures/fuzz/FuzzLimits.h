// Caps for the fuzz targets: small enough that a run stays fast, large
// enough that every code path of the readers is reachable.
#pragma once

#include "platform/pictures/Image.h"

namespace pictures {
inline constexpr DecodeLimits kFuzzLimits{.maxDimension = 2048, .maxPixels = 1 << 20};
}
