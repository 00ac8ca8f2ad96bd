// The furnishing editor on the demo house: the object menu's commands and
// their effect on the tables and the scene, the floor menu, copy and paste
// onto the same and another floor, drops of catalogue objects and textures,
// and saving and reopening after each kind of edit.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "ProjectFixture.h"
#include "controls/services/frmInputBox.h"
#include "controls/widgets/frmSize.h"
#include "platform/forms/DragDrop.h"
#include "platform/present/Headless.h"
#include "platform/text/Strings.h"
#include "platform/win/Window.h"
#include "platform/zlib/FileCodec.h"
#include "controls/project/ChunkChain.h"
#include "controls/project/ProjectBody.h"

namespace kevor::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTable = "00000001DEMO0001AAAAAAAA";
constexpr const char* kChair1 = "00000002DEMO0002AAAAAAAA";
constexpr const char* kChair2 = "00000003DEMO0003AAAAAAAA";
constexpr const char* kBed = "00000004DEMO0004AAAAAAAA";
constexpr const char* kPlant = "00000005DEMO0005AAAAAAAA";

class Furnishing : public ProjectTest {
 protected:
  // Opens the demo house with its furnishing.
  void OpenDemoHouse(const demo::ProjectSpec& spec = demo::DemoHouse()) {
    Yes();
    ASSERT_TRUE(Load(Write(spec)));
  }
  // Saves, opens the saved file again and returns the groups as saved.
  std::vector<FurnishingGroup> SaveAndReopen() {
    const std::string saved = winfs::ToWindows(base->path() / "out" / "saved.zuv");
    fs::create_directories(base->path() / "out");
    EXPECT_TRUE(Call(ids::SaveAsFile, {Variant(saved)}).toBool());
    const auto groups = Groups();
    if (R().FurnishingGroupCount > 0) Yes();
    EXPECT_TRUE(Load(saved));
    return groups;
  }
  std::vector<FurnishingGroup> Groups() {
    auto g = R().FurnishingGroups.Items();
    g.resize(static_cast<size_t>(R().FurnishingGroupCount));
    return g;
  }
  std::vector<std::string> PlacedIds() {
    std::vector<std::string> ids;
    for (int32_t i = 1; i <= R().PlacedObjectCount; ++i) ids.push_back(R().PlacedObjects[i].Id);
    return ids;
  }
  int32_t IndexOf(const std::string& id) {
    for (int32_t i = 1; i <= R().PlacedObjectCount; ++i)
      if (R().PlacedObjects[i].Id == id) return i;
    return 0;
  }
  size_t SceneObjects() { return R().ContentFrame->Children().size(); }
  // The box of a placed object's meshes in its own frame.
  rm::D3DRMBOX MeshBox(int32_t i) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
    R().D3DRM->CreateMeshBuilder(mb);
    mb->AddFrame(R().PlacedObjects[i].Frame);
    rm::D3DRMBOX box{};
    mb->GetBox(box);
    return box;
  }
  // The floor map as a drawing would leave it: the viewer's marker at
  // (80, 60), `scale` pixels per scene unit. The viewer's place in ContentFrame.
  rm::D3DVECTOR MapWithViewerAtCentre(float scale) {
    R().MapCamera.X = 80;
    R().MapCamera.Y = 60;
    R().MapCamera.Scale = scale;
    rm::D3DVECTOR eye{};
    R().CameraFrame->GetPosition(R().ContentFrame, eye);
    return eye;
  }
  float Level(int floor) { return R().Floors[floor].FloorBox[1]; }
  // Drops the payload as if dragged from the named panel of the control.
  void Drop(const forms::ExtenderRef& panel, const std::string& payload, float x, float y) {
    panel->SetTag(payload);
    control->DropFromPanel(*panel, x, y);
  }
};

