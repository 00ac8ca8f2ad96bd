// Writing files never touches the process's umask: another thread making a
// folder at that moment must get the mode the umask gives.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <stop_token>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/zlib/FileCodec.h"

namespace {
std::atomic<int> umaskCalls{0};
}  // namespace

// Every call of this program's libraries to umask passes here.
extern "C" mode_t umask(mode_t mask) {
  ++umaskCalls;
  using Real = mode_t (*)(mode_t);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "umask"));
  return real(mask);
}

namespace {

namespace fs = std::filesystem;

TEST(Umask, SavesLeaveItAloneWhileAnotherThreadMakesFolders) {
  winfs::ScopedUserBase base;
  const fs::path dir = base.path() / "saves";
  fs::create_directories(dir);
  const mode_t expected = 0777 & ~winfs::ProcessUmask();
  umaskCalls = 0;

  std::atomic<int> made{0}, wrong{0};
  // Stopped and joined however the test ends.
  std::jthread folders([&](std::stop_token stop) {
    for (int i = 0; !stop.stop_requested(); ++i) {
      const fs::path f = base.path() / ("folder" + std::to_string(i));
      struct stat st {};
      if (::mkdir(f.c_str(), 0777) == 0 && ::stat(f.c_str(), &st) == 0 && (st.st_mode & 07777) != expected) ++wrong;
      ::rmdir(f.c_str());
      ++made;
    }
  });
  const std::vector<uint8_t> body(4096, 'b');
  const std::string packed = (dir / "house.ZUV").string(), plain = (dir / "house.body").string();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(zlibocx::DeflateMemoryToFile(body, packed, {}), zlibocx::FileCodecResult::Ok);
    ASSERT_EQ(zlibocx::InflateFile(packed, plain, {}), zlibocx::FileCodecResult::Ok);
    ASSERT_TRUE(winfs::WriteFileBytes(winfs::ToWindows(dir / "lang.ini"), "x"));
  }
  while (made < 100) std::this_thread::yield();
  folders.request_stop();
  folders.join();
  EXPECT_EQ(umaskCalls, 0);
  EXPECT_EQ(wrong, 0);
  // New files get 0666 less the umask.
  struct stat st {};
  ASSERT_EQ(::stat(packed.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~winfs::ProcessUmask());
}

}  // namespace
