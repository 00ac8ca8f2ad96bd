// The drawing calls: device contexts on surfaces, drawing objects, shapes,
// blits, edges, text and device-independent bitmaps, under their platform
// names. Every handle is a 32-bit value from a table; an unknown or deleted
// handle makes a call fail softly (0, FALSE, CLR_INVALID) and never crash.
//
// Coordinates are logical; the mapping mode, window and viewport turn them
// into device pixels of the DC, and the DC's origin places those on its
// surface. Shapes exclude their right and bottom edge, lines their last pixel.
//
// Text is UTF-8. Face names map onto the Liberation fonts:
//   Arial, Helvetica, MS Sans Serif, Microsoft Sans Serif, MS Shell Dlg,
//   Tahoma, Verdana, System, Small Fonts and unknown names -> Liberation Sans
//   Times New Roman, Times, MS Serif                      -> Liberation Serif
//   Courier New, Courier, Fixedsys, Terminal, Lucida Console -> Liberation Mono
// An unknown name with FIXED_PITCH or FF_MODERN takes Mono, with FF_ROMAN
// Serif. Weight >= FW_SEMIBOLD picks the bold face.
//
// The face "KV Test" is drawn without font files, for exact layout tests.
// With H = |lfHeight| (16 when lfHeight is 0):
//   cell height H, ascent H - H / 4, descent H / 4, no leadings;
//   every character advances max(1, H / 2) pixels, bold and italic alike;
//   a non-space glyph is a solid box over columns 0 .. advance - 2 and
//   rows 0 .. ascent - 1 of its cell (fully covered pixels, no blending);
//   the underline is the row at the baseline (cell row ascent) over the
//   whole advance, the strike-out the row ascent / 2.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"

namespace gdi {

inline constexpr const char* kTestFontFace = "KV Test";

// ---------------------------------------------------------------- surfaces

// A DC that draws on a window's part of a surface: device (0, 0) lies at
// (originX, originY) of the surface, and nothing is drawn outside clip
// (surface coordinates). Selecting a bitmap into it fails.
HDC CreateDCForSurface(std::shared_ptr<Surface> surface, int originX, int originY, const RECT& clip);
// The surface a DC currently draws on (its selected bitmap's for memory DCs).
std::shared_ptr<Surface> GetDCSurface(HDC dc);
// A bitmap handle over an existing surface (the pictures keep their pixels so).
HBITMAP CreateBitmapForSurface(std::shared_ptr<Surface> surface);
std::shared_ptr<Surface> GetBitmapSurface(HBITMAP bitmap);

// ------------------------------------------------------- device contexts

// A memory DC holding a 1 x 1 stock bitmap. dc may be 0 (the screen).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A 32-bit bitmap cleared to black, whatever dc holds (never monochrome).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // regions: see SelectClipRgn
// Deleting an object that a DC still holds is harmless: the handle dies at
// once and the DC keeps drawing with it until something replaces it.
// Stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
DWORD GetObjectType(HGDIOBJ object);
// Typed forms of GetObject; each returns the size written, 0 on failure.
int GetObject(HGDIOBJ object, BITMAP* out);
int GetObject(HGDIOBJ object, LOGPEN* out);
int GetObject(HGDIOBJ object, LOGBRUSH* out);
int GetObject(HGDIOBJ object, LOGFONT* out);

int SaveDC(HDC dc);                // the new depth, 0 on failure
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative to the top

int SetBkMode(HDC dc, int mode);  // previous mode, 0 on failure
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);  // previous, CLR_INVALID on failure
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);  // previous, 0xFFFFFFFF on failure
UINT GetTextAlign(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
int GetDeviceCaps(HDC dc, int index);

// Mapping: device = (logical - window origin) * viewport extent / window
// extent + viewport origin. MM_TEXT and the metric modes fix the extents;
// MM_ISOTROPIC keeps the scale of both axes equal.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* out);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* old);
BOOL GetWindowExtEx(HDC dc, SIZE* out);
BOOL ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, SIZE* old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* old);
BOOL GetViewportExtEx(HDC dc, SIZE* out);
BOOL ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, SIZE* old);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---------------------------------------------------------------- clipping
// Regions are unions of rectangles in device coordinates.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);  // region kind, ERROR on failure
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* out);
// The disjoint rectangles that make up the region (empty for a bad handle).
std::vector<RECT> GetRgnRects(HRGN region);
// A copy of the region becomes the DC's clip (0 removes it).
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);  // logical
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* out);  // logical bounds of what can be drawn

