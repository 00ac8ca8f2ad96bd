// Value types, status codes and flag words of the retained-mode layer. The
// names follow the platform's so that callers read like the calls they make;
// the flag values are the ones callers pass as plain numbers (render quality
// 138, render mode 3, texture quality 3), so they must not change.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

namespace rm {

using HWND = win32::HWND;

// ---- status codes: zero is success, negative values are failures ----
using HRESULT = int32_t;
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr HRESULT D3DRM_OK = 0;
inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

namespace detail {
constexpr HRESULT RmError(uint32_t code) { return static_cast<HRESULT>(0x88761000u | code); }
}  // namespace detail
inline constexpr HRESULT D3DRMERR_BADOBJECT = detail::RmError(1);    // missing or released object
inline constexpr HRESULT D3DRMERR_BADVALUE = detail::RmError(2);     // argument out of range or not finite
inline constexpr HRESULT D3DRMERR_NOTFOUND = detail::RmError(3);     // no such child, visual, light or index
inline constexpr HRESULT D3DRMERR_FILENOTFOUND = detail::RmError(4);
inline constexpr HRESULT D3DRMERR_BADFILE = detail::RmError(5);      // malformed, truncated or unsupported file
inline constexpr HRESULT D3DRMERR_BADDEVICE = detail::RmError(6);    // no such device, or it cannot be opened
inline constexpr HRESULT D3DRMERR_BADTYPE = detail::RmError(7);      // unsupported kind (e.g. a point light)
inline constexpr HRESULT D3DRMERR_NOTDONEYET = detail::RmError(8);   // nothing rendered yet
inline constexpr HRESULT DDERR_INVALIDPARAMS = detail::RmError(20);
inline constexpr HRESULT DDERR_NOCLIPPERATTACHED = detail::RmError(21);
inline constexpr HRESULT DDERR_INVALIDOBJECT = detail::RmError(22);

// ---- values ----
using D3DVALUE = float;
using D3DCOLOR = uint32_t;  // 0xAARRGGBB

struct D3DVECTOR {
  D3DVALUE x = 0, y = 0, z = 0;
  bool operator==(const D3DVECTOR&) const = default;
};

struct D3DRMBOX {
  D3DVECTOR min, max;
};

// `box` grown to hold `other` as well.
inline void Widen(D3DRMBOX& box, const D3DRMBOX& other) {
  box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z)};
  box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z)};
}

// Row-vector matrix: a point p becomes p x M; row 3 holds the translation.
using D3DRMMATRIX4D = std::array<std::array<D3DVALUE, 4>, 4>;

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0, Data3 = 0;
  std::array<uint8_t, 8> Data4{};
  bool operator==(const GUID&) const = default;
  bool IsZero() const { return *this == GUID{}; }
};

// ---- frames ----
enum D3DRMCOMBINETYPE : int32_t {
  D3DRMCOMBINE_REPLACE = 0,  // the new matrix replaces the frame's whole transform
  D3DRMCOMBINE_BEFORE = 1,   // applied in the frame's own axes (pre-multiplied)
  D3DRMCOMBINE_AFTER = 2,    // applied in the parent's axes (post-multiplied)
};

enum D3DRMZBUFFERMODE : int32_t {
  D3DRMZBUFFER_FROMPARENT = 0,
  D3DRMZBUFFER_ENABLE = 1,
  D3DRMZBUFFER_DISABLE = 2,
};

enum D3DRMSORTMODE : int32_t {
  D3DRMSORT_FROMPARENT = 0,
  D3DRMSORT_NONE = 1,
  D3DRMSORT_FRONTTOBACK = 2,
  D3DRMSORT_BACKTOFRONT = 3,
};

// ---- lights ----
enum D3DRMLIGHTTYPE : int32_t {
  D3DRMLIGHT_AMBIENT = 0,
  D3DRMLIGHT_POINT = 1,
  D3DRMLIGHT_SPOT = 2,
  D3DRMLIGHT_DIRECTIONAL = 3,
  D3DRMLIGHT_PARALLELPOINT = 4,
};

