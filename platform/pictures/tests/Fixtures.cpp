/*
 * Builds test inputs as byte arrays. Bytes gets little-endian writers and patchers. From a Pixels
 * grid the code makes DIBs and BMP files of any depth, layout or run-length coding, JPEG and GIF
 * files through libjpeg and giflib, and icon and cursor files with their AND masks; metafiles are
 * assembled record by record. Dib is the shared core: Bmp puts a file header before it, Icon
 * doubles its height and appends a mask, and SampleWmf embeds it in a STRETCHDIB record. Colours
 * are 0xRRGGBB in the low 24 bits, with alpha in the top byte.
 */
#include "Fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace fixtures {

// Each writer appends to the array and returns the object, so calls can be chained.
Bytes& Bytes::u8(uint32_t v) {
  push_back(static_cast<uint8_t>(v));
  return *this;
}
// Values are written low byte first, so u32(0x11223344) appends 44 33 22 11.
Bytes& Bytes::u16(uint32_t v) { return u8(v).u8(v >> 8); }
Bytes& Bytes::u32(uint32_t v) { return u16(v).u16(v >> 16); }
Bytes& Bytes::append(std::span<const uint8_t> b) {
  insert(end(), b.begin(), b.end());
  return *this;
}
void Bytes::patch16(size_t at, uint32_t v) {
  (*this)[at] = static_cast<uint8_t>(v);
  (*this)[at + 1] = static_cast<uint8_t>(v >> 8);
}
// This rewrites a header field after the file is built; for example, patch32(18, w) changes a
// BMP's width, which sits after the 14-byte file header and the 4-byte header size.
void Bytes::patch32(size_t at, uint32_t v) {
  patch16(at, v);
  patch16(at + 2, v >> 16);
}

// Pixels are row-major with the top row first: tl and tr, then bl and br.
Pixels Quad(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) { return {2, 2, {tl, tr, bl, br}}; }

namespace {

// These read the channels of a 0xRRGGBB colour and ignore the top (alpha) byte.
uint8_t R(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
uint8_t G(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t B(uint32_t c) { return static_cast<uint8_t>(c); }

// Collects the distinct colours in the order they are first seen, with alpha dropped; Row and Rle
// store pixel indices as positions in this list.
std::vector<uint32_t> PaletteOf(const Pixels& p) {
  std::vector<uint32_t> pal;
  for (uint32_t c : p.argb)
    if (std::find(pal.begin(), pal.end(), c & 0xFFFFFF) == pal.end()) pal.push_back(c & 0xFFFFFF);
  return pal;
}

// Bits of stored row r (bottom-up unless topDown), uncompressed.
Bytes Row(const Pixels& p, int y, const DibSpec& s, const std::vector<uint32_t>& pal) {
  Bytes row;
  // Indices smaller than a byte collect in acc, the first pixel in the highest bits; with 2 bits,
  // pixels 1, 0, 3, 2 give 0b01001110 = 0x4E.
  uint32_t acc = 0;
  int accBits = 0;
  for (int x = 0; x < p.width; ++x) {
    uint32_t c = p.at(x, y);
    switch (s.bits) {
      case 1:
      case 2:
      case 4:
      case 8: {
        // A colour that is missing from the palette gives pal.size().
        uint32_t idx = static_cast<uint32_t>(std::find(pal.begin(), pal.end(), c & 0xFFFFFF) - pal.begin());
        acc = (acc << s.bits) | idx;
        accBits += s.bits;
        if (accBits == 8) row.u8(acc), acc = 0, accBits = 0;
        break;
      }
      case 16:
        // The 5-6-5 layout keeps the top 5, 6 and 5 bits at shifts 11, 5 and 0, and the 5-5-5
        // layout at shifts 10, 5 and 0; pure red gives 0xF800 and 0x7C00.
        if (s.rgb565) row.u16((R(c) >> 3) << 11 | (G(c) >> 2) << 5 | B(c) >> 3);
        else row.u16((R(c) >> 3) << 10 | (G(c) >> 3) << 5 | B(c) >> 3);
        break;
      case 24:
        row.u8(B(c)).u8(G(c)).u8(R(c));
        break;
      case 32:
        row.u8(B(c)).u8(G(c)).u8(R(c)).u8(c >> 24);
        break;
    }
  }
  // A partly filled last byte is left-aligned, so one 1-bit pixel of index 1 gives 0x80. Each row
  // is then padded to four bytes, so three 24-bit pixels (9 bytes) take 12.
  if (accBits) row.u8(acc << (8 - accBits));
  while (row.size() % 4) row.u8(0);
  return row;
}

uint8_t Index(const std::vector<uint32_t>& pal, uint32_t c) {
  return static_cast<uint8_t>(std::find(pal.begin(), pal.end(), c & 0xFFFFFF) - pal.begin());
}

// One run per pixel, an end of line after each row, an end of bitmap.
Bytes Rle(const Pixels& p, const DibSpec& s, const std::vector<uint32_t>& pal) {
  Bytes b;
  // Rows go bottom row first, the order a DIB stores them in, and each pixel becomes a run of
  // length one.
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      uint8_t i = Index(pal, p.at(x, y));
      // At 4 bits the index goes in the high nibble, which is the nibble a one-pixel run uses.
      b.u8(1).u8(s.bits == 4 ? i << 4 : i);
    }
    // 0,0 ends a row, and 0,1 after the last row ends the bitmap.
    b.u8(0).u8(0);
  }
  b.u8(0).u8(1);
  return b;
}

}  // namespace

