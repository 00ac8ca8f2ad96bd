// Shared helpers of the retained-mode tests: BMP bytes, temporary folders,
// simple quads and a device on the software rasteriser.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMDevice.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMViewport.h"
#include "platform/rm/DirectDraw.h"

namespace rmtest {

// A 24-bit bottom-up BMP of width x height filled by pixel(x, y) -> 0xRRGGBB.
template <class F>
std::vector<uint8_t> Bmp24(int width, int height, F pixel);
std::vector<uint8_t> SolidBmp24(int width, int height, uint32_t rgb);
// An 8-bit palettised BMP: palette of 0xRRGGBB, indices row by row from the top.
std::vector<uint8_t> Bmp8(int width, int height, const std::vector<uint32_t>& palette,
                          const std::vector<uint8_t>& indices);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// A square of side 2 x half centred on (0, 0, z) in the given colour, facing
// a camera that looks along +z from the origin (or turning its back to it).
std::shared_ptr<rm::Direct3DRMMeshBuilder> Quad(rm::Direct3DRM& d3drm, float z, float half, rm::D3DCOLOR color,
                                                bool facingCamera = true);

// A visible top-level window of the given client size for a device to show
// its frames in; destroyed with the object.
class TestWindow {
 public:
  TestWindow(int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  rm::HWND Handle() const { return hwnd_; }
  uint32_t Pixel(int x, int y) const;  // 0x00RRGGBB as the window's surface holds it

 private:
  rm::HWND hwnd_ = 0;
};

// A scene with a camera at the origin looking along +z, a device of
// width x height on the software rasteriser and a viewport over all of it.
struct View {
  std::unique_ptr<TestWindow> window;
  std::shared_ptr<rm::Direct3DRM> d3drm;
  std::shared_ptr<rm::Direct3DRMFrame> scene;
  std::shared_ptr<rm::Direct3DRMFrame> camera;
  std::shared_ptr<rm::DirectDrawClipper> clipper;
  std::shared_ptr<rm::Direct3DRMDevice> device;
  std::shared_ptr<rm::Direct3DRMViewport> viewport;

  // Clears, renders the scene and reads the frame back.
  std::vector<uint32_t> Frame();
  uint32_t Pixel(int x, int y);
};
// Empty when no software device can be opened (reason in *why).
std::unique_ptr<View> MakeView(int width, int height, std::string* why);

// Channel-wise distance of two 0x00RRGGBB colours.
int ColorDistance(uint32_t a, uint32_t b);

// File and info headers of an uncompressed BMP, zero-filled up to its size.
std::vector<uint8_t> BmpWithHeaders(int width, int height, int bitsPerPixel, const std::vector<uint32_t>& palette);

template <class F>
std::vector<uint8_t> Bmp24(int width, int height, F pixel) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b = BmpWithHeaders(width, height, 24, {});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = pixel(x, y);
      const size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
      b[at] = uint8_t(rgb);
      b[at + 1] = uint8_t(rgb >> 8);
      b[at + 2] = uint8_t(rgb >> 16);
    }
  return b;
}

}  // namespace rmtest
