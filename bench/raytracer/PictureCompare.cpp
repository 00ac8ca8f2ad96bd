#include "PictureCompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// A TGA picture of 24 bits, uncompressed, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
};

bool ReadTga(const std::string& path, Picture& p) {
  std::ifstream in(path, std::ios::binary);
  uint8_t h[18];
  if (!in.read(reinterpret_cast<char*>(h), 18) || h[2] != 2 || h[16] != 24) return false;
  p.width = h[12] | (h[13] << 8);
  p.height = h[14] | (h[15] << 8);
  in.ignore(h[0]);
  p.bgr.resize(size_t(p.width) * size_t(p.height) * 3);
  if (!in.read(reinterpret_cast<char*>(p.bgr.data()), std::streamsize(p.bgr.size()))) return false;
  if (!(h[17] & 0x20)) {  // bottom row first
    const size_t row = size_t(p.width) * 3;
    for (size_t y = 0; y < size_t(p.height) / 2; ++y)
      std::swap_ranges(p.bgr.begin() + long(y * row), p.bgr.begin() + long((y + 1) * row),
                       p.bgr.begin() + long((size_t(p.height) - 1 - y) * row));
  }
  return true;
}

}  // namespace

std::string ComparePictures(const std::string& ours, const std::string& peer) {
  Picture a, b;
  if (!ReadTga(ours, a)) return "ours unreadable";
  if (!ReadTga(peer, b)) return "peer's unreadable";
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  if (a.bgr.empty()) return "empty pictures";
  double sum = 0, signedSum = 0;
  size_t over8 = 0, over32 = 0;
  for (size_t i = 0; i < a.bgr.size(); i += 3) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int d = int(a.bgr[i + c]) - int(b.bgr[i + c]);
      sum += std::abs(d);
      signedSum += d;
      worst = std::max(worst, std::abs(d));
    }
    over8 += worst > 8;
    over32 += worst > 32;
  }
  const double channels = double(a.bgr.size()), pixels = channels / 3;
  char text[96];
  std::snprintf(text, sizeof text, "%.2f (%+.2f) / %.1f%% / %.1f%%", sum / channels, signedSum / channels,
                100.0 * double(over8) / pixels, 100.0 * double(over32) / pixels);
  return text;
}
