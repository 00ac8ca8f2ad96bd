/*
 * Checks that inflating through the zlib automation object honours a byte cap: 2 MiB of packed
 * zeros leave no output file under a 1 MiB object cap, while the project cap lets the same input
 * inflate whole.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "controls/project/InflateCaps.h"
#include "platform/automation/ClassRegistry.h"

namespace kevor {
namespace {

namespace fs = std::filesystem;

TEST(InflateCaps, AnObjectFileOverItsCapLeavesNoOutput) {
  // The process id keeps concurrent runs in separate folders.
  const fs::path dir = fs::temp_directory_path() / ("kv_caps_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // 2 MiB of zeros packed into a few kilobytes.
  std::vector<uint8_t> plain(2 * 1024 * 1024, 0), packed(compressBound(plain.size()));
  uLongf n = packed.size();
  ASSERT_EQ(compress(packed.data(), &n, plain.data(), plain.size()), Z_OK);
  const std::string in = (dir / "bomb.dmo").string(), out = (dir / "1.~").string();
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(n));

  auto zip = automation::CreateObject("ZLIBOCX2LibCtl.zlibIF");
  // The object cap is a shared setting, so it is saved here and put back at the end.
  const uint64_t saved = ObjectInflateCap();
  SetObjectInflateCap(1024 * 1024);
  InflateCapped(*zip, in, out, ObjectInflateCap());
  EXPECT_FALSE(fs::exists(out));
  InflateCapped(*zip, in, out, ProjectInflateCap());
  EXPECT_EQ(fs::file_size(out), plain.size());
  SetObjectInflateCap(saved);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kevor
