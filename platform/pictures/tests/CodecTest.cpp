// Decoding of the bitmap, JPEG, GIF and icon formats, and their refusal of
// damaged or oversized files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Fixtures.h"
#include "platform/pictures/BmpCodec.h"
#include "platform/pictures/GifCodec.h"
#include "platform/pictures/IconCodec.h"
#include "platform/pictures/JpegCodec.h"

namespace pictures {
namespace {

using fixtures::Bytes;
using fixtures::DibSpec;
using fixtures::Pixels;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

void ExpectPixels(const Image& img, const Pixels& want, int tolerance = 0) {
  ASSERT_EQ(img.width(), want.width);
  ASSERT_EQ(img.height(), want.height);
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      uint32_t got = img.at(x, y), exp = want.at(x, y) | kOpaque;
      for (int shift : {0, 8, 16, 24}) {
        int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((exp >> shift) & 0xFF);
        EXPECT_LE(std::abs(d), tolerance) << "pixel " << x << "," << y << std::hex << " got " << got << " want " << exp;
      }
    }
  }
}

struct BmpCase {
  const char* name;
  DibSpec spec;
  Pixels pixels;
};

TEST(Bmp, DecodesEveryDepthAndLayout) {
  const Pixels four = fixtures::Quad(kRed, kGreen, kBlue, kWhite);
  const Pixels two = fixtures::Quad(kWhite, kBlack, kBlack, kWhite);
  const BmpCase cases[] = {
      {"1 bit", {.bits = 1}, two},
      {"2 bit", {.bits = 2}, four},
      {"4 bit", {.bits = 4}, four},
      {"8 bit", {.bits = 8}, four},
      {"16 bit 5-5-5", {.bits = 16}, four},
      {"16 bit 5-6-5 fields", {.bits = 16, .rgb565 = true}, four},
      {"24 bit", {.bits = 24}, four},
      {"24 bit top-down", {.bits = 24, .topDown = true}, four},
      {"32 bit", {.bits = 32}, four},
      {"32 bit fields", {.bits = 32, .compression = 3}, four},
      {"RLE8", {.bits = 8, .compression = 1}, four},
      {"RLE4", {.bits = 4, .compression = 2}, four},
      {"core header 8 bit", {.bits = 8, .coreHeader = true}, four},
      {"core header 24 bit", {.bits = 24, .coreHeader = true}, four},
      {"odd width 24 bit", {.bits = 24}, Pixels{3, 1, {kRed, kGreen, kBlue}}},
  };
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Image img;
    ASSERT_EQ(DecodeBmp(fixtures::Bmp(c.pixels, c.spec), img), Status::Ok);
    ExpectPixels(img, c.pixels);
  }
}

TEST(Bmp, RleSkipsAndClipsWithinThePicture) {
  // 4x2, 8-bit RLE: a delta skip, a run longer than the row, an absolute run.
  Bytes dib;
  dib.u32(40).u32(4).u32(2).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(2).u32(0);
  dib.u32(0x0000FF).u32(0xFF0000);  // index 0 blue, 1 red
  dib.u8(0).u8(2).u8(2).u8(0);      // skip two pixels of the bottom row
  dib.u8(9).u8(1);                  // nine reds: two fit
  dib.u8(0).u8(0);
  dib.u8(0).u8(3).u8(1).u8(0).u8(1).u8(0);  // absolute: red blue red, padded
  dib.u8(0).u8(1);
  Bytes f;
  f.u8('B').u8('M').u32(14 + dib.size()).u32(0).u32(14 + 48);
  f.append(dib);
  Image img;
  ASSERT_EQ(DecodeBmp(f, img), Status::Ok);
  ExpectPixels(img, Pixels{4, 2, {kRed, kBlue, kRed, kBlack, kBlack, kBlack, kRed, kRed}});
}

TEST(Bmp, SavedPictureReadsBackTheSame) {
  Image img(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) img.set(x, y, Argb(x * 50, y * 100, (x + y) * 20));
  Bytes file;
  file.append(EncodeBmp24(img));
  EXPECT_EQ(file.size(), 14u + 40 + 3 * 16);  // rows of 15 bytes padded to 16
  Image back;
  ASSERT_EQ(DecodeBmp(file, back), Status::Ok);
  EXPECT_EQ(back.pixels(), img.pixels());
}

