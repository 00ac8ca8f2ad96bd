// The device-independent bitmap class: creation, shared pixel memory,
// painting scaled and unscaled, the blind transition and its timing.
#include "controls/services/cDIBSection.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/automation/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/Picture.h"
#include "platform/pictures/tests/Canvas.h"
#include "platform/win/Clock.h"

namespace kevor {
namespace {

using automation::Variant;
using win32::COLORREF;
using win32::RGB;

// Destinations start black.
struct Target : fixtures::Canvas {
  // Every destination pixel starts black, so a pixel still black afterwards shows where painting
  // did not reach.
  Target(int w, int h) : fixtures::Canvas(w, h, RGB(0, 0, 0)) {}
};

// Row y of the picture in one colour that names the row.
COLORREF RowColour(int y) { return RGB(static_cast<uint8_t>(y), 100, 200); }

// Each row gets its own colour, drawn through the section's device context, so any painted pixel
// tells which source row it came from; each brush is deleted once its row is filled.
void FillRows(cDIBSection& d) {
  for (int y = 0; y < d.Height(); ++y) {
    win32::RECT r{0, y, d.Width(), y + 1};
    win32::HBRUSH b = gdi::CreateSolidBrush(RowColour(y));
    gdi::FillRect(d.hdc(), &r, b);
    gdi::DeleteObject(b);
  }
}

// A 24-bit row takes three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 bytes
// and takes 16, width 1 needs 3 and takes 4. The same object is created again with each width.
TEST(cDIBSection, BytesPerScanLinePadsToFourBytes) {
  cDIBSection d;
  for (auto [w, bytes] : {std::pair{4, 12}, {3, 12}, {1, 4}, {5, 16}}) {
    ASSERT_TRUE(d.Create(w, 2));
    EXPECT_EQ(d.BytesPerScanLine(), bytes) << "width " << w;
  }
}

// A failed creation after a good one leaves no handles or bits, yet Width and Height report the
// failed call's arguments. ClearUp may be called twice and on an object that was never created.
TEST(cDIBSection, FailedCreateLeavesTheObjectEmpty) {
  cDIBSection d;
  ASSERT_TRUE(d.Create(4, 4));
  EXPECT_FALSE(d.Create(0, 10));
  EXPECT_EQ(d.hdc(), 0u);
  EXPECT_EQ(d.hDib(), 0u);
  EXPECT_EQ(d.DIBSectionBitsPtr(), 0u);
  EXPECT_EQ(d.Width(), 0);  // the values of the last creation
  EXPECT_EQ(d.Height(), 10);
  d.ClearUp();
  d.ClearUp();
  cDIBSection never;
  never.ClearUp();
  EXPECT_EQ(never.hdc(), 0u);
}

// Memory holds rows bottom-up in blue, green, red order. Pixel (2, 0) of a two-row picture is the
// second memory row at byte offset 2 * 3 = 6, so it reads 30, 20, 10. GDI reports the same bits
// pointer.
TEST(cDIBSection, DrawingAndDirectAccessShareTheBottomUpPixels) {
  cDIBSection d;
  ASSERT_TRUE(d.Create(3, 2));
  ASSERT_NE(d.DIBSectionBitsPtr(), 0u);
  uint8_t* bits = d.Bits();
  bits[0] = 255, bits[1] = 0, bits[2] = 0;  // first pixel in memory: bottom-left, blue
  EXPECT_EQ(gdi::GetPixel(d.hdc(), 0, 1), RGB(0, 0, 255));
  gdi::SetPixel(d.hdc(), 2, 0, RGB(10, 20, 30));  // top-right: second memory row
  const uint8_t* top = bits + d.BytesPerScanLine();
  EXPECT_EQ(top[6], 30);
  EXPECT_EQ(top[7], 20);
  EXPECT_EQ(top[8], 10);
  gdi::BITMAP bm;
  ASSERT_TRUE(gdi::GetObject(d.hDib(), &bm));
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmBits, static_cast<void*>(bits));
}

// With all defaults the 4 x 8 picture is copied at (0, 0) and column 4 stays black. A 4 x 4
// destination at (5, 1) halves the height, so destination row y shows source row 2y or 2y + 1, and
// row 5 stays black.
TEST(cDIBSection, PaintPictureCopiesUnscaledOrStretchesTheWhole) {
  cDIBSection d;
  ASSERT_TRUE(d.Create(4, 8));
  FillRows(d);
  Target t(10, 10);
  d.PaintPicture(t.dc());  // all defaults: unscaled at (0, 0)
  for (int y = 0; y < 8; ++y) EXPECT_EQ(t.at(1, y), RowColour(y));
  EXPECT_EQ(t.at(4, 0), RGB(0, 0, 0));

  Target u(10, 10);
  d.PaintPicture(u.dc(), 5, 1, 4, 4, 2, 2);  // half height: the whole picture, source offset unused
  for (int y = 0; y < 4; ++y) {
    COLORREF c = u.at(6, 1 + y);
    EXPECT_TRUE(c == RowColour(2 * y) || c == RowColour(2 * y + 1)) << y;
  }
  EXPECT_EQ(u.at(6, 5), RGB(0, 0, 0));

  Target v(10, 10);
  // Width and height of -1 paint unscaled, and the source offset y = 3 puts source row 3 on
  // destination row 0.
  d.PaintPicture(v.dc(), 0, 0, -1, -1, 0, 3);  // unscaled with a source offset
  EXPECT_EQ(v.at(0, 0), RowColour(3));
}

TEST(cDIBSection, EffectWhipeDrawsBlindLinesInStepOrder) {
  cDIBSection d;
  ASSERT_TRUE(d.Create(2, 150));
  FillRows(d);
  for (uint8_t direction : {0, 1}) {
    SCOPED_TRACE(int(direction));
    Target t(2, 300);  // twice the height: lines two rows high at twice the row
    std::vector<std::set<int>> stepRows;
    std::vector<win32::DWORD> pauses;
    std::vector<COLORREF> shown(300, RGB(0, 0, 0));
    // The pause hook records the destination rows that changed since the previous pause, which
    // gives the rows each step drew.
    d.SetPause([&](win32::DWORD ms) {
      pauses.push_back(ms);
      std::set<int> changed;
      for (int y = 0; y < 300; ++y) {
        if (t.at(0, y) != shown[y]) changed.insert(y), shown[y] = t.at(0, y);
      }
      stepRows.push_back(changed);
    });
    // For direction 0 the first step draws source rows 0, 50 and 100, at twice the scale rows 0-1,
    // 100-101 and 200-201. For direction 1 it draws rows 50 and 100, then rows 49 and 99.
    d.EffectWhipe(t.dc(), 2, 300, direction);
    ASSERT_EQ(stepRows.size(), 51u);
    EXPECT_EQ(pauses.front(), direction == 0 ? 15u : 10u);
    // Rows y = k, k + 50, ... up to Height - 49 = 101.
    std::set<int> first = direction == 0 ? std::set<int>{0, 1, 100, 101, 200, 201} : std::set<int>{100, 101, 200, 201};
    EXPECT_EQ(stepRows.front(), first);
    std::set<int> second = direction == 0 ? std::set<int>{2, 3, 102, 103, 202, 203} : std::set<int>{98, 99, 198, 199};
    EXPECT_EQ(stepRows[1], second);
    // Destination row 2 lies in source row 1 at double height.
    EXPECT_EQ(t.at(0, 2), RowColour(1));
    EXPECT_EQ(t.at(0, 299), RowColour(149));  // the final whole picture
  }
}

// On the virtual clock the effect advances time by 51 pauses: 51 * 15 = 765 ms for direction 0,
// and 51 * 10 = 510 ms for direction 7.
TEST(cDIBSection, EffectWhipePausesOnTheClock) {
  auto clock = win::UseVirtualClock();
  cDIBSection d;
  ASSERT_TRUE(d.Create(2, 60));
  Target t(2, 60);
  auto start = clock->now();
  d.EffectWhipe(t.dc(), 2, 60, 0);
  EXPECT_EQ(clock->now() - start, std::chrono::milliseconds(51 * 15));
  start = clock->now();
  d.EffectWhipe(t.dc(), 2, 60, 7);
  EXPECT_EQ(clock->now() - start, std::chrono::milliseconds(51 * 10));
  // The clock is reset here so later tests do not run on this one's virtual clock.
  win::SetClock(nullptr);
}

// A picture that holds a bitmap is copied pixel for pixel at its own size.
TEST(cDIBSection, CreateFromPictureCopiesABitmapOnly) {
  pictures::Image img(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) img.set(x, y, pictures::Argb(static_cast<uint8_t>(y), 100, 200));
  cDIBSection d;
  ASSERT_TRUE(d.CreateFromPicture(pictures::Picture::FromImage(img)));
  EXPECT_EQ(d.Width(), 3);
  EXPECT_EQ(gdi::GetPixel(d.hdc(), 1, 2), RowColour(2));

  // Metafiles, icons and the empty picture hold no bitmap: size 0, false.
  pictures::Metafile mf;
  const uint8_t plan[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 96, 0, 0, 0, 0, 0, 0, 0,
                          1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  ASSERT_EQ(pictures::Metafile::Parse(plan, mf), pictures::Status::Ok);
  // A metafile holds no bitmap, so creation returns false and Width becomes 0. The empty picture
  // and a null picture also return false.
  EXPECT_FALSE(d.CreateFromPicture(pictures::Picture::FromMetafile(std::move(mf))));
  EXPECT_EQ(d.Width(), 0);
  EXPECT_FALSE(d.CreateFromPicture(pictures::Picture::Empty()));
  EXPECT_FALSE(d.CreateFromPicture(nullptr));
}

TEST(cDIBSection, MembersAnswerByDispatchIdentifier) {
  cDIBSection d;
  // Create(4, 3) through dispatch gives 4 * 3 = 12 bytes a row, already a multiple of four.
  EXPECT_TRUE(d.callId(cDIBSection::DispId::Create, {int32_t{4}, int32_t{3}}).toBool());
  EXPECT_EQ(d.getId(cDIBSection::DispId::BytesPerScanLine).toI4(), 12);
  EXPECT_EQ(d.getId(cDIBSection::DispId::Width).toI4(), 4);
  EXPECT_EQ(d.getId(cDIBSection::DispId::Height).toI4(), 3);
  EXPECT_EQ(d.getId(cDIBSection::DispId::hdc).toI4(), static_cast<int32_t>(d.hdc()));
  EXPECT_EQ(d.getId(cDIBSection::DispId::hDib).toI4(), static_cast<int32_t>(d.hDib()));
  // The bits pointer is answered as a double, not a 32-bit integer.
  EXPECT_EQ(d.getId(cDIBSection::DispId::DIBSectionBitsPtr).toR8(), static_cast<double>(d.DIBSectionBitsPtr()));

  std::vector<Variant> args = {Variant(static_cast<int32_t>(d.hdc())), int32_t{2}, int32_t{2}, int32_t{0}};
  // CreateDIB writes the new bitmap handle back into its fourth argument. That section belongs to
  // the caller, is not the object's own section, and is deleted by the test.
  EXPECT_TRUE(d.Invoke(cDIBSection::DispId::CreateDIB, automation::InvokeKind::Method, args).toBool());
  win32::HBITMAP own = static_cast<win32::HBITMAP>(args[3].toI4());
  EXPECT_NE(own, 0u);  // the caller's section, written back by reference
  EXPECT_NE(own, d.hDib());
  gdi::DeleteObject(own);

  d.callId(cDIBSection::DispId::ClearUp);
  EXPECT_EQ(d.getId(cDIBSection::DispId::hdc).toI4(), 0);
  // The registry creates the class from its program identifier.
  EXPECT_EQ(automation::ClassRegistry::instance().create(cDIBSection::kProgId)->typeInfo().className(), "cDIBSection");
}

}  // namespace
}  // namespace kevor
