// Draws the 3D view's landscape pictures, summer (1) and winter (2):
//   PANORAMA<n>.jpg  2048 x 512  sky with clouds over a ring of hills; the
//                    horizon lies at 57 % of the height (eye level inside the
//                    sky cylinder), the left and right edges meet
//   TOP<n>.jpg       256 x 256   sky seen straight up
//   DOWN1.jpg        512 x 512   meadow; DOWN2.jpg 256 x 256 snow
//   c++ -O2 MakeLandscapePictures.cpp -ljpeg -o /tmp/mkland && /tmp/mkland <out-folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../AssetPictures.h"

namespace {

// Not used by any code below.
constexpr double kPi = 3.14159265358979;

using assets::Byte;
using assets::Mix;
using assets::Rgb;

// Smooth value noise that wraps every `period` cells along x.
double Hash(int x, int y, int seed) {
  // Mixes the cell coordinates and the seed by multiplication and an xor-shift, then keeps the low
  // 16 bits scaled to 0..1, so the same (x, y, seed) always gives the same value.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
// Interpolates the four corner hashes of the cell holding (x, y); the smoothstep weight fx·fx·(3 −
// 2·fx) has zero slope at cell edges, for example fx = 0.5 gives sx = 0.5.
double Noise(double x, double y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  // Only x is wrapped, negatives included: xi = −1 with period 8 gives ((−1 % 8) + 8) % 8 = 7; y
  // never wraps.
  auto at = [&](int xi, int yi) { return Hash(((xi % period) + period) % period, yi, seed); };
  const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}
// Five octaves, each at double the frequency and half the amplitude, so the sum stays in
// 0..0.96875; the period doubles with x, so every octave still wraps at the same place.
double Fractal(double x, double y, int period, int seed) {
  double sum = 0, amp = 0.5;
  for (int o = 0; o < 5; ++o) {
    sum += amp * Noise(x, y, period, seed + o);
    x *= 2, y *= 2, period *= 2, amp *= 0.5;
  }
  return sum;
}

void WriteJpeg(const std::vector<Rgb>& px, int w, int h, const std::string& path) {
  assets::WriteJpeg(px, w, h, path, 80);
}

// The colours and cloud threshold of one season; the panorama, the sky top and the ground all draw
// from it.
struct Season {
  Rgb skyHigh, skyLow, cloud, hillNear, hillFar, ground, groundDark;
  double cloudCover;
};
const Season kSummer{{70, 120, 200}, {165, 200, 235}, {250, 250, 252}, {70, 120, 50}, {110, 140, 120}, {90, 140, 60}, {60, 105, 40}, 0.55};
const Season kWinter{{120, 135, 160}, {200, 208, 220}, {235, 238, 242}, {225, 230, 238}, {170, 180, 195}, {238, 240, 245}, {200, 205, 215}, 0.45};

// Sky colour from the height, with the noise value `cloud` turned into cloud cover.
Rgb SkyAt(const Season& s, double height, double cloud) {  // height 0 horizon .. 1 zenith
  Rgb c = Mix(s.skyLow, s.skyHigh, std::pow(height, 0.6));
  // Noise below cloudCover gives clear sky; in summer, noise 0.8 gives k = 0.25 / 0.45 ≈ 0.56, and
  // × 2.2 that is clipped to full cloud.
  const double k = std::fmax(0, cloud - s.cloudCover) / (1 - s.cloudCover);
  // Near the horizon the cloud weight is at most 0.3, so clouds fade into the sky there.
  return Mix(c, s.cloud, std::fmin(1, k * 2.2) * (0.3 + 0.7 * height));
}

void Panorama(const Season& s, int seed, const std::string& path) {
  // 292 / 512 ≈ 0.57, the horizon line named in the header.
  const int w = 2048, h = 512, horizon = 292;
  std::vector<Rgb> px(static_cast<size_t>(w) * h);
  for (int x = 0; x < w; ++x) {
    const double u = static_cast<double>(x) / w;
    // u·8 with period 8 spans exactly one period across the width, so column 0 and column w line
    // up and the picture's ends meet.
    const double far = horizon - 12 - 38 * Fractal(u * 8, 0.5, 8, seed + 10);
    // The far ridge sits 12 to 50 pixels above the horizon and the near one 4 pixels below to 22
    // above; where near lies above far, the far hills do not show.
    const double near = horizon + 4 - 26 * Fractal(u * 16, 3.5, 16, seed + 20);
    for (int y = 0; y < h; ++y) {
      Rgb c;
      if (y < far) {
        // 1 at the top row, falling toward 0 at the horizon.
        const double height = (horizon - y) / static_cast<double>(horizon);
        c = SkyAt(s, std::fmax(0, height), Fractal(u * 16, y / 48.0, 16, seed));
      } else if (y < near) {
        c = Mix(s.hillFar, s.skyLow, 0.25 * Fractal(u * 64, y / 8.0, 64, seed + 30));
      } else {
        // Darkens the near hills toward groundDark over the first 120 rows below their ridge.
        const double t = std::fmin(1, (y - near) / 120.0);
        c = Mix(s.hillNear, s.groundDark, t * 0.5 + 0.3 * Fractal(u * 128, y / 6.0, 128, seed + 40));
      }
      px[static_cast<size_t>(y) * w + x] = c;
    }
  }
  WriteJpeg(px, w, h, path);
}

// Height fixed at 1 gives the zenith colour and the full cloud weight; x / 32 over 256 pixels
// spans the period of 8, so the tile wraps along x.
void Top(const Season& s, int seed, const std::string& path) {
  const int n = 256;
  std::vector<Rgb> px(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) px[static_cast<size_t>(y) * n + x] = SkyAt(s, 1, Fractal(x / 32.0, y / 32.0, 8, seed));
  WriteJpeg(px, n, n, path);
}

void Ground(const Season& s, int n, int seed, const std::string& path) {
  std::vector<Rgb> px(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // x / 16 spans n / 16 cells, one period, so the ground wraps along x; the per-pixel hash
      // adds up to 0.25 of grain.
      const double t = Fractal(x / 16.0, y / 16.0, n / 16, seed);
      const double grain = Hash(x, y, seed + 7) * 0.25;
      px[static_cast<size_t>(y) * n + x] = Mix(s.ground, s.groundDark, std::fmin(1, t * 0.9 + grain));
    }
  WriteJpeg(px, n, n, path);
}

}  // namespace

// Each picture gets its own seed, so no two share a pattern.
int main(int argc, char** argv) {
  const std::string out = argc > 1 ? std::string(argv[1]) + "/" : std::string();
  Panorama(kSummer, 11, out + "PANORAMA1.jpg");
  Panorama(kWinter, 23, out + "PANORAMA2.jpg");
  Top(kSummer, 31, out + "TOP1.jpg");
  Top(kWinter, 37, out + "TOP2.jpg");
  Ground(kSummer, 512, 41, out + "DOWN1.jpg");
  Ground(kWinter, 256, 43, out + "DOWN2.jpg");
  return 0;
}