Pixels Gradient(int w, int h) {
  Pixels p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.argb.push_back((x < w / 2 ? kRed : kBlue) | (y < h / 2 ? 0 : 0x00C000));
  return p;
}

TEST(Jpeg, DecodesColourGreyAndProgressive) {
  Pixels p = Gradient(16, 16);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    Image img;
    ASSERT_EQ(DecodeJpeg(fixtures::Jpeg(p, false, progressive), img), Status::Ok);
    ASSERT_EQ(img.width(), 16);
    // Away from the block edges the colours survive quality 100.
    for (auto [x, y] : {std::pair{2, 2}, {13, 2}, {2, 13}, {13, 13}}) {
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(img.at(x, y) >> shift & 0xFF, p.at(x, y) >> shift & 0xFF, 8) << x << "," << y;
    }
  }
  Pixels grey{8, 8, std::vector<uint32_t>(64, 0x808080)};
  Image img;
  ASSERT_EQ(DecodeJpeg(fixtures::Jpeg(grey, true), img), Status::Ok);
  ExpectPixels(img, grey, 2);
}

TEST(Gif, DecodesFirstFrameWithTransparencyAndInterlace) {
  std::vector<uint8_t> idx(8 * 10);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>((i / 8) % 4);
  std::vector<uint32_t> pal = {kRed, kGreen, kBlue, kWhite};
  Image plain, interlaced;
  ASSERT_EQ(DecodeGif(fixtures::Gif(8, 10, idx, pal), plain), Status::Ok);
  ASSERT_EQ(DecodeGif(fixtures::Gif(8, 10, idx, pal, {.interlace = true}), interlaced), Status::Ok);
  EXPECT_EQ(plain.pixels(), interlaced.pixels());
  EXPECT_EQ(plain.at(0, 0), kOpaque | kRed);
  EXPECT_EQ(plain.at(7, 9), kOpaque | kGreen);  // row 9: 9 % 4 = 1

  Image transparent;
  ASSERT_EQ(DecodeGif(fixtures::Gif(8, 10, idx, pal, {.transparentIndex = 2}), transparent), Status::Ok);
  EXPECT_EQ(transparent.at(0, 2) >> 24, 0u);
  EXPECT_EQ(transparent.at(0, 1), kOpaque | kGreen);
}

TEST(Gif, FrameSitsAtItsPlaceOnTheScreen) {
  std::vector<uint8_t> idx(4, 1);
  Image img;
  ASSERT_EQ(DecodeGif(fixtures::Gif(2, 2, idx, {kBlack, kRed},
                                    {.transparentIndex = 0, .left = 3, .top = 1, .screenWidth = 6, .screenHeight = 4}),
                      img),
            Status::Ok);
  ASSERT_EQ(img.width(), 6);
  EXPECT_EQ(img.at(3, 1), kOpaque | kRed);
  EXPECT_EQ(img.at(4, 2), kOpaque | kRed);
  EXPECT_EQ(img.at(0, 0) >> 24, 0u);  // outside the frame of a transparent GIF
}

Pixels Filled(int size, uint32_t argb) { return Pixels{size, size, std::vector<uint32_t>(size * size, argb)}; }

TEST(Icon, KeepsEverySizeAndPicksTheBest) {
  Pixels small = Filled(16, 0xFF000000 | kRed);
  small.argb[0] = 0;  // top-left corner masked out
  Pixels big = Filled(32, 0x80000000 | kBlue);  // half transparent alpha
  Bytes ico = fixtures::Icon({{small, 4}, {big, 32}});
  IconSet set;
  ASSERT_EQ(DecodeIcon(ico, set), Status::Ok);
  ASSERT_EQ(set.images.size(), 2u);
  EXPECT_FALSE(set.cursor);
  EXPECT_EQ(set.best(16, 16)->image.width(), 16);
  EXPECT_EQ(set.best(32, 32)->image.width(), 32);
  EXPECT_EQ(set.best(24, 24)->image.width(), 32);  // smallest larger
  EXPECT_EQ(set.best(64, 64)->image.width(), 32);  // else the largest
  const Image& s = set.best(16, 16)->image;
  EXPECT_EQ(s.at(0, 0) >> 24, 0u);
  EXPECT_EQ(s.at(1, 0), kOpaque | kRed);
  EXPECT_EQ(set.best(32, 32)->image.at(5, 5), 0x80000000 | kBlue);
}