TEST_F(Furnishing, DeleteOneAllOfAFloorAndAllOfTheProject) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  ASSERT_EQ(r.PlacedObjectCount, 5);
  ASSERT_EQ(SceneObjects(), 5u);
  r.CurrentFloor = 1;

  // One chair: its instance goes, the group stays with the other chair, and
  // its instance list shrinks to the new count (a spare entry beyond the
  // count goes too).
  ASSERT_EQ(r.FurnishingGroups[2].InstanceCount, 2);
  r.FurnishingGroups[2].Instances.resize(3);
  r.MenuObject = IndexOf(kChair1);
  control->M_Delete->Click();
  EXPECT_EQ(r.MenuObject, 0);
  EXPECT_EQ(PlacedIds(), (std::vector<std::string>{kTable, kChair2, kBed, kPlant}));
  EXPECT_EQ(r.FurnishingGroups[2].InstanceCount, 1);
  ASSERT_EQ(r.FurnishingGroups[2].Instances.size(), 1u);
  EXPECT_EQ(r.FurnishingGroups[2].Instances[0].Id, kChair2);
  EXPECT_EQ(SceneObjects(), 4u);
  EXPECT_TRUE(r.Dirty);

  // The copied bed (upper floor) stays in the clipboard while the ground floor goes.
  r.MenuObject = IndexOf(kBed);
  control->M_Copy->Click();
  for (bool symbol : {false, true}) {  // No, and the box closed by its close symbol
    symbol ? Close() : No();
    control->M_DeleteAll->Click();
    EXPECT_EQ(r.PlacedObjectCount, 4);
  }
  r.Dirty = false;
  Yes();
  control->M_DeleteAll->Click();
  EXPECT_EQ(PlacedIds(), std::vector<std::string>{kBed});
  ASSERT_EQ(r.FurnishingGroupCount, 1);
  EXPECT_EQ(r.FurnishingGroups[1].Path, demo::kBedObject);
  EXPECT_EQ(SceneObjects(), 1u);
  EXPECT_TRUE(r.ClipboardFull);
  EXPECT_TRUE(r.Dirty);
  EXPECT_EQ(SaveAndReopen(), Groups());
  EXPECT_EQ(PlacedIds(), std::vector<std::string>{kBed});

  // A floor without objects: still changed and redrawn.
  r.CurrentFloor = 1;
  r.Dirty = false;
  Yes();
  control->M_DeleteAll->Click();
  EXPECT_TRUE(r.Dirty);

  // The whole project, after a refusal.
  No();
  control->M_DeleteComplete->Click();
  EXPECT_EQ(r.PlacedObjectCount, 1);
  Yes();
  control->M_DeleteComplete->Click();
  EXPECT_EQ(r.PlacedObjectCount, 0);
  EXPECT_EQ(r.FurnishingGroupCount, 0);
  EXPECT_EQ(SceneObjects(), 0u);
  EXPECT_FALSE(r.ClipboardFull);
  EXPECT_TRUE(r.ClipboardId.empty());
  SaveAndReopen();
  EXPECT_EQ(r.FurnishingGroupCount, 0);
  EXPECT_EQ(r.PlacedObjectCount, 0);
}

TEST_F(Furnishing, DeletingTheLastPlacedObjectKeepsGroupsThatWereNotLoaded) {
  // The plant's catalogue file is a placeholder and the download is declined.
  std::ofstream(winfs::Resolve(ObjectFile(demo::kPlantObject)), std::ios::trunc) << "short";
  Yes();  // load the furnishing
  No();   // but fetch nothing
  ASSERT_TRUE(Load(Write(demo::DemoHouse())));
  KEVOR_3DRecord& r = R();
  ASSERT_EQ(r.PlacedObjectCount, 4);
  r.CurrentFloor = 1;
  r.MenuObject = IndexOf(kChair1);
  control->M_Copy->Click();
  for (const char* id : {kTable, kChair2, kBed, kChair1}) {
    r.MenuObject = IndexOf(id);
    control->M_Delete->Click();
  }
  EXPECT_EQ(r.PlacedObjectCount, 0);
  EXPECT_EQ(SceneObjects(), 0u);
  EXPECT_FALSE(r.ClipboardFull);  // the copied chair was deleted
  ASSERT_EQ(r.FurnishingGroupCount, 1);
  EXPECT_EQ(r.FurnishingGroups[1].Path, demo::kPlantObject);
  EXPECT_EQ(r.FurnishingGroups[1].Instances.at(0).Id, kPlant);

  // Saved and reopened, the plant is still part of the project.
  const fs::path out = base->path() / "out" / "saved.zuv";
  fs::create_directories(out.parent_path());
  ASSERT_TRUE(Call(ids::SaveAsFile, {Variant(winfs::ToWindows(out))}).toBool());
  Yes();
  No();
  ASSERT_TRUE(Load(winfs::ToWindows(out)));
  ASSERT_EQ(r.FurnishingGroupCount, 1);
  EXPECT_EQ(r.FurnishingGroups[1].Instances.at(0).Id, kPlant);
}

