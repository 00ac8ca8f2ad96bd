// Picture objects: loading from files by content, the empty picture, sizes in
// HIMETRIC, drawing with transparency, and saving as a bitmap file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Canvas.h"
#include "Fixtures.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureCursor.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/PictureHandles.h"

namespace pictures {
namespace {

namespace fs = std::filesystem;
using win32::RGB;

// Each test gets a folder named by process id, so concurrent runs do not share files. TearDown
// removes it and all it holds.
class PictureFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_pictures_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the full path, so callers can pass it straight to LoadPicture.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// Pictures are drawn over grey.
struct Canvas : fixtures::Canvas {
  // A grey background tells white and transparent pixels apart from untouched ones.
  Canvas(int w, int h) : fixtures::Canvas(w, h, RGB(128, 128, 128)) {}
};

fixtures::Pixels Solid(int w, int h, uint32_t argb) { return {w, h, std::vector<uint32_t>(size_t(w) * h, argb)}; }

TEST_F(PictureFilesTest, EachFormatLoadsAsItsKindWithHimetricSize) {
  // 155 x 4 indices, all 1, so the GIF is filled with palette entry 1 (0xFF).
  std::vector<uint8_t> idx(155 * 4, 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    PictureType type;
    int px, py;
  };
  // The icon reports its largest entry, 48, not the first. The last case is JPEG bytes under a
  // .bmp name.
  const Case cases[] = {
      {"a.bmp", fixtures::Bmp(Solid(155, 4, 0xFF0000), {.bits = 8}), PICTYPE_BITMAP, 155, 4},
      {"a.jpg", fixtures::Jpeg(Solid(32, 8, 0x00FF00)), PICTYPE_BITMAP, 32, 8},
      {"a.gif", fixtures::Gif(155, 4, idx, {0, 0xFF}), PICTYPE_BITMAP, 155, 4},
      {"a.wmf", fixtures::Wmf(155, 400).bytes(), PICTYPE_METAFILE, 155, 400},
      {"a.ico", fixtures::Icon({{Solid(16, 16, 0xFF00FF00), 4}, {Solid(48, 48, 0xFF00FF00), 8}}), PICTYPE_ICON, 48, 48},
      // Named as something else: the content decides.
      {"jpeg.bmp", fixtures::Jpeg(Solid(8, 8, 0)), PICTYPE_BITMAP, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to a failure, so the check proves LoadPicture overwrote it.
    Status s = Status::Corrupt;
    auto pic = LoadPicture(write(c.name, c.bytes), &s);
    ASSERT_EQ(s, Status::Ok);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Type(), c.type);
    EXPECT_NE(pic->Handle(), 0u);
    EXPECT_EQ(pic->PixelWidth(), c.px);
    // (px * 2540 + 48) / 96 rounds to nearest: for 155, (393700 + 48) / 96 = 4101.5, giving 4101.
    EXPECT_EQ(pic->Width(), (c.px * 2540 + 48) / 96);
    EXPECT_EQ(pic->Height(), (c.py * 2540 + 48) / 96);
  }
}

TEST_F(PictureFilesTest, EmptyPictureIsAnObjectWithoutImage) {
  Status s = Status::Corrupt;
  // An empty path yields an empty picture with Ok, not a failure.
  auto pic = LoadPicture("", &s);
  ASSERT_TRUE(pic);
  EXPECT_EQ(s, Status::Ok);
  EXPECT_EQ(pic->Type(), PICTYPE_NONE);
  EXPECT_EQ(pic->get("Handle").toI4(), 0);
  EXPECT_EQ(pic->get("Width").toI4(), 0);
}

TEST_F(PictureFilesTest, FailuresGiveNoPictureAndAStatus) {
  Status s = Status::Ok;
  // A missing file, unknown content, an empty file and a cut bitmap each give null with their own
  // status.
  EXPECT_FALSE(LoadPicture((dir_ / "missing.bmp").string(), &s));
  EXPECT_EQ(s, Status::FileNotFound);
  EXPECT_FALSE(LoadPicture(write("text.bmp", {'h', 'e', 'l', 'l', 'o'}), &s));
  EXPECT_EQ(s, Status::UnknownFormat);
  EXPECT_FALSE(LoadPicture(write("empty.jpg", {}), &s));
  EXPECT_EQ(s, Status::Truncated);
  auto bmp = fixtures::Bmp(Solid(4, 4, 0), {.bits = 24});
  bmp.resize(bmp.size() - 20);
  EXPECT_FALSE(LoadPicture(write("cut.bmp", bmp), &s));
  EXPECT_EQ(s, Status::Truncated);
  // 30000 units at one unit per inch would be 2.88 million pixels wide.
  EXPECT_FALSE(LoadPictureFromBytes(fixtures::Wmf(30000, 10, 1).bytes(), &s));
  EXPECT_EQ(s, Status::TooLarge);
}

TEST_F(PictureFilesTest, SavedBitmapLoadsBackAndOtherKindsAreRefused) {
  // Six distinct colours fit the 4-bit palette written by the fixture.
  fixtures::Pixels p{3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0xFFFFFF}};
  auto pic = LoadPictureFromBytes(fixtures::Bmp(p, {.bits = 4}));
  ASSERT_TRUE(pic);
  std::string out = (dir_ / "out.bmp").string();
  ASSERT_EQ(SavePicture(*pic, out), Status::Ok);
  auto back = LoadPicture(out);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToImage()->pixels(), pic->ToImage()->pixels());
  // It is saved as a 24-bit file without a palette: 3 pixels take 9 bytes, padded to 12, times 2
  // rows, after the 14-byte file header and 40-byte info header.
  EXPECT_EQ(fs::file_size(out), 14u + 40 + 2 * 12);

