/*
 * Tests for the palette list panel. The fixture places a ListPanel on a loaded form at 155 by 400
 * pixels, shows it, and reads the panel's owner-drawn FL list through ListOf. The panel tests
 * check each palette's rows, drag texts and 60-pixel swatch pictures, the Fill call that changes
 * the palette only when the wanted kind is not already shown, the right-button release that raises
 * event 1 with the selected row's drag text, and the language switch. The palette tables and the
 * carried pictures are also checked directly, with no panel placed.
 */
#include <gtest/gtest.h>

#include "controls/panels/ListPanel.h"
#include "controls/panels/ListPanelPalettes.h"
#include "controls/panels/PanelAssets.h"
#include "controls/panels/tests/PanelTestKit.h"
#include "platform/pictures/PictureFiles.h"

using namespace kevor;
using kevor::test::EventLog;
namespace Palettes = kevor::ListPanelPalettes;
using namespace kevor::ListPanelPalettes;

namespace {

class ListPanelTest : public kevor::test::PanelHost {
 protected:
  // Place leaves the extender hidden, so the panel is made visible before the form is shown.
  void SetUp() override {
    PanelHost::SetUp();
    panel = std::make_shared<ListPanel>();
    ext = Place(panel, "ListPanel", 155, 400);
    ext->SetVisible(true);
    form->Show();
  }
  // Rows of this list are indexed from 0; the reference stays valid while the panel lives.
  KVSFL& List() { return ListOf(*panel); }
  // The drag text of a row is its ItemData; at() throws for a row past the end, so a short list
  // fails the test instead of reading beyond it.
  std::string Payload(int row) { return List().Items.at(static_cast<size_t>(row)).ItemData.toString(); }
  // Fill goes through the automation dispatch with a 16-bit integer, as an outside caller would
  // send it; -1 is the boolean true.
  void Fill(int16_t v) { panel->callId(ListPanel::DispId::Fill, {v}); }

  std::shared_ptr<ListPanel> panel;
  forms::ExtenderRef ext;
};

}  // namespace

// Transparency rows carry "TRANSPARENCY|n" for steps 1 to 10, and colour rows carry "COLOR|"
// followed by the colour in decimal.
TEST_F(ListPanelTest, EachPaletteFillsItsRowsWithTheirDragTexts) {
  struct {
    int index;
    int rows;
    const char* first;
    const char* last;
  } cases[] = {
      {Palettes::kTransparency, 10, "TRANSPARENCY|1", "TRANSPARENCY|10"},
      {Palettes::kGreys, 18, "COLOR|16777215", "COLOR|0"},
      {Palettes::kBasic, 16, "COLOR|16777215", "COLOR|0"},
      {Palettes::kRal, 101, "COLOR|12645631", "COLOR|16315640"},
      {Palettes::kNeon, 78, "COLOR|16385280", "COLOR|128"},
      {Palettes::kPastel, 39, "COLOR|10551295", "COLOR|10526968"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Palettes::kNames[c.index]);
    panel->SelectPalette(c.index);
    // ASSERT rather than EXPECT, because a wrong count would make the index of the last row below
    // point at a missing row.
    ASSERT_EQ(List().ListCount(), c.rows);
    EXPECT_EQ(Payload(0), c.first);
    EXPECT_EQ(Payload(c.rows - 1), c.last);
    const KVSFLItem& row = List().Items[0];
    EXPECT_EQ(row.ItemText, "");
    EXPECT_EQ(row.ItemIndent, 60);
    EXPECT_EQ(row.ItemColor, 0);
    // Filling a palette leaves no row selected.
    EXPECT_EQ(List().ListIndex, -1);
    // dynamic_pointer_cast yields null when the picture is not a pictures::Picture, and
    // ASSERT_TRUE stops the test before that null is dereferenced.
    auto pic = std::dynamic_pointer_cast<pictures::Picture>(row.ItemPicture);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->PixelWidth(), 60);
    EXPECT_EQ(pic->PixelHeight(), 60);
  }
}