TEST_F(Furnishing, EditSizeHeightAndTurnAndRotate) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  r.CurrentFloor = 1;
  const int32_t t = IndexOf(kTable);
  const PlacedObject before = r.PlacedObjects[t];

  // Closing the dialog changes nothing, not even the menu object.
  r.MenuObject = t;
  r.Dirty = false;
  answer<frmSize>([&](frmSize& f) {
    EXPECT_EQ(f.Text1->Text(), "120.0");
    EXPECT_EQ(f.Text2->Text(), "80.0");
    EXPECT_EQ(f.Text3->Text(), "75.0");
    EXPECT_EQ(f.Text4->Text(), "-9.0");  // standing on the floor level
    EXPECT_EQ(f.Text5->Text(), "0.0");
    f.Text1->SetText("999");
    click(*f.Command2);
  });
  control->M_Edit->Click();
  EXPECT_EQ(r.MenuObject, t);
  EXPECT_FALSE(r.Dirty);
  EXPECT_FLOAT_EQ(r.PlacedObjects[t].Size.x, before.Size.x);

  answer<frmSize>([&](frmSize& f) {
    f.Text1->SetText("240,0");  // a comma works as the decimal separator
    f.Text3->SetText("37.5");
    f.Text4->SetText("0");
    f.Text5->SetText("90");
    click(*f.Command3);
  });
  control->M_Edit->Click();
  const PlacedObject& o = r.PlacedObjects[t];
  EXPECT_FLOAT_EQ(o.Size.x, 24);
  EXPECT_FLOAT_EQ(o.Size.y, 3.75f);
  EXPECT_FLOAT_EQ(o.Size.z, 8);
  EXPECT_NEAR(o.Position.y, Level(1) + 0.9f, 1e-5);
  EXPECT_NEAR(o.Angle, 3.1415927 / 2, 1e-6);
  EXPECT_EQ(r.MenuObject, 0);
  EXPECT_TRUE(r.Dirty);
  // The meshes are scaled to the new size, centred and standing on 0.
  const rm::D3DRMBOX box = MeshBox(t);
  EXPECT_NEAR(box.max.x - box.min.x, 24, 1e-3);
  EXPECT_NEAR(box.max.y - box.min.y, 3.75, 1e-3);
  EXPECT_NEAR(box.min.x + box.max.x, 0, 1e-3);
  EXPECT_NEAR(box.min.y, 0, 1e-3);
  rm::D3DVECTOR at{};
  o.Frame->GetPosition(r.ContentFrame, at);
  EXPECT_NEAR(at.y, Level(1) + 0.9f, 1e-4);

  // The turn alone: empty keeps it, a number sets it, text that is no number gives 0.
  struct Case {
    const char* answer;
    double degrees;
  } cases[] = {{"", 90}, {"45,5", 45.5}, {"abc", 0}};
  for (const Case& c : cases) {
    r.MenuObject = t;
    answer<frmInputBox>([&](frmInputBox& f) {
      EXPECT_EQ(win::GetWindowText(f.hWnd()), "Objectrotation") << "the window's title";
      f.Text1->SetText(c.answer);
      click(*f.Command3);
    });
    control->M_Rotate->Click();
    EXPECT_NEAR(r.PlacedObjects[t].Angle, c.degrees / 180 * 3.1415927, 1e-6) << c.answer;
    EXPECT_EQ(r.MenuObject, t);
  }

  auto saved = SaveAndReopen();
  EXPECT_EQ(Groups(), saved);
  const int32_t again = IndexOf(kTable);
  EXPECT_FLOAT_EQ(r.PlacedObjects[again].Size.x, 24);
  EXPECT_NEAR(r.PlacedObjects[again].Position.y, Level(1) + 0.9f, 1e-4);
}

