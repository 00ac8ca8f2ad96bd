// Windows bitmap files (".BMP"): the 14-byte file header in front of a DIB.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pictures/Image.h"
#include "platform/pictures/Status.h"

namespace pictures {

bool LooksLikeBmp(std::span<const uint8_t> data);

Status DecodeBmp(std::span<const uint8_t> file, Image& out, const DecodeLimits& limits = {});

// A 24-bit bottom-up file with an info header: the form pictures are saved
// in. Transparency is dropped.
std::vector<uint8_t> EncodeBmp24(const Image& image);

}  // namespace pictures
