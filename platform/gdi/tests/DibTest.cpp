/*
 * Checks device-independent bitmaps in gdi: DIB sections whose bits pointer aliases what a DC
 * draws, row strides, refused headers, drawing and reading bits with palettes and bit masks,
 * parsing packed headers, and fresh surface memory. The Header helper and the PaletteDib fixture
 * build small pictures, and results are read from the bits or from Canvas pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/tests/Canvas.h"

namespace gdi {
namespace {

using testing::Canvas;
using testing::kBlack;
using testing::kWhite;

// Only width, height (negative means top-down) and bit count are set; the rest keeps BITMAPINFO's
// default construction.
BITMAPINFO Header(int width, int height, int bpp) {
  BITMAPINFO info;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  return info;
}

// At 24 bits a 3-pixel row is 9 bytes, padded to 12. Rows are stored bottom row first, and each
// pixel as blue, green, red, so top-row pixel 2 starts at byte 12 + 6.
TEST(DibSection, DrawingAndTheBitsPointerShareOneBottomUpBuffer) {
  BITMAPINFO info = Header(3, 2, 24);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
  ASSERT_NE(dib, 0u);
  ASSERT_NE(bits, nullptr);
  BITMAP bm;
  ASSERT_EQ(GetObject(dib, &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmWidthBytes, 12);  // 9 bytes padded to 4
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmBits, bits);

  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, dib);
  auto* p = static_cast<uint8_t*>(bits);
  // The first row in memory is the bottom row of the picture.
  p[0] = 1, p[1] = 2, p[2] = 3;
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(3, 2, 1));
  SetPixel(dc, 2, 0, RGB(10, 20, 30));
  EXPECT_EQ(p[12 + 6], 30);
  EXPECT_EQ(p[12 + 7], 20);
  EXPECT_EQ(p[12 + 8], 10);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(DibSection, RowStridesAndRefusedSizes) {
  // The stride is three bytes per pixel rounded up to 4: 12 stays 12, 9 becomes 12, 3 becomes 4.
  for (auto [w, stride] : {std::pair{4, 12}, std::pair{3, 12}, std::pair{1, 4}}) {
    BITMAPINFO info = Header(w, 1, 24);
    HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, nullptr);
    BITMAP bm;
    GetObject(dib, &bm);
    EXPECT_EQ(bm.bmWidthBytes, stride) << w;
    DeleteObject(dib);
  }
  // Preset to non-null so that each refusal must visibly clear the out pointer.
  void* bits = reinterpret_cast<void*>(1);
  for (auto [w, h, bpp] : {std::tuple{0, 10, 24}, std::tuple{10, 0, 24}, std::tuple{40000, 1, 24},
                           std::tuple{20000, 20000, 32}, std::tuple{4, 4, 8}}) {
    BITMAPINFO info = Header(w, h, bpp);
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits), 0u) << w << "x" << h << "x" << bpp;
    EXPECT_EQ(bits, nullptr);
  }
  // A top-down 32-bit section works too.
  BITMAPINFO info = Header(2, -2, 32);
  // In a top-down section row 0 comes first; pixel 1 starts at byte 4, blue first.
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, dib);
  SetPixel(dc, 1, 0, RGB(9, 8, 7));
  EXPECT_EQ(static_cast<uint8_t*>(bits)[4], 7);
  DeleteDC(dc);
  DeleteObject(dib);
}

// An 8-bit bottom-up picture of 2 x 2 pixels, rows padded to 4 bytes.
struct PaletteDib {
  BITMAPINFO info = Header(2, 2, 8);
  // Each row holds two palette indices plus two padding bytes; RGBQUAD order is blue, green, red,
  // reserved.
  std::vector<uint8_t> bits{2, 3, 0, 0,   // bottom row
                            0, 1, 0, 0};  // top row
  PaletteDib() {
    info.bmiColors = {RGBQUAD{0, 0, 255, 0}, RGBQUAD{0, 255, 0, 0}, RGBQUAD{255, 0, 0, 0}, RGBQUAD{0, 0, 0, 0}};
  }
};

// StretchDIBits returns the number of rows drawn. The top row's indices 0 and 1 give red and
// green, the bottom row's 2 and 3 give blue and black, and scaling to 4 x 4 doubles every pixel.
TEST(StretchDIBits, DrawsPalettePicturesTheRightWayUpAndScaled) {
  PaletteDib d;
  Canvas c(4, 4);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, d.bits, d.info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.At(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(c.At(1, 1), kBlack);
  StretchDIBits(c.dc(), 0, 0, 4, 4, 0, 0, 2, 2, d.bits, d.info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(3, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.At(0, 3), RGB(0, 0, 255));
  // Bottom-up bits count the source rows from the bottom.
  c.Fill(kWhite);
  // Source row 0 with height 1 is the bottom row, indices 2 and 3, so (0, 0) turns blue.
  StretchDIBits(c.dc(), 0, 0, 2, 1, 0, 0, 2, 1, d.bits, d.info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
}

// Seven bytes fall one short of the 8 the header needs, and RLE compression is refused; neither
// call paints.
TEST(StretchDIBits, RefusesBitsShorterThanTheHeaderAndBadHeaders) {
  PaletteDib d;
  Canvas c(2, 2);
  std::vector<uint8_t> shortBits(d.bits.begin(), d.bits.end() - 1);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, shortBits, d.info, DIB_RGB_COLORS, SRCCOPY), 0);
  BITMAPINFO rle = d.info;
  rle.bmiHeader.biCompression = BI_RLE8;
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, d.bits, rle, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(c.At(0, 0), kWhite);
  // Enough bits for the header, but the whole picture would pass the memory
  // cap; a part of it can still be drawn.
  BITMAPINFO huge = Header(16384, 8200, 1);
  huge.bmiColors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0, 0, 0, 0}};
  // At 1 bit per pixel a 16384-wide row is 2048 bytes, so this buffer holds exactly 8200 rows.
  // Both palette entries are black, so any drawn pixel shows black.
  std::vector<uint8_t> many(size_t{2048} * 8200);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 16384, 8200, many, huge, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, many, huge, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 0), kBlack);
}

// In the default 5-5-5 layout the little-endian word 0x7C00 sets bits 10 to 14, all five red bits,
// which scale to 255.
TEST(DeviceIndependentBits, SixteenAndThirtyTwoBitMasksDecode) {
  Canvas c(2, 1);
  BITMAPINFO i16 = Header(1, 1, 16);
  const std::vector<uint8_t> b16{0x00, 0x7C, 0, 0};  // 5-5-5: pure red
  StretchDIBits(c.dc(), 0, 0, 1, 1, 0, 0, 1, 1, b16, i16, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
  BITMAPINFO i32 = Header(1, 1, 32);
  i32.bmiHeader.biCompression = BI_BITFIELDS;
  // Masks as little-endian words: red in the low byte here.
  i32.bmiColors = {RGBQUAD{0xFF, 0, 0, 0}, RGBQUAD{0, 0xFF, 0, 0}, RGBQUAD{0, 0, 0xFF, 0}};
  // Under these masks byte 0 is red, unlike the usual blue-first order.
  const std::vector<uint8_t> b32{10, 20, 30, 0};
  StretchDIBits(c.dc(), 1, 0, 1, 1, 0, 0, 1, 1, b32, i32, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(1, 0), RGB(10, 20, 30));
}

// bits[0] is the blue byte of the bottom-left pixel, drawn at (0, 1). Zero bytes read back as
// black.
TEST(DeviceIndependentBits, SetDIBitsToDeviceAndGetDIBitsRoundTrip) {
  Canvas c(3, 2);
  BITMAPINFO info = Header(3, 2, 24);
  std::vector<uint8_t> bits(24, 0);
  bits[0] = 255;           // bottom-left blue
  bits[12 + 8] = 255;      // top-right red
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 3, 2, 0, 0, 0, 2, bits, info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(c.At(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(c.At(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 0), kBlack);

  BITMAPINFO query;
  EXPECT_NE(GetDIBits(c.dc(), c.bitmap(), 0, 2, {}, &query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  EXPECT_EQ(query.bmiHeader.biHeight, 2);
  BITMAPINFO want = Header(3, 2, 24);
  // Prefilled so that untouched bytes would stand out; byte 9 is the first padding byte after the
  // bottom row's 9 pixel bytes.
  std::vector<uint8_t> back(24, 0xEE);
  EXPECT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, back, &want, DIB_RGB_COLORS), 2);
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[12 + 8], 255);
  EXPECT_EQ(back[9], 0) << "row padding is cleared";
  // 23 bytes are one short of 2 rows of 12.
  std::vector<uint8_t> tooSmall(23);
  EXPECT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, tooSmall, &want, DIB_RGB_COLORS), 0);
}

// A 40-byte header for a 2 x 1 picture at 1 bit per pixel is followed by two 4-byte palette
// entries, so the pixels start at 48. Entry 1's red byte sits at 40 + 4 + 2.
TEST(PackedDib, HeadersAreReadWithTheirColourTableAndChecked) {
  std::vector<uint8_t> packed(40 + 8 + 4, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&packed[at], &v, 4); };
  put32(0, 40);
  put32(4, 2);
  put32(8, 1);
  packed[12] = 1;
  packed[14] = 1;  // 1 bit per pixel: two palette entries
  packed[40 + 4 + 2] = 0xFF;  // second entry red
  BITMAPINFO info;
  size_t offset = 0;
  ASSERT_TRUE(ReadBitmapInfo(packed, &info, &offset));
  EXPECT_EQ(offset, 48u);
  ASSERT_EQ(info.bmiColors.size(), 2u);
  EXPECT_EQ(info.bmiColors[1].rgbRed, 0xFF);

  // A core header: 12 bytes and three-byte palette entries.
  std::vector<uint8_t> core{12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6};
  // Its fields are 16-bit: width, height, planes and depth all 1. Then come entries 1, 2, 3 and 4,
  // 5, 6 in blue, green, red order, ending at 12 + 6.
  ASSERT_TRUE(ReadBitmapInfo(core, &info, &offset));
  EXPECT_EQ(offset, 18u);
  EXPECT_EQ(info.bmiColors[1].rgbRed, 6);

  // 3 bytes cannot hold the size field, 39 cuts the 40-byte header, and 44 cuts the colour table
  // after its first entry.
  for (size_t cut : {size_t{3}, size_t{39}, size_t{44}}) {
    EXPECT_FALSE(ReadBitmapInfo(std::span(packed.data(), cut), &info, &offset)) << cut;
  }
  put32(0, 0x7FFFFFFF);
  EXPECT_FALSE(ReadBitmapInfo(packed, &info, &offset));
  put32(0, 40);
  packed[14] = 7;  // no such depth
  EXPECT_FALSE(ReadBitmapInfo(packed, &info, &offset));
}

// Surfaces from a few pixels to window size (the large ones mapped apart)
// start cleared and keep what is written up to their last byte.
TEST(SurfaceMemory, StartsClearedAndHoldsEveryRow) {
  const struct {
    int width, height, bpp;
    bool bottomUp;
  } cases[] = {{3, 2, 24, false}, {512, 511, 32, false}, {512, 512, 32, false}, {1280, 1024, 32, false},
               {1001, 700, 24, true}};
  for (const auto& c : cases) {
    const auto s = Surface::CreateDib(c.width, c.height, c.bpp, c.bottomUp);
    ASSERT_TRUE(s) << c.width << "x" << c.height;
    const uint8_t* bits = s->Bits();
    EXPECT_TRUE(std::all_of(bits, bits + s->SizeBytes(), [](uint8_t b) { return b == 0; })) << c.width;
    // Writing the last pixel and then the first, and reading both back, checks that the buffer
    // reaches the final row and that the two do not overlap.
    s->SetRgb(c.width - 1, c.height - 1, 0x123456);
    s->SetRgb(0, 0, 0xABCDEF);
    EXPECT_EQ(s->GetRgb(c.width - 1, c.height - 1), 0x123456u) << c.width;
    EXPECT_EQ(s->GetRgb(0, 0), 0xABCDEFu) << c.width;
  }
}

}  // namespace
}  // namespace gdi
