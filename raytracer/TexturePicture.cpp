/*
 * Turns BMP and TGA bytes into TextureImage records and reads colours back from them.
 * LoadTexturePicture reads a plain file, retrying once with '\' turned into '/'.
 * LoadTexturePictureBytes picks the header reader by kind, decodes the rows into a top-row-first
 * buffer of three RGB bytes per pixel, and appends the image to the scene's list. LookupImage then
 * maps a point to a pixel position by planar, spherical or cylindrical mapping, wraps that
 * position into the picture, and returns either the pixel at its floor or a bilinear blend of four
 * pixels.
 */
#include "raytracer/TexturePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace kvrender {

namespace {

// Pictures larger than this are refused rather than read into memory.
constexpr uint64_t kMaxPictureFile = 256ull << 20;

// Little-endian reads, as both formats store their fields; the header readers check the size
// first, so every offset they pass lies inside the span.
uint16_t U16(std::span<const uint8_t> f, size_t at) {
  return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}
int32_t I32(std::span<const uint8_t> f, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(f[at]) | (static_cast<uint32_t>(f[at + 1]) << 8) |
                              (static_cast<uint32_t>(f[at + 2]) << 16) | (static_cast<uint32_t>(f[at + 3]) << 24));
}

// Bytes in one stored BMP row, padded to a multiple of four: 24 bits and w = 5 give (15 + 3) / 4 *
// 4 = 16. Any other depth gives 0, which ReadBmpImage refuses.
uint64_t BmpRowLength(int bits, uint64_t w) {
  switch (bits) {
    case 1: return (w + 31) / 32 * 4;
    case 4: return (w + 7) / 8 * 4;
    case 8: return (w + 3) / 4 * 4;
    case 16: return (2 * w + 3) / 4 * 4;
    case 24: return (3 * w + 3) / 4 * 4;
    case 32: return 4 * w;
    default: return 0;
  }
}

bool ReadFileBytes(const std::string& name, std::vector<uint8_t>& out) {
  // Only plain files: a device or a pipe named by a scene could block or
  // never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> guard(f, std::fclose);
  uint8_t chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Stops before growing past kMaxPictureFile, so a file one byte too large fails instead of
    // being cut short.
    if (out.size() + n > kMaxPictureFile) return false;
    out.insert(out.end(), chunk, chunk + n);
  }
  return true;
}

Vector3D Pixel(const TextureImage& img, int x, int y) {
  size_t at = (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 3;
  // Each byte times 0.003921568 gives 0 for 0 and just under 1 for 255.
  return {img.pixels[at] * 0.003921568, img.pixels[at + 1] * 0.003921568, img.pixels[at + 2] * 0.003921568};
}

// Floor of a pixel position as a whole number; false when it is too far out
// to be one.
bool PixelIndex(double f, long long& out) {
  // The negated test also refuses NaN; 4e18 stays below the largest long long, so the cast after
  // floor is defined.
  if (!(std::fabs(f) < 4e18)) return false;
  out = static_cast<long long>(std::floor(f));
  return true;
}

int Wrap(long long i, int n) {
  // % keeps the sign of i, so negatives are shifted up: i = -1, n = 4 gives -1 + 4 = 3.
  long long m = i % n;
  return static_cast<int>(m < 0 ? m + n : m);
}

}  // namespace

PictureHeader ReadBmpHeader(std::span<const uint8_t> f) {
  PictureHeader h;
  // 54 bytes covers the file header and the info fields read below; every refusal leaves width and
  // height at -1.
  if (f.size() < 54) return h;
  int32_t width = I32(f, 18), height = I32(f, 22);
  int bits = U16(f, 28);
  if (I32(f, 30) != 0) return h;  // compressed
  if (bits == 1 || bits == 4 || bits == 8) {
    // A count of 0 means a full table of 256. Entries are stored blue, green, red, spare, hence
    // the swap; entries past the file's end stay zero.
    uint32_t used = static_cast<uint32_t>(I32(f, 46));
    uint64_t entries = used == 0 ? 256 : used;
    size_t at = 54;
    for (uint64_t i = 0; i < entries && i < 256 && at + 4 <= f.size(); ++i, at += 4) {
      h.palette[i][0] = f[at + 2];
      h.palette[i][1] = f[at + 1];
      h.palette[i][2] = f[at];
    }
  } else if (bits != 16 && bits != 24 && bits != 32) {
    return h;  // depths that cannot be decoded
  }
  h.bitsPerPixel = bits;
  h.dataOffset = static_cast<uint32_t>(I32(f, 10));
  h.width = width;
  h.height = height;
  return h;
}

PictureHeader ReadTgaHeader(std::span<const uint8_t> f) {
  PictureHeader h;
  if (f.size() < 18) return h;
  // Only 24-bit pixels are accepted, and the rows are taken to begin right after the 18-byte
  // header.
  if (f[16] != 24) return h;
  h.width = U16(f, 12);
  h.height = U16(f, 14);
  h.bitsPerPixel = 24;
  // Bit 0x20 of the descriptor byte marks the top row as stored first.
  h.topDown = (f[17] & 0x20) != 0;
  h.dataOffset = 18;
  return h;
}

