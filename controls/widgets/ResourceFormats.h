// Writers of the file formats the library's own pictures are kept in: packed
// device-independent bitmaps, placeable metafiles holding one stretched
// bitmap, and icon and cursor files. The pictures are made by code, so the
// library carries no binary blobs; the bytes are the same formats a picture
// file would hold and go through the same readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

namespace kevor::widgets {

// A picture of palette indices, top row first.
struct IndexedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> palette;   // 0x00RRGGBB
  std::vector<uint8_t> pixels;     // width * height indices
  std::vector<uint8_t> transparent;  // icons and cursors: 1 where the background shows

  IndexedImage(int32_t w, int32_t h, std::vector<uint32_t> pal)
      : width(w), height(h), palette(std::move(pal)), pixels(static_cast<size_t>(w) * h, 0),
        transparent(static_cast<size_t>(w) * h, 0) {}
  uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  void set(int x, int y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = index;
  }
};

// Info header, colour table and bits (bottom-up) at 1, 4 or 8 bits per pixel.
// `heightFactor` 2 writes the doubled height of icon images.
std::vector<uint8_t> PackedDib(const IndexedImage& image, int bitCount, int heightFactor = 1);

// A placeable metafile of width x height units at 96 per inch that stretches
// one bitmap over its whole bounding box.
std::vector<uint8_t> PlaceableMetafileWithDib(int16_t width, int16_t height, const std::vector<uint8_t>& packedDib);

// One image of an icon or cursor file, written at `bitCount` bits per pixel
// with its transparency as the AND mask.
struct IconEntry {
  const IndexedImage* image = nullptr;
  int bitCount = 8;
};
std::vector<uint8_t> IconFile(const std::vector<IconEntry>& entries);
std::vector<uint8_t> CursorFile(const IconEntry& entry, win32::POINT hotSpot);

}  // namespace kevor::widgets
