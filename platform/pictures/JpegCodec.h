// JPEG pictures (baseline and progressive; grey, YCbCr and CMYK) through libjpeg.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pictures/Image.h"
#include "platform/pictures/Status.h"

namespace pictures {

bool LooksLikeJpeg(std::span<const uint8_t> data);

Status DecodeJpeg(std::span<const uint8_t> data, Image& out, const DecodeLimits& limits = {});

}  // namespace pictures
