// Writes the fuzz seed corpus: pictures_make_corpus <fuzz/corpus folder>.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Fixtures.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// The folder tree is created first so each format's subfolder exists. The stream is a temporary,
// so the file is flushed and closed when this statement ends.
void Write(const fs::path& dir, const std::string& name, const Bytes& b) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Alternates two colours by the parity of x + y. Column 0 gets alpha 0 and every other pixel alpha
// 0xFF, so formats that keep alpha see a clear left column: (0,0) gives 0x0020C0FF, and (1,0)
// gives 0xFFFF3060.
Pixels Checker(int w, int h) {
  Pixels p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.argb.push_back(((x + y) % 2 ? 0xFF3060 : 0x20C0FF) | (x == 0 ? 0 : 0xFF000000));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // Any other argument count prints the usage and exits with status 2.
  if (argc != 2) {
    std::cerr << "usage: pictures_make_corpus <corpus folder>\n";
    return 2;
  }
  fs::path root = argv[1];
  // An odd width makes rows need padding: at 24 bits, 5 pixels take 15 bytes, padded to 16.
  Pixels p = Checker(5, 3);
  // Compression 1, 2 and 3 are the standard RLE8, RLE4 and bit-field codes, each paired with the
  // depth it needs.
  for (auto [name, spec] : {std::pair{"1.bmp", DibSpec{.bits = 1}}, {"4.bmp", {.bits = 4}}, {"8.bmp", {.bits = 8}},
                            {"16.bmp", {.bits = 16, .rgb565 = true}}, {"24.bmp", {.bits = 24, .topDown = true}},
                            {"32.bmp", {.bits = 32, .compression = 3}}, {"rle8.bmp", {.bits = 8, .compression = 1}},
                            {"rle4.bmp", {.bits = 4, .compression = 2}}, {"core.bmp", {.bits = 8, .coreHeader = true}}})
    Write(root / "bmp", name, Bmp(p, spec));
  // Each JPEG size is a whole number of 8 x 8 blocks.
  Write(root / "jpeg", "rgb.jpg", Jpeg(Checker(16, 8)));
  Write(root / "jpeg", "grey.jpg", Jpeg(Checker(8, 8), true));
  Write(root / "jpeg", "progressive.jpg", Jpeg(Checker(16, 16), false, true));
  std::vector<uint8_t> idx(6 * 5);
  // The 30 indices cycle 0..3, so every palette entry is used.
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 4);
  Write(root / "gif", "plain.gif", Gif(6, 5, idx, {0, 0xFF0000, 0x00FF00, 0x0000FF}));
  // The 6 x 5 frame sits at (1,1) on an 8 x 8 screen, so it ends at (7,6), inside the screen.
  Write(root / "gif", "interlaced.gif", Gif(6, 5, idx, {0, 0xFF0000, 0x00FF00, 0x0000FF}, {.transparentIndex = 1, .interlace = true, .left = 1, .top = 1, .screenWidth = 8, .screenHeight = 8}));
  Write(root / "ico", "two.ico", Icon({{Checker(16, 16), 4}, {Checker(32, 32), 32}}));
  Write(root / "ico", "hand.cur", Icon({{Checker(32, 32), 8, 13, 9}}, true));
  // The same bytes seed both the wmf and wmf_play corpora.
  Bytes plan = SampleWmf(Checker(2, 2));
  Write(root / "wmf", "plan.wmf", plan);
  Write(root / "wmf_play", "plan.wmf", plan);
  // Three object slots. The initializer list holds ints, so -1 is cast first and goes in as 65535.
  // bytes() appends the end record.
  Bytes shapes = Wmf(40, 40, 96, 3)
                     .record(0x0103, {8})
                     .record(0x020C, {20, 20})
                     .record(0x020E, {40, 40})
                     .record(0x001E, {})
                     .record(0x02FA, {0, 3, 0, 0x00FF, 0})
                     .record(0x012D, {0})
                     .record(0x0104, {7})
                     .record(0x0214, {1, 1})
                     .record(0x0213, {18, 18})
                     .record(0x0325, {3, 0, 0, 10, 5, 19, 0})
                     .record(0x0538, {2, 3, 3, 0, 0, 9, 0, 0, 9, 10, 10, 19, 10, 10, 19})
                     .record(0x0418, {15, 15, 2, 2})
                     .record(0x0127, {static_cast<uint16_t>(-1)})
                     .record(0x0416, {10, 10, 0, 0})
                     .record(0x061D, {0x0062, 0x00FF, 5, 5, 0, 0})
                     .record(0x0A32, {4, 4, 2, 6, 0, 0, 8, 8, 0x4241, 3, 3})
                     .bytes();
  // This one is written only to the wmf_play corpus.
  Write(root / "wmf_play", "shapes.wmf", shapes);
  return 0;
}
