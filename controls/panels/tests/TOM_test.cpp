#include <gtest/gtest.h>

#include "controls/panels/TOMLayout.h"
#include "controls/panels/TOMListing.h"
#include "controls/panels/tests/CatalogueFixture.h"

using namespace kevor;
using kevor::test::CatalogueFixture;

namespace {

struct Expected {
  int32_t kind;
  std::string path;
  std::string caption;
  bool marked;
};

void ExpectItems(const std::vector<TOMListing::Item>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_EQ(got[i].caption, want[i].caption);
    EXPECT_EQ(got[i].marked, want[i].marked);
  }
}

}  // namespace

TEST(TOMListing, RootShowsSortedFoldersThenThumbnailsWithTheirCatalogueFiles) {
  CatalogueFixture cat;
  const std::string root = CatalogueFixture::kRoot;
  ExpectItems(TOMListing::List(root, root, 0, 0),
              {{1, CatalogueFixture::kTiles, "Fliesen", false},
               {1, CatalogueFixture::kWood, "Holz und Stein", false},
               {2, root + "\\eiche_hell.BMP", "Eiche_hell", false},  // found as EICHE_HELL.bmp
               {2, root + "\\Marmor.BMP", "Marmor", true},           // empty
               {2, root + "\\zement.BMP", "Zement", true}});         // missing
  auto objects = TOMListing::List(root, root, 1, 0);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[2].path, root + "\\eiche_hell.DMO");
  EXPECT_FALSE(objects[2].marked);
  EXPECT_EQ(objects[2].thumbnail, root + "\\eiche_hell.thn");
}

TEST(TOMListing, SubFolderStartsWithABackItemToItsParent) {
  CatalogueFixture cat;
  ExpectItems(TOMListing::List(CatalogueFixture::kWood, CatalogueFixture::kRoot, 0, 0),
              {{0, CatalogueFixture::kRoot, "Zurück", false},
               {2, std::string(CatalogueFixture::kWood) + "\\dielen.BMP", "Dielen", false}});
  EXPECT_EQ(TOMListing::List(CatalogueFixture::kTiles, CatalogueFixture::kRoot, 0, 1)[0].caption, "Back");

  // The root is recognised without regard to case, but a trailing "\" on one
  // side makes it another folder.
  EXPECT_EQ(TOMListing::List("c:\\db\\textures", CatalogueFixture::kRoot, 0, 0)[0].kind, 1);
  auto withSlash = TOMListing::List("C:\\DB\\TEXTURES\\", CatalogueFixture::kRoot, 0, 0);
  EXPECT_EQ(withSlash[0].kind, 0);
  EXPECT_EQ(withSlash[0].path, "C:\\DB");
  EXPECT_EQ(withSlash[1].path, CatalogueFixture::kTiles);
}

TEST(TOMListing, PathsAndPatterns) {
  struct {
    const char* in;
    const char* full;
    const char* parent;
  } paths[] = {
      {"C:\\DB\\TEXTURES\\", "C:\\DB\\TEXTURES", "C:\\DB"},
      {"c:/db//x/./y/..", "C:\\db\\x", "C:\\db"},
      {"C:\\DB", "C:\\DB", "C:\\"},
      {"C:\\", "C:\\", "C:\\"},
      {"C:\\..\\..", "C:\\", "C:\\"},
      {"/tmp/a", "\\tmp\\a", "\\tmp"},
  };
  for (const auto& p : paths) {
    EXPECT_EQ(TOMListing::FullPath(p.in), p.full) << p.in;
    EXPECT_EQ(TOMListing::ParentFolder(TOMListing::FullPath(p.in)), p.parent) << p.in;
  }

  struct {
    const char* name;
    const char* pattern;
    bool match;
  } patterns[] = {
      {"eiche.thn", "*.THN", true},  {"EICHE.THN", "*.thn", true},  {"eiche.thn.bak", "*.THN", false},
      {".THN", "*.THN", true},       {"readme", "*.*", true},       {"ab.thn", "??.THN", true},
      {"abc.thn", "??.THN", false},  {"Größe.THN", "GRÖSSE.THN", false}, {"größe.thn", "GRÖ*.THN", true},
  };
  for (const auto& p : patterns)
    EXPECT_EQ(TOMListing::MatchesPattern(p.name, p.pattern), p.match) << p.name << " " << p.pattern;

  EXPECT_EQ(TOMListing::CatalogueFile("C:\\A\\x.thn", 0), "C:\\A\\x.BMP");
  EXPECT_EQ(TOMListing::CatalogueFile("C:\\A\\ü.thn", 7), "C:\\A\\ü.DMO");
}

TEST(TOMLayout, GridScrollsByRows) {
  // 230 x 300 with 11 items: 2 columns, 4 rows, two rows to scroll.
  auto g = TOMLayout::Layout(230, 300, 11, 0);
  EXPECT_EQ(g.columns, 2);
  EXPECT_EQ(g.rows, 4);
  EXPECT_TRUE(g.barEnabled);
  EXPECT_EQ(g.scrollMax, 2);
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(g.tiles[i - 1].visible);
    EXPECT_EQ(g.tiles[i - 1].x, (i - 1) % 2 * 98);
    EXPECT_EQ(g.tiles[i - 1].y, (i - 1) / 2 * 75);  // the row at y 300 still counts
  }
  EXPECT_FALSE(g.tiles[10].visible);

  g = TOMLayout::Layout(230, 300, 11, 2);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(g.tiles[i - 1].visible);
  EXPECT_TRUE(g.tiles[4].visible);
  EXPECT_EQ(g.tiles[4].x, 0);
  EXPECT_EQ(g.tiles[4].y, 0);
  EXPECT_EQ(g.tiles[10].y, 225);

  // A value beyond the new maximum is held at it.
  EXPECT_EQ(TOMLayout::Layout(230, 300, 11, 9).scrollValue, 2);
}

TEST(TOMLayout, ExactFitAndTinySurfacesLeaveTheBarDisabled) {
  auto g = TOMLayout::Layout(230, 300, 8, 3);
  EXPECT_FALSE(g.barEnabled);
  EXPECT_EQ(g.scrollValue, 0);
  EXPECT_EQ(g.scrollMax, 0);
  EXPECT_TRUE(g.tiles[7].visible);

  g = TOMLayout::Layout(0, 0, 3, 0);  // before the first resize: one cell
  EXPECT_EQ(g.columns, 1);
  EXPECT_EQ(g.scrollMax, 2);
  EXPECT_TRUE(g.tiles[0].visible);
  EXPECT_TRUE(TOMLayout::Layout(115, 75, 0, 0).tiles.empty());

  EXPECT_EQ(TOMLayout::MinimumSize(0).width, 115);
  EXPECT_EQ(TOMLayout::MinimumSize(0).height, 75);
  EXPECT_EQ(TOMLayout::MinimumSize(1).width, 119);
  EXPECT_EQ(TOMLayout::MinimumSize(-1).height, 79);
}
