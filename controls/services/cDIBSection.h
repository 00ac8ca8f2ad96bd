// An off-screen 24-bit picture in a DIB section selected into its own memory
// DC: drawn into through hdc, reached directly through the bits address,
// filled from a picture or a DC, and painted onto any DC, scaled or not, also
// as a venetian-blind transition.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/automation/Dispatch.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

namespace kevor {

class cDIBSection : public automation::Dispatch {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId CreateDIB = 0x60030006;
    static constexpr automation::DispId CreateFromPicture = 0x60030007;
    static constexpr automation::DispId Create = 0x60030008;
    static constexpr automation::DispId BytesPerScanLine = 0x68030005;
    static constexpr automation::DispId Width = 0x68030004;
    static constexpr automation::DispId Height = 0x68030003;
    static constexpr automation::DispId LoadPictureBlt = 0x60030009;
    static constexpr automation::DispId PaintPicture = 0x6003000A;
    static constexpr automation::DispId EffectWhipe = 0x6003000B;
    static constexpr automation::DispId hdc = 0x68030002;
    static constexpr automation::DispId hDib = 0x68030001;
    static constexpr automation::DispId DIBSectionBitsPtr = 0x68030000;
    static constexpr automation::DispId ClearUp = 0x6003000C;
  };
  static constexpr const char* kProgId = "KEVOR_3DZMX.cDIBSection";
  static constexpr win32::DWORD kSrcCopy = 0x00CC0020;

  cDIBSection() = default;
  ~cDIBSection() override;

  // Makes a section for lHDC that the caller owns; the object keeps only the
  // size and the bits address.
  bool CreateDIB(win32::HDC lHDC, int32_t lWidth, int32_t lHeight, win32::HBITMAP& hDib);
  bool CreateFromPicture(const automation::ObjectRef& picThis);
  bool Create(int32_t lWidth, int32_t lHeight);
  // Wraps like the 32-bit original for widths no section can have.
  int32_t BytesPerScanLine() const { return static_cast<int32_t>((int64_t{width_} * 3 + 3) & ~int64_t{3}); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void LoadPictureBlt(win32::HDC lHDC, int32_t lSrcLeft = 0, int32_t lSrcTop = 0, int32_t lSrcWidth = -1,
                      int32_t lSrcHeight = -1, win32::DWORD eRop = kSrcCopy);
  void PaintPicture(win32::HDC lHDC, int32_t lDestLeft = 0, int32_t lDestTop = 0, int32_t lDestWidth = -1,
                    int32_t lDestHeight = -1, int32_t lSrcLeft = 0, int32_t lSrcTop = 0,
                    win32::DWORD eRop = kSrcCopy);
  void EffectWhipe(win32::HDC lHDC, int32_t lDestWidth, int32_t lDestHeight, uint8_t Direction = 0);
  win32::HDC hdc() const { return hdc_; }
  win32::HBITMAP hDib() const { return hDib_; }
  // The address of the first pixel byte: 64 bits wide here, where the
  // original interface had 32.
  uint64_t DIBSectionBitsPtr() const { return reinterpret_cast<uintptr_t>(bits_); }
  uint8_t* Bits() const { return static_cast<uint8_t*>(bits_); }
  // Changes whenever the bits or their size do, unique in the process: a
  // caller that keeps an address into the bits checks it.
  uint64_t Serial() const { return serial_; }
  void ClearUp();

  // The pause between the blind steps; the message loop is not pumped.
  // Defaults to the clock's Sleep.
  void SetPause(std::function<void(win32::DWORD ms)> pause) { pause_ = std::move(pause); }

  const automation::TypeInfo& typeInfo() const override;

 private:
  static uint64_t NextSerial();
  void pause(win32::DWORD ms);

  win32::HDC hdc_ = 0;
  win32::HBITMAP hDib_ = 0;
  win32::HGDIOBJ hBmpOld_ = 0;
  void* bits_ = nullptr;
  uint64_t serial_ = NextSerial();
  int32_t width_ = 0;
  int32_t height_ = 0;
  gdi::BITMAPINFO bmi_;
  std::function<void(win32::DWORD)> pause_;
};

}  // namespace kevor
