// The render loop: rows from the top, pixels from the left, one ray per
// pixel, quick scan, or adaptive anti-aliasing with shared corner samples;
// every pixel reported, every finished row handed to the TGA writer.
//
// Rows are rendered in bands of a few rows on every core, and reported on
// the calling thread in order. The picture does not depend on the number of
// threads: each row draws its pseudo-random numbers from a state of its
// own, a band's first row traces its top edge itself, and a band's last row
// takes its bottom edge from the next band's first row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "raytracer/RenderScene.h"

namespace kvrender {

struct PixelSample {
  Vector3D colour;
  bool computed = false;
};

// Returns true to stop the job after this pixel.
using PixelHook = std::function<bool(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b)>;
// A finished row's pixels, 3 bytes each (red, green, blue); returns true to
// stop the job after the pixel that asked for it.
using RowHook = std::function<bool(int32_t row, const uint8_t* rgb, int32_t width)>;
// A row hook that hands the row to `pixel` pixel by pixel, up to the first
// that stops the job.
RowHook EachPixel(PixelHook pixel);

// The 9 x 9 samples of the pixel being anti-aliased, one set per thread.
struct PixelSampler {
  void AntiAliasCell(const RenderScene& scene, Vector3D& out, const Vector3D& eye, const Vector3D& base,
                     const Vector3D& dx, const Vector3D& dy, int x0, int x1, int y0, int y1, int levels);
  const Vector3D& sample(const RenderScene& scene, int x, int y, const Vector3D& eye, const Vector3D& q);

  PixelSample grid[9][9];
  // Whether a cell was split since the inner samples were last cleared.
  bool split = false;
  TraceState* trace = nullptr;
};

// Rows per band: fixed, so that the picture is the same on any machine.
inline constexpr int32_t kBandRows = 8;

// Of the 9 samples along a pixel's edge, anti-aliasing to `levels` (1 to 4)
// uses every (8 >> (levels - 1))th one: the corners and the points where
// cells split. Edges passed between rows keep only those.
inline int EdgeStep(int levels) { return 8 >> (levels - 1); }
inline int EdgeSamples(int levels) { return 8 / EdgeStep(levels) + 1; }

// The generator's state at the start of a row, from the prepared one.
uint32_t RowRandomState(uint32_t prepared, int32_t row);

class RenderLoop {
 public:
  // The corner cache of anti-aliasing to `levels`: false when it cannot be
  // allocated.
  bool allocateCornerCache(int32_t width, int levels = 4);
  void releaseCornerCache() { cornerCache_ = {}; }
  bool cornerCacheAllocated() const { return !cornerCache_.empty(); }

  // 0 when every row was done, 1 when the hook cancelled. The hook is
  // called on the calling thread, row by row in order.
  int RenderImage(RenderScene& scene, std::FILE* file, const RowHook& onRow);
  int32_t rowsWritten() const { return rowsWritten_; }
  void resetRows() { rowsWritten_ = 0; }

  // One cell anti-aliased with this loop's sample grid and the scene's own
  // generator.
  void AntiAliasCell(RenderScene& scene, Vector3D& out, const Vector3D& eye, const Vector3D& base,
                     const Vector3D& dx, const Vector3D& dy, int x0, int x1, int y0, int y1, int levels);

  void WriteOutputHeader(const RenderScene& scene, std::FILE* file, int32_t width, int32_t height);
  void WriteOutputRow(const RenderScene& scene, std::FILE* file, const uint8_t* rgb, int32_t width);
  void FinishOutputFile(const RenderScene& scene, std::FILE* file);

 private:
  PixelSampler sampler_;
  std::vector<PixelSample> cornerCache_;  // width x EdgeSamples
  std::vector<uint8_t> fileRow_;          // blue, green, red
  int32_t rowsWritten_ = 0;
};

// A colour channel as an output byte: c x 255 truncated, kept within 0..255.
uint8_t ChannelByte(double c);

void WriteTgaHeader(std::FILE* file, int32_t width, int32_t height);
void WriteTgaRow(std::FILE* file, const uint8_t* rgb, int32_t width, std::vector<uint8_t>& buffer);
void FixTgaHeight(std::FILE* file, int32_t rows);

}  // namespace kvrender
