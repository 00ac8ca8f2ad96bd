/*
 * Manages an off-screen 24-bit picture: Create makes a memory DC, puts a DIB section into it and
 * remembers the bitmap it replaced, and ClearUp undoes these steps in reverse, also from the
 * destructor. CreateDIB on its own only records the size and the bits address and hands the
 * section to its caller. Pictures come in through LoadPictureBlt and go out through PaintPicture
 * or EffectWhipe. Every change to the bits takes a new serial from one process-wide counter, and
 * typeInfo exposes the members to automation with the same defaults.
 */
#include "controls/services/cDIBSection.h"

#include <atomic>

#include "platform/automation/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Numbers.h"
#include "platform/win/Clock.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using win32::DWORD;
using win32::HDC;

namespace {

automation::AutoRegister registration(cDIBSection::kProgId, "",
                                      [] { return std::make_shared<cDIBSection>(); });

constexpr int kBlindSteps = 50;

}  // namespace

cDIBSection::~cDIBSection() { ClearUp(); }

uint64_t cDIBSection::NextSerial() {
  static std::atomic<uint64_t> next{1};
  // Relaxed ordering is enough: only distinct values are needed, not ordering with other memory.
  return next.fetch_add(1, std::memory_order_relaxed);
}

bool cDIBSection::CreateDIB(HDC lHDC, int32_t lWidth, int32_t lHeight, win32::HBITMAP& hDib) {
  width_ = lWidth;
  height_ = lHeight;
  bmi_ = gdi::BITMAPINFO{};
  bmi_.bmiHeader.biSize = 40;
  bmi_.bmiHeader.biWidth = width_;
  // A positive height makes a bottom-up section, whose first bytes hold the bottom row.
  bmi_.bmiHeader.biHeight = height_;
  bmi_.bmiHeader.biPlanes = 1;
  bmi_.bmiHeader.biBitCount = 24;
  bmi_.bmiHeader.biCompression = gdi::BI_RGB;
  // The product is formed in 64 bits; a width of 10 gives 30 bytes per row, padded to 32.
  bmi_.bmiHeader.biSizeImage = static_cast<DWORD>(int64_t{BytesPerScanLine()} * height_);
  void* bits = nullptr;
  hDib = gdi::CreateDIBSection(lHDC, &bmi_, gdi::DIB_RGB_COLORS, &bits, 0, 0);
  // On failure bits_ is null, but the serial still changes.
  bits_ = hDib ? bits : nullptr;
  serial_ = NextSerial();
  return hDib != 0;
}

bool cDIBSection::Create(int32_t lWidth, int32_t lHeight) {
  // Releasing first lets a second Create replace the earlier picture.
  ClearUp();
  hdc_ = gdi::CreateCompatibleDC(0);
  if (!hdc_) return false;
  if (!CreateDIB(hdc_, lWidth, lHeight, hDib_)) {
    gdi::DeleteDC(hdc_);
    hdc_ = 0;
    return false;
  }
  // The replaced bitmap is kept so ClearUp can select it back before deleting the section.
  hBmpOld_ = gdi::SelectObject(hdc_, hDib_);
  return true;
}

bool cDIBSection::CreateFromPicture(const automation::ObjectRef& picThis) {
  // A picture that holds no bitmap (metafile, icon, none) gives size 0.
  gdi::BITMAP bm;
  win32::HBITMAP handle = 0;
  if (picThis) {
    try {
      // Any automation error while reading the handle counts as no bitmap.
      handle = static_cast<win32::HBITMAP>(picThis->get("handle").toI4());
    } catch (const automation::Error&) {
      handle = 0;
    }
  }
  // Without a readable bitmap, the section is requested with size 0.
  if (!handle || !gdi::GetObject(handle, &bm)) bm = gdi::BITMAP{};
  if (!Create(bm.bmWidth, bm.bmHeight)) return false;

  win32::HWND desktop = win::GetDesktopWindow();
  // The screen DC is only needed to make a compatible memory DC and is released at once.
  HDC screen = win::GetDC(desktop);
  if (!screen) return false;
  HDC mem = gdi::CreateCompatibleDC(screen);
  win::ReleaseDC(desktop, screen);
  if (!mem) return false;
  win32::HGDIOBJ old = gdi::SelectObject(mem, handle);
  LoadPictureBlt(mem, 0, 0, width_, height_, kSrcCopy);
  // The picture's bitmap is deselected before the memory DC is deleted.
  gdi::SelectObject(mem, old);
  gdi::DeleteDC(mem);
  return true;
}