TEST_F(ListPanelTest, ColourSwatchesKeepTheirOwnPictures) {
  panel->SelectPalette(Palettes::kRal);
  auto first = std::dynamic_pointer_cast<pictures::Picture>(List().Items[0].ItemPicture)->ToImage();
  auto blue = std::dynamic_pointer_cast<pictures::Picture>(List().Items[45].ItemPicture)->ToImage();
  ASSERT_TRUE(first && blue);
  // RGB of the OLE colour &HC0F4FF inside the square, the list's background
  // in the margin; the later swatch did not draw over the earlier one.
  EXPECT_EQ(first->at(6, 6) & 0xFFFFFF, 0xFFF4C0u);
  EXPECT_EQ(first->at(54, 54) & 0xFFFFFF, 0xFFF4C0u);
  // Pixel 55 already lies in the margin, so the square ends at 54 on this diagonal.
  EXPECT_EQ(first->at(55, 55) & 0xFFFFFF, 0x404040u);
  // A point at x 2 checks the left margin halfway down the swatch.
  EXPECT_EQ(first->at(2, 30) & 0xFFFFFF, 0x404040u);
  // Row 45 is checked at the same point as row 0 and shows a different colour there.
  EXPECT_EQ(blue->at(6, 6) & 0xFFFFFF, 0x1000B8u);
  // The label "RAL 5000" is written in white about the centre.
  int white = 0;
  // The count covers the band from y 20 to 39 and x 6 to 53, and only needs more than 10 white
  // pixels, so no exact glyph shape is required.
  for (int y = 20; y < 40; ++y)
    for (int x = 6; x < 54; ++x) white += (blue->at(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 10);

  panel->SelectPalette(Palettes::kGreys);
  // Row 1 of the greys is 0xF0F0F0 (see RampsAndTables), so any pixel of another value in the band
  // would have to come from a label.
  auto grey = std::dynamic_pointer_cast<pictures::Picture>(List().Items[1].ItemPicture)->ToImage();
  int light = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 6; x < 54; ++x) light += (grey->at(x, y) & 0xFFFFFF) != 0xF0F0F0;
  EXPECT_EQ(light, 0);  // no label outside the RAL palette
}

TEST_F(ListPanelTest, FillChoosesOnlyWhatIsNotAlreadyShown) {
  Fill(0);  // fresh panel: the grey palette
  EXPECT_EQ(panel->PaletteIndex(), Palettes::kGreys);
  EXPECT_EQ(List().ListCount(), 18);

  // A real boolean true asks for the transparency palette.
  panel->callId(ListPanel::DispId::Fill, {automation::Variant::boolean(true)});
  EXPECT_EQ(panel->PaletteIndex(), Palettes::kTransparency);
  EXPECT_EQ(List().ListCount(), 10);
  // A rebuild resets ListIndex to -1, as the first test shows, so a kept selection of 3 shows that
  // nothing was rebuilt.
  List().SetListIndex(3);
  Fill(-1);  // already shown: nothing is rebuilt, the selection stays
  EXPECT_EQ(List().ListIndex, 3);

  // 1 counts as a colour request, and since transparency is shown, the greys are filled.
  Fill(1);  // only -1 is true
  EXPECT_EQ(panel->PaletteIndex(), Palettes::kGreys);

  panel->SelectPalette(Palettes::kNeon);
  List().SetListIndex(2);
  // Neon is already a colour palette, so Fill(0) keeps it and keeps row 2 selected.
  Fill(0);
  EXPECT_EQ(panel->PaletteIndex(), Palettes::kNeon);
  EXPECT_EQ(List().ListIndex, 2);
}

