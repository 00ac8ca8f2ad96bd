/*
 * Builds a whole BMP file in memory and writes it in one call. A 14-byte file header and a 40-byte
 * info header (54 bytes in all) come first. The rows follow from the bottom up, with 3 bytes per
 * pixel and each row padded to a multiple of 4 bytes. Put16 and Put32 append values little-endian,
 * low byte first, as the format requires.
 */
#include "platform/present/Screenshot.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fs/Files.h"

namespace present {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

bool SaveBmp(const gdi::Surface& surface, const std::string& path) {
  const int w = surface.Width(), h = surface.Height();
  // Rows are rounded up to 4 bytes; a width of 5 gives 15 bytes, rounded to 16, so each row gets
  // one zero pad byte.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(h);
  std::vector<uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 3780);  // 96 dots per inch
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  std::vector<uint32_t> row(static_cast<size_t>(w));
  // A positive height in the header means the last row is stored first.
  for (int y = h - 1; y >= 0; --y) {
    surface.ReadRun(0, y, w, row.data());
    for (uint32_t px : row) {
      // The surface's low byte is taken as blue, and BMP stores blue, green, red in that order.
      out.push_back(static_cast<uint8_t>(px));        // blue
      out.push_back(static_cast<uint8_t>(px >> 8));   // green
      out.push_back(static_cast<uint8_t>(px >> 16));  // red
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad) out.push_back(0);
  }
  // Through the atomic write: never into a planted link, never half a file;
  // a device or pipe named (/dev/null) is written into, never replaced.
  return winfs::WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()),
                               winfs::Flush::None, winfs::SpecialTarget::WriteInto);
}

}  // namespace present