void cDIBSection::LoadPictureBlt(HDC lHDC, int32_t lSrcLeft, int32_t lSrcTop, int32_t lSrcWidth,
                                 int32_t lSrcHeight, DWORD eRop) {
  if (lSrcWidth < 0) lSrcWidth = width_;
  if (lSrcHeight < 0) lSrcHeight = height_;
  gdi::BitBlt(hdc_, 0, 0, lSrcWidth, lSrcHeight, lHDC, lSrcLeft, lSrcTop, eRop);
}

void cDIBSection::PaintPicture(HDC lHDC, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                               int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop, DWORD eRop) {
  if (lDestWidth < 0) lDestWidth = width_;
  if (lDestHeight < 0) lDestHeight = height_;
  // The source offsets apply only at the section's own size; a stretch always copies the whole
  // section.
  if (lDestWidth == width_ && lDestHeight == height_) {
    gdi::BitBlt(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, hdc_, lSrcLeft, lSrcTop, eRop);
  } else {
    gdi::StretchBlt(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, hdc_, 0, 0, width_, height_, eRop);
  }
}

void cDIBSection::EffectWhipe(HDC lHDC, int32_t lDestWidth, int32_t lDestHeight, uint8_t Direction) {
  // Single precision, as the blind positions depend on it. A height of 0
  // gives no blind rows at all, only the pauses.
  const float s = static_cast<float>(static_cast<double>(lDestHeight) / height_);
  const float h = s >= 1 ? s : 1;
  const auto lineHeight = text::CheckedToI4(h);
  for (int step = 0; step <= kBlindSteps; ++step) {
    // Direction 0 moves the offset from 0 to 50 with 15 ms pauses; any other value moves it from
    // 50 to 0 with 10 ms pauses.
    const int k = Direction == 0 ? step : kBlindSteps - step;
    // Rows k, k + 50 and so on, up to height − 49, are drawn; for 200 rows, offset 0 draws rows 0,
    // 50, 100 and 150. The 64-bit bound leaves the loop empty for sections of fewer than 49 rows.
    for (int64_t y = k; y <= int64_t{height_} - 49; y += kBlindSteps) {
      const auto top = text::CheckedToI4(static_cast<double>(s) * static_cast<double>(y));
      if (!top || !lineHeight) continue;  // the step fails and is skipped
      gdi::StretchBlt(lHDC, 0, *top, lDestWidth, *lineHeight, hdc_, 0, static_cast<int>(y), width_, 1,
                      kSrcCopy);
    }
    pause(Direction == 0 ? 15 : 10);
  }
  // The final full copy also draws the rows the strips never reached.
  gdi::StretchBlt(lHDC, 0, 0, lDestWidth, lDestHeight, hdc_, 0, 0, width_, height_, kSrcCopy);
}

void cDIBSection::pause(DWORD ms) {
  if (pause_) pause_(ms);
  else win::Sleep(ms);
}

void cDIBSection::ClearUp() {
  if (hdc_) {
    if (hDib_) {
      // The section is deselected before it is deleted, as GDI requires.
      gdi::SelectObject(hdc_, hBmpOld_);
      gdi::DeleteObject(hDib_);
    }
    gdi::DeleteDC(hdc_);
  }
  hdc_ = 0;
  hDib_ = 0;
  hBmpOld_ = 0;
  bits_ = nullptr;
  // A new serial marks every address taken before this point as out of date.
  serial_ = NextSerial();
}