TEST_F(ListPanelTest, RightButtonReleaseOffersTheSelectedSwatch) {
  EventLog log(*panel);
  panel->SelectPalette(Palettes::kBasic);
  KVSFL& list = List();
  // Pump drains the queued messages so that any event is raised before the log is checked.
  present::Release(ListWindow(*panel), 20, 30, win::MouseButton::Right);  // nothing selected yet
  Pump();
  EXPECT_TRUE(log.events.empty());

  // With a row height of 60, ClickRow presses row 1 at y 90.
  ClickRow(*panel, 1, 60);  // left: selects, offers nothing
  ClickRow(*panel, 1, 60, win::MouseButton::Middle);
  EXPECT_TRUE(log.events.empty());
  ClickRow(*panel, 1, 60, win::MouseButton::Right);
  ASSERT_EQ(log.Numbers(), (std::vector<int>{1}));
  EXPECT_EQ(log.events[0].args[0].toString(), "COLOR|65535");  // row 1: classic colour 14
  EXPECT_EQ(list.ListIndex, -1) << "the offered swatch leaves no selection bar behind";

  // The release offers whichever row is selected, wherever it happens.
  log.Clear();
  // Index 15 is the last of the 16 basic rows.
  list.SetListIndex(15);
  // y 10 lies over row 0, yet row 15's text is offered, because the selection decides and not the
  // pointer.
  present::Release(ListWindow(*panel), 20, 10, win::MouseButton::Right);
  Pump();
  ASSERT_EQ(log.Numbers(), (std::vector<int>{1}));
  EXPECT_EQ(log.events[0].args[0].toString(), "COLOR|0");  // black is a colour like any other

  // A row without drag text offers nothing.
  log.Clear();
  list.SetListIndex(15);
  // An empty string as ItemData stands for a row without drag text.
  list.SetItemData(15, automation::Variant(std::string()));
  present::Release(ListWindow(*panel), 20, 10, win::MouseButton::Right);
  Pump();
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ListPanelTest, LanguageSwitchesBothWaysAndPaletteNamesStayGerman) {
  // Language 1 gives the English texts and 0 the German ones.
  panel->putId(ListPanel::DispId::SetLanguage, int32_t{1});
  EXPECT_EQ(panel->Frame().Caption(), "Colors");
  EXPECT_EQ(panel->FindControl("FL")->ToolTipText(), "Click right to pull the color on the object");
  EXPECT_EQ(panel->Frame().CloseSymbol()->ToolTipText(), "Close");
  panel->putId(ListPanel::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(panel->Frame().Caption(), "Farben");
  EXPECT_EQ(panel->FindControl("FL")->ToolTipText(), "Rechts klicken, um die markierte Farbe auf des Objekt zu ziehen...");
  EXPECT_EQ(panel->Frame().CloseSymbol()->ToolTipText(), "Schlie\xC3\x9F" "en");
  // The chooser lists the six palette names in German whatever the language, and nothing is
  // selected in it.
  ASSERT_EQ(panel->Chooser().ListCount(), 6);
  EXPECT_EQ(panel->Chooser().List(0), "Transparenz");
  EXPECT_EQ(panel->Chooser().List(5), "Pastell");
  EXPECT_EQ(panel->Chooser().ListIndex(), -1);

  EventLog log(*panel);
  // The close click raises event 2 and the caption drag raises event 3, in that order.
  ClickClose(*panel, panel->Frame());
  DragCaption(*panel);
  EXPECT_EQ(log.Numbers(), (std::vector<int>{2, 3}));
}

// ColourPalette is tested on its own, with no panel placed.
TEST(ListPanelPalettes, RowCountsAndFirstAndLastColours) {
  struct {
    int index;
    size_t rows;
    uint32_t first, last;
  } cases[] = {
      {kGreys, 18, 0xFFFFFF, 0x000000},
      {kBasic, 16, 0xFFFFFF, 0x000000},
      {kRal, 101, 0xC0F4FF, 0xF8F4F8},
      {kNeon, 78, OleRGB(0, 5, 250), OleRGB(128, 0, 0)},
      {kPastel, 39, OleRGB(255, 255, 160), OleRGB(248, 160, 160)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kNames[c.index]);
    auto p = ColourPalette(c.index);
    ASSERT_EQ(p.size(), c.rows);
    EXPECT_EQ(p.front().colour, c.first);
    EXPECT_EQ(p.back().colour, c.last);
  }
  // Transparency has no colour entries, and index 6 lies past the last palette, so both give an
  // empty table rather than failing.
  EXPECT_TRUE(ColourPalette(kTransparency).empty());
  EXPECT_TRUE(ColourPalette(6).empty());
}

TEST(ListPanelPalettes, RampsAndTables) {
  auto greys = ColourPalette(kGreys);
  EXPECT_EQ(greys[1].colour, 0xF0F0F0u);
  EXPECT_EQ(greys[16].colour, 0x0F0F0Fu);

  auto basic = ColourPalette(kBasic);
  // The basic table is stored in reverse, so number n sits at index 15 - n.
  EXPECT_EQ(basic[15 - 9].colour, 0xFF0000u);  // number 9 is blue in the high byte
  EXPECT_EQ(basic[15 - 4].colour, 0x000080u);

  // Neon's third ramp: red 255 - i / 2 rounded half to even.
  auto neon = ColourPalette(kNeon);
  const uint32_t reds[] = {252, 248, 242, 238};
  // Rows 52 to 55 begin the third ramp, and the low byte of an OLE colour is red.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(neon[52 + k].colour & 0xFF, reds[k]) << k;
  EXPECT_EQ(neon[26].colour, OleRGB(5, 255, 0));

  auto pastel = ColourPalette(kPastel);
  EXPECT_EQ(pastel[13].colour, OleRGB(128, 255, 160));
  EXPECT_EQ(pastel[26].colour, OleRGB(128, 160, 160));

  auto ral = ColourPalette(kRal);
  EXPECT_EQ(ral.front().label, "RAL 1000");
  EXPECT_EQ(ral[53].label, "RAL 5011");
  EXPECT_EQ(ral[53].colour, 0x680000u);
  EXPECT_EQ(ral.back().label, "RAL 9018");
  // Rows 6 and 23 have the same colour, yet both stay in the list.
  EXPECT_EQ(ral[6].colour, ral[23].colour);  // shared colours stay rows of their own
  // Only the RAL rows carry labels.
  for (int p : {kGreys, kBasic, kNeon, kPastel}) EXPECT_TRUE(ColourPalette(p)[0].label.empty());

  // OleRGB clamps a component above 255, so 300 in red gives 255 in the low byte.
  EXPECT_EQ(OleRGB(300, 0, 0), 255u);
  // The resource names use two digits with a leading zero.
  EXPECT_EQ(TransparencyResource(1), "TL01");
  EXPECT_EQ(TransparencyResource(10), "TL10");
}

TEST(ListPanelPalettes, CarriedPicturesDecodeAtTheirSizes) {
  std::vector<std::string> names = {"FOLDER", "FOLDERBACK"};
  // The names run from TL01 to the last transparency step.
  for (int n = 1; n <= kTransparencySteps; ++n) names.push_back(TransparencyResource(n));
  for (const auto& name : names) {
    auto bytes = kevor::PanelAssets::Find(name);
    ASSERT_FALSE(bytes.empty()) << name;
    auto pic = pictures::LoadPictureFromBytes(bytes);
    ASSERT_TRUE(pic) << name;
    EXPECT_EQ(pic->PixelWidth(), 60) << name;
    EXPECT_EQ(pic->PixelHeight(), 60) << name;
  }
  // TL11 lies beyond the steps, and an empty name finds no asset.
  EXPECT_TRUE(kevor::PanelAssets::Find("TL11").empty());
  EXPECT_TRUE(kevor::PanelAssets::Find("").empty());
}
