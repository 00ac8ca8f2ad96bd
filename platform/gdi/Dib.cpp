// Device-independent bitmaps: reading packed headers, decoding bits of every
// common depth, drawing them, reading bitmaps back, and DIB sections.
#include <algorithm>
#include <cstring>

#include "platform/gdi/Blit.h"
#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Reads four bytes as little-endian whatever the host order. The top byte is widened to uint32_t
// before its shift, so a byte of 0x80 or more does not shift into an int's sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
// Two little-endian bytes: 0x34 then 0x12 give 0x1234.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// These are exactly the depths RowDecoder::Pixel handles. Any other depth makes Decodable,
// DibStride and ReadBitmapInfo fail.
bool SupportedDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Colour table size a header implies (entries of the palette).
size_t PaletteEntries(const BITMAPINFOHEADER& h) {
  // Above 8 bits the table is optional and holds only biClrUsed entries, capped at 256, so a zero
  // count means no table.
  if (h.biBitCount > 8) return h.biClrUsed <= 256 ? h.biClrUsed : 256;
  // For 1, 4 and 8 bits, a zero or oversized biClrUsed means the full table: 2, 16 or 256 entries.
  const size_t full = size_t{1} << h.biBitCount;
  return h.biClrUsed == 0 || h.biClrUsed > full ? full : h.biClrUsed;
}

// A channel mask as shift and scale to eight bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    // A zero mask keeps max at 0, so Get returns 0 for that channel. Without this return the
    // search for a set bit below would never end.
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  // Integer division truncates, so only the field's top value reaches 255.
  uint32_t Get(uint32_t v) const { return max ? ((v & mask) >> shift) * 255 / max : 0; }
};

// Turns rows of device-independent bits into 0x00RRGGBB words.
class RowDecoder {
 public:
  // Colour table entries become 0x00RRGGBB palette words. With BI_BITFIELDS, the first three
  // entries are instead the red, green and blue masks; they are rebuilt from the four
  // little-endian bytes in which ReadBitmapInfo stores them.
  explicit RowDecoder(const BITMAPINFO& info) : bpp_(info.bmiHeader.biBitCount), r_(0), g_(0), b_(0) {
    for (const auto& q : info.bmiColors) palette_.push_back(q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16));
    uint32_t masks[3] = {0, 0, 0};
    // With fewer than three entries, the default masks below apply.
    if (info.bmiHeader.biCompression == BI_BITFIELDS && info.bmiColors.size() >= 3) {
      for (int i = 0; i < 3; ++i) {
        const auto& q = info.bmiColors[static_cast<size_t>(i)];
        masks[i] = q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16) | (uint32_t{q.rgbReserved} << 24);
      }
    } else if (bpp_ == 16) {
      // Default 16-bit layout of five bits per channel, red highest.
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
      // Default 8-8-8 layout. Pixel uses it for 32-bit pixels only, because 24-bit pixels are
      // assembled directly.
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    r_ = Channel(masks[0]), g_ = Channel(masks[1]), b_ = Channel(masks[2]);
  }

  // out must hold width words, and row must hold width pixels at this depth; DibStride's row size
  // guarantees the second.
  void Decode(const uint8_t* row, int width, uint32_t* out) const {
    for (int x = 0; x < width; ++x) out[x] = Pixel(row, x);
  }

 private:
  // An index past the table yields black rather than a read past palette_.
  uint32_t Index(uint32_t i) const { return i < palette_.size() ? palette_[i] : 0; }
  uint32_t Masked(uint32_t v) const { return (r_.Get(v) << 16) | (g_.Get(v) << 8) | b_.Get(v); }
  uint32_t Pixel(const uint8_t* row, int x) const {
    switch (bpp_) {
      // The most significant bit is the leftmost pixel. Example: x = 10 reads byte 1, bit 5.
      case 1: return Index((row[x >> 3] >> (7 - (x & 7))) & 1);
      // The high nibble comes first. Example: x = 3 reads the low nibble of byte 1.
      case 4: return Index((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      case 8: return Index(row[x]);
      case 16: return Masked(Le16(row + 2 * x));
      // Bytes are stored blue, green, red and go straight into 0x00RRGGBB, so no masks are
      // applied.
      case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
      // Decodable admits only 32 bits here.
      default: return Masked(Le32(row + 4 * x));
    }
  }

  int bpp_;
  std::vector<uint32_t> palette_;
  Channel r_, g_, b_;
};

// Accepts BI_RGB at any supported depth and BI_BITFIELDS at 16 or 32 bits only. A negative height
// (top-down) is bounded by kMaxSide like a positive one.
bool Decodable(const BITMAPINFO& info) {
  const auto& h = info.bmiHeader;
  if (!SupportedDepth(h.biBitCount) || h.biWidth <= 0 || h.biHeight == 0) return false;
  if (h.biWidth > Surface::kMaxSide || h.biHeight > Surface::kMaxSide || h.biHeight < -Surface::kMaxSide) return false;
  if (h.biCompression == BI_RGB) return true;
  return h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
}

// Decodes picture rows [first, first + count) of bits that hold `rows`
// memory rows into a top-down picture (the last memory row is the top one
// for bottom-up bits). nullptr when the bits are shorter than the rows or the
// picture too large.
std::shared_ptr<Surface> DecodeRows(const BITMAPINFO& info, std::span<const uint8_t> bits, int rows, int first = 0,
                                    int count = -1) {
  if (!Decodable(info) || rows <= 0) return nullptr;
  if (count < 0) count = rows;
  // The requested range is clamped into [0, rows). Example: rows 10, first 8, count 5 gives count
  // 2.
  first = std::clamp(first, 0, rows);
  count = std::clamp(count, 0, rows - first);
  if (count == 0) return nullptr;
  const int w = info.bmiHeader.biWidth;
  const size_t stride = DibStride(w, info.bmiHeader.biBitCount);
  // Dividing the size avoids overflow in stride * rows. The span must hold all `rows` memory rows
  // even when only some of them are decoded.
  if (stride == 0 || bits.size() / stride < static_cast<size_t>(rows)) return nullptr;
  auto out = Surface::Create(w, count);
  if (!out) return nullptr;
  const bool bottomUp = info.bmiHeader.biHeight > 0;
  const RowDecoder decoder(info);
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int y = 0; y < count; ++y) {
    const int py = first + y;
    // For bottom-up bits, picture row 0 is the last memory row. Example: rows 4 and py 1 give m =
    // 2.
    const int m = bottomUp ? rows - 1 - py : py;
    decoder.Decode(bits.data() + stride * static_cast<size_t>(m), w, row.data());
    out->WriteRun(0, y, w, row.data());
  }
  return out;
}

