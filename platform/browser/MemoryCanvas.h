#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace browser {

// A 32-bit top-down DIB section selected into a memory DC; `bits` stays null
// when it could not be made.
struct MemoryCanvas {
  win32::HDC dc = 0;
  win32::HBITMAP bitmap = 0;
  win32::HGDIOBJ old = 0;
  uint32_t* bits = nullptr;

  MemoryCanvas(int w, int h) {
    gdi::BITMAPINFO info;
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    void* p = nullptr;
    bitmap = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &p);
    dc = gdi::CreateCompatibleDC(0);
    if (bitmap && p && dc) {
      old = gdi::SelectObject(dc, bitmap);
      bits = static_cast<uint32_t*>(p);
    }
  }
  ~MemoryCanvas() {
    if (dc && old) gdi::SelectObject(dc, old);
    if (dc) gdi::DeleteDC(dc);
    if (bitmap) gdi::DeleteObject(bitmap);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
};

}  // namespace browser
