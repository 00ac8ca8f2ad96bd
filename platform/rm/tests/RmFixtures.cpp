/*
 * Builds the files and the rendering setup that the retained-mode tests share. BmpWithHeaders
 * writes BMP headers over a zeroed pixel area, and Bmp8 and the Bmp24 template then fill that area
 * with the bottom row first. TempDir gives each instance its own folder and removes it on
 * destruction. MakeView links a window, a clipper on it, a software device and a viewport through
 * the camera frame. View::Frame and Pixel clear, render and read back that device, so each Pixel
 * call renders the whole scene again.
 */
#include "RmFixtures.h"

#include <atomic>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "platform/gdi/Surface.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/win/WindowSystem.h"

namespace rmtest {

using namespace rm;

std::vector<uint8_t> SolidBmp24(int width, int height, uint32_t rgb) {
  return Bmp24(width, height, [rgb](int, int) { return rgb; });
}

std::vector<uint8_t> BmpWithHeaders(int width, int height, int bitsPerPixel, const std::vector<uint32_t>& palette) {
  // Rows are padded to whole 4-byte words: 12 pixels at 24 bits give (288 + 31) / 32 * 4 = 36
  // bytes, and 5 pixels give 16 bytes, 15 of them pixels.
  const int stride = (width * bitsPerPixel + 31) / 32 * 4;
  // The 54 bytes are the 14-byte file header plus the 40-byte info header; each palette entry
  // takes 4 bytes.
  const uint32_t offset = 54 + uint32_t(palette.size()) * 4;
  const uint32_t size = offset + uint32_t(stride * height);
  std::vector<uint8_t> b(size, 0);
  // Writes v little-endian, as BMP header fields are stored.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, offset);
  put32(14, 40);
  put32(18, uint32_t(width));
  // A positive height marks the rows as stored bottom-up; the compression field stays zero,
  // meaning uncompressed.
  put32(22, uint32_t(height));
  b[26] = 1;
  b[28] = uint8_t(bitsPerPixel);
  put32(46, uint32_t(palette.size()));
  // A 0xRRGGBB value written little-endian lands as blue, green, red and a zero byte, the order
  // BMP palette entries use.
  for (size_t i = 0; i < palette.size(); ++i) put32(54 + i * 4, palette[i]);
  return b;
}

std::vector<uint8_t> Bmp8(int width, int height, const std::vector<uint32_t>& palette,
                          const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> b = BmpWithHeaders(width, height, 8, palette);
  const int stride = (width + 3) / 4 * 4;
  const size_t offset = 54 + palette.size() * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b[offset + size_t(height - 1 - y) * stride + x] = indices[size_t(y) * width + x];
  return b;
}

TempDir::TempDir() {
  // The process id and a per-process counter together keep folders apart across parallel test
  // processes and across TempDirs in one run.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kv_rm_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const auto p = path_ / name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned; no subfolders are created.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p;
}

std::shared_ptr<Direct3DRMMeshBuilder> Quad(Direct3DRM& d3drm, float z, float half, D3DCOLOR color,
                                            bool facingCamera) {
  std::shared_ptr<Direct3DRMMeshBuilder> mb;
  d3drm.CreateMeshBuilder(mb);
  // Clockwise as the camera sees it: lower left, upper left, upper right, lower right.
  const int a = mb->AddVertex(-half, -half, z), b = mb->AddVertex(-half, half, z);
  const int c = mb->AddVertex(half, half, z), d = mb->AddVertex(half, -half, z);
  // v = 0 sits at the top edge (y = +half), so the bitmap's top row shows at the top of the quad.
  mb->SetTextureCoordinates(a, 0, 1);
  mb->SetTextureCoordinates(b, 0, 0);
  mb->SetTextureCoordinates(c, 1, 0);
  mb->SetTextureCoordinates(d, 1, 1);
  D3DRMFACECORNER corners[] = {{uint32_t(a), -1}, {uint32_t(b), -1}, {uint32_t(c), -1}, {uint32_t(d), -1}};
  // Reversing the corner order turns the face's back towards the camera.
  if (!facingCamera) std::reverse(std::begin(corners), std::end(corners));
  mb->AddFace(corners);
  mb->SetColor(color);
  return mb;
}

TestWindow::TestWindow(int width, int height) {
  win::WNDCLASS wc;
  wc.lpszClassName = "KvRmTest";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);  // fails harmlessly once registered
  hwnd_ = win::CreateWindowEx(0, "KvRmTest", "view", win::WS_POPUP | win::WS_VISIBLE, 0, 0, width, height, 0);
}

TestWindow::~TestWindow() {
  if (hwnd_) win::DestroyWindow(hwnd_);
}

uint32_t TestWindow::Pixel(int x, int y) const {
  const auto surface = win::GetWindowSurface(hwnd_);
  // 0xFFFFFFFF means no surface; no 0x00RRGGBB colour has its top byte set, so it never matches a
  // real pixel.
  return surface ? gdi::RgbFromColorRef(surface->GetPixel(x, y)) : 0xFFFFFFFFu;
}

std::unique_ptr<View> MakeView(int width, int height, std::string* why) {
  auto v = std::make_unique<View>();
  v->window = std::make_unique<TestWindow>(width, height);
  Direct3DRMCreate(v->d3drm);
  v->d3drm->CreateFrame(nullptr, v->scene);
  v->d3drm->CreateFrame(v->scene, v->camera);
  DirectDrawCreateClipper(0, v->clipper);
  v->clipper->SetHWnd(0, v->window->Handle());
  const HRESULT hr = v->d3drm->CreateDeviceFromClipper(v->clipper, &DeviceCatalog::kRgbGuid, width, height, v->device);
  // A null View is the caller's cue to skip the test, with the reason in *why.
  if (FAILED(hr)) {
    if (why) *why = "no OpenGL context on the software rasteriser (EGL or Mesa unavailable)";
    return nullptr;
  }
  v->d3drm->CreateViewport(v->device, v->camera, 0, 0, width, height, v->viewport);
  v->device->SetQuality(D3DRMRENDER_GOURAUD);
  v->device->SetRenderMode(D3DRMRENDERMODE_BLENDEDTRANSPARENCY | D3DRMRENDERMODE_SORTEDTRANSPARENCY);
  // Depth 1000 keeps every quad the tests place between 5 and 30 in front of the back plane; tests
  // that need more depth set it again.
  v->viewport->SetBack(1000);
  return v;
}

std::vector<uint32_t> View::Frame() {
  // Clearing both colour and depth first keeps the previous frame's image and depths out of this
  // one.
  viewport->Clear(D3DRMCLEAR_ALL);
  viewport->Render(scene);
  std::vector<uint32_t> pixels;
  device->ReadFrame(pixels);
  return pixels;
}

uint32_t View::Pixel(int x, int y) { return Frame()[size_t(y) * device->GetWidth() + x]; }

int ColorDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return d;
}

}  // namespace rmtest