// The picture's height as a magnitude, whichever row order the sign gives.
int PictureHeight(const BITMAPINFO& info) {
  return info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
}

}  // namespace

// Rows are padded to a multiple of 32 bits. Example: width 3 at 24 bpp is 72 bits, (72 + 31) / 32
// = 3 words, so 12 bytes. The function returns 0 for invalid input, which callers treat as
// failure.
size_t DibStride(int width, int bitsPerPixel) {
  if (width <= 0 || width > Surface::kMaxSide || !SupportedDepth(bitsPerPixel)) return 0;
  return ((static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32) * 4;
}

// Accepts a 12-byte core header, with 16-bit fields and 3-byte colour entries, or an info header
// of 40 to 1024 bytes, of which only the first 40 are read. biSize is normalised to 40, and
// *bitsOffset receives the offset just past the header, the table and any masks.
bool ReadBitmapInfo(std::span<const uint8_t> packed, BITMAPINFO* info, size_t* bitsOffset) {
  if (!info || packed.size() < 4) return false;
  const uint8_t* p = packed.data();
  const uint32_t size = Le32(p);
  BITMAPINFO out;
  auto& h = out.bmiHeader;
  size_t entrySize = 4;
  size_t offset = size;
  // A core header has no compression field, so the default in `out` stays.
  if (size == 12) {
    if (packed.size() < 12) return false;
    h.biWidth = Le16(p + 4);
    h.biHeight = Le16(p + 6);
    h.biPlanes = Le16(p + 8);
    h.biBitCount = Le16(p + 10);
    entrySize = 3;
  } else if (size >= 40 && size <= 1024) {
    if (packed.size() < size) return false;
    h.biWidth = static_cast<LONG>(Le32(p + 4));
    h.biHeight = static_cast<LONG>(Le32(p + 8));
    h.biPlanes = Le16(p + 12);
    h.biBitCount = Le16(p + 14);
    h.biCompression = Le32(p + 16);
    h.biSizeImage = Le32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(Le32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(Le32(p + 28));
    h.biClrUsed = Le32(p + 32);
    h.biClrImportant = Le32(p + 36);
  } else {
    return false;
  }
  // INT32_MIN is rejected because its negation for the picture height would overflow.
  if (!SupportedDepth(h.biBitCount) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  h.biSize = 40;
  const size_t entries = PaletteEntries(h);
  for (size_t i = 0; i < entries; ++i) {
    // Every entry is checked against the buffer, and a table cut short fails the whole read.
    if (offset + entrySize > packed.size()) return false;
    const uint8_t* e = p + offset;
    // The reserved byte is zeroed, since core entries carry only three bytes.
    out.bmiColors.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    offset += entrySize;
  }
  if (h.biCompression == BI_BITFIELDS) {
    // Masks follow a plain header, and sit inside the larger ones.
    const size_t at = size == 40 ? offset : 40;
    if (at + 12 > packed.size()) return false;
    std::vector<RGBQUAD> masks;
    for (int i = 0; i < 3; ++i) {
      const uint8_t* m = p + at + 4 * i;
      masks.push_back(RGBQUAD{m[0], m[1], m[2], m[3]});
    }
    // The masks take the place of any colour table in bmiColors, while offset still skips that
    // table.
    out.bmiColors = std::move(masks);
    // Only a 40-byte header has its masks after it in the stream. For larger headers they lie
    // inside the header, which offset already passes.
    if (size == 40) offset += 12;
  }
  *info = std::move(out);
  if (bitsOffset) *bitsOffset = offset;
  return true;
}

// On success the function returns |srcHeight|, capped at INT32_MAX; otherwise it returns 0.
int StretchDIBits(HDC h, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  std::span<const uint8_t> bits, const BITMAPINFO& info, UINT usage, DWORD rop) {
  auto dc = LookupDC(h);
  if (!dc) return 0;
  if (!Decodable(info)) return 0;
  const int ph = PictureHeight(info);
  // Bottom-up bits count source rows upwards from the bottom of the picture:
  // in picture rows the source starts at ph - 1 - srcY and runs upwards.
  const bool bottomUp = info.bmiHeader.biHeight > 0;
  // Coordinates are kept well inside the int range, so the later sums and the subtraction of
  // `first` cannot overflow.
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
  // Example: ph 100, srcY 10, srcHeight 20, bottom-up, gives y0 90 and y1 70. The source becomes
  // picture rows 70 to 89.
  const int64_t y0 = bottomUp ? int64_t{ph} - srcY : srcY;
  const int64_t y1 = bottomUp ? y0 - srcHeight : y0 + srcHeight;
  RECT src = SignedRect(clamp(srcX), clamp(y0), clamp(int64_t{srcX} + srcWidth), clamp(y1));
  // A positive height is put in top-to-bottom order here; the sign of srcHeight still reaches
  // mirrorY below.
  if (bottomUp && srcHeight > 0) src = RECT{src.left, clamp(y1), src.right, clamp(y0)};
  // Only the rows the source rectangle covers are decoded.
  const int first = std::clamp<int>(src.top, 0, ph);
  // ph is passed as the memory row count, so the bottom-up mapping spans the whole picture. An
  // empty range returns null, and the call then fails.
  auto pic = DecodeRows(info, bits, ph, first, std::clamp<int>(src.bottom, 0, ph) - first);
  if (!pic) return 0;
  // Moves srcRect into the partial picture, whose row 0 is picture row `first`.
  src.top -= first;
  src.bottom -= first;
  const DeviceSpan d = SpanToDevice(*dc, x, y, width, height);
  BlitRequest rq;
  rq.dest = d.rect;
  rq.src = pic.get();
  rq.srcRect = src;
  // A negative destination extent and a negative source width cancel each other out.
  rq.mirrorX = d.negX != (srcWidth < 0);
  rq.mirrorY = d.negY != (srcHeight < 0);
  rq.rop = rop;
  return Blit(*dc, rq) ? static_cast<int>(std::min<int64_t>(std::llabs(srcHeight), INT32_MAX)) : 0;
}

// bits hold scanLines rows starting at scan startScan. On success the function returns the number
// of rows decoded.
int SetDIBitsToDevice(HDC h, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, std::span<const uint8_t> bits, const BITMAPINFO& info, UINT usage) {
  auto dc = LookupDC(h);
  if (!dc || width > static_cast<DWORD>(Surface::kMaxSide) || height > static_cast<DWORD>(Surface::kMaxSide) ||
      startScan > static_cast<UINT>(Surface::kMaxSide)) {
    return 0;
  }
  // The row count is capped at the picture's height.
  const int lines = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(PictureHeight(info))));
  auto pic = DecodeRows(info, bits, lines);
  if (!pic) return 0;
  const int w = static_cast<int>(width), hgt = static_cast<int>(height);
  // Row of the decoded lines that the top destination row shows.
  const int64_t top = info.bmiHeader.biHeight > 0 ? int64_t{lines} + startScan - srcY - hgt
                                                  : int64_t{srcY} - startScan;
  const POINT a = dc->ToDevice(POINT{x, y});
  BlitRequest rq;
  rq.dest = RECT{a.x, a.y, a.x + w, a.y + hgt};
  rq.src = pic.get();
  // The clamp keeps top + hgt inside LONG.
  rq.srcRect = RECT{srcX, static_cast<LONG>(std::clamp<int64_t>(top, -0x3FFFFFFF, 0x3FFFFFFF)), 0, 0};
  rq.srcRect.right = rq.srcRect.left + w;
  rq.srcRect.bottom = rq.srcRect.top + hgt;
  rq.rop = SRCCOPY;
  return Blit(*dc, rq) ? lines : 0;
}

// With empty bits, only the header is filled in and 1 is returned. Otherwise rows are copied out
// as 24- or 32-bit BI_RGB data and the row count is returned.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, std::span<uint8_t> bits, BITMAPINFO* info,
              UINT usage) {
  auto s = GetBitmapSurface(bitmap);
  if (!s || !info) return 0;
  auto& h = info->bmiHeader;
  const int W = s->Width(), H = s->Height();
  if (bits.empty()) {
    const bool topDown = h.biHeight < 0;
    h.biSize = 40;
    h.biWidth = W;
    h.biHeight = topDown ? -H : H;
    h.biPlanes = 1;
    // The caller's 24 or 32 bits is kept; any other depth becomes the surface's own.
    if (h.biBitCount != 24 && h.biBitCount != 32) h.biBitCount = static_cast<WORD>(s->BitsPerPixel());
    h.biCompression = BI_RGB;
    // The image size is the padded stride times the full height.
    h.biSizeImage = static_cast<DWORD>(DibStride(W, h.biBitCount) * static_cast<size_t>(H));
    return 1;
  }
  if (h.biBitCount != 24 && h.biBitCount != 32) return 0;
  if (startScan >= static_cast<UINT>(H)) return 0;
  const int lines = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(H) - startScan));
  const size_t stride = DibStride(W, h.biBitCount);
  // Dividing avoids overflow. The caller's buffer must hold `lines` padded rows.
  if (bits.size() / stride < static_cast<size_t>(lines)) return 0;
  const bool topDown = h.biHeight < 0;
  std::vector<uint32_t> row(static_cast<size_t>(W));
  for (int m = 0; m < lines; ++m) {
    const int scan = static_cast<int>(startScan) + m;
    // Scan 0 is the top surface row when the caller asked for top-down bits, and the bottom row
    // otherwise.
    s->ReadRun(0, topDown ? scan : H - 1 - scan, W, row.data());
    uint8_t* out = bits.data() + stride * static_cast<size_t>(m);
    // Zeroing fills the row padding and, at 32 bits, each pixel's fourth byte.
    std::memset(out, 0, stride);
    for (int x = 0; x < W; ++x) {
      const uint32_t v = row[static_cast<size_t>(x)];
      // Pixels are 3 or 4 bytes, stored blue, green, red.
      uint8_t* px = out + static_cast<size_t>(x) * (h.biBitCount / 8);
      px[0] = v & 0xFF;
      px[1] = (v >> 8) & 0xFF;
      px[2] = (v >> 16) & 0xFF;
    }
  }
  return lines;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, std::span<const uint8_t> bits,
              const BITMAPINFO& info, UINT usage) {
  auto s = GetBitmapSurface(bitmap);
  const int ph = PictureHeight(info);
  // With a zero picture height, every startScan is out of range.
  if (!s || startScan >= static_cast<UINT>(std::max(ph, 0))) return 0;
  const int lines = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(ph) - startScan));
  if (!Decodable(info) || lines <= 0) return 0;
  const int w = info.bmiHeader.biWidth;
  const size_t stride = DibStride(w, info.bmiHeader.biBitCount);
  // Decodable has passed, so stride is nonzero here.
  if (bits.size() / stride < static_cast<size_t>(lines)) return 0;
  const RowDecoder decoder(info);
  const bool bottomUp = info.bmiHeader.biHeight > 0;
  // Only pixels that fit are written: rows wider than the bitmap are cut to its width.
  const int n = std::min(w, s->Width());
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int m = 0; m < lines; ++m) {
    const int scan = static_cast<int>(startScan) + m;
    // Row m of bits is scan startScan + m, and bottom-up scans count from the picture's last row.
    // Example: ph 8, scan 0 gives y = 7.
    const int y = bottomUp ? ph - 1 - scan : scan;
    // Rows outside the bitmap are skipped but still counted in the result.
    if (y < 0 || y >= s->Height()) continue;
    decoder.Decode(bits.data() + stride * static_cast<size_t>(m), w, row.data());
    s->WriteRun(0, y, n, row.data());
  }
  s->Touch();
  return lines;
}

// A file-mapping section handle is refused. *bits is null on every failure, and otherwise points
// at the new surface's pixels.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  if (!info || section != 0) return 0;
  const auto& h = info->bmiHeader;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32)) return 0;
  if (h.biHeight == INT32_MIN) return 0;
  // The last argument tells CreateDib the rows are bottom-up when the height is positive.
  auto s = Surface::CreateDib(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight > 0);
  if (!s) return 0;
  auto b = std::make_shared<BitmapObject>();
  b->surface = s;
  b->dibSection = true;
  if (bits) *bits = s->Bits();
  // The new bitmap is registered in the object table, which gives its handle.
  return ObjectTable::Instance().Add(std::move(b));
}

}  // namespace gdi
