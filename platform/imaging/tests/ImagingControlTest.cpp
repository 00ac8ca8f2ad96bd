// The picture a download shows: fed in pieces, decoded when the feed stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/automation/Error.h"
#include "platform/imaging/ImagingControl.h"
#include "platform/pictures/Picture.h"

namespace {

using imaging::ImagingControl;

// A 2x1 24-bit BMP.
std::vector<uint8_t> SmallBmp() {
  std::vector<uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                            40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                            8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 255, 255, 0, 0, 0, 0};  // red, blue, row padding
  return b;
}

void Feed(ImagingControl& c, const std::vector<uint8_t>& bytes, size_t piece) {
  c.StartFeedLoad(0, 0, 1);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t end = std::min(bytes.size(), at + piece);
    c.FeedLoad(std::vector<uint8_t>(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end)));
  }
  c.StopFeedLoad();
}

TEST(ImagingControl, PiecesFedBetweenStartAndStopMakeOnePicture) {
  ImagingControl c;
  EXPECT_EQ(c.BITMAP(), 0u);
  c.FeedLoad(std::vector<uint8_t>{1, 2, 3});  // no feed running: ignored
  Feed(c, SmallBmp(), 5);
  ASSERT_NE(c.Picture(), nullptr);
  EXPECT_EQ(c.Picture()->PixelWidth(), 2);
  EXPECT_NE(c.BITMAP(), 0u);
  EXPECT_EQ(c.StopCount(), 1);

  // A new feed starts from nothing: the earlier bytes are not in front of it.
  Feed(c, SmallBmp(), 61);
  ASSERT_NE(c.Picture(), nullptr);
  EXPECT_EQ(c.Picture()->PixelWidth(), 2);
}

TEST(ImagingControl, AFeedThatDoesNotDecodeShowsNothing) {
  ImagingControl c;
  Feed(c, SmallBmp(), 64);
  ASSERT_NE(c.BITMAP(), 0u);
  auto cut = SmallBmp();
  cut.resize(20);
  Feed(c, cut, 7);
  EXPECT_EQ(c.Picture(), nullptr) << "the earlier download's picture is not shown for this one";
  EXPECT_EQ(c.BITMAP(), 0u);
  c.StopFeedLoad();  // a stop without a feed changes nothing
  EXPECT_EQ(c.StopCount(), 3);
}

TEST(ImagingControl, BitmapTakesOnlyZero) {
  ImagingControl c;
  Feed(c, SmallBmp(), 64);
  EXPECT_THROW(c.SetBITMAP(5), automation::Error);
  EXPECT_NE(c.BITMAP(), 0u);
  c.SetBITMAP(0);
  EXPECT_EQ(c.Picture(), nullptr);
  EXPECT_EQ(c.BITMAP(), 0u);
}

}  // namespace
