#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gdi/PixelMemory.h"
#include "platform/gdi/Surface.h"

using gdi::PixelMemory;
namespace PixelReserve = gdi::PixelReserve;

namespace {

constexpr size_t kMB = size_t{1} << 20;

bool AllZero(const PixelMemory& m) {
  return std::all_of(m.data(), m.data() + m.size(), [](uint8_t b) { return b == 0; });
}

}  // namespace

// Blocks made ahead go to requests of their size or one huge page less (as
// mapped: whole 2 MB), each once; other sizes and the requests after them
// are mapped apart. All come zeroed and writable.
TEST(PixelReserve, MadeBlocksGoToFittingRequestsOnce) {
  PixelReserve::Fill(2, 3 * kMB);  // 4 MB as mapped
  EXPECT_EQ(PixelReserve::Left(), 2);
  std::vector<std::unique_ptr<PixelMemory>> held;
  const struct {
    size_t size;
    bool reserved;
  } cases[] = {{kMB / 2, false}, {5 * kMB, false}, {4 * kMB - 4, true}, {2 * kMB, true}, {3 * kMB, false}};
  for (const auto& c : cases) {
    held.push_back(std::make_unique<PixelMemory>(c.size));
    const PixelMemory& m = *held.back();
    EXPECT_EQ(m.reserved(), c.reserved) << c.size;
    EXPECT_EQ(m.size(), c.size);
    EXPECT_TRUE(AllZero(m)) << c.size;
    std::fill(held.back()->data(), held.back()->data() + c.size, uint8_t{0xA5});
  }
  EXPECT_NE(held[2]->data(), held[3]->data());
  EXPECT_EQ(PixelReserve::Left(), 0);
  // A surface of the size takes one too.
  PixelReserve::Fill(1, 600 * 500 * 4);
  const auto surface = gdi::Surface::Create(600, 500);
  ASSERT_TRUE(surface);
  EXPECT_EQ(PixelReserve::Left(), 0);
  EXPECT_EQ(surface->GetRgb(599, 499), 0u);
  // Stopping gives back what nobody took.
  PixelReserve::Fill(3, 2 * kMB);
  PixelReserve::Fill(1, kMB / 2);  // too small to be made ahead
  EXPECT_EQ(PixelReserve::Left(), 3);
  PixelReserve::Stop();
  EXPECT_EQ(PixelReserve::Left(), 0);
  EXPECT_FALSE(PixelMemory(2 * kMB).reserved());
}

// Shareable blocks go only to shareable requests, with their memory file,
// whose pages are the block's; dropped, those not taken are given back and
// later fills of the kind are not made.
TEST(PixelReserve, ShareableBlocksGoToShareableRequestsWithTheirFile) {
  PixelReserve::Fill(1, 3 * kMB, PixelMemory::Shareable{});
  EXPECT_EQ(PixelReserve::Left(), 1);
  EXPECT_FALSE(PixelMemory(3 * kMB).reserved()) << "a plain request";
  PixelMemory shared(3 * kMB - 100, PixelMemory::Shareable{});
  EXPECT_TRUE(shared.reserved());
  EXPECT_EQ(PixelReserve::Left(), 0);
  ASSERT_GE(shared.fd(), 0);
  EXPECT_TRUE(AllZero(shared));
  shared.data()[3 * kMB - 101] = 0x5A;
  struct stat st {};
  ASSERT_EQ(::fstat(shared.fd(), &st), 0);
  EXPECT_GE(st.st_size, static_cast<off_t>(3 * kMB - 100));
  uint8_t seen = 0;
  EXPECT_EQ(::pread(shared.fd(), &seen, 1, 3 * kMB - 101), 1);
  EXPECT_EQ(seen, 0x5A) << "the file holds the block's pages";

  PixelReserve::Fill(2, 3 * kMB, PixelMemory::Shareable{});
  PixelReserve::Fill(1, 3 * kMB);
  PixelReserve::Drop(PixelMemory::Shareable{});
  PixelReserve::Fill(1, 3 * kMB, PixelMemory::Shareable{});
  EXPECT_EQ(PixelReserve::Left(), 1) << "the plain block stays";
  EXPECT_FALSE(PixelMemory(3 * kMB, PixelMemory::Shareable{}).reserved());
  EXPECT_TRUE(PixelMemory(3 * kMB).reserved());
  PixelReserve::Stop();
}
