/*
 * Reads our picture and the peer's as 24-bit TGA and compares them channel by channel. Pictures
 * that cannot be read, differ in size or are empty get only a reason and never match. Otherwise
 * mean and signed differences and the shares of pixels off by more than 8 or 32 are formatted in
 * the legend's order. The match depends only on the share of pixels off in colour. SamePictures
 * instead demands identical pixels.
 */
#include "PictureCompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "raytracer/TexturePicture.h"

namespace {

// A picture as the ray tracer reads its own TGA output: red, green, blue,
// rows from the top.
bool ReadTga(const std::string& path, kvrender::TextureImage& p) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const kvrender::PictureHeader h = kvrender::ReadTgaHeader(bytes);
  // Anything other than 24 bits per pixel is refused before the pixels are read.
  return h.width >= 0 && h.bitsPerPixel == 24 && kvrender::ReadTgaImage(bytes, h, p);
}

}  // namespace

PictureDifference ComparePictures(const std::string& ours, const std::string& peer) {
  kvrender::TextureImage a, b;
  if (!ReadTga(ours, a)) return {"ours unreadable"};
  if (!ReadTga(peer, b)) return {"peer's unreadable"};
  if (a.width != b.width || a.height != b.height) return {"sizes differ"};
  if (a.pixels.empty()) return {"empty pictures"};
  double sum = 0, signedSum = 0;
  size_t over8 = 0, over32 = 0, colourOff = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 3) {
    int worst = 0, d[3];
    for (size_t c = 0; c < 3; ++c) {
      d[c] = int(a.pixels[i + c]) - int(b.pixels[i + c]);
      sum += std::abs(d[c]);
      signedSum += d[c];
      worst = std::max(worst, std::abs(d[c]));
    }
    over8 += worst > 8;
    over32 += worst > 32;
    // The difference less its grey part, three times over (whole numbers).
    const int grey = d[0] + d[1] + d[2];
    int colour = 0;
    for (int c : d) colour = std::max(colour, std::abs(3 * c - grey));
    colourOff += colour > 3 * kColourOffLevel;
  }
  const double channels = double(a.pixels.size()), pixels = channels / 3;
  const double colourShare = double(colourOff) / pixels;
  char text[128];
  std::snprintf(text, sizeof text, "%.2f (%+.2f) / %.1f%% / %.1f%% / %.2f%%", sum / channels, signedSum / channels,
                100.0 * double(over8) / pixels, 100.0 * double(over32) / pixels, 100.0 * colourShare);
  // With kColourOffShare at 0.01, a pass allows at most 1% of pixels off in colour.
  return {text, colourShare <= kColourOffShare};
}

bool SamePictures(const std::string& a, const std::string& b) {
  kvrender::TextureImage x, y;
  return ReadTga(a, x) && ReadTga(b, y) && x.width == y.width && x.height == y.height && x.pixels == y.pixels;
}