Bytes Dib(const Pixels& p, const DibSpec& s) {
  // Palette depths get every distinct colour, then the list is resized to 2^bits, padded with
  // black, so 4 bits always writes 16 entries.
  std::vector<uint32_t> pal = s.bits <= 8 ? PaletteOf(p) : std::vector<uint32_t>{};
  if (s.bits <= 8) pal.resize(size_t{1} << s.bits, 0);
  Bytes d;
  // The 12-byte core header holds 16-bit width and height, and its palette entries have three
  // bytes, with no fourth.
  if (s.coreHeader) {
    d.u32(12).u16(p.width).u16(p.height).u16(1).u16(s.bits);
    for (uint32_t c : pal) d.u8(B(c)).u8(G(c)).u8(R(c));
  } else {
    uint32_t comp = s.compression;
    // A 5-6-5 request switches to bit-field compression, because only the masks tell it apart from
    // 5-5-5.
    if (s.bits == 16 && s.rgb565) comp = 3;
    // A top-down picture is marked by a negative height: 2 rows are stored as 0xFFFFFFFE.
    d.u32(40).u32(p.width).u32(s.topDown ? -p.height : p.height).u16(1).u16(s.bits).u32(comp);
    // Writes image size 0, equal horizontal and vertical resolutions, colours used equal to the
    // palette length, and important colours 0.
    d.u32(0).u32(3780).u32(3780).u32(static_cast<uint32_t>(pal.size())).u32(0);
    if (comp == 3) {
      // The bit-field masks follow the header in red, green, blue order.
      if (s.bits == 16) d.u32(0xF800).u32(0x07E0).u32(0x001F);
      else d.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF);
    }
    for (uint32_t c : pal) d.u8(B(c)).u8(G(c)).u8(R(c)).u8(0);
  }
  // Compression 1 or 2 writes run-length data in place of the rows and returns at once.
  if (s.compression == 1 || s.compression == 2) return d.append(Rle(p, s, pal)), d;
  // A bottom-up file stores the last picture row first, while topDown keeps the picture's order.
  for (int i = 0; i < p.height; ++i) d.append(Row(p, s.topDown ? i : p.height - 1 - i, s, pal));
  return d;
}