TEST_F(Furnishing, FloorMenuMovesTheViewerToTheFloor) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  const auto& B = r.Floors[1].FloorBox;
  r.CurrentRoom = 0;
  r.MapDragMode = 1;
  control->M_Etage(1)->Click();
  rm::D3DVECTOR p{};
  r.CameraPivotFrame->GetPosition(r.SceneFrame, p);
  EXPECT_NEAR(p.x, (B[0] + B[3]) / 2, 1e-4);
  EXPECT_NEAR(p.y, B[1] + 16, 1e-4);
  EXPECT_NEAR(p.z, (B[2] + B[5]) / 2, 1e-4);
  EXPECT_EQ(r.CurrentFloor, 1);
  EXPECT_EQ(r.MapDragMode, 0);

  // With a room current only the height changes.
  r.CurrentRoom = 1;
  r.CameraPivotFrame->SetPosition(r.SceneFrame, 3, 4, 5);
  control->M_Etage(2)->Click();
  r.CameraPivotFrame->GetPosition(r.SceneFrame, p);
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.y, Level(2) + 16, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  EXPECT_EQ(r.CurrentFloor, 2);
  control->M_Etage_Click(3);
  EXPECT_EQ(r.CurrentFloor, 2);
}

TEST_F(Furnishing, CopyAndPasteOnTheSameAndAnotherFloor) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  r.CurrentFloor = 1;
  const int32_t c = IndexOf(kChair2);
  r.MenuObject = c;
  control->M_Copy->Click();
  EXPECT_TRUE(r.ClipboardFull);
  EXPECT_EQ(r.ClipboardId, kChair2);
  EXPECT_EQ(r.MenuObject, 0);

  const rm::D3DVECTOR eye = MapWithViewerAtCentre(2);
  struct Paste {
    int floor, x, y;
  } pastes[] = {{1, 90, 50}, {1, 80, 60}, {2, 0, 119}};
  r.Dirty = false;
  for (const Paste& p : pastes) {
    r.CurrentFloor = p.floor;
    r.MapDragX = p.x;
    r.MapDragY = p.y;
    control->M_Insert->Click();
  }
  EXPECT_TRUE(r.Dirty);
  ASSERT_EQ(r.PlacedObjectCount, 8);
  ASSERT_EQ(r.FurnishingGroups[2].InstanceCount, 5);
  EXPECT_EQ(r.ClipboardId, kChair2);
  std::set<std::string> ids;
  for (int k = 0; k < 3; ++k) {
    const PlacedObject& o = r.PlacedObjects[6 + k];
    const FurnishingInstance& inst = r.FurnishingGroups[2].Instances[static_cast<size_t>(2 + k)];
    const Paste& p = pastes[k];
    EXPECT_EQ(o.Id, inst.Id);
    EXPECT_EQ(o.Id.size(), 24u);
    ids.insert(o.Id);
    EXPECT_NEAR(o.Position.x, eye.x + (p.x - 80) / 2.0f, 1e-4);
    EXPECT_NEAR(o.Position.z, eye.z - (p.y - 60) / 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(o.Position.y, Level(p.floor));
    EXPECT_EQ(o.FloorKey1, r.Floors[p.floor].Key1);
    EXPECT_EQ(inst.FloorKey1, r.Floors[p.floor].Key1);
    EXPECT_EQ(inst.Position, (std::array<float, 3>{o.Position.x, o.Position.y, o.Position.z}));
    // Size, angle and footprint are the copied chair's; the meshes are shared.
    EXPECT_FLOAT_EQ(o.Angle, r.PlacedObjects[c].Angle);
    EXPECT_FLOAT_EQ(o.Size.x, r.PlacedObjects[c].Size.x);
    EXPECT_EQ(o.LineCount, r.PlacedObjects[c].LineCount);
    EXPECT_NE(o.Frame, r.PlacedObjects[c].Frame);
    EXPECT_EQ(o.Frame->Visuals(), r.PlacedObjects[c].Frame->Visuals());
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_FALSE(ids.count(kChair2));
  EXPECT_EQ(SceneObjects(), 8u);

  const auto saved = SaveAndReopen();
  EXPECT_EQ(Groups(), saved);
  EXPECT_EQ(r.PlacedObjectCount, 8);

  // Deleting the copied object empties the clipboard; a paste then inserts nothing.
  r.CurrentFloor = 1;
  r.MenuObject = IndexOf(kChair2);
  control->M_Copy->Click();
  r.MenuObject = IndexOf(kChair2);
  control->M_Delete->Click();
  EXPECT_FALSE(r.ClipboardFull);
  r.ClipboardFull = true;
  r.ClipboardId = kChair2;
  r.Dirty = false;
  control->M_Insert->Click();
  EXPECT_FALSE(r.ClipboardFull);
  EXPECT_TRUE(r.ClipboardId.empty());
  EXPECT_EQ(r.PlacedObjectCount, 7);
  EXPECT_FALSE(r.Dirty);
}

TEST_F(Furnishing, DroppedObjectsJoinTheirGroupOrMakeOneAndStandOnTheMapPoint) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  r.CurrentFloor = 2;
  const rm::D3DVECTOR eye = MapWithViewerAtCentre(4);
  r.Dirty = false;

  // The table again (its path in another letter case): one more instance in its group.
  std::string table = text::AsciiLower(ObjectFile(demo::kTableObject));
  table.replace(0, std::string(kDataRoot).size(), kDataRoot);
  Drop(control->TomObject, "object| " + table + " ", 100, 40);
  ASSERT_EQ(r.PlacedObjectCount, 6);
  EXPECT_EQ(r.FurnishingGroupCount, 4);
  ASSERT_EQ(r.FurnishingGroups[1].InstanceCount, 2);
  EXPECT_EQ(r.FurnishingGroups[1].Name, "Esstisch");  // the group's fields stay
  const PlacedObject& o = r.PlacedObjects[6];
  const FurnishingInstance& inst = r.FurnishingGroups[1].Instances[1];
  EXPECT_EQ(o.Id, inst.Id);
  EXPECT_EQ(o.Id.size(), 24u);
  EXPECT_NEAR(o.Position.x, eye.x + 5, 1e-4);
  EXPECT_NEAR(o.Position.z, eye.z + 5, 1e-4);
  EXPECT_FLOAT_EQ(o.Position.y, Level(2));
  EXPECT_EQ(inst.FloorKey1, 2);
  EXPECT_FLOAT_EQ(inst.Size[0], 12);  // the object's own size
  EXPECT_EQ(o.LineCount, 4);
  EXPECT_TRUE(r.Dirty);
  EXPECT_EQ(SceneObjects(), 6u);

  // A group with an empty path matches nothing: the bed, whose group lost its
  // path, gets a new group. Before any map was drawn the object stands at the
  // viewer's place.
  r.FurnishingGroups[3].Path.clear();
  const std::string plant = ObjectFile(demo::kPlantObject);
  r.MapCamera.Scale = 0;
  Drop(control->TomObject, "OBJECT|" + ObjectFile(demo::kBedObject), 10, 10);
  ASSERT_EQ(r.FurnishingGroupCount, 5);
  EXPECT_EQ(r.FurnishingGroups[5].Path, demo::kBedObject);
  EXPECT_NEAR(r.PlacedObjects[7].Position.x, eye.x, 1e-4);
  EXPECT_NEAR(r.PlacedObjects[7].Position.z, eye.z, 1e-4);
  r.FurnishingGroups[3].Path = demo::kBedObject;
  r.MapCamera.Scale = 4;

  // A placeholder is fetched from the content server first.
  const std::string bytes = *winfs::ReadFileBytes(plant);
  server.Serve("/tom/objects/deko/pflanze.dmo", bytes);
  std::ofstream(winfs::Resolve(plant), std::ios::trunc) << std::string(99, 'p');
  Drop(control->TomObject, "OBJECT|" + plant, 80, 60);
  EXPECT_EQ(*winfs::ReadFileBytes(plant), bytes);
  ASSERT_EQ(r.FurnishingGroups[4].InstanceCount, 2);
  EXPECT_EQ(r.PlacedObjectCount, 8);
  // A failed fetch says so and adds nothing; the placeholder stays.
  const std::string chair = ObjectFile(demo::kChairObject);
  std::ofstream(winfs::Resolve(chair), std::ios::trunc) << "tiny";
  Ok();
  Drop(control->TomObject, "OBJECT|" + chair, 80, 60);
  EXPECT_EQ(r.PlacedObjectCount, 8);
  EXPECT_EQ(*winfs::ReadFileBytes(chair), "tiny");
  ASSERT_TRUE(demo::WriteDemoCatalogue(db));  // so that reopening fetches nothing

  // Foreign sources and other words do nothing.
  Drop(control->Panel1, "OBJECT|" + plant, 80, 60);
  Drop(control->TomObject, "SOFA|" + plant, 80, 60);
  Drop(control->TomObject, "OBJECT " + plant, 80, 60);
  EXPECT_EQ(r.PlacedObjectCount, 8);

  const auto saved = SaveAndReopen();
  EXPECT_EQ(Groups(), saved);
  EXPECT_EQ(r.PlacedObjectCount, 8);
}

