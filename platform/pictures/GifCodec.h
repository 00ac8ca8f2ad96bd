// GIF pictures through giflib: the first image of the file on its logical
// screen, with the transparent colour of its graphic control extension.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pictures/Image.h"
#include "platform/pictures/Status.h"

namespace pictures {

bool LooksLikeGif(std::span<const uint8_t> data);

Status DecodeGif(std::span<const uint8_t> data, Image& out, const DecodeLimits& limits = {});

}  // namespace pictures