const automation::TypeInfo& cDIBSection::typeInfo() const {
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("cDIBSection", kProgId);
    auto hdcArg = [](Args& a, size_t i) { return static_cast<HDC>(a.required(i).toI4()); };
    automation::Members<cDIBSection>(t)
        .method(cDIBSection::DispId::CreateDIB, "CreateDIB",
                [hdcArg](cDIBSection& o, Args& a) {
                  win32::HBITMAP h = 0;
                  bool ok = o.CreateDIB(hdcArg(a, 0), a.required(1).toI4(), a.required(2).toI4(), h);
                  // The new handle goes back through argument 3; the object keeps no copy of it.
                  a.set(3, Variant(static_cast<int32_t>(h)));
                  return Variant::boolean(ok);
                })
        .method(cDIBSection::DispId::CreateFromPicture, "CreateFromPicture",
                [](cDIBSection& o, Args& a) { return Variant::boolean(o.CreateFromPicture(a.required(0).toObject())); })
        .method(cDIBSection::DispId::Create, "Create",
                [](cDIBSection& o, Args& a) {
                  return Variant::boolean(o.Create(a.required(0).toI4(), a.required(1).toI4()));
                })
        .prop(cDIBSection::DispId::BytesPerScanLine, "BytesPerScanLine", [](cDIBSection& o, Args&) { return Variant(o.BytesPerScanLine()); })
        .prop(cDIBSection::DispId::Width, "Width", [](cDIBSection& o, Args&) { return Variant(o.Width()); })
        .prop(cDIBSection::DispId::Height, "Height", [](cDIBSection& o, Args&) { return Variant(o.Height()); })
        .method(cDIBSection::DispId::LoadPictureBlt, "LoadPictureBlt",
                [hdcArg](cDIBSection& o, Args& a) {
                  // Missing arguments take the C++ defaults: 0, 0, -1, -1 and kSrcCopy.
                  o.LoadPictureBlt(hdcArg(a, 0), a.i4(1, 0), a.i4(2, 0), a.i4(3, -1), a.i4(4, -1),
                                   static_cast<DWORD>(a.i4(5, static_cast<int32_t>(kSrcCopy))));
                  return Variant();
                })
        .method(cDIBSection::DispId::PaintPicture, "PaintPicture",
                [hdcArg](cDIBSection& o, Args& a) {
                  o.PaintPicture(hdcArg(a, 0), a.i4(1, 0), a.i4(2, 0), a.i4(3, -1), a.i4(4, -1), a.i4(5, 0),
                                 a.i4(6, 0), static_cast<DWORD>(a.i4(7, static_cast<int32_t>(kSrcCopy))));
                  return Variant();
                })
        .method(cDIBSection::DispId::EffectWhipe, "EffectWhipe",
                [hdcArg](cDIBSection& o, Args& a) {
                  o.EffectWhipe(hdcArg(a, 0), a.required(1).toI4(), a.required(2).toI4(),
                                a.has(3) ? a[3].toUI1() : uint8_t{0});
                  return Variant();
                })
        .prop(cDIBSection::DispId::hdc, "hdc", [](cDIBSection& o, Args&) { return Variant(static_cast<int32_t>(o.hdc())); })
        .prop(cDIBSection::DispId::hDib, "hDib", [](cDIBSection& o, Args&) { return Variant(static_cast<int32_t>(o.hDib())); })
        // The automation values have no 64-bit integer; a double holds every
        // user-space address exactly.
        .prop(cDIBSection::DispId::DIBSectionBitsPtr, "DIBSectionBitsPtr",
              [](cDIBSection& o, Args&) { return Variant(static_cast<double>(o.DIBSectionBitsPtr())); })
        .method(cDIBSection::DispId::ClearUp, "ClearUp", [](cDIBSection& o, Args&) {
          o.ClearUp();
          return Variant();
        });
    return t;
  }();
  return info;
}

}  // namespace kevor