TEST_F(Furnishing, TextureDropsCopyTheCatalogueFileAndNothingHappensWithoutAProject) {
  // No project: nothing, not even a counter.
  Drop(control->TomObject, "OBJECT|" + ObjectFile(demo::kTableObject), 10, 10);
  Drop(control->TomTextur, "TEXTURE|" + ObjectFile(demo::kOakTexture), 10, 10);
  EXPECT_EQ(R().PlacedObjectCount, 0);
  EXPECT_EQ(R().TextureCounter, 0);

  OpenDemoHouse();
  const int32_t counter = R().TextureCounter;
  for (int i = 0; i < 2; ++i) Drop(control->TomTextur, "TEXTURE|" + ObjectFile(demo::kOakTexture), 10, 10);
  EXPECT_EQ(R().TextureCounter, counter + 2);
  const auto copy = [&](int n) {
    return control->WorkDir().File("CMT" + std::string(5 - std::to_string(n).size(), '0') + std::to_string(n) + ".BMP");
  };
  EXPECT_EQ(winfs::ReadFileBytes(copy(counter + 1)), winfs::ReadFileBytes(ObjectFile(demo::kOakTexture)));
  EXPECT_TRUE(winfs::FileExists(copy(counter + 2)));
}

TEST_F(Furnishing, AnObjectDraggedFromTheCatalogueLandsUnderThePointer) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  r.CurrentFloor = 1;
  const rm::D3DVECTOR eye = MapWithViewerAtCentre(4);
  const auto& panel = control->TomObject;
  panel->SetTag("OBJECT|" + ObjectFile(demo::kPlantObject));
  panel->Drag(forms::vbBeginDrag);
  present::Click(control->hWnd(), 100, 40);
  win::DoEvents();
  ASSERT_EQ(r.PlacedObjectCount, 6);
  EXPECT_NEAR(r.PlacedObjects[6].Position.x, eye.x + 5, 1e-4);  // pixels of the view, not the form's twips
  EXPECT_NEAR(r.PlacedObjects[6].Position.z, eye.z + 5, 1e-4);
  EXPECT_EQ(r.PlacedObjects[6].FloorKey1, 1);
}

