// Loading pictures from files or bytes and saving them, as the control
// framework's LoadPicture and SavePicture do. The format is told by the
// content, not by the file name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/pictures/Picture.h"
#include "platform/pictures/Status.h"

namespace pictures {

// Files beyond this size are not read as pictures.
inline constexpr size_t kMaxPictureFile = size_t{256} << 20;

// An empty path gives the empty picture. On failure the result is null and
// `status` (when given) says why.
std::shared_ptr<Picture> LoadPicture(std::string_view path, Status* status = nullptr,
                                     const DecodeLimits& limits = {});
std::shared_ptr<Picture> LoadPictureFromBytes(std::span<const uint8_t> bytes, Status* status = nullptr,
                                              const DecodeLimits& limits = {});

// The pixels a raster picture (BMP, JPEG, GIF) holds once loaded as a bitmap:
// opaque, what SavePicture writes of it. Nothing for metafiles, icons and
// data that does not decode. Touches no drawing object, so any thread may call it.
std::optional<Image> LoadBitmapPixels(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

// Writes a bitmap picture as a 24-bit ".BMP" file (replacing the file as a
// whole). Other kinds of picture give NotABitmap.
Status SavePicture(const Picture& picture, std::string_view path);

}  // namespace pictures