// ------------------------------------------------------- pens and brushes
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the brush keeps its own copy
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// The classic colour scheme: 3D face and light 192/192/192, shadow
// 128/128/128, highlight white, dark shadow black, window white, window text
// black, selection navy, desktop teal, tooltips 255/255/225.
DWORD GetSysColor(int index);        // 0 for an unknown index
HBRUSH GetSysColorBrush(int index);  // a stock brush; 0 for an unknown index

// ---------------------------------------------------------------- shapes
// Pixels are combined with the DC's ROP2 (pens and shape interiors alike).
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* out);
BOOL LineTo(HDC dc, int x, int y);  // the end point is not drawn
enum class EndPoint { Exclude, Include };
// LineTo with a choice of the last pixel, for callers whose own line
// drawing covers both ends.
BOOL DrawLineTo(HDC dc, int x, int y, EndPoint end);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
// With the null pen the interior covers left .. right - 2, top .. bottom - 2.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Brush copies that ignore the ROP2.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// The keyboard focus mark: every other pixel of the rectangle's edge
// inverted, so that a second call takes it away again.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);  // the colour set, CLR_INVALID if clipped
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the clip

// ---------------------------------------------------------------- edges
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

// ----------------------------------------------------------------- blits
// Source and destination may be the same surface and overlap.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// A negative extent on one side only mirrors that axis; a negative extent
// covers the pixels x + width + 1 .. x (the start pixel included).
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Device-independent bits: 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB or
// BI_BITFIELDS (16 and 32), bottom-up or top-down. Bits shorter than the
// header claims make the call fail. srcY counts from the picture's bottom row
// for bottom-up bits, as the platform does.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  std::span<const uint8_t> bits, const BITMAPINFO& info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, std::span<const uint8_t> bits, const BITMAPINFO& info, UINT usage);
// Scan lines of a bitmap as 24- or 32-bit device-independent bits. With empty
// bits only info->bmiHeader is completed (size, depth 32, image size).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, std::span<uint8_t> bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, std::span<const uint8_t> bits,
              const BITMAPINFO& info, UINT usage);
// A DIB section of 24 or 32 bits. *bits receives the address of the pixel
// memory, which lives as long as the bitmap; drawing through a DC holding the
// bitmap and writing through the address touch the same bytes.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section = 0,
                         DWORD offset = 0);
// The header and colour table of a packed DIB (a BITMAPINFOHEADER or the
// older 12-byte core header, then the colour table, then the bits), as held
// by bitmap files and metafile records. *bitsOffset is where the bits start.
// False for a truncated or implausible header.
bool ReadBitmapInfo(std::span<const uint8_t> packed, BITMAPINFO* info, size_t* bitsOffset);
// Bytes of one row of bits, padded to 4 bytes; 0 when it does not fit.
size_t DibStride(int width, int bitsPerPixel);

// ------------------------------------------------------------------ fonts
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, std::string_view faceName);
// The LOGFONT height of a size in points at 96 dots per inch (negative: the
// character height), halves rounded to even.
LONG FontHeightFromPoints(double points);

// -------------------------------------------------------------------- text
// Transparent mode blends the antialiased glyphs onto the destination in the
// text colour; opaque mode first fills the text's cells with the background
// colour. The ROP2 does not apply to text.
BOOL TextOut(HDC dc, int x, int y, std::string_view text);
// dx, when given, holds the advance of each character (code point); missing
// entries fall back to the font's advances.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, std::string_view text,
                std::span<const int> dx = {});
BOOL GetTextExtentPoint32(HDC dc, std::string_view text, SIZE* out);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* out);
// Lines break at CR, LF and CR LF unless DT_SINGLELINE; "&x" underlines x and
// "&&" gives "&" unless DT_NOPREFIX. Returns the height of the text (for
// DT_VCENTER and DT_BOTTOM the offset from rect->top to the text's bottom),
// 0 on failure. DT_CALCRECT only measures: it sets rect->right to fit the
// widest line and rect->bottom to fit all lines.
int DrawText(HDC dc, std::string_view text, RECT* rect, UINT format);
int DrawTextEx(HDC dc, std::string_view text, RECT* rect, UINT format, DRAWTEXTPARAMS* params);

// ------------------------------------------------------------ rectangles
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT p);
BOOL EqualRect(const RECT* a, const RECT* b);

}  // namespace gdi
