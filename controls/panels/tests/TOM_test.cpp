/*
 * Tests for the TOM catalogue browser and its pure helpers. TOMListing::List turns a folder of a
 * CatalogueFixture tree into items of kind 0 (back), 1 (folder) or 2 (thumbnail file), and marks a
 * thumbnail whose catalogue file is empty or missing. The same checks cover path normalisation and
 * pattern matching. TOMLayout::Layout places tiles on a grid of 98 by 75 pixel cells and scrolls
 * by whole rows. The TOMTest fixture places a browser on a form and drives it through its
 * dispatch, its methods and presses on its tile windows. It checks the tiles, numbered from 1, the
 * events raised, the vertical bar VS, the minimum size and the saved properties.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/panels/TOM.h"
#include "controls/panels/TOMLayout.h"
#include "controls/panels/TOMListing.h"
#include "controls/panels/tests/CatalogueFixture.h"
#include "controls/panels/tests/PanelTestKit.h"
#include "controls/services/Mod_Global.h"
#include "controls/widgets/UserButton.h"
#include "platform/present/Headless.h"
#include "platform/win/WindowSystem.h"

using namespace kevor;
using kevor::test::CatalogueFixture;
using kevor::test::EventLog;

namespace {

// One item as a listing should yield it; the thumbnail path is not part of it.
struct Expected {
  int32_t kind;
  std::string path;
  std::string caption;
  bool marked;
};

// The sizes are compared with ASSERT first so that indexing got stays in range, and SCOPED_TRACE
// names the failing item.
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

// The arguments of List are the folder, the root, the mode and the language; mode 0 names the
// catalogue file with ".BMP", built from the thumbnail's stem even when the file on disk is spelt
// in another case.
TEST(TOMListing, RootShowsSortedFoldersThenThumbnailsWithTheirCatalogueFiles) {
  CatalogueFixture cat;
  const std::string root = CatalogueFixture::kRoot;
  ExpectItems(TOMListing::List(root, root, 0, 0),
              {{1, CatalogueFixture::kTiles, "Fliesen", false},
               {1, CatalogueFixture::kWood, "Holz und Stein", false},
               {2, root + "\\eiche_hell.BMP", "Eiche_hell", false},  // found as EICHE_HELL.bmp
               {2, root + "\\Marmor.BMP", "Marmor", true},           // empty
               {2, root + "\\zement.BMP", "Zement", true}});         // missing
  // Mode 1 switches the catalogue file to ".DMO" while the thumbnail keeps its ".thn" name.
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
  // Language 1 gives the back item an English caption.
  EXPECT_EQ(TOMListing::List(CatalogueFixture::kTiles, CatalogueFixture::kRoot, 0, 1)[0].caption, "Back");

  // The root is recognised without regard to case, but a trailing "\" on one
  // side makes it another folder.
  EXPECT_EQ(TOMListing::List("c:\\db\\textures", CatalogueFixture::kRoot, 0, 0)[0].kind, 1);
  // The trailing backslash makes this folder differ from the root, so a back item to C:\DB comes
  // first, and the same folders follow it.
  auto withSlash = TOMListing::List("C:\\DB\\TEXTURES\\", CatalogueFixture::kRoot, 0, 0);
  EXPECT_EQ(withSlash[0].kind, 0);
  EXPECT_EQ(withSlash[0].path, "C:\\DB");
  EXPECT_EQ(withSlash[1].path, CatalogueFixture::kTiles);
}

// FullPath turns "/" into "\", upper-cases the drive letter, folds "//", "." and "..", and drops a
// trailing "\" except on a drive root. ".." above the root stays at the root, and a path with no
// drive stays rooted at "\". The parent of a drive root is the root itself.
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
  // Matching is over the whole name and ignores case: "*" may match nothing or a dot, "?" matches
  // exactly one character, and case folding maps ö to Ö but does not turn ß into SS.
  for (const auto& p : patterns)
    EXPECT_EQ(TOMListing::MatchesPattern(p.name, p.pattern), p.match) << p.name << " " << p.pattern;

  // Mode 0 gives ".BMP", and mode 7 gives ".DMO" in place of the thumbnail's extension.
  EXPECT_EQ(TOMListing::CatalogueFile("C:\\A\\x.thn", 0), "C:\\A\\x.BMP");
  EXPECT_EQ(TOMListing::CatalogueFile("C:\\A\\ü.thn", 7), "C:\\A\\ü.DMO");
}

TEST(TOMLayout, GridScrollsByRows) {
  // 230 x 300 with 11 items: 2 columns, 4 rows, two rows to scroll.
  auto g = TOMLayout::Layout(230, 300, 11, 0);
  EXPECT_EQ(g.columns, 2);
  EXPECT_EQ(g.rows, 4);
  EXPECT_TRUE(g.barEnabled);
  // 11 items in 2 columns need 6 rows, and with 4 shown that leaves 6 - 4 = 2 rows to scroll.
  EXPECT_EQ(g.scrollMax, 2);
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(g.tiles[i - 1].visible);
    EXPECT_EQ(g.tiles[i - 1].x, (i - 1) % 2 * 98);
    EXPECT_EQ(g.tiles[i - 1].y, (i - 1) / 2 * 75);  // the row at y 300 still counts
  }
  // Tile 11 would sit at y 375 and is hidden.
  EXPECT_FALSE(g.tiles[10].visible);

  // Scrolled by 2 rows, tiles 1 to 4 are hidden, tile 5 moves to (0, 0), and tile 11 lands at (5 -
  // 2) * 75 = 225.
  g = TOMLayout::Layout(230, 300, 11, 2);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(g.tiles[i - 1].visible);
  EXPECT_TRUE(g.tiles[4].visible);
  EXPECT_EQ(g.tiles[4].x, 0);
  EXPECT_EQ(g.tiles[4].y, 0);
  EXPECT_EQ(g.tiles[10].y, 225);

  // A value beyond the new maximum is held at it.
  EXPECT_EQ(TOMLayout::Layout(230, 300, 11, 9).scrollValue, 2);
}

// 8 items fill exactly 4 rows of 2, so there is nothing to scroll and the requested value 3 is
// reset to 0.
TEST(TOMLayout, ExactFitAndTinySurfacesLeaveTheBarDisabled) {
  auto g = TOMLayout::Layout(230, 300, 8, 3);
  EXPECT_FALSE(g.barEnabled);
  EXPECT_EQ(g.scrollValue, 0);
  EXPECT_EQ(g.scrollMax, 0);
  EXPECT_TRUE(g.tiles[7].visible);

  // One cell means one row shown, so 3 items leave 3 - 1 = 2 rows to scroll.
  g = TOMLayout::Layout(0, 0, 3, 0);  // before the first resize: one cell
  EXPECT_EQ(g.columns, 1);
  EXPECT_EQ(g.scrollMax, 2);
  EXPECT_TRUE(g.tiles[0].visible);
  EXPECT_TRUE(TOMLayout::Layout(115, 75, 0, 0).tiles.empty());

  // MinimumSize takes the border flag: 115 by 75 without a border, 4 pixels more each way with
  // one, and -1 (boolean true) counts as a border just like 1.
  EXPECT_EQ(TOMLayout::MinimumSize(0).width, 115);
  EXPECT_EQ(TOMLayout::MinimumSize(0).height, 75);
  EXPECT_EQ(TOMLayout::MinimumSize(1).width, 119);
  EXPECT_EQ(TOMLayout::MinimumSize(-1).height, 79);
}

namespace {

class TOMTest : public kevor::test::PanelHost {
 protected:
  void SetUp() override {
    PanelHost::SetUp();
    tom = std::make_shared<TOM>();
    // At 230 by 300 pixels, the same surface the layout tests use.
    ext = Place(tom, "FL", 230, 300);
    ext->SetVisible(true);
    form->Show();
  }
  void TearDown() override {
    // LanguageCode is global, and one test sets it to 1, so it is reset before later tests run.
    Mod_Global::LanguageCode = 0;
    PanelHost::TearDown();
  }

  // Tiles are read through their dispatch, so only the Caption, ForeColor, Selected and Picture
  // members are needed; at() throws for an index past the list.
  automation::Dispatch& Tile(int i) { return *tom->BN().at(static_cast<size_t>(i)); }
  std::string Caption(int i) { return Tile(i).getId(UserButton::DispId::Caption).toString(); }
  int32_t ForeColor(int i) { return Tile(i).getId(UserButton::DispId::ForeColor).toI4(); }
  bool Selected(int i) { return Tile(i).getId(UserButton::DispId::Selected).toBool(); }
  win32::RECT Rect(int i) { return tom->BN().at(static_cast<size_t>(i))->PixelRect(); }
  bool Shown(int i) { return tom->BN().at(static_cast<size_t>(i))->Visible(); }
  win32::HWND TileWindow(int i) { return tom->BN().at(static_cast<size_t>(i))->hWnd(); }
  // The double click lands at (30, 20) inside the tile's own window, and the loop drains every
  // queued message before returning.
  void DoubleClickTile(int i) {
    present::DoubleClick(TileWindow(i), 30, 20);
    while (win::DoEvents()) {
    }
  }

  // As a fixture member, the catalogue tree is built before SetUp runs, so it exists when the
  // browser is first filled.
  CatalogueFixture cat;
  std::shared_ptr<TOM> tom;
  forms::ExtenderRef ext;
};

}  // namespace

TEST_F(TOMTest, InitListsTilesWithCaptionsColoursAndKinds) {
  EventLog log(*tom);
  tom->callId(TOM::DispId::Init, {CatalogueFixture::kRoot, CatalogueFixture::kRoot});
  ASSERT_EQ(tom->callId(TOM::DispId::ListCount).toI4(), 5);
  // Entry 0 is a placeholder because tiles are numbered from 1.
  const char* captions[] = {"", "Fliesen", "Holz und Stein", "Eiche_hell", "Marmor", "Zement"};
  const int32_t kinds[] = {0, 1, 1, 2, 2, 2};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Caption(i), captions[i]);
    EXPECT_EQ(tom->getId(TOM::DispId::ItemData, {i}).toI4(), kinds[i]);
    EXPECT_TRUE(Tile(i).getId(UserButton::DispId::Picture).toObject());
  }
  // ForeColor 0 marks a catalogue file that was found, and 255 marks a catalogue file that is
  // empty or missing.
  EXPECT_EQ(ForeColor(3), 0);    // catalogue file of 3 bytes
  EXPECT_EQ(ForeColor(4), 255);  // empty
  EXPECT_EQ(ForeColor(5), 255);  // missing
  EXPECT_EQ(tom->getId(TOM::DispId::Item, {3}).toString(), std::string(CatalogueFixture::kRoot) + "\\eiche_hell.BMP");
  // Indexes 0 and 6 lie outside the list, giving an empty path and kind 0.
  EXPECT_EQ(tom->getId(TOM::DispId::Item, {0}).toString(), "");
  EXPECT_EQ(tom->getId(TOM::DispId::Item, {6}).toString(), "");
  EXPECT_EQ(tom->getId(TOM::DispId::ItemData, {6}).toI4(), 0);
  EXPECT_EQ(tom->getId(TOM::DispId::Path).toString(), CatalogueFixture::kRoot);
  EXPECT_EQ(tom->getId(TOM::DispId::SelectedItem).toI4(), 0);
  // Init raises a single evOnPathChange carrying the new path.
  ASSERT_EQ(log.Numbers(), (std::vector<int>{TOM::evOnPathChange}));
  EXPECT_EQ(log.events[0].args[0].toString(), CatalogueFixture::kRoot);

  // Object mode: the same thumbnails stand for ".DMO" files.
  tom->putId(TOM::DispId::TomMode, int32_t{1});
  tom->Init(std::string(CatalogueFixture::kRoot) + "\\", "");
  EXPECT_EQ(tom->Item(4), std::string(CatalogueFixture::kRoot) + "\\eiche_hell.DMO");
  EXPECT_EQ(tom->ItemData(1), 0);  // "...\\" differs from the root: a back tile
  // The path event carries the path as it was given, trailing backslash included.
  EXPECT_EQ(log.events.back().args[0].toString(), std::string(CatalogueFixture::kRoot) + "\\");

  // A browser not placed anywhere yet lists the items without tiles.
  TOM loose;
  loose.Init(CatalogueFixture::kRoot, CatalogueFixture::kRoot);
  EXPECT_EQ(loose.ListCount(), 5);
  EXPECT_EQ(loose.ItemData(2), 1);
  EXPECT_FALSE(loose.BN().at(1));
}

TEST_F(TOMTest, DoubleClicksNavigateWhileTheClickedTileIsReplaced) {
  tom->Init(CatalogueFixture::kRoot, CatalogueFixture::kRoot);
  EventLog log(*tom);
  // Tile 2 is a folder, so the double click opens it.
  DoubleClickTile(2);  // "Holz und Stein"
  ASSERT_EQ(tom->ListCount(), 2);
  EXPECT_EQ(Caption(1), "Zurück");
  EXPECT_EQ(tom->ItemData(1), 0);
  EXPECT_EQ(tom->Item(1), CatalogueFixture::kRoot);
  EXPECT_EQ(tom->Path(), CatalogueFixture::kWood);
  auto dbl = std::find_if(log.events.begin(), log.events.end(),
                          [](const auto& e) { return e.number == TOM::evDblClick; });
  ASSERT_NE(dbl, log.events.end());
  EXPECT_EQ(dbl->args[0].toI4(), 2);
  // The search starts at the double-click event, so the path change must come after it.
  auto path = std::find_if(dbl, log.events.end(), [](const auto& e) { return e.number == TOM::evOnPathChange; });
  ASSERT_NE(path, log.events.end());
  EXPECT_EQ(path->args[0].toString(), CatalogueFixture::kWood);

  Mod_Global::LanguageCode = 1;  // the tile shown keeps its caption until the next listing
  EXPECT_EQ(Caption(1), "Zurück");
  // Tile 1 is the back tile to the root, and the root's listing has no back tile, so its first
  // item is a folder.
  DoubleClickTile(1);  // back to the root: no back tile there
  EXPECT_EQ(tom->ListCount(), 5);
  EXPECT_EQ(tom->ItemData(1), 1);
  // The next listing is built with LanguageCode 1, so the back tile reads "Back".
  tom->Init(CatalogueFixture::kTiles, "");
  EXPECT_EQ(Caption(1), "Back");

  tom->Init(CatalogueFixture::kRoot, "");
  log.Clear();
  // Tile 3 is a thumbnail file.
  DoubleClickTile(3);  // a file: reported, nothing else
  EXPECT_EQ(tom->ListCount(), 5);
  EXPECT_EQ(tom->Path(), CatalogueFixture::kRoot);
  EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                          [](const auto& e) { return e.number == TOM::evOnPathChange; }),
            0);
}

TEST_F(TOMTest, PressSelectsOneTileAndPassesTheEventsOn) {
  tom->Init(CatalogueFixture::kRoot, CatalogueFixture::kRoot);
  EventLog log(*tom);
  // A right press and release on tile 4 selects that tile and forwards both mouse events.
  present::Press(TileWindow(4), 10, 12, win::MouseButton::Right);
  present::Release(TileWindow(4), 10, 12, win::MouseButton::Right);
  while (win::DoEvents()) {
  }
  EXPECT_TRUE(Selected(4));
  EXPECT_EQ(tom->SelectedItem(), 4);
  std::vector<int> numbers;
  for (const auto& e : log.events)
    if (e.number != TOM::evMouseMove) numbers.push_back(e.number);
  // Any evMouseMove events are left out of this comparison.
  ASSERT_EQ(numbers, (std::vector<int>{TOM::evMouseDown, TOM::evMouseUp}));
  const auto& up = *std::find_if(log.events.begin(), log.events.end(),
                                 [](const auto& e) { return e.number == TOM::evMouseUp; });
  // The forwarded event carries the tile number first, then the button (2 for right), and the x
  // position in pixels as its fourth argument.
  EXPECT_EQ(up.args[0].toI4(), 4);
  EXPECT_EQ(up.args[1].toI4(), 2);
  EXPECT_FLOAT_EQ(up.args[3].toR4(), 10);

  // A left click on another tile moves the selection, so only one tile stays selected.
  present::Click(TileWindow(2), 10, 12);
  while (win::DoEvents()) {
  }
  EXPECT_TRUE(Selected(2));
  EXPECT_FALSE(Selected(4));
  EXPECT_EQ(tom->SelectedItem(), 2);
  EXPECT_EQ(log.events.back().number, TOM::evClick);

  tom->Init(CatalogueFixture::kRoot, "");
  // A new listing clears the selection on the browser and on every tile.
  EXPECT_EQ(tom->SelectedItem(), 0);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(Selected(i));
}

TEST_F(TOMTest, GridOfElevenScrollsByRows) {
  const std::filesystem::path many = winfs::ToLinux("C:\\DB\\MANY");
  // The folders are created on the host file system at the place the fixture maps C:\DB\MANY to.
  for (int i = 0; i < 10; ++i) std::filesystem::create_directories(many / ("F" + std::to_string(i)));
  // The root is C:\DB, so MANY gets a back tile: 11 items, as in GridScrollsByRows.
  tom->Init("C:\\DB\\MANY", "C:\\DB");  // a back tile and ten folders
  ASSERT_EQ(tom->ListCount(), 11);
  EXPECT_TRUE(tom->VS()->Enabled());
  EXPECT_EQ(tom->VS()->Max(), 2);
  // The bar sits at 230 - 16 = 214 and spans the full 300-pixel height.
  EXPECT_EQ(tom->VS()->PixelRect().left, 214);
  EXPECT_EQ(tom->VS()->PixelRect().height(), 300);
  EXPECT_EQ(tom->TopButton(), 0);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(Shown(i)) << i;
    EXPECT_EQ(Rect(i).left, (i - 1) % 2 * 98) << i;
    EXPECT_EQ(Rect(i).top, (i - 1) / 2 * 75) << i;
  }
  EXPECT_FALSE(Shown(11));

  // ScrollMax moves the view to the maximum of 2 rows.
  tom->callId(TOM::DispId::ScrollMax);
  EXPECT_EQ(tom->TopButton(), 2);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Shown(i)) << i;
  EXPECT_TRUE(Shown(5));
  EXPECT_EQ(Rect(5).left, 0);
  EXPECT_EQ(Rect(5).top, 0);

  // Taller: everything fits, the bar goes back to 0 and is disabled.
  ext->Move(0, 0, 230 * 15, 500 * 15);
  EXPECT_FALSE(tom->VS()->Enabled());
  EXPECT_EQ(tom->TopButton(), 0);
  EXPECT_TRUE(Shown(1));

  // A maximum of 1 is not jumped to.
  ext->Move(0, 0, 230 * 15, 400 * 15);
  ASSERT_EQ(tom->VS()->Max(), 1);
  tom->ScrollMax();
  EXPECT_EQ(tom->VS()->Value(), 0);
}

// The layout that follows each change must not end the bar's repeat: the
// held arrow goes on a row at a time to the last one.
TEST_F(TOMTest, AHeldArrowKeepsScrollingRowByRow) {
  const std::filesystem::path many = winfs::ToLinux("C:\\DB\\MANY");
  for (int i = 0; i < 30; ++i) std::filesystem::create_directories(many / ("F" + std::to_string(i)));
  tom->Init("C:\\DB\\MANY", "C:\\DB");
  // The form is enlarged so the whole bar, down arrow included, lies on it.
  form->Move(0, 0, 300 * 15, 400 * 15);  // the whole bar on the form
  forms::ScrollBar& bar = *tom->VS();
  ASSERT_GT(bar.Max(), 5);
  std::vector<int> seen;
  // Each value the bar changes to is recorded in order.
  bar.Change.connectForSourceLife([&] { seen.push_back(bar.Value()); });
  // The press lands 4 pixels above the bar's bottom edge, on the down arrow.
  const int bottom = bar.PixelRect().height() - 4;
  present::Press(bar.hWnd(), 8, bottom);
  win::DoEvents();
  // Simulated time advances 3 seconds in 50 ms steps, with messages drained after each step, so
  // the auto-repeat runs while the arrow is held.
  for (int ms = 0; ms < 3000; ms += 50) {
    win::AdvanceTime(std::chrono::milliseconds(50));
    win::DoEvents();
  }
  present::Release(bar.hWnd(), 8, bottom);
  win::DoEvents();
  std::vector<int> rows;
  for (int v = 1; v <= bar.Max(); ++v) rows.push_back(v);
  EXPECT_EQ(seen, rows) << "one row per step, up to the last";
  EXPECT_EQ(tom->TopButton(), bar.Max());
}

TEST_F(TOMTest, SettingsMinimumSizeAndSavedProperties) {
  // A request of 10 by 10 pixels is raised to the minimum size.
  ext->Move(0, 0, 10 * 15, 10 * 15);
  EXPECT_EQ(ext->PixelRect().width(), 115);
  EXPECT_EQ(ext->PixelRect().height(), 75);
  // Border reads back as -1, the automation form of true.
  tom->putId(TOM::DispId::Border, automation::Variant::boolean(true));
  EXPECT_EQ(tom->getId(TOM::DispId::Border).toI4(), -1);
  ext->Move(0, 0, 10 * 15, 10 * 15);
  EXPECT_EQ(ext->PixelRect().width(), 119);
  EXPECT_EQ(ext->PixelRect().height(), 79);

  tom->Init(CatalogueFixture::kRoot, "");
  // An empty pattern becomes "*.*", and the next Init sets "*.THN" again.
  tom->putId(TOM::DispId::Pattern, std::string());
  EXPECT_EQ(tom->Pattern(), "*.*");
  tom->Init(CatalogueFixture::kRoot, "");
  EXPECT_EQ(tom->Pattern(), "*.THN");

  tom->putId(TOM::DispId::Enabled, automation::Variant::boolean(false));
  auto bag = ext->SaveProperties();
  // A border is saved as BorderStyle 1.
  EXPECT_EQ(bag.ReadProperty("BorderStyle").toI4(), 1);
  EXPECT_FALSE(bag.ReadProperty("enabled", automation::Variant::boolean(true)).toBool());
  auto again = std::make_shared<TOM>();
  // Placing the browser with the saved bag restores both its border and its disabled state.
  auto ext2 = forms::PlaceUserControl(*form, again, "FL2", 0, 0, 3000, 3000, &bag);
  EXPECT_TRUE(again->Border());
  EXPECT_FALSE(again->Enabled());

  // A mistyped value is skipped and the read goes on with the next key.
  automation::PropertyBag mistyped;
  // "dünn" cannot be read as a BorderStyle number, so the border keeps its default of off.
  mistyped.WriteProperty("BorderStyle", automation::Variant("dünn"), automation::Variant(int16_t{0}));
  mistyped.WriteProperty("Enabled", automation::Variant::boolean(false), automation::Variant::boolean(true));
  auto third = std::make_shared<TOM>();
  auto ext3 = forms::PlaceUserControl(*form, third, "FL3", 0, 0, 3000, 3000, &mistyped);
  EXPECT_FALSE(third->Border());
  EXPECT_FALSE(third->Enabled()) << "read after the mistyped BorderStyle";
}