TEST(Icon, CursorKeepsItsHotSpot) {
  Bytes cur = fixtures::Icon({{Filled(32, kOpaque), 4, 13, 9}}, true);
  IconSet set;
  ASSERT_EQ(DecodeIcon(cur, set), Status::Ok);
  EXPECT_TRUE(set.cursor);
  EXPECT_EQ(set.images[0].hotSpot, (win32::POINT{13, 9}));
}

// Every format refuses all its truncations and never reads out of bounds
// doing so (the sanitizers watch the reads).
TEST(HostileInput, TruncatedFilesFail) {
  const Pixels four = fixtures::Quad(kRed, kGreen, kBlue, kWhite);
  std::vector<uint8_t> idx(16, 1);
  struct Case {
    const char* name;
    Bytes file;
    size_t tolerated;  // trailing bytes that may be missing (row padding, end marker)
    std::function<Status(std::span<const uint8_t>)> decode;
  };
  Image img;
  IconSet set;
  Case cases[] = {
      {"bmp 8", fixtures::Bmp(four, {.bits = 8}), 2, [&](auto d) { return DecodeBmp(d, img); }},
      {"bmp rle4", fixtures::Bmp(four, {.bits = 4, .compression = 2}), 2, [&](auto d) { return DecodeBmp(d, img); }},
      {"jpeg", fixtures::Jpeg(Gradient(16, 16)), 2, [&](auto d) { return DecodeJpeg(d, img); }},
      {"gif", fixtures::Gif(4, 4, idx, {kBlack, kRed}), 1, [&](auto d) { return DecodeGif(d, img); }},
      {"ico", fixtures::Icon({{Filled(16, kOpaque | kRed), 8}}), 16 * 4, [&](auto d) { return DecodeIcon(d, set); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.decode(c.file), Status::Ok);
    for (size_t n = 0; n + c.tolerated < c.file.size(); ++n) {
      std::vector<uint8_t> prefix(c.file.begin(), c.file.begin() + n);
      EXPECT_NE(c.decode(prefix), Status::Ok) << "prefix of " << n << " bytes";
    }
  }
}

TEST(HostileInput, HugeDimensionsAreRefusedBeforeAllocating) {
  Bytes bmp = fixtures::Bmp(fixtures::Quad(kRed, kGreen, kBlue, kWhite), {.bits = 24});
  Image img;
  bmp.patch32(18, 100000);
  EXPECT_EQ(DecodeBmp(bmp, img), Status::TooLarge);
  bmp.patch32(18, 16000), bmp.patch32(22, 16000);  // each side fine, the product not
  EXPECT_EQ(DecodeBmp(bmp, img), Status::TooLarge);
  bmp.patch32(18, 2), bmp.patch32(22, 0x80000000u);  // top-down by the most negative height
  EXPECT_NE(DecodeBmp(bmp, img), Status::Ok);
  bmp.patch32(18, 4000), bmp.patch32(22, 4000);  // allowed size, but the bits are not there
  EXPECT_EQ(DecodeBmp(bmp, img), Status::Truncated);

  // A JPEG whose frame header claims 60000 x 60000.
  Bytes jpg = fixtures::Jpeg(Gradient(16, 16));
  for (size_t i = 0; i + 9 < jpg.size(); ++i) {
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      jpg[i + 5] = 0xEA, jpg[i + 6] = 0x60, jpg[i + 7] = 0xEA, jpg[i + 8] = 0x60;
      break;
    }
  }
  EXPECT_EQ(DecodeJpeg(jpg, img), Status::TooLarge);

  std::vector<uint8_t> idx(4, 1);
  EXPECT_EQ(DecodeGif(fixtures::Gif(2, 2, idx, {kBlack, kRed}, {.screenWidth = 60000, .screenHeight = 2}), img),
            Status::TooLarge);

  Bytes ico = fixtures::Icon({{Filled(16, kOpaque), 32}});
  ico.patch32(6 + 16 + 4, 30000);  // the image's own header
  IconSet set;
  EXPECT_EQ(DecodeIcon(ico, set), Status::TooLarge);
}

