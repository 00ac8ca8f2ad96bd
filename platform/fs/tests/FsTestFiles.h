// Small file helpers of the fs tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace fstest {

inline void Touch(const std::filesystem::path& p, const std::string& bytes = "x") {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace fstest