  auto wmf = LoadPictureFromBytes(fixtures::Wmf(10, 10).bytes());
  EXPECT_EQ(SavePicture(*wmf, out), Status::NotABitmap);
  EXPECT_EQ(SavePicture(*Picture::Empty(), out), Status::NotABitmap);
  // A folder that does not exist gives WriteError.
  EXPECT_EQ(SavePicture(*pic, (dir_ / "no" / "such" / "folder.bmp").string()), Status::WriteError);
}

// The pixels read without a drawing object are those of the loaded bitmap.
TEST(Picture, BitmapPixelsMatchTheLoadedBitmap) {
  // 36 indices for the 12 x 3 GIF, cycling over all four palette entries.
  std::vector<uint8_t> idx(12 * 3);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 4);
  const fixtures::Pixels p{3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0xFFFFFF}};
  const std::vector<uint8_t> raster[] = {
      fixtures::Bmp(p, {.bits = 4}),
      fixtures::Bmp(p, {.bits = 24}),
      fixtures::Jpeg(Solid(16, 8, 0x3080C0)),
      fixtures::Gif(12, 3, idx, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {.transparentIndex = 2}),
  };
  for (const auto& bytes : raster) {
    // Each format is loaded twice: as raw pixels, and as a picture whose image must match.
    const auto direct = LoadBitmapPixels(bytes);
    const auto pic = LoadPictureFromBytes(bytes);
    ASSERT_TRUE(direct && pic);
    EXPECT_EQ(direct->width(), pic->PixelWidth());
    EXPECT_EQ(direct->pixels(), pic->ToImage()->pixels());
  }
  // Metafiles, icons and a 4-byte cut BMP give no pixels.
  EXPECT_FALSE(LoadBitmapPixels(fixtures::Wmf(10, 10).bytes()));
  EXPECT_FALSE(LoadBitmapPixels(fixtures::Icon({{Solid(16, 16, 0xFF00FF00), 4}})));
  EXPECT_FALSE(LoadBitmapPixels(std::vector<uint8_t>{'B', 'M', 1, 2}));
}