TEST(HostileInput, SmallerCapsApply) {
  DecodeLimits tight{.maxDimension = 8, .maxPixels = 64};
  Image img;
  EXPECT_EQ(DecodeBmp(fixtures::Bmp(Filled(9, kRed), {.bits = 24}), img, tight), Status::TooLarge);
  EXPECT_EQ(DecodeBmp(fixtures::Bmp(Filled(8, kRed), {.bits = 24}), img, tight), Status::Ok);
}

}  // namespace
}  // namespace pictures

namespace pictures {
namespace {

// A run-length coded 8-bit DIB of width x height whose coding stops after
// `rle` (icon images store twice the height, for the mask).
Bytes RleDib(int32_t width, int32_t height, const std::vector<uint8_t>& rle) {
  Bytes b;
  b.u32(40).u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height)).u16(1).u16(8).u32(1);
  b.u32(static_cast<uint32_t>(rle.size())).u32(0).u32(0).u32(2).u32(0);
  b.u32(0).u32(0xFF0000);
  b.append(rle);
  return b;
}

// An icon directory of `count` entries that all point at the one `image`.
Bytes SharedIcon(uint16_t count, const Bytes& image) {
  Bytes b;
  b.u16(0).u16(1).u16(count);
  const uint32_t offset = 6 + 16u * count;
  for (uint16_t i = 0; i < count; ++i) b.u32(0).u16(1).u16(8).u32(static_cast<uint32_t>(image.size())).u32(offset);
  b.append(image);
  return b;
}

// Files that announce a large picture and do not hold it are refused
// without a pixel being made, under the program's own caps.
TEST(HostileInput, AnnouncedButMissingDataMakesNoPixels) {
  const std::vector<uint8_t> cut = {5, 1, 0, 0};  // one run, one row end, then nothing
  Bytes gif;
  gif.append(std::span(reinterpret_cast<const uint8_t*>("GIF89a"), 6));
  gif.u16(8192).u16(8192).u8(0x80).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0xFF).u8(0).u8(0);
  gif.u8(0x2C).u16(0).u16(0).u16(8192).u16(8192).u8(0).u8(2);  // image, code size, no data
  Bytes bmp;
  bmp.u16(0x4D42).u32(0).u32(0).u32(14 + 40 + 8);
  bmp.append(RleDib(8192, 8192, cut));
  Image img;
  IconSet set;
  struct Case {
    const char* name;
    Bytes file;
    std::function<Status(std::span<const uint8_t>)> decode;
  };
  const Case cases[] = {
      {"gif", gif, [&](auto d) { return DecodeGif(d, img); }},
      {"rle bitmap", bmp, [&](auto d) { return DecodeBmp(d, img); }},
      {"icon entries sharing one cut image", SharedIcon(3000, RleDib(8192, 2 * 8192, cut)),
       [&](auto d) { return DecodeIcon(d, set); }},
  };
  for (const Case& c : cases) {
    const uint64_t before = Image::PixelsAllocated();
    EXPECT_NE(c.decode(c.file), Status::Ok) << c.name;
    EXPECT_EQ(Image::PixelsAllocated() - before, 0u) << c.name;
  }
}

// Entries that share one image decode it a bounded number of times.
TEST(HostileInput, IconEntriesSharingOneImageDecodeItABoundedNumberOfTimes) {
  std::vector<uint8_t> rle;
  for (int y = 0; y < 16; ++y) rle.insert(rle.end(), {16, 1, 0, 0});
  rle.insert(rle.end(), {0, 1});
  const Bytes image = RleDib(16, 32, rle);
  const Bytes ico = SharedIcon(5000, image);
  IconSet set;
  const uint64_t before = Image::PixelsAllocated();
  ASSERT_EQ(DecodeIcon(ico, set), Status::Ok);
  EXPECT_GE(set.images.size(), 1u);
  EXPECT_LE(set.images.size() * image.size(), 2 * ico.size());
  EXPECT_EQ(Image::PixelsAllocated() - before, set.images.size() * 16 * 16);
  EXPECT_EQ(set.images[0].image.at(3, 3), 0xFFFF0000u);
}

}  // namespace
}  // namespace pictures
