#include "raytracer/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "raytracer/Shading.h"

namespace kvrender {

namespace {

void AddScaled(Vector3D& out, const Vector3D& a, double s, const Vector3D& v) {
  Vector3D t;
  VectorScale(t, s, v);
  VectorAdd(out, a, t);
}

void SubScaled(Vector3D& out, const Vector3D& a, double s, const Vector3D& v) {
  Vector3D t;
  VectorScale(t, s, v);
  VectorSubtract(out, a, t);
}

}  // namespace

uint8_t ChannelByte(double c) {
  double v = c * 255;
  if (!(v > 0)) return 0;  // negative and NaN
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

bool RenderLoop::allocateCornerCache(int32_t width) {
  try {
    cornerCache_.assign(static_cast<size_t>(std::max(width, 1)) * 9, PixelSample{});
  } catch (const std::bad_alloc&) {
    cornerCache_ = {};
    return false;
  }
  return true;
}

const Vector3D& RenderLoop::sample(RenderScene& scene, int x, int y, const Vector3D& eye, const Vector3D& q) {
  PixelSample& s = grid_[x][y];
  if (!s.computed) {
    RenderRay ray;
    RayFromPoints(ray, eye, q);
    TraceRay(scene, s.colour, ray, scene.settings.recursionDepth);
    s.computed = true;
  }
  return s.colour;
}

void RenderLoop::AntiAliasCell(RenderScene& scene, Vector3D& out, const Vector3D& eye, const Vector3D& base,
                               const Vector3D& dx, const Vector3D& dy, int x0, int x1, int y0, int y1,
                               int levels) {
  const double J = scene.settings.antiAliasJitter;
  Vector3D a = sample(scene, x0, y0, eye, base);
  Vector3D q;
  double r1 = Random(scene);
  AddScaled(q, base, 1 + J * r1, dx);
  Vector3D b = sample(scene, x1, y0, eye, q);
  double r2 = Random(scene);
  AddScaled(q, q, 1 + J * r2, dy);
  Vector3D c = sample(scene, x1, y1, eye, q);
  double r3 = Random(scene);
  SubScaled(q, q, 1 + J * r3, dx);
  Vector3D d = sample(scene, x0, y1, eye, q);

  if (levels > 1) {
    auto range = [](double p, double r, double s, double t) {
      return std::max({p, r, s, t}) - std::min({p, r, s, t});
    };
    double spread = range(a.x, b.x, c.x, d.x) + range(a.y, b.y, c.y, d.y) + range(a.z, b.z, c.z, d.z);
    if (spread > scene.settings.antiAliasThreshold) {
      split_ = true;
      Vector3D hr, hd;
      VectorScale(hr, 0.5, dx);
      VectorScale(hd, 0.5, dy);
      int xm = x0 + (x1 - x0) / 2, ym = y0 + (y1 - y0) / 2;
      AntiAliasCell(scene, a, eye, base, hr, hd, x0, xm, y0, ym, levels - 1);
      AddScaled(q, base, 1 + J * Random(scene), hr);
      AntiAliasCell(scene, b, eye, q, hr, hd, xm, x1, y0, ym, levels - 1);
      AddScaled(q, q, 1 + J * Random(scene), hd);
      AntiAliasCell(scene, c, eye, q, hr, hd, xm, x1, ym, y1, levels - 1);
      SubScaled(q, q, 1 + J * Random(scene), hr);
      AntiAliasCell(scene, d, eye, q, hr, hd, x0, xm, ym, y1, levels - 1);
    }
  }
  out.x = (a.x + b.x + c.x + d.x) * 0.25;
  out.y = (a.y + b.y + c.y + d.y) * 0.25;
  out.z = (a.z + b.z + c.z + d.z) * 0.25;
}

int RenderLoop::RenderImage(RenderScene& scene, std::FILE* file, const PixelHook& onPixel) {
  const RenderSettings& set = scene.settings;
  const SceneCamera& cam = scene.camera;
  const int32_t W = std::clamp(set.width, 1, 5000), H = std::clamp(set.height, 1, 5000);
  const bool antiAlias = set.renderMethod != kMethodQuickScan && set.antiAliasRecursion >= 1;
  const int levels = std::clamp(set.antiAliasRecursion, 1, 4);
  if (antiAlias && cornerCache_.size() < static_cast<size_t>(W) * 9 && !allocateCornerCache(W)) return 0;
  pixelRow_.assign(static_cast<size_t>(W) * 3, 0);

  // Image plane: running sums from the top-left corner.
  Vector3D topLeft;
  AddScaled(topLeft, cam.location, cam.aspect.z, cam.direction);
  AddScaled(topLeft, topLeft, cam.aspect.y / 2, cam.up);
  SubScaled(topLeft, topLeft, cam.aspect.x / 2, cam.right);
  Vector3D stepRight, stepDown;
  VectorScale(stepRight, cam.aspect.x / W, cam.right);
  VectorScale(stepDown, -(cam.aspect.y / H), cam.up);
  const Vector3D eye = cam.location;

  if (set.antiAliasRecursion >= 1)
    for (PixelSample& s : cornerCache_) s.computed = false;
  Vector3D rowStart = topLeft;
  for (int32_t row = 1; row <= H; ++row) {
    if (set.antiAliasRecursion >= 1)
      for (auto& column : grid_)
        for (PixelSample& s : column) s.computed = false;
    Vector3D p = rowStart;
    for (int32_t col = 1; col <= W; ++col) {
      Vector3D colour;
      if (set.renderMethod == kMethodQuickScan) {
        RenderRay ray;
        RayFromPoints(ray, eye, p);
        QuickScanRay(scene, colour, ray);
      } else if (!antiAlias) {
        RenderRay ray;
        RayFromPoints(ray, eye, p);
        TraceRay(scene, colour, ray, set.recursionDepth);
      } else {
        PixelSample* cache = &cornerCache_[static_cast<size_t>(col - 1) * 9];
        for (int j = 0; j <= 8; ++j) grid_[0][j] = grid_[8][j];
        for (int k = 0; k <= 8; ++k) grid_[k][0] = cache[k];
        // Of the samples right of and below the pixel's top left one, a
        // cell that was not split computed only the bottom right corner.
        if (split_) {
          for (int i = 1; i <= 8; ++i)
            for (int j = 1; j <= 8; ++j) grid_[i][j].computed = false;
        } else {
          grid_[8][8].computed = false;
        }
        split_ = false;
        AntiAliasCell(scene, colour, eye, p, stepRight, stepDown, 0, 8, 0, 8, levels);
        for (int k = 0; k <= 8; ++k) cache[k] = grid_[k][8];
      }
      uint8_t* px = &pixelRow_[static_cast<size_t>(col - 1) * 3];
      px[0] = ChannelByte(colour.x);
      px[1] = ChannelByte(colour.y);
      px[2] = ChannelByte(colour.z);
      if (onPixel && onPixel(col - 1, row - 1, px[0], px[1], px[2])) return 1;
      VectorAdd(p, p, stepRight);
    }
    WriteOutputRow(scene, file, W);
    VectorAdd(rowStart, rowStart, stepDown);
  }
  return 0;
}

void RenderLoop::WriteOutputHeader(const RenderScene& scene, std::FILE* file, int32_t width, int32_t height) {
  if (scene.settings.outputFormat == kFormatTga && file) WriteTgaHeader(file, width, height);
}

void RenderLoop::WriteOutputRow(const RenderScene& scene, std::FILE* file, int32_t width) {
  if (scene.settings.outputFormat == kFormatTga && file) WriteTgaRow(file, pixelRow_.data(), width, fileRow_);
  ++rowsWritten_;
}

void RenderLoop::FinishOutputFile(const RenderScene& scene, std::FILE* file) {
  if (scene.settings.outputFormat == kFormatTga && file) FixTgaHeight(file, rowsWritten_);
}

void WriteTgaHeader(std::FILE* file, int32_t width, int32_t height) {
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(width & 0xFF), static_cast<uint8_t>((width >> 8) & 0xFF),
                              static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>((height >> 8) & 0xFF),
                              24, 32};
  for (uint8_t b : header) std::fputc(b, file);
}

void WriteTgaRow(std::FILE* file, const uint8_t* rgb, int32_t width, std::vector<uint8_t>& buffer) {
  buffer.resize(static_cast<size_t>(width) * 3);
  for (int32_t x = 0; x < width; ++x) {
    buffer[3 * x] = rgb[3 * x + 2];
    buffer[3 * x + 1] = rgb[3 * x + 1];
    buffer[3 * x + 2] = rgb[3 * x];
  }
  std::fwrite(buffer.data(), 1, buffer.size(), file);
}

void FixTgaHeight(std::FILE* file, int32_t rows) {
  std::fseek(file, 14, SEEK_SET);
  std::fputc(rows & 0xFF, file);
  std::fputc((rows >> 8) & 0xFF, file);
}

}  // namespace kvrender
