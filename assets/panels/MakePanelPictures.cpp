// Draws the pictures of the tool panels: the ten transparency swatches
// TL01.jpg ... TL10.jpg (60 x 60, a checkerboard seen through a pane that
// grows clearer with the step) and the browser's two 60 x 60 folder
// pictures, Folder.bmp and FolderBack.bmp (24-bit).
//   c++ -O2 MakePanelPictures.cpp -ljpeg -o /tmp/mkpics && /tmp/mkpics <out-folder>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "../AssetPictures.h"

#include <string>
#include <vector>

namespace {

constexpr int N = 60;

using assets::Byte;
using assets::Mix;
using assets::Rgb;
using Canvas = std::vector<Rgb>;

void WriteJpeg(const Canvas& c, const std::string& path) { assets::WriteJpeg(c, N, N, path, 90); }

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
}

void WriteBmp(const Canvas& c, const std::string& path) {
  const uint32_t stride = N * 3 + (4 - N * 3 % 4) % 4;
  std::vector<uint8_t> b;
  b.push_back('B'), b.push_back('M');
  Put32(b, 54 + stride * N), Put32(b, 0), Put32(b, 54);
  Put32(b, 40), Put32(b, N), Put32(b, N), Put16(b, 1), Put16(b, 24);
  Put32(b, 0), Put32(b, stride * N), Put32(b, 3780), Put32(b, 3780), Put32(b, 0), Put32(b, 0);
  for (int y = N - 1; y >= 0; --y) {
    for (int x = 0; x < N; ++x) {
      const Rgb& p = c[y * N + x];
      b.push_back(Byte(p.b)), b.push_back(Byte(p.g)), b.push_back(Byte(p.r));
    }
    for (uint32_t k = N * 3; k < stride; ++k) b.push_back(0);
  }
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
}

// Step 1 is nearly opaque, step 10 nearly clear; the list's dark background
// stays as a 5-pixel margin like around the colour swatches.
Canvas Transparency(int step) {
  const Rgb margin{64, 64, 64}, light{255, 255, 255}, dark{150, 150, 150}, pane{70, 110, 200};
  const double opacity = 1.0 - step / 11.0;
  Canvas c(N * N, margin);
  for (int y = 5; y < 55; ++y)
    for (int x = 5; x < 55; ++x) {
      const Rgb board = ((x - 5) / 10 + (y - 5) / 10) % 2 ? dark : light;
      c[y * N + x] = Mix(board, pane, opacity);
    }
  return c;
}

bool InRect(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

Canvas Folder(bool back) {
  const Rgb white{255, 255, 255}, body{250, 210, 60}, tab{235, 185, 40}, edge{170, 120, 20},
      arrow{30, 90, 30};
  Canvas c(N * N, white);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      Rgb& p = c[y * N + x];
      if (InRect(x, y, 6, 12, 26, 18)) p = tab;
      if (InRect(x, y, 4, 17, 56, 50)) p = body;
      const bool border = (InRect(x, y, 4, 17, 56, 50) && !InRect(x, y, 5, 18, 55, 49)) ||
                          (InRect(x, y, 6, 12, 26, 18) && !InRect(x, y, 7, 13, 25, 18));
      if (border) p = edge;
    }
  if (back) {
    // A bent arrow: up the right side, left along the top, head pointing left.
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        Rgb& p = c[y * N + x];
        if (InRect(x, y, 38, 26, 42, 44) || InRect(x, y, 22, 26, 42, 30)) p = arrow;
        const int dx = x - 14, dy = y - 28;
        if (dx >= 0 && dx <= 8 && std::abs(dy) <= dx) p = arrow;
      }
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? std::string(argv[1]) + "/" : "";
  for (int n = 1; n <= 10; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "TL%02d.jpg", n);
    WriteJpeg(Transparency(n), out + name);
  }
  WriteBmp(Folder(false), out + "Folder.bmp");
  WriteBmp(Folder(true), out + "FolderBack.bmp");
  return 0;
}