// ---- device settings ----
using D3DRMRENDERQUALITY = uint32_t;
inline constexpr uint32_t D3DRMSHADE_FLAT = 0;
inline constexpr uint32_t D3DRMSHADE_GOURAUD = 1;
inline constexpr uint32_t D3DRMSHADE_PHONG = 2;
inline constexpr uint32_t D3DRMSHADE_MASK = 0x07;
inline constexpr uint32_t D3DRMLIGHT_OFF = 0x00;
inline constexpr uint32_t D3DRMLIGHT_ON = 0x08;
inline constexpr uint32_t D3DRMLIGHT_MASK = 0x38;
inline constexpr uint32_t D3DRMFILL_POINTS = 0x00;
inline constexpr uint32_t D3DRMFILL_WIREFRAME = 0x40;
inline constexpr uint32_t D3DRMFILL_SOLID = 0x80;
inline constexpr uint32_t D3DRMFILL_MASK = 0x1C0;
inline constexpr D3DRMRENDERQUALITY D3DRMRENDER_GOURAUD = D3DRMSHADE_GOURAUD | D3DRMLIGHT_ON | D3DRMFILL_SOLID;

inline constexpr uint32_t D3DRMRENDERMODE_BLENDEDTRANSPARENCY = 1;
inline constexpr uint32_t D3DRMRENDERMODE_SORTEDTRANSPARENCY = 2;

enum D3DRMTEXTUREQUALITY : int32_t {
  D3DRMTEXTURE_NEAREST = 0,
  D3DRMTEXTURE_LINEAR = 1,
  D3DRMTEXTURE_MIPNEAREST = 2,
  D3DRMTEXTURE_MIPLINEAR = 3,
  D3DRMTEXTURE_LINEARMIPNEAREST = 4,
  D3DRMTEXTURE_LINEARMIPLINEAR = 5,
};

// ---- viewport ----
inline constexpr uint32_t D3DRMCLEAR_TARGET = 1;
inline constexpr uint32_t D3DRMCLEAR_ZBUFFER = 2;
inline constexpr uint32_t D3DRMCLEAR_ALL = D3DRMCLEAR_TARGET | D3DRMCLEAR_ZBUFFER;

struct D3DRMPICKDESC {
  uint32_t ulFaceIdx = 0;  // face of the mesh builder that was hit
  int32_t lGroupIdx = 0;
  D3DVECTOR vPosition;     // the hit point in world (scene root) coordinates
};

// One corner of a face: a vertex index and a normal index (-1: no normal, the
// face's own normal lights the corner).
struct D3DRMFACECORNER {
  uint32_t vertex = 0;
  int32_t normal = -1;
};

// ---- DirectDraw and device enumeration ----
inline constexpr uint32_t DDBD_1 = 0x4000;
inline constexpr uint32_t DDBD_2 = 0x2000;
inline constexpr uint32_t DDBD_4 = 0x1000;
inline constexpr uint32_t DDBD_8 = 0x0800;
inline constexpr uint32_t DDBD_16 = 0x0400;
inline constexpr uint32_t DDBD_24 = 0x0200;
inline constexpr uint32_t DDBD_32 = 0x0100;

enum D3DCOLORMODEL : int32_t {
  D3DCOLOR_NONE = 0,  // the description does not apply (no such implementation)
  D3DCOLOR_MONO = 1,
  D3DCOLOR_RGB = 2,
};

struct D3DDEVICEDESC {
  D3DCOLORMODEL dcmColorModel = D3DCOLOR_NONE;
  uint32_t dwDeviceRenderBitDepth = 0;   // DDBD_* flags
  uint32_t dwDeviceZBufferBitDepth = 0;  // DDBD_* flags
};

inline constexpr int32_t D3DENUMRET_CANCEL = 0;
inline constexpr int32_t D3DENUMRET_OK = 1;

}  // namespace rm