bool ReadBmpImage(std::span<const uint8_t> f, const PictureHeader& h, TextureImage& img) {
  // A negative BMP height stops here, as does any refused header.
  if (h.width <= 0 || h.height <= 0) return false;
  uint64_t w = static_cast<uint64_t>(h.width), ht = static_cast<uint64_t>(h.height);
  uint64_t row = BmpRowLength(h.bitsPerPixel, w);
  // Every row must lie inside the file after dataOffset; the offset is tested first so that the
  // subtraction cannot wrap.
  if (row == 0 || h.dataOffset > f.size() || row * ht > f.size() - h.dataOffset) return false;
  img.width = h.width;
  img.height = h.height;
  img.pixels.assign(w * ht * 3, 0);
  for (uint64_t fileRow = 0; fileRow < ht; ++fileRow) {
    const uint8_t* src = f.data() + h.dataOffset + fileRow * row;
    // BMP rows are stored bottom row first, so file row 0 lands in the last image row.
    uint8_t* dst = img.pixels.data() + (ht - 1 - fileRow) * w * 3;
    for (uint64_t x = 0; x < w; ++x, dst += 3) {
      switch (h.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
          int index;
          // Sub-byte pixels are packed high bits first: pixel 0 of a 1-bit row is bit 7 of byte 0,
          // and in a 4-bit row it is the upper nibble.
          if (h.bitsPerPixel == 1) index = (src[x / 8] >> (7 - x % 8)) & 1;
          else if (h.bitsPerPixel == 4) index = (x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
          else index = src[x];
          dst[0] = h.palette[index][0];
          dst[1] = h.palette[index][1];
          dst[2] = h.palette[index][2];
          break;
        }
        case 16: {
          unsigned word = src[2 * x] | (src[2 * x + 1] << 8);
          // Widens a 5-bit channel to 8 bits: 31 gives 248 + 7 = 255, 16 gives 128 + 4 = 132, and
          // 0 stays 0.
          auto expand = [](unsigned v) { return static_cast<uint8_t>(8 * v + v / 4); };
          // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; bit 15 is ignored.
          dst[0] = expand((word >> 10) & 31);
          dst[1] = expand((word >> 5) & 31);
          dst[2] = expand(word & 31);
          break;
        }
        // Stored pixels are blue, green, red; 32-bit pixels carry a fourth byte that is skipped.
        case 24:
          dst[0] = src[3 * x + 2];
          dst[1] = src[3 * x + 1];
          dst[2] = src[3 * x];
          break;
        case 32:
          dst[0] = src[4 * x + 2];
          dst[1] = src[4 * x + 1];
          dst[2] = src[4 * x];
          break;
      }
    }
  }
  return true;
}

