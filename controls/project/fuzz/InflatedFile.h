// Whole-file inflation as the readers do it: the input is a packed file on
// disk, inflated under a cap by the zlib compression object into a working
// file, whose bytes are returned (none when inflation failed).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "controls/project/InflateCaps.h"
#include "platform/automation/ClassRegistry.h"

namespace kevor::fuzzing {

inline std::optional<std::vector<uint8_t>> InflateFile(const uint8_t* data, size_t size, uint64_t cap) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("kv_fuzz_inflate_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  static auto zip = automation::CreateObject("ZLIBOCX2LibCtl.zlibIF");
  const fs::path in = dir / "packed", out = dir / "1.~";
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                              static_cast<std::streamsize>(size));
  std::error_code ec;
  fs::remove(out, ec);
  InflateCapped(*zip, in.string(), out.string(), cap);
  std::ifstream f(out, std::ios::binary);
  if (!f) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace kevor::fuzzing
