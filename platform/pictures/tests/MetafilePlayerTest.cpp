// Replaying metafiles through the drawing layer, checked by pixels.
#include <gtest/gtest.h>

#include "Canvas.h"
#include "Fixtures.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/MetafilePlayer.h"
#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureHandles.h"
#include "platform/pictures/PictureFiles.h"

namespace pictures {
namespace {

using win32::COLORREF;
using win32::RGB;

constexpr COLORREF kWhite = RGB(255, 255, 255);

using fixtures::Canvas;

const fixtures::Pixels kQuad = fixtures::Quad(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00);

std::shared_ptr<Picture> SamplePicture() {
  Status s;
  auto pic = LoadPictureFromBytes(fixtures::SampleWmf(kQuad), &s);
  EXPECT_EQ(s, Status::Ok);
  return pic;
}

// The sample plan's shapes, in plan units, and where they land at a scale.
void ExpectSample(const Canvas& c, int ox, int oy, int scale) {
  auto at = [&](int x, int y) { return c.at(ox + x * scale, oy + y * scale); };
  EXPECT_EQ(at(12, 12), RGB(255, 0, 0)) << "rectangle";
  EXPECT_EQ(at(43, 7), RGB(0, 0, 255)) << "triangle";
  EXPECT_EQ(at(32, 18), kWhite) << "outside the triangle";
  EXPECT_EQ(at(10, 35), RGB(255, 0, 0)) << "bitmap top left";
  EXPECT_EQ(at(20, 35), RGB(0, 255, 0)) << "bitmap top right";
  EXPECT_EQ(at(10, 45), RGB(0, 0, 255)) << "bitmap bottom left";
  EXPECT_EQ(at(20, 45), RGB(255, 255, 0)) << "bitmap bottom right";
  EXPECT_EQ(c.at(ox + 30 * scale + 1, oy + 30 * scale + 1), RGB(0, 0, 0)) << "text";
  EXPECT_EQ(at(48, 48), kWhite);
}

TEST(MetafilePlayer, PictureDrawsThePlanOntoItsRectangle) {
  auto pic = SamplePicture();
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->Type(), PICTYPE_METAFILE);
  Canvas c(120, 120);
  ASSERT_TRUE(pic->Draw(c.dc(), 10, 10, 100, 100));  // twice the natural size
  ExpectSample(c, 10, 10, 2);
  EXPECT_EQ(c.at(5, 5), kWhite);
}

TEST(MetafilePlayer, PlaysIntoTheCallersAnisotropicMapping) {
  // The caller fixes a viewport of w x h pixels at (X, Y) and a window of the
  // same size; the plan's own window extent then maps onto that viewport.
  auto pic = SamplePicture();
  Canvas c(200, 200);
  gdi::SetMapMode(c.dc(), gdi::MM_ANISOTROPIC);
  gdi::SetWindowOrgEx(c.dc(), 0, 0, nullptr);
  gdi::SetWindowExtEx(c.dc(), 150, 150, nullptr);
  gdi::SetViewportOrgEx(c.dc(), 20, 30, nullptr);
  gdi::SetViewportExtEx(c.dc(), 150, 150, nullptr);
  ASSERT_TRUE(PlayMetaFile(c.dc(), pic->Handle()));
  // Playing leaves the caller's settings as they were.
  win32::SIZE ext;
  gdi::GetWindowExtEx(c.dc(), &ext);
  EXPECT_EQ(ext, (win32::SIZE{150, 150}));
  gdi::SetMapMode(c.dc(), gdi::MM_TEXT);
  gdi::SetViewportOrgEx(c.dc(), 0, 0, nullptr);
  ExpectSample(c, 20, 30, 3);
}

TEST(MetafilePlayer, RendersUprightThroughTheAutomationInterface) {
  auto pic = SamplePicture();
  Canvas c(60, 60);
  std::vector<automation::Variant> args = {automation::Variant(static_cast<int32_t>(c.dc())),
                                           int32_t{0}, int32_t{0}, int32_t{50}, int32_t{50},
                                           int32_t{0}, pic->Height(), pic->Width(), -pic->Height()};
  pic->Invoke(kDispPictureRender, automation::InvokeKind::Method, args);
  ExpectSample(c, 0, 0, 1);
  EXPECT_EQ(pic->getId(kDispPictureHandle).toI4(), static_cast<int32_t>(pic->Handle()));
  EXPECT_EQ(pic->get("Type").toI4(), PICTYPE_METAFILE);
  EXPECT_EQ(pic->get("Width").toI4(), 1323);  // 50 px
}

TEST(MetafilePlayer, BitmapRecordsCountSourceRowsFromTheBottom) {
  fixtures::Wmf w(10, 10);
  // DIBSTRETCHBLT of the source's bottom row only (ySrc 0, height 1 of a bottom-up DIB).
  std::vector<uint16_t> rec = {0x0020, 0x00CC, 1, 2, 0, 0, 10, 10, 0, 0};
  for (uint16_t v : fixtures::Words(fixtures::Dib(kQuad, {.bits = 24}))) rec.push_back(v);
  w.record(META_DIBSTRETCHBLT, rec);
  auto pic = LoadPictureFromBytes(w.bytes());
  ASSERT_TRUE(pic);
  Canvas c(10, 10);
  pic->Draw(c.dc(), 0, 0, 10, 10);
  EXPECT_EQ(c.at(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(c.at(7, 7), RGB(255, 255, 0));
}

TEST(MetafilePlayer, NewObjectsTakeTheLowestFreeSlot) {
  fixtures::Wmf w(10, 10, 96, 3);
  w.record(META_CREATEBRUSHINDIRECT, {0, 0x00FF, 0, 0});  // red -> 0
  w.record(META_CREATEBRUSHINDIRECT, {0, 0, 0x00FF, 0});  // blue -> 1
  w.record(META_DELETEOBJECT, {0});
  w.record(META_CREATEBRUSHINDIRECT, {0, 0xFF00, 0, 0});  // green -> 0 again
  w.record(META_SELECTOBJECT, {0});
  w.record(META_RECTANGLE, {5, 5, 0, 0});
  w.record(META_SELECTOBJECT, {1});
  w.record(META_RECTANGLE, {10, 10, 5, 5});
  Canvas c(10, 10);
  ASSERT_TRUE(LoadPictureFromBytes(w.bytes())->Draw(c.dc(), 0, 0, 10, 10));
  EXPECT_EQ(c.at(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(c.at(7, 7), RGB(0, 0, 255));
}

TEST(MetafilePlayer, HostileRecordsAreSkippedAndTheDcRestored) {
  fixtures::Wmf w(20, 20, 96, 1);  // one object slot
  w.record(META_SAVEDC, {});
  w.record(META_CREATEBRUSHINDIRECT, {0, 0x00FF, 0, 0});  // takes the only slot
  w.record(META_CREATEBRUSHINDIRECT, {0, 0xFF00, 0, 0});  // no slot left: dropped
  w.record(META_SELECTOBJECT, {7});                        // no such object
  w.record(META_DELETEOBJECT, {0});
  w.record(META_DELETEOBJECT, {0});                        // already gone
  w.record(META_RESTOREDC, {static_cast<uint16_t>(-5)});   // more than it saved
  w.record(META_POLYGON, {500, 1, 1, 5, 5});               // count beyond the record
  w.record(META_POLYPOLYGON, {2, 30000, 30000, 1, 1});     // counts beyond the record
  w.record(META_TEXTOUT, {400, 0x4141});                   // text beyond the record
  w.record(META_EXTTEXTOUT, {0, 0, 3, 6});                 // rectangle and text missing
  w.record(META_STRETCHDIB, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 5, 5, 0, 0, 40, 0});  // DIB header cut short
  w.record(META_SETTEXTCOLOR, {0x00FF, 0});
  w.record(META_SETMAPMODE, {gdi::MM_ANISOTROPIC});
  w.record(META_CREATEFONTINDIRECT, {10});                 // too short
  auto pic = LoadPictureFromBytes(w.bytes());
  ASSERT_TRUE(pic);
  Canvas c(20, 20);
  ASSERT_TRUE(PlayMetaFile(c.dc(), pic->Handle()));
  EXPECT_EQ(gdi::GetTextColor(c.dc()), RGB(0, 0, 0));
  EXPECT_EQ(gdi::GetMapMode(c.dc()), gdi::MM_TEXT);
  EXPECT_EQ(c.at(3, 3), kWhite);
}

}  // namespace
}  // namespace pictures