TEST_F(Furnishing, PaletteAndTextureDropsChangeTheProjectMeshUnderThePoint) {
  OpenDemoHouse();
  KEVOR_3DRecord& r = R();
  std::string name;
  int32_t k = 0;
  ASSERT_TRUE(control->PickedMeshGetInfo(80, 60, name, k));
  ASSERT_GE(k, 1) << name;
  std::string nothing;
  int32_t none = 0;
  ASSERT_FALSE(control->PickedMeshGetInfo(1, 1, nothing, none));

  // Empty background: no change, not even Dirty.
  r.Dirty = false;
  Drop(control->ListPanel, "COLOR|255", 1, 1);
  EXPECT_FALSE(r.Dirty);

  Drop(control->ListPanel, "color|255", 80, 60);  // the kind word in any case; OLE red
  EXPECT_TRUE(r.Dirty);
  ASSERT_TRUE(r.MeshOverrides.Has(k));
  EXPECT_EQ(r.MeshOverrides[k].Changed, 1);
  EXPECT_EQ(static_cast<uint32_t>(r.MeshOverrides[k].Color) & 0xFFFFFFu, 0xFF0000u);

  Drop(control->ListPanel, "TRANSPARENCY|10", 80, 60);  // alpha 0.1
  EXPECT_NEAR((static_cast<uint32_t>(r.MeshOverrides[k].Color) >> 24) / 255.0, 0.1, 0.01);

  const std::string oak = ObjectFile(demo::kOakTexture);
  Drop(control->TomTextur, "TEXTURE|" + oak, 80, 60);
  EXPECT_EQ(r.MeshOverrides[k].TexturePath, oak);

  const auto overrides = r.MeshOverrides.Items();
  SaveAndReopen();
  EXPECT_EQ(r.MeshOverrides.Items(), overrides);
}

