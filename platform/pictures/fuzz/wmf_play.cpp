// Plays any metafile that parses into a small bitmap.
#include "FuzzLimits.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/MetafilePlayer.h"

namespace {

struct Canvas {
  Canvas() : dc(gdi::CreateCompatibleDC(0)), bmp(gdi::CreateCompatibleBitmap(dc, 64, 64)) {
    old = gdi::SelectObject(dc, bmp);
  }
  ~Canvas() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bmp);
    gdi::DeleteDC(dc);
  }
  win32::HDC dc;
  win32::HBITMAP bmp;
  win32::HGDIOBJ old;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::Metafile mf;
  if (pictures::Metafile::Parse({data, size}, mf, false) != pictures::Status::Ok) return 0;
  static Canvas canvas;
  pictures::PlayMetafileRecords(canvas.dc, mf, pictures::kFuzzLimits);
  return 0;
}
