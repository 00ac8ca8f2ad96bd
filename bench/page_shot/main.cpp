// bench_page_shot URL OUT.bmp [WIDTH HEIGHT]: shows a page in the browser
// control (default 1264x914) and writes what its window shows, less the
// scroll bar, as a 24-bit BMP.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/browser/WebBrowser.h"
#include "platform/forms/Form.h"
#include "platform/forms/Framework.h"
#include "platform/gdi/Surface.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/WindowSystem.h"

using win32::HWND;
using win32::POINT;
using win32::RECT;

namespace {

class Host : public forms::Form {
 public:
  Host() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
  }
};

// Writes v little-endian, low byte first, into `bytes` bytes starting at `at`; s must already hold
// them. Example: v = 54, bytes = 4 gives 36 00 00 00.
void Put(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_page_shot URL OUT.bmp [WIDTH HEIGHT]\n");
    return 2;
  }
  // Only both sizes together override the defaults; a WIDTH without HEIGHT is ignored.
  const int width = argc > 4 ? std::atoi(argv[3]) : 1264, height = argc > 4 ? std::atoi(argv[4]) : 914;
  forms::ResetFramework();
  auto host = forms::LoadForm<Host>();
  host->Move(0, 0, width * 15, height * 15);
  host->Show();
  auto web = host->Add<browser::WebBrowser>("Browser");
  web->Move(0, 0, width, height);
  bool done = false;
  web->NavigateComplete2.connect([&](const std::string&) { done = true; });
  web->NavigateError.connect([&](const std::string&, int32_t) { done = true; });
  web->Navigate(argv[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Runs until the navigation completed or failed and the control is idle, or 30 s pass; on
  // timeout the picture is still written, but the exit code is 1.
  while (!(done && !web->Busy()) && std::chrono::steady_clock::now() < end)
    if (!win::DoEvents()) win::WaitForWork();
  const HWND h = web->hWnd();
  win::UpdateWindow(h);
  win::DoEvents();
  RECT w;
  win::GetWindowRect(h, &w);
  POINT origin{0, 0};
  win::ClientToScreen(h, &origin);
  const auto surface = win::GetWindowSurface(h);
  const int shotWidth = width - 12;  // the scroll bar
  // Each BMP row is padded to a multiple of 4 bytes: 1252 pixels give 3756 bytes (no padding), 1
  // pixel gives 4.
  const size_t stride = (static_cast<size_t>(shotWidth) * 3 + 3) & ~size_t{3};
  std::string bmp(54 + stride * height, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
  Put(bmp, 10, 54, 4);
  Put(bmp, 14, 40, 4);
  Put(bmp, 18, static_cast<uint32_t>(shotWidth), 4);
  Put(bmp, 22, static_cast<uint32_t>(height), 4);
  Put(bmp, 26, 1, 2);
  Put(bmp, 28, 24, 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < shotWidth; ++x) {
      // The surface covers the whole window, so the client origin is offset by the window's
      // top-left corner.
      const uint32_t c = surface->GetPixel(x + origin.x - w.left, y + origin.y - w.top);  // COLORREF
      const size_t at = 54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
      // COLORREF keeps red in its low byte; BMP pixels are stored blue, green, red.
      bmp[at] = static_cast<char>((c >> 16) & 0xFF);
      bmp[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      bmp[at + 2] = static_cast<char>(c & 0xFF);
    }
  std::ofstream(argv[2], std::ios::binary) << bmp;
  web.reset();
  host->Unload();
  forms::ResetFramework();
  return done ? 0 : 1;
}
