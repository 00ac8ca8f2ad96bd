// The way a payload travels from a panel to the 3D view: the host stores the
// panel's drag text in the panel's Tag and drags the panel itself; the drop
// side recognises the panel by its name and splits the Tag. The host and the
// view here play the 3D control's part.
#include <gtest/gtest.h>

#include "controls/panels/DragPayload.h"
#include "controls/panels/KVTomObject.h"
#include "controls/panels/KVTomTextur.h"
#include "controls/panels/ListPanel.h"
#include "controls/panels/ListPanelPalettes.h"
#include "controls/panels/tests/CatalogueFixture.h"
#include "controls/panels/tests/PanelTestKit.h"
#include "controls/widgets/WidgetResources.h"
#include "platform/pictures/PictureFiles.h"

using namespace kevor;
using kevor::test::CatalogueFixture;

namespace {

// One drop as the view saw it: the panel it came from, and that panel's Tag split at its bar.
struct Dropped {
  DragPayload::Source source;
  std::string kind;
  std::string value;
};

class DragHandOff : public kevor::test::PanelHost {
 protected:
  void SetUp() override {
    PanelHost::SetUp();
    // Positions and sizes are written as pixels times 15, here and in Show.
    form->Move(0, 0, 900 * 15, 500 * 15);
    listPanel = std::make_shared<ListPanel>();
    textures = std::make_shared<KVTomTextur>();
    objects = std::make_shared<KVTomObject>();
    // The list panel, both catalogue panels and the view sit side by side and do not overlap, so a
    // click at 50,50 on the view lands on nothing else.
    listExt = Show(listPanel, "ListPanel", 0, 155, 400);
    texturesExt = Show(textures, "TomTextur", 160, 228, 300);
    objectsExt = Show(objects, "TomObject", 400, 228, 300);
    view = form->Add<forms::PictureBox>("View");
    view->Move(640 * 15, 0, 200 * 15, 200 * 15);
    form->Show();

    // Only the list panel gets an icon of its own; StartDrag copies it to a catalogue panel before
    // that panel drags.
    listExt->SetDragIcon(pictures::LoadPictureFromBytes(widgets::resources::HandCursor()));
    // The first event argument is the drag text; passing false keeps the list panel's own icon.
    listPanel->advise([this](int n, std::vector<automation::Variant>& a) {
      if (n == ListPanel::evOnStartDrag) StartDrag(*listExt, a[0].toString(), false);
    });
    // One handler per catalogue panel, each capturing its own extender so that the right panel is
    // dragged.
    for (const auto& p : {std::pair{textures.get(), texturesExt.get()}, std::pair{objects.get(), objectsExt.get()}}) {
      forms::Extender* ext = p.second;
      p.first->advise([this, ext](int n, std::vector<automation::Variant>& a) {
        if (n == KVTomPanel::evOnStartDrag) StartDrag(*ext, a[0].toString(), true);
      });
    }
    // The drop point is ignored; only the dragged control matters.
    view->DragDrop.connectForSourceLife([this](forms::Control& source, float, float) { Drop(source); });
  }

  template <class T>
  forms::ExtenderRef Show(std::shared_ptr<T> panel, const char* name, int left, int width, int height) {
    auto ext = forms::PlaceUserControl(*form, panel, name, left * 15, 0, width * 15, height * 15);
    return ext;
  }

  // The 3D control's handler of a panel's OnStartDrag.
  void StartDrag(forms::Extender& panel, const std::string& text, bool catalogue) {
    // With empty text no drag starts and the Tag keeps its old value.
    if (text.empty()) return;
    if (catalogue) panel.SetDragIcon(listExt->DragIcon());
    // The Tag must be set before Drag, because Drop reads the payload only from the source's Tag.
    panel.SetTag(text);
    panel.Drag(forms::vbBeginDrag);
  }
  // Its drop handler, as far as the payload goes.
  void Drop(forms::Control& source) {
    // The source is known only by the name it was placed under in Show; a drop from any other
    // control is ignored.
    const DragPayload::Source from = DragPayload::SourceOf(source.Name());
    if (from == DragPayload::Source::Other) return;
    // A Tag without a bar, such as the catalogue panels' design tag "A", splits to nothing and is
    // dropped.
    auto parts = DragPayload::Split(source.Tag().toString());
    if (!parts) return;
    dropped.push_back({from, parts->kind, parts->value});
  }
  void DropOnView() {
    // The click on the view ends the drag, and Pump runs the queued DragDrop before the test
    // checks anything.
    present::Click(view->hWnd(), 50, 50);
    Pump();
  }
  void RightClickTile(KVTomPanel& panel, int i) {
    const win32::HWND tile = panel.FL().BN().at(static_cast<size_t>(i))->hWnd();
    // A right press and release on the tile is what makes a catalogue panel raise its start-drag
    // event.
    present::Press(tile, 30, 20, win::MouseButton::Right);
    present::Release(tile, 30, 20, win::MouseButton::Right);
    Pump();
  }

