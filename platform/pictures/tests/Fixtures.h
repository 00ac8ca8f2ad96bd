// Small pictures built in code for the tests and the fuzz seed corpus: each
// format written the way its usual producers write it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/pictures/Image.h"

namespace fixtures {

class Bytes : public std::vector<uint8_t> {
 public:
  Bytes& u8(uint32_t v);
  Bytes& u16(uint32_t v);
  Bytes& u32(uint32_t v);
  Bytes& append(std::span<const uint8_t> b);
  void patch16(size_t at, uint32_t v);
  void patch32(size_t at, uint32_t v);
};

// Pixels 0xRRGGBB top row first (alpha ignored unless noted).
struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};
Pixels Quad(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);

struct DibSpec {
  int bits = 24;
  uint32_t compression = 0;  // BI_RGB; RLE8/RLE4 and bit fields are written as asked
  bool topDown = false;
  bool coreHeader = false;  // 12-byte OS/2 header with 3-byte colour entries
  bool rgb565 = false;      // 16-bit bit fields 5-6-5 instead of 5-5-5
};
// A packed DIB (header, table, bits). Palette depths take the distinct
// colours of the picture in order of appearance.
Bytes Dib(const Pixels& p, const DibSpec& spec);
Bytes Bmp(const Pixels& p, const DibSpec& spec);

Bytes Jpeg(const Pixels& p, bool grey = false, bool progressive = false);

struct GifSpec {
  int transparentIndex = -1;
  bool interlace = false;
  int left = 0, top = 0;            // frame position on the screen
  int screenWidth = 0, screenHeight = 0;  // 0: the frame's size
};
// Indices into `palette` (0xRRGGBB, 2..256 entries, a power of two).
Bytes Gif(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette,
          const GifSpec& spec = {});

struct IconEntry {
  Pixels pixels;  // alpha below 0x80 is masked out
  int bits = 32;  // 4, 8, 24 or 32
  uint16_t hotX = 0, hotY = 0;
};
Bytes Icon(const std::vector<IconEntry>& entries, bool cursor = false);

// Metafiles: records of 16-bit parameters after a placeable and a standard header.
class Wmf {
 public:
  Wmf(int16_t width, int16_t height, uint16_t inch = 96, uint16_t objects = 8);
  Wmf& record(uint16_t function, std::initializer_list<int> params);
  Wmf& record(uint16_t function, const std::vector<uint16_t>& params);
  Bytes bytes() const;  // with the final end record

 private:
  int16_t width_, height_;
  uint16_t inch_, objects_;
  Bytes body_;
  uint32_t maxRecord_ = 3;
};

// Text parameter words of TEXTOUT-style records: ANSI bytes, padded to words.
std::vector<uint16_t> TextWords(const std::string& ansi);
// A packed DIB as the parameter words of a bitmap record.
std::vector<uint16_t> Words(const Bytes& bytes);

// A 50 x 50 unit plan at 96 units per inch, drawn in window units 0..50:
// a red rectangle (5,5)-(20,20) without outline, a blue triangle (30,5)
// (45,5) (45,20), the 2 x 2 picture `dib` stretched onto (5,30)-(25,50), and
// the text "AB" in black at (30,30) in the test font, 10 units high.
Bytes SampleWmf(const Pixels& dib);

}  // namespace fixtures
