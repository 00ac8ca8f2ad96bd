#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/ScopedEnv.h"
#include "platform/fs/Folders.h"
#include "platform/gdi/PixelMemory.h"
#include "platform/present/Backend.h"
#include "platform/rm/PreparedRenderer.h"
#include "platform/startup/Startup.h"

namespace {

namespace fs = std::filesystem;

using kvbase::ScopedEnv;

int Threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { startup::ResetForTests(); }
  void TearDown() override { startup::ResetForTests(); }
  winfs::ScopedUserBase base_;
};

// The switch turns every effect off; the libraries asked for are loaded all
// the same.
TEST_F(Startup, PlainStartsNoThreadAndLeavesTheEnvironmentAlone) {
  ScopedEnv plain(startup::kSwitch, startup::kPlain);
  const char* names[] = {"XCOMPOSECACHE", "DBUS_SESSION_BUS_ADDRESS", "LIBGL_ALWAYS_SOFTWARE"};
  std::string before[3];
  for (int i = 0; i < 3; ++i) before[i] = Env(names[i]);
  const int threads = Threads();
  int loaded = 0;
  startup::BeforeThreads([&] { ++loaded; });
  startup::BackendStarted(true);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(gdi::PixelReserve::Left(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Env(names[i]), before[i]) << names[i];
  const startup::Done& done = startup::WhatWasDone();
  EXPECT_TRUE(done.plain);
  EXPECT_FALSE(done.threadStorage || done.composeCache || done.engineRegistry || done.busDisabled || done.softwareGl ||
               done.pixelThread || done.preparation);
  EXPECT_EQ(done.blocksOrdered, 0);
  startup::End();
}

// Any other value is no switch.
TEST_F(Startup, AStartOrdersTheFirstPaintsMemoryAndEndsItsThreads) {
  ScopedEnv other(startup::kSwitch, "PLAIN");
  ScopedEnv compose("XCOMPOSECACHE", nullptr);
  ScopedEnv registry(startup::kEngineRegistry, nullptr);
  const int threads = Threads();
  startup::BeforeThreads();
  const startup::Done& done = startup::WhatWasDone();
  EXPECT_FALSE(done.plain);
  EXPECT_TRUE(done.pixelThread);
  EXPECT_TRUE(done.composeCache);
  EXPECT_EQ(fs::path(Env("XCOMPOSECACHE")), winfs::CacheFolder() / "compose");
  EXPECT_TRUE(done.engineRegistry);
  EXPECT_EQ(fs::path(Env(startup::kEngineRegistry)).parent_path(), winfs::CacheFolder() / "engine");
  startup::BackendStarted(false);  // headless: no shared picture
  EXPECT_TRUE(done.preparation);
  EXPECT_EQ(done.blocksOrdered, 2);
  EXPECT_GT(Threads(), threads);
  EXPECT_LE(gdi::PixelReserve::Left(), 2);
  startup::End();
  EXPECT_EQ(gdi::PixelReserve::Left(), 0);
  EXPECT_FALSE(rm::PreparedRendererPending());
}

// Where the backend finds it shares no picture (Wayland, no MIT-SHM with
// memory files, a remote server), the block made for it is unmapped; the
// others stay for the surfaces to come.
TEST_F(Startup, TheSharedPicturesBlockGoesWhenTheBackendSharesNone) {
  startup::BeforeThreads();
  startup::BackendStarted(true);
  EXPECT_EQ(startup::WhatWasDone().blocksOrdered, 3);
  present::PicturesNotShared();
  EXPECT_EQ(gdi::PixelReserve::Left(), 2);
  gdi::PixelMemory shareable(size_t{4} << 20, gdi::PixelMemory::Shareable{});
  EXPECT_FALSE(shareable.reserved());
  startup::End();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__has_feature)
#define KV_GLIBC_MALLOC 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer) && !__has_feature(memory_sanitizer)
#define KV_GLIBC_MALLOC 1
#endif
#endif

// As the header says: once the renderer's preparation ran, a block of 8 MB
// comes from a heap for every thread, not mapped apart.
TEST_F(Startup, ThePreparationRaisesTheProcesssMappingThreshold) {
#ifndef KV_GLIBC_MALLOC
  GTEST_SKIP() << "the sanitizer's allocator has thresholds of its own";
#else
  startup::BeforeThreads();
  startup::BackendStarted(false);
  startup::End();
  const size_t mapped = mallinfo2().hblks;
  void* volatile block = std::malloc(size_t{8} << 20);
  EXPECT_EQ(mallinfo2().hblks, mapped);
  std::free(block);
#endif
}

}  // namespace