// The furnishing question answered No: saving keeps the file's furnishing,
// and placing an object first takes it in, so reopening shows all of it.
TEST_F(Furnishing, DecliningTheFurnishingNeverDeletesIt) {
  const std::string house = Write(demo::DemoHouse());
  Yes();
  ASSERT_TRUE(Load(house));
  std::map<std::string, rm::D3DVECTOR> where;
  for (int32_t i = 1; i <= R().PlacedObjectCount; ++i) where[R().PlacedObjects[i].Id] = R().PlacedObjects[i].Position;
  ASSERT_EQ(where.size(), 5u);
  const auto showsAll = [&](size_t more) {
    ASSERT_EQ(static_cast<size_t>(R().PlacedObjectCount), where.size() + more);
    for (int32_t i = 1; i <= R().PlacedObjectCount; ++i) {
      const auto it = where.find(R().PlacedObjects[i].Id);
      if (it == where.end()) continue;
      EXPECT_NEAR(R().PlacedObjects[i].Position.x, it->second.x, 1e-3);
      EXPECT_NEAR(R().PlacedObjects[i].Position.z, it->second.z, 1e-3);
    }
  };
  // The furnishing chunks of a body, each with its data.
  const auto furnishingChunks = [](const std::string& file) {
    zlibocx::ByteBuffer body;
    EXPECT_EQ(zlibocx::InflateFileToMemory(winfs::Resolve(file).string(), body, {}), zlibocx::FileCodecResult::Ok);
    std::vector<std::vector<uint8_t>> chunks;
    WalkChain(body.bytes(), ChainFormat::Project, [&](const ChainChunk& c) {
      if (c.header.Kind == kChunkFurnishingSizes || c.header.Kind == kChunkFurnishing)
        chunks.emplace_back(body.data() + c.position - 1, body.data() + c.header.NextPos - 1);
      return true;
    });
    return chunks;
  };

  // Declined, a material changed, saved over a private file.
  No();
  ASSERT_TRUE(Load(house));
  EXPECT_EQ(R().PlacedObjectCount, 0);
  R().MeshOverrides[1].Changed = 1;
  R().MeshOverrides[1].Color = 0x123456;
  R().Dirty = true;
  fs::create_directories(base->path() / "out");
  const fs::path onDisk = base->path() / "out" / "saved.zuv";
  demo::WriteFile(onDisk, demo::Bytes(200, 's'));
  ::chmod(onDisk.c_str(), 0600);
  const std::string saved = winfs::ToWindows(onDisk);
  ASSERT_TRUE(Call(ids::SaveAsFile, {Variant(saved)}).toBool());
  const auto before = furnishingChunks(house);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(furnishingChunks(saved), before) << "every furnishing chunk byte for byte";
  EXPECT_EQ(fs::status(onDisk).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
  Yes();
  ASSERT_TRUE(Load(saved));
  showsAll(0);
  EXPECT_EQ(R().MeshOverrides[1].Color, 0x123456);

  // Declined again, then a table placed: the file's groups come first.
  No();
  ASSERT_TRUE(Load(saved));
  R().CurrentFloor = 1;
  MapWithViewerAtCentre(4);
  Drop(control->TomObject, "OBJECT|" + ObjectFile(demo::kTableObject), 100, 40);
  ASSERT_EQ(R().PlacedObjectCount, 1);
  EXPECT_EQ(R().FurnishingGroupCount, 4);
  EXPECT_EQ(R().FurnishingGroups[1].InstanceCount, 2) << "the new table joins the kept table's group";
  EXPECT_FALSE(R().FurnishingNotLoaded);
  SaveAndReopen();
  showsAll(1);
}

}  // namespace
}  // namespace kevor::test
