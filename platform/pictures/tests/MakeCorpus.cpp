// Writes the fuzz seed corpus: pictures_make_corpus <fuzz/corpus folder>.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Fixtures.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

void Write(const fs::path& dir, const std::string& name, const Bytes& b) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Pixels Checker(int w, int h) {
  Pixels p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.argb.push_back(((x + y) % 2 ? 0xFF3060 : 0x20C0FF) | (x == 0 ? 0 : 0xFF000000));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pictures_make_corpus <corpus folder>\n";
    return 2;
  }
  fs::path root = argv[1];
  Pixels p = Checker(5, 3);
  for (auto [name, spec] : {std::pair{"1.bmp", DibSpec{.bits = 1}}, {"4.bmp", {.bits = 4}}, {"8.bmp", {.bits = 8}},
                            {"16.bmp", {.bits = 16, .rgb565 = true}}, {"24.bmp", {.bits = 24, .topDown = true}},
                            {"32.bmp", {.bits = 32, .compression = 3}}, {"rle8.bmp", {.bits = 8, .compression = 1}},
                            {"rle4.bmp", {.bits = 4, .compression = 2}}, {"core.bmp", {.bits = 8, .coreHeader = true}}})
    Write(root / "bmp", name, Bmp(p, spec));
  Write(root / "jpeg", "rgb.jpg", Jpeg(Checker(16, 8)));
  Write(root / "jpeg", "grey.jpg", Jpeg(Checker(8, 8), true));
  Write(root / "jpeg", "progressive.jpg", Jpeg(Checker(16, 16), false, true));
  std::vector<uint8_t> idx(6 * 5);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 4);
  Write(root / "gif", "plain.gif", Gif(6, 5, idx, {0, 0xFF0000, 0x00FF00, 0x0000FF}));
  Write(root / "gif", "interlaced.gif", Gif(6, 5, idx, {0, 0xFF0000, 0x00FF00, 0x0000FF}, {.transparentIndex = 1, .interlace = true, .left = 1, .top = 1, .screenWidth = 8, .screenHeight = 8}));
  Write(root / "ico", "two.ico", Icon({{Checker(16, 16), 4}, {Checker(32, 32), 32}}));
  Write(root / "ico", "hand.cur", Icon({{Checker(32, 32), 8, 13, 9}}, true));
  return 0;
}