// The offset of the bits is recomputed here to match what Dib wrote: 14 bytes of file header, the
// DIB header, then the colour table or masks. An 8-bit file with the 40-byte header starts its
// bits at 14 + 40 + 1024 = 1078.
Bytes Bmp(const Pixels& p, const DibSpec& s) {
  Bytes dib = Dib(p, s);
  size_t header = s.coreHeader ? 12 : 40;
  size_t table = 0;
  if (s.bits <= 8) table = (size_t{1} << s.bits) * (s.coreHeader ? 3 : 4);
  // Bit-field files carry 12 bytes of masks in place of a colour table.
  if (!s.coreHeader && (s.compression == 3 || (s.bits == 16 && s.rgb565))) table = 12;
  Bytes f;
  f.u8('B').u8('M').u32(static_cast<uint32_t>(14 + dib.size())).u32(0).u32(static_cast<uint32_t>(14 + header + table));
  return f.append(dib), f;
}

// Encodes with libjpeg into a buffer that the library allocates, at quality 100; progressive adds
// the library's simple progression.
Bytes Jpeg(const Pixels& p, bool grey, bool progressive) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = p.width;
  c.image_height = p.height;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // The buffer is sized for three samples per pixel, and grey rows use only its first width bytes.
  std::vector<uint8_t> row(static_cast<size_t>(p.width) * 3);
  while (c.next_scanline < c.image_height) {
    int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < p.width; ++x) {
      uint32_t v = p.at(x, y);
      // Grey input takes the green channel as its one sample.
      if (grey) row[x] = G(v);
      else row[3 * x] = R(v), row[3 * x + 1] = G(v), row[3 * x + 2] = B(v);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes b;
  // The bytes are copied out before the library's buffer is freed.
  b.append({out, size});
  std::free(out);
  return b;
}

namespace {
// This is giflib's output callback: UserData holds the Bytes passed to EGifOpen, and returning len
// reports that every byte was written.
int GifWrite(GifFileType* g, const GifByteType* data, int len) {
  static_cast<Bytes*>(g->UserData)->append({data, static_cast<size_t>(len)});
  return len;
}
}  // namespace

// Writes one GIF89 frame through giflib with 8-bit colour resolution and background index 0.
Bytes Gif(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette,
          const GifSpec& spec) {
  Bytes out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, GifWrite, &err);
  if (!g) throw std::runtime_error("EGifOpen");
  std::vector<GifColorType> cols;
  for (uint32_t c : palette) cols.push_back({R(c), G(c), B(c)});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(cols.size()), cols.data());
  EGifSetGifVersion(g, true);
  // A zero screen size falls back to the frame size.
  int sw = spec.screenWidth ? spec.screenWidth : width, sh = spec.screenHeight ? spec.screenHeight : height;
  EGifPutScreenDesc(g, sw, sh, 8, 0, map);
  // A transparent index needs a graphics control extension before the image descriptor; a negative
  // index writes none.
  if (spec.transparentIndex >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = spec.transparentIndex;
    GifByteType ext[4];
    size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  }
  // The frame has no local colour map, so it uses the global palette.
  EGifPutImageDesc(g, spec.left, spec.top, width, height, spec.interlace, nullptr);
  std::vector<GifPixelType> line(width);
  auto put = [&](int y) {
    std::copy_n(indices.begin() + static_cast<size_t>(y) * width, width, line.begin());
    EGifPutLine(g, line.data(), width);
  };
  // EGifPutLine takes rows in stored order, so an interlaced frame is fed pass by pass: 10 rows go
  // 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
  if (spec.interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < height; y += kStep[pass]) put(y);
  } else {
    for (int y = 0; y < height; ++y) put(y);
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return out;
}

