// Writing pictures of windows to files, for screenshots of real runs and
// end-to-end checks.
#pragma once

#include <string>

#include "platform/gdi/Surface.h"

namespace present {

// Writes the surface as an uncompressed 24-bit bottom-up BMP file. False when
// the file cannot be written.
bool SaveBmp(const gdi::Surface& surface, const std::string& path);

}  // namespace present
