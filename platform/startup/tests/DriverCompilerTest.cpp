#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/startup/DriverCompiler.h"

namespace {

bool Names(const std::vector<std::string>& needed, const std::string& name) {
  return std::find(needed.begin(), needed.end(), name) != needed.end();
}

// The test program's own file names the libraries it was linked with; the
// test library that holds the large data names none of the program's.
TEST(DriverCompiler, NeededLibrariesOfAnElfFile) {
  const auto own = startup::NeededLibraries("/proc/self/exe");
  EXPECT_TRUE(Names(own, "libkv_startup.so")) << own.size();
  EXPECT_TRUE(Names(own, "libc.so.6"));
  EXPECT_FALSE(Names(startup::NeededLibraries(KV_LARGE_DATA), "libkv_startup.so"));
}

// Files that are not a whole ELF object give nothing, without reading past
// their end.
TEST(DriverCompiler, NeededLibrariesOfOtherFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kv-driver-compiler-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  };
  std::string elf;
  {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    elf.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(elf.size(), 4096u);
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::string>>{
           {"empty", ""}, {"text", "#!/bin/sh\necho not a library\n"}, {"header-only", elf.substr(0, 64)},
           {"truncated", elf.substr(0, 1024)}}) {
    EXPECT_TRUE(startup::NeededLibraries(write(name, bytes)).empty()) << name;
  }
  EXPECT_TRUE(startup::NeededLibraries((folder / "missing").string()).empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