TEST(Picture, BitmapDrawsScaledAndRendersUpright) {
  auto pic = LoadPictureFromBytes(fixtures::Bmp(fixtures::Quad(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF), {.bits = 24}));
  Canvas c(8, 8);
  // The 2 x 2 source drawn at 8 x 8 gives each source pixel a 4 x 4 block, so (1,1) and (6,1) sit
  // inside the top-left and top-right blocks.
  ASSERT_TRUE(pic->Draw(c.dc(), 0, 0, 8, 8));
  EXPECT_EQ(c.at(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.at(6, 1), RGB(0, 255, 0));
  EXPECT_EQ(c.at(1, 6), RGB(0, 0, 255));
  Canvas r(2, 2);
  // The source rectangle starts at the picture's HIMETRIC height and has a negative height, so it
  // reads top down and lands upright.
  ASSERT_TRUE(pic->Render(r.dc(), 0, 0, 2, 2, 0, pic->Height(), pic->Width(), -pic->Height()));
  EXPECT_EQ(r.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(r.at(0, 1), RGB(0, 0, 255));
  Canvas f(2, 2);
  ASSERT_TRUE(pic->Render(f.dc(), 0, 0, 2, 2, 0, 0, pic->Width(), pic->Height()));  // upward: upside down
  EXPECT_EQ(f.at(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(f.at(0, 1), RGB(255, 0, 0));
}

TEST(Picture, TransparentPartsKeepTheBackground) {
  std::vector<uint8_t> idx = {0, 1, 1, 0};
  // Index 0 is transparent, so (0,0) and (1,1) keep the grey, while (1,0) is red.
  auto gif = LoadPictureFromBytes(fixtures::Gif(2, 2, idx, {0xFFFFFF, 0xFF0000}, {.transparentIndex = 0}));
  Canvas c(2, 2);
  win32::COLORREF grey = c.at(0, 0);
  gif->Draw(c.dc(), 0, 0, 2, 2);
  EXPECT_EQ(c.at(0, 0), grey);
  EXPECT_EQ(c.at(1, 0), RGB(255, 0, 0));

  fixtures::Pixels small = Solid(16, 16, 0xFF0000FF), big = Solid(32, 32, 0xFF00FF00);
  // Alpha 0 falls below 0x80, so this pixel of the 16 x 16 entry is masked out.
  small.argb[0] = 0;
  auto ico = LoadPictureFromBytes(fixtures::Icon({{small, 4}, {big, 32}}));
  ASSERT_EQ(ico->Type(), PICTYPE_ICON);
  // Of the 16 and 32 entries, the picture reports 32.
  EXPECT_EQ(ico->PixelWidth(), 32);  // the standard size
  Canvas i(16, 16);
  ASSERT_TRUE(DrawIconEx(i.dc(), 0, 0, ico->Handle(), 16, 16));  // picks the 16 x 16 image
  EXPECT_EQ(i.at(0, 0), grey);
  EXPECT_EQ(i.at(5, 5), RGB(0, 0, 255));
}

TEST(Picture, IconsAndCursorsMakePointers) {
  // The cursor keeps its file's hot spot. The plain icon below has none, so it gets the centre of
  // its 32 x 32 entry: (16,16).
  auto cur = LoadPictureFromBytes(fixtures::Icon({{Solid(32, 32, 0xFF000000), 4, 13, 9}}, true));
  auto pointer = CursorImageFromPicture(*cur);
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->hotSpot, (win32::POINT{13, 9}));
  EXPECT_EQ(pointer->argb.size(), 32u * 32);
  EXPECT_NE(win::CreateCursorFromImage(*pointer), 0u);

  auto ico = LoadPictureFromBytes(fixtures::Icon({{Solid(16, 16, 0xFF000000), 4}, {Solid(32, 32, 0xFF000000), 4}}));
  EXPECT_EQ(CursorImageFromPicture(*ico)->hotSpot, (win32::POINT{16, 16}));
  // Asking for size 16 takes the 16 x 16 entry.
  EXPECT_EQ(CursorImageFromPicture(*ico, 16)->width, 16);
  EXPECT_FALSE(CursorImageFromPicture(*LoadPictureFromBytes(fixtures::Bmp(Solid(2, 2, 0), {.bits = 24}))));
  EXPECT_FALSE(CursorImageFromPicture(*Picture::Empty()));
}

TEST(Picture, HandlesDieWithThePicture) {
  auto wmf = LoadPictureFromBytes(fixtures::Wmf(10, 10).bytes());
  auto ico = LoadPictureFromBytes(fixtures::Icon({{Solid(16, 16, 0xFF000000), 4}}));
  win32::HMETAFILE mf = wmf->Handle();
  win32::HICON icon = ico->Handle();
  EXPECT_TRUE(GetMetafile(mf));
  EXPECT_FALSE(GetIconSet(mf));  // handles of one kind are not taken for another
  wmf.reset();
  ico.reset();
  // Once the pictures are released, their handles no longer resolve and playing the metafile
  // fails.
  EXPECT_FALSE(GetMetafile(mf));
  EXPECT_FALSE(GetIconSet(icon));
  Canvas c(4, 4);
  EXPECT_FALSE(PlayMetaFile(c.dc(), mf));
}

}  // namespace
}  // namespace pictures
