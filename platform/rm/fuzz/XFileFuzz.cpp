// Hostile .x files: the reader must fail cleanly, never crash, read out of
// bounds or allocate beyond what the input can hold. Textures are looked up
// in a search folder that holds a few pictures, so texture loading runs too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rm/XFileReader.h"

namespace {

// A 2 x 2 24-bit bitmap.
void WriteBitmap(const std::filesystem::path& path) {
  const uint8_t bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                         0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

const std::string& SearchFolders() {
  static const std::string folders = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kv_fuzz_x_" + std::to_string(::getpid()));
    fs::create_directories(dir / "more");
    WriteBitmap(dir / "wood.bmp");
    WriteBitmap(dir / "more" / "TILES.BMP");
    std::ofstream(dir / "broken.bmp") << "BM not a bitmap";
    return dir.string() + ";" + (dir / "more").string();
  }();
  return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::XFileMesh mesh;
  rm::ReadXFile({data, size}, SearchFolders(), mesh);
  return 0;
}