bool ReadTgaImage(std::span<const uint8_t> f, const PictureHeader& h, TextureImage& img) {
  if (h.width <= 0 || h.height <= 0) return false;
  uint64_t w = static_cast<uint64_t>(h.width), ht = static_cast<uint64_t>(h.height);
  uint64_t row = w * 3;
  // For a header from ReadTgaHeader, dataOffset is 18 and at least 18 bytes exist, so the
  // subtraction cannot wrap; 16-bit sizes keep the product from overflowing.
  if (row * ht > f.size() - h.dataOffset) return false;
  img.width = h.width;
  img.height = h.height;
  img.pixels.assign(w * ht * 3, 0);
  for (uint64_t fileRow = 0; fileRow < ht; ++fileRow) {
    const uint8_t* src = f.data() + h.dataOffset + fileRow * row;
    // Without the top-down bit, rows are stored bottom first, as in BMP.
    uint64_t y = h.topDown ? fileRow : ht - 1 - fileRow;
    uint8_t* dst = img.pixels.data() + y * row;
    for (uint64_t x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return true;
}

int LoadTexturePictureBytes(RenderScene& scene, std::span<const uint8_t> bytes, int kind, int32_t& index) {
  index = -1;
  if (kind != kPictureBmp && kind != kPictureTga) return 0;
  PictureHeader h = kind == kPictureBmp ? ReadBmpHeader(bytes) : ReadTgaHeader(bytes);
  // Refuses a header left at -1, and a non-positive BMP size, before anything is allocated.
  if (h.width <= 0 || h.height <= 0) return 0;
  auto img = std::make_unique<TextureImage>();
  bool ok = kind == kPictureBmp ? ReadBmpImage(bytes, h, *img) : ReadTgaImage(bytes, h, *img);
  if (!ok) return 0;
  ClearTransformList(img->transform);
  // index is set only here, so it stays -1 on every failure.
  index = static_cast<int32_t>(scene.images.append(std::move(img)));
  return 1;
}

int LoadTexturePicture(RenderScene& scene, const std::string& name, int kind, int32_t& index) {
  index = -1;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(name, bytes)) {
    // Scene files written on the other platform name folders with '\'.
    std::string alt = name;
    // The retry is made only when the name held a '\'; otherwise it would read the same file
    // again.
    std::replace(alt.begin(), alt.end(), '\\', '/');
    bytes.clear();
    if (alt == name || !ReadFileBytes(alt, bytes)) return 0;
  }
  return LoadTexturePictureBytes(scene, bytes, kind, index);
}

double AngleAroundZ(double x, double y) {
  double r = std::sqrt(x * x + y * y);
  if (r == 0) return 0;
  // base is the angle from the x axis within the first quadrant; the signs of x and y then place
  // it in [0, 2*pi). For example, x = -1, y = 1 gives pi - pi/4 = 3*pi/4, and the origin gives 0.
  double base = std::fabs(x) > std::fabs(y) ? std::acos(std::fabs(x) / r) : std::asin(std::fabs(y) / r);
  if (x >= 0 && y >= 0) return base;
  if (x < 0 && y >= 0) return M_PI - base;
  if (x < 0 && y < 0) return M_PI + base;
  return 2 * M_PI - base;
}

void SphericalAngles(double x, double y, double z, double& around, double& polar) {
  around = AngleAroundZ(x, y);
  double r = std::sqrt(x * x + y * y + z * z);
  // polar is 0 on the +z axis and pi on the -z axis; the origin gives 0.
  polar = r == 0 ? 0 : std::acos(z / r);
}

void BilinearBlend(Vector3D& out, const Vector3D& c00, const Vector3D& c10, const Vector3D& c01,
                   const Vector3D& c11, double s, double t) {
  auto blend = [&](double a, double b, double c, double d) {
    // Equals a at s = t = 0, b at (1, 0), c at (0, 1) and d at (1, 1); at (0.5, 0.5) it gives the
    // mean of all four.
    return a + s * (b - a) + t * (c - a) + s * t * (a - b - c + d);
  };
  out.x = blend(c00.x, c10.x, c01.x, c11.x);
  out.y = blend(c00.y, c10.y, c01.y, c11.y);
  out.z = blend(c00.z, c10.z, c01.z, c11.z);
}

bool LookupImage(Vector3D& out, const TextureImage& img, double x, double y, double z) {
  const double W = img.width, H = img.height;
  if (img.width <= 0 || img.height <= 0) return false;
  double fx, fy;
  if (img.mapType == kMapSpherical) {
    double around, polar;
    SphericalAngles(x, y, z, around, polar);
    // Dividing by 2*pi lets one turn span the width (around = pi gives W / 2); dividing by pi lets
    // pole to pole span the height.
    fx = W * around * 0.15915494309189535;
    fy = H * polar * 0.3183098861837907;
  } else if (img.mapType == kMapCylindrical) {
    fx = W * AngleAroundZ(x, y) * 0.15915494309189535;
    if (img.tile) {
      fy = (50000 - z) * H;
    } else {
      if (!(0 < z && z < 1)) return false;
      fy = (1 - z) * H;
    }
  } else if (img.tile) {
    // The 50000 shift keeps fx non-negative for x above -50000; farther left, the test below
    // reports a miss.
    fx = (x + 50000) * W;
    fy = (50000 - y) * H;
  } else {
    // Only the open unit square is used, with y flipped so that y near 1 reads the top row: W = 4
    // and x = 0.6 give fx = 2.4.
    if (!(0 < x && x < 1 && 0 < y && y < 1)) return false;
    fx = x * W;
    fy = (1 - y) * H;
  }
  // Negated so that NaN also misses; fy needs no such test because Wrap brings negative rows back
  // into range.
  if (!(fx >= 0)) return false;
  long long ix, iy;
  if (!PixelIndex(fx, ix) || !PixelIndex(fy, iy)) return false;
  // The second column and row wrap too, so a blend at the right edge mixes in the left column, and
  // fy = H at a pole wraps to row 0.
  int x0 = Wrap(ix, img.width), x1 = Wrap(ix + 1, img.width);
  int y0 = Wrap(iy, img.height), y1 = Wrap(iy + 1, img.height);
  // Any interpolate value other than 1 takes the pixel at the floor of the position.
  if (img.interpolate != 1) {
    out = Pixel(img, x0, y0);
    return true;
  }
  // The fractions are the blend weights: fx = 2.4 weights column 2 by 0.6 and column 3 by 0.4.
  double dx = fx - static_cast<double>(ix), dy = fy - static_cast<double>(iy);
  BilinearBlend(out, Pixel(img, x0, y0), Pixel(img, x1, y0), Pixel(img, x0, y1), Pixel(img, x1, y1), dx, dy);
  return true;
}

}  // namespace kvrender
