// Handle and value types shared by the window and drawing stand-ins. Handles
// are 32-bit values drawn from tables, never addresses.
#pragma once

#include <cstdint>

namespace win32 {

using BOOL = int32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using LONG = int32_t;
using WPARAM = uint32_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR: red in the low byte

using HANDLE = uint32_t;
using HWND = uint32_t;
using HDC = uint32_t;
using HGDIOBJ = uint32_t;
using HBITMAP = uint32_t;
using HPEN = uint32_t;
using HBRUSH = uint32_t;
using HFONT = uint32_t;
using HRGN = uint32_t;
using HICON = uint32_t;
using HCURSOR = uint32_t;
using HMENU = uint32_t;
using HMETAFILE = uint32_t;

// TRUE is exactly 1, so a BOOL holding some other nonzero value is true in a plain test but
// compares unequal to TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

struct POINT {
  LONG x = 0, y = 0;
  bool operator==(const POINT&) const = default;
};
struct SIZE {
  LONG cx = 0, cy = 0;
  bool operator==(const SIZE&) const = default;
};
// right and bottom are exclusive edges: {0, 0, 10, 5} is 10 wide and 5 high, and a reversed rect
// gives a negative width or height.
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  LONG width() const { return right - left; }
  LONG height() const { return bottom - top; }
  bool operator==(const RECT&) const = default;
};

// Red lands in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr WORD LOWORD(uint32_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uint32_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Each half is masked to 16 bits, so MAKELPARAM(-1, 2) packs the bits 0x0002FFFF.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
// Signed coordinates out of a packed point parameter.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<uint32_t>(l))); }
// The int16_t cast sign-extends, so negative coordinates survive packing: the high word of
// MAKELPARAM(3, -2) reads back as -2, not 65534.
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<uint32_t>(l))); }

}  // namespace win32