// Each entry becomes a DIB of doubled height followed by a 1-bit AND mask, and a directory then
// gives each image's size and offset.
Bytes Icon(const std::vector<IconEntry>& entries, bool cursor) {
  std::vector<Bytes> images;
  for (const IconEntry& e : entries) {
    const Pixels& p = e.pixels;
    // Masked pixels carry black colour bits, as icon editors write them.
    Pixels colour = p;
    // Below 32 bits alpha is not stored, so pixels under half alpha turn black and the rest lose
    // their alpha; 32-bit images keep their ARGB.
    for (uint32_t& c : colour.argb) {
      if ((c >> 24) < 0x80 && e.bits != 32) c = 0;
      else if (e.bits != 32) c &= 0xFFFFFF;
    }
    Bytes dib = Dib(colour, DibSpec{.bits = e.bits});
    // The height field at byte 8 counts the colour rows and the mask rows together, so a 16-pixel
    // icon stores 32.
    dib.patch32(8, static_cast<uint32_t>(p.height * 2));
    // Mask rows take 1 bit per pixel padded to 4 bytes: 16 or 32 pixels take 4 bytes, and 33 take
    // 8.
    size_t stride = (static_cast<size_t>(p.width) + 31) / 32 * 4;
    // The mask goes bottom row first, and a set bit, filled from the most significant bit, marks a
    // pixel under half alpha.
    for (int y = p.height - 1; y >= 0; --y) {
      std::vector<uint8_t> row(stride, 0);
      for (int x = 0; x < p.width; ++x)
        if ((p.at(x, y) >> 24) < 0x80) row[x / 8] |= 0x80 >> (x % 8);
      dib.append(row);
    }
    images.push_back(std::move(dib));
  }
  Bytes f;
  // The header holds reserved 0, type 2 for a cursor or 1 for an icon, and the count; images start
  // after these 6 bytes and the 16-byte entries.
  f.u16(0).u16(cursor ? 2 : 1).u16(static_cast<uint32_t>(entries.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const IconEntry& e = entries[i];
    // Width and height keep only their low byte, so 256 is written as 0; palette depths give
    // 2^bits colours, and 8 bits also wraps to 0.
    f.u8(e.pixels.width & 0xFF).u8(e.pixels.height & 0xFF).u8(e.bits <= 8 ? 1 << e.bits : 0).u8(0);
    // A cursor puts its hot spot where an icon puts its planes and bit count.
    if (cursor) f.u16(e.hotX).u16(e.hotY);
    else f.u16(1).u16(e.bits);
    f.u32(static_cast<uint32_t>(images[i].size())).u32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const Bytes& b : images) f.append(b);
  return f;
}

Wmf::Wmf(int16_t width, int16_t height, uint16_t inch, uint16_t objects)
    : width_(width), height_(height), inch_(inch), objects_(objects) {}

// Each value keeps only its low 16 bits, so -10 is stored as 0xFFF6.
Wmf& Wmf::record(uint16_t function, std::initializer_list<int> params) {
  std::vector<uint16_t> w;
  for (int p : params) w.push_back(static_cast<uint16_t>(p));
  return record(function, w);
}

Wmf& Wmf::record(uint16_t function, const std::vector<uint16_t>& params) {
  // A record's size counts 16-bit words: the 32-bit size and the function word make 3, plus one
  // per parameter. maxRecord_ keeps the largest size for the header.
  uint32_t words = static_cast<uint32_t>(3 + params.size());
  body_.u32(words).u16(function);
  for (uint16_t p : params) body_.u16(p);
  maxRecord_ = std::max(maxRecord_, words);
  return *this;
}

// Writes a 22-byte placeable header, then the 9-word metafile header, the records, and a 3-word
// end record.
Bytes Wmf::bytes() const {
  Bytes f;
  // After the key and handle 0 comes the bounding box left, top, right, bottom, written as 0, 0,
  // width, height.
  f.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(static_cast<uint16_t>(width_)).u16(static_cast<uint16_t>(height_));
  f.u16(inch_).u32(0);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten words before it.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(f[i] | f[i + 1] << 8);
  f.u16(sum);
  // The size in words is 9 for the header, plus the body, plus 3 for the end record, so one 4-word
  // record gives 16.
  uint32_t total = static_cast<uint32_t>(9 + body_.size() / 2 + 3);
  // Writes type 1, a header of 9 words, version 0x0300, the object count, the largest record, and
  // a zero parameter count.
  f.u16(1).u16(9).u16(0x0300).u32(total).u16(objects_).u32(maxRecord_).u16(0);
  f.append(body_);
  // The end record is 3 words long with function 0.
  f.u32(3).u16(0);
  return f;
}

// Packs two characters per word, the first in the low byte; an odd length pads the last word with
// 0, so "ABC" gives 0x4241, 0x0043.
std::vector<uint16_t> TextWords(const std::string& ansi) {
  std::vector<uint16_t> w;
  for (size_t i = 0; i < ansi.size(); i += 2) {
    uint16_t lo = static_cast<uint8_t>(ansi[i]);
    uint16_t hi = i + 1 < ansi.size() ? static_cast<uint8_t>(ansi[i + 1]) : 0;
    w.push_back(static_cast<uint16_t>(lo | hi << 8));
  }
  return w;
}

// Uses the same packing for raw bytes, so a DIB can be placed inside a record.
std::vector<uint16_t> Words(const Bytes& bytes) {
  std::vector<uint16_t> w;
  for (size_t i = 0; i < bytes.size(); i += 2)
    w.push_back(static_cast<uint16_t>(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
  return w;
}

Bytes SampleWmf(const Pixels& dib) {
  // Makes a picture of 50 by 50 units at 96 units per inch with four object slots, holding a red
  // rectangle, a blue polygon, a stretched bitmap and text.
  Wmf w(50, 50, 96, 4);
  w.record(0x0103, {8});            // SETMAPMODE anisotropic
  w.record(0x020B, {0, 0});         // SETWINDOWORG y, x
  w.record(0x020C, {50, 50});       // SETWINDOWEXT cy, cx
  w.record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CREATEBRUSHINDIRECT solid red -> 0
  w.record(0x012D, {0});
  w.record(0x02FA, {5, 0, 0, 0, 0});  // CREATEPENINDIRECT null -> 1
  w.record(0x012D, {1});
  w.record(0x041B, {20, 20, 5, 5});   // RECTANGLE bottom, right, top, left
  w.record(0x02FC, {0, 0x0000, 0x00FF, 0});  // blue brush -> 2
  w.record(0x012D, {2});
  w.record(0x01F0, {0});              // DELETEOBJECT the red brush, freeing slot 0
  w.record(0x0324, {3, 30, 5, 45, 5, 45, 20});  // POLYGON
  std::vector<uint16_t> stretch = {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 30, 5};  // rop, usage, src h w y x, dst h w y x
  // An 8-bit DIB of the given pixels follows the eleven parameter words.
  for (uint16_t v : Words(Dib(dib, DibSpec{.bits = 8}))) stretch.push_back(v);
  w.record(0x0F43, stretch);          // STRETCHDIB
  // Height -10 and weight 400, with the other font fields 0, come before the face name; its 8
  // bytes, including the terminator, pack into 4 words.
  std::vector<uint16_t> font = {static_cast<uint16_t>(-10), 0, 0, 0, 400, 0, 0, 0, 0};
  for (uint16_t v : TextWords(std::string("KV Test") + '\0')) font.push_back(v);
  w.record(0x02FB, font);             // CREATEFONTINDIRECT -> 0
  w.record(0x012D, {0});
  w.record(0x0102, {1});              // SETBKMODE transparent
  w.record(0x0209, {0, 0});           // SETTEXTCOLOR black
  // TEXTOUT starts with the character count, and "AB" packs into one word before y and x.
  std::vector<uint16_t> text = {2};
  for (uint16_t v : TextWords("AB")) text.push_back(v);
  text.push_back(30), text.push_back(30);  // y, x
  w.record(0x0521, text);             // TEXTOUT
  return w.bytes();
}

}  // namespace fixtures