  CatalogueFixture cat;
  std::shared_ptr<ListPanel> listPanel;
  std::shared_ptr<KVTomPanel> textures, objects;
  forms::ExtenderRef listExt, texturesExt, objectsExt;
  std::shared_ptr<forms::PictureBox> view;
  std::vector<Dropped> dropped;
};

}  // namespace

TEST_F(DragHandOff, EachPanelsPayloadArrivesAtTheView) {
  // A right click on a row both selects it and starts the drag, so the Tag can be checked while
  // the drag is still open.
  listPanel->callId(ListPanel::DispId::Fill, {int16_t{0}});  // the grey palette
  ClickRow(*listPanel, 0, 60, win::MouseButton::Right);
  ASSERT_TRUE(forms::IsDragging());
  EXPECT_EQ(listExt->Tag().toString(), "COLOR|16777215");
  DropOnView();
  EXPECT_FALSE(forms::IsDragging());

  // With this fill, row 2 carries TRANSPARENCY 3, as the last assertions expect.
  listPanel->callId(ListPanel::DispId::Fill, {int16_t{-1}});
  ClickRow(*listPanel, 2, 60, win::MouseButton::Right);
  DropOnView();

  textures->callId(KVTomPanel::DispId::Init, {CatalogueFixture::kRoot, CatalogueFixture::kRoot});
  objects->callId(KVTomPanel::DispId::Init, {CatalogueFixture::kRoot, CatalogueFixture::kRoot});
  RightClickTile(*textures, 4);  // an empty catalogue file travels like any other
  EXPECT_EQ(texturesExt->DragIcon(), listExt->DragIcon());
  DropOnView();
  RightClickTile(*objects, 3);
  DropOnView();

  // Four drops in order: two from the list panel and one from each catalogue panel.
  ASSERT_EQ(dropped.size(), 4u);
  EXPECT_EQ(dropped[0].source, DragPayload::Source::ListPanel);
  EXPECT_EQ(dropped[0].kind, "COLOR");
  EXPECT_EQ(DragPayload::NumberValue(dropped[0].value), 16777215);
  EXPECT_EQ(dropped[1].kind, "TRANSPARENCY");
  EXPECT_EQ(DragPayload::NumberValue(dropped[1].value), 3);
  EXPECT_EQ(dropped[2].source, DragPayload::Source::TomTextur);
  EXPECT_EQ(dropped[2].kind, "TEXTURE");
  EXPECT_EQ(DragPayload::PathValue(dropped[2].value), CatalogueFixture::In(CatalogueFixture::kRoot, "Marmor.BMP"));
  EXPECT_EQ(dropped[3].source, DragPayload::Source::TomObject);
  EXPECT_EQ(dropped[3].kind, "OBJECT");
  EXPECT_EQ(DragPayload::PathValue(dropped[3].value), CatalogueFixture::In(CatalogueFixture::kRoot, "eiche_hell.DMO"));
}

TEST_F(DragHandOff, ATagWithoutBarOrAFolderTileCarriesNothing) {
  texturesExt->SetTag(std::string("A"));  // the design tag of the catalogue panels
  texturesExt->Drag(forms::vbBeginDrag);
  DropOnView();

  textures->callId(KVTomPanel::DispId::Init, {CatalogueFixture::kRoot, CatalogueFixture::kRoot});
  // Because the drop list is still empty here, the Tag "A" drag above also brought nothing.
  RightClickTile(*textures, 1);  // a folder: no drag starts
  EXPECT_FALSE(forms::IsDragging());
  EXPECT_TRUE(dropped.empty());
}
