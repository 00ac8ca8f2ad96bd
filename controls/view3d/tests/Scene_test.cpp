// Landscape meshes, the sun, viewpoints, start views, LoadFrame and one
// rendered frame.
#include <cmath>
#include <filesystem>

#include "View3DFixture.h"
#include "controls/view3d/LandscapeAssets.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/RmDispatch.h"

namespace kevor::test {
namespace {

// Converts degrees to radians where the tests turn angles into expected directions, so 90 becomes
// 90 x kPi / 180 = kPi / 2.
constexpr float kPi = 3.1415927f;

// Each test gets a control placed at 160 x 120 and started, so the scene frames, light and
// viewport exist before the test body runs.
class View3DScene : public View3DTest {
 protected:
  void SetUp() override {
    View3DTest::SetUp();
    // GTEST_SKIP in SetUp skips the whole test body, so nothing below runs without the software
    // device.
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
    Place(160, 120);
    Call(ids::Start);
    ASSERT_TRUE(R().RMViewport);
  }
  // A box model of half side `half`, loaded as the whole model.
  void LoadBox(float half, rm::D3DCOLOR colour = 0xFFC02020, bool noMove = false) {
    // The frame is kept in the member, so it stays held for the whole test; the second LoadFrame
    // argument is NoMove.
    model = BoxFrame(*R().D3DRM, half, colour);
    Call(ids::LoadFrame, {rm::ToVariant(model), Variant::boolean(noMove), Variant::boolean(false)});
  }
  // Reads the frame's position in the coordinates of `ref`, which lets tests compare the camera,
  // pivot or light against a chosen parent.
  static rm::D3DVECTOR Position(const std::shared_ptr<rm::Direct3DRMFrame>& f, const std::shared_ptr<rm::Direct3DRMFrame>& ref) {
    rm::D3DVECTOR p;
    f->GetPosition(ref, p);
    return p;
  }
  // Compares each axis within 1e-3, and `what` names the check in any failure message.
  static void Near(rm::D3DVECTOR a, rm::D3DVECTOR b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
  }
  std::shared_ptr<rm::Direct3DRMFrame> model;
};

TEST_F(View3DScene, LandscapeMeshesNamesDataAndTextureCoordinates) {
  // Landscape set 1 picks the pictures whose names end in 1, such as BX_PANORAMA1.BMP, checked
  // below.
  Put(ids::UseLandscape, Variant(int32_t(1)));
  LoadBox(5);
  auto& r = R();
  ASSERT_TRUE(r.LandscapeSky && r.LandscapeTop && r.LandscapeGround);
  for (const auto& mesh : {r.LandscapeSky, r.LandscapeTop, r.LandscapeGround}) {
    EXPECT_EQ(mesh->GetName(), "BOUNDINGBOX");
    EXPECT_EQ(mesh->GetAppData(), -1);
    std::shared_ptr<rm::Direct3DRMFace> face;
    ASSERT_EQ(mesh->GetFace(0, face), rm::D3DRM_OK);
    std::shared_ptr<rm::Direct3DRMTexture> texture;
    face->GetTexture(texture);
    EXPECT_TRUE(texture) << "textured from its picture";
  }
  // 36 quads sharing their side vertices: 4 + 35 x 2 vertices, the closing edge new (u = 1).
  auto& sky = *r.LandscapeSky;
  ASSERT_EQ(sky.GetFaceCount(), 36u);
  EXPECT_EQ(sky.GetVertexCount(), 74u);
  // All faces share one normal.
  EXPECT_EQ(sky.GetNormalCount(), 1u);
  // Corners run lower left, upper left, upper right, lower right, so each quad's left edge reuses
  // the previous quad's right edge; this sharing accounts for the 74 vertices.
  for (uint32_t i = 1; i < 36; ++i) {
    const auto& previous = sky.Geometry().faces[i - 1].corners;
    const auto& face = sky.Geometry().faces[i].corners;
    EXPECT_EQ(face[0].vertex, previous[3].vertex) << "lower left is the previous lower right, quad " << i;
    EXPECT_EQ(face[1].vertex, previous[2].vertex) << "upper left is the previous upper right, quad " << i;
  }
  const auto& last = sky.Geometry().faces[35].corners;
  float u, v;
  // On the last quad v is -1 at the top and 0 at the bottom, and u reaches 1 on the new closing
  // edge rather than wrapping back to 0.
  sky.GetTextureCoordinates(last[2].vertex, u, v);
  EXPECT_FLOAT_EQ(u, 1.0f);
  EXPECT_FLOAT_EQ(v, -1.0f);
  sky.GetTextureCoordinates(last[3].vertex, u, v);
  EXPECT_FLOAT_EQ(v, 0.0f);
  rm::D3DVECTOR p;
  // With 36 quads, each spans 10 degrees, so quad 9 starts at 9 x 10 = 90 degrees: on +x at radius
  // 1800, z 0, with the low edge at y -900.
  sky.GetVertex(sky.Geometry().faces[9].corners[0].vertex, p);  // angle 90 degrees, low
  EXPECT_NEAR(p.x, 1800, 1e-2);
  EXPECT_NEAR(p.z, 0, 1e-2);
  EXPECT_FLOAT_EQ(p.y, -900);

  // In both planes u is 1 at x -1850 and 0 at x +1850, and v is 0 at z +1850 and 1 at z -1850;
  // only the order of the corners differs.
  const struct {
    rm::Direct3DRMMeshBuilder* mesh;
    float y;
    float corners[4][4];  // x, z, u, v
  } planes[] = {
      {r.LandscapeTop.get(), 1200, {{-1850, 1850, 1, 0}, {-1850, -1850, 1, 1}, {1850, -1850, 0, 1}, {1850, 1850, 0, 0}}},
      {r.LandscapeGround.get(), -850, {{1850, 1850, 0, 0}, {1850, -1850, 0, 1}, {-1850, -1850, 1, 1}, {-1850, 1850, 1, 0}}},
  };
  for (const auto& plane : planes) {
    ASSERT_EQ(plane.mesh->GetVertexCount(), 4u);
    ASSERT_EQ(plane.mesh->GetFaceCount(), 1u);
    for (uint32_t i = 0; i < 4; ++i) {
      plane.mesh->GetVertex(plane.mesh->Geometry().faces[0].corners[i].vertex, p);
      plane.mesh->GetTextureCoordinates(plane.mesh->Geometry().faces[0].corners[i].vertex, u, v);
      // Exact float equality is expected here, since the corners and coordinates are written as
      // whole numbers.
      EXPECT_EQ(p, (rm::D3DVECTOR{plane.corners[i][0], plane.y, plane.corners[i][1]}));
      EXPECT_EQ(u, plane.corners[i][2]);
      EXPECT_EQ(v, plane.corners[i][3]);
    }
  }
  const auto& visuals = r.ContentFrame->Visuals();
  EXPECT_EQ(visuals.size(), 4u) << "the model and the three landscape meshes";
  // Loading copies the chosen set's pictures into the working folder, and it writes no
  // FELD_DUMMY.JPG.
  EXPECT_TRUE(std::filesystem::exists(control->WorkDir().LinuxPath() / "BX_PANORAMA1.BMP"));
  EXPECT_FALSE(std::filesystem::exists(control->WorkDir().LinuxPath() / "FELD_DUMMY.JPG"));

  // The next load reuses the meshes and takes the winter pictures.
  const auto skyMesh = r.LandscapeSky;
  Put(ids::UseLandscape, Variant(int32_t(2)));
  LoadBox(5);
  // The same pointer shows the sky mesh was kept and retextured, not rebuilt.
  EXPECT_EQ(r.LandscapeSky, skyMesh);
  EXPECT_TRUE(std::filesystem::exists(control->WorkDir().LinuxPath() / "BX_DOWN2.BMP"));
  EXPECT_FALSE(std::filesystem::exists(control->WorkDir().LinuxPath() / "BX_DOWN1.BMP")) << "reset deleted it";
  EXPECT_EQ(r.ContentFrame->Visuals().size(), 4u);

  // Without a landscape the meshes are dropped.
  Put(ids::UseLandscape, Variant(int32_t(0)));
  // Set 0 drops all three meshes, so the content frame holds only the model.
  LoadBox(5);
  EXPECT_FALSE(r.LandscapeSky);
  EXPECT_EQ(r.ContentFrame->Visuals().size(), 1u);
}

TEST_F(View3DScene, AMissingLandscapePictureLeavesThatMeshOut) {
  // Set 7 has no pictures, so the sky mesh is still made and kept but is not added to the content
  // frame.
  EXPECT_TRUE(view3d::LandscapeAssets::Find("PANORAMA7").empty());
  Put(ids::UseLandscape, Variant(int32_t(7)));
  LoadBox(5);
  ASSERT_TRUE(R().LandscapeSky) << "made, kept for the next load";
  EXPECT_EQ(R().ContentFrame->Visuals().size(), 1u) << "only the model is shown";
}

TEST_F(View3DScene, SunPlacementFollowsAngleAndModelSize) {
  // Before any model is loaded, the light frame sits at the world origin.
  Near(Position(R().LightFrame, R().WorldFrame), {0, 0, 0}, "no model: at the origin");
  Put(ids::MoveMode, Variant(int32_t(1)));
  // With extents 10 the sun stands 20 from the centre horizontally and 8 up; angle t puts it at
  // (20 sin t, 8, 20 cos t).
  LoadBox(5);  // extents 10
  const struct {
    int32_t angle;
    rm::D3DVECTOR at;
  } cases[] = {{90, {20, 8, 0}}, {0, {0, 8, 20}}, {-90, {-20, 8, 0}}, {180, {0, 8, -20}}};
  for (const auto& c : cases) {
    Put(ids::LightAngle, Variant(c.angle));
    Near(Position(R().LightFrame, R().WorldFrame), c.at, "sun position");
    // The sun shines from its place down towards the model.
    rm::D3DVECTOR dir, up;
    R().LightFrame->GetOrientation(R().WorldFrame, dir, up);
    const float t = static_cast<float>(c.angle) * kPi / 180;
    // The light points 45 degrees down and back towards the model, so its direction is -sqrt(1/2)
    // times (sin t, 1, cos t).
    EXPECT_NEAR(dir.y, -std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(dir.x, -std::sqrt(0.5f) * std::sin(t), 1e-4);
    EXPECT_NEAR(dir.z, -std::sqrt(0.5f) * std::cos(t), 1e-4);
  }
}

TEST_F(View3DScene, ViewpointsStoreAndRecall) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  LoadBox(5);
  Call(ids::CameraPositionAdd, {Variant(1.0f), Variant(1.6f), Variant(-3.0f), Variant(kPi / 2), Variant(int32_t(7)),
                                Variant(int32_t(8)), Variant("Flur")});
  Call(ids::CameraPositionAdd, {Variant(4.0f), Variant(1.6f), Variant(2.0f), Variant(0.0f), Variant(int32_t(0)),
                                Variant(int32_t(0))});
  auto& r = R();
  // Viewpoints are numbered from 1; the name is optional and is empty when left out.
  ASSERT_EQ(r.CameraPositionCount, 2);
  EXPECT_EQ(r.CameraPositions[1].Name, "Flur");
  EXPECT_EQ(r.CameraPositions[1].d, 7);
  EXPECT_EQ(r.CameraPositions[2].Name, "");

  const auto before = Position(r.CameraPivotFrame, r.SceneFrame);
  // Index 0, one past the last (3) and negative indices leave the pivot where it was.
  for (int32_t index : {0, 3, -1}) {
    Call(ids::CameraPositionSelect, {Variant(index)});
    Near(Position(r.CameraPivotFrame, r.SceneFrame), before, "an index outside the list selects nothing");
  }
  Call(ids::CameraPositionSelect, {Variant(int32_t(1)), Variant::boolean(true)});
  Near(Position(r.CameraPivotFrame, r.SceneFrame), {1, 1.6f, -3}, "viewpoint 1");
  rm::D3DVECTOR dir, up;
  r.CameraPivotFrame->GetOrientation(r.SceneFrame, dir, up);
  EXPECT_NEAR(dir.x, 1, 1e-4) << "heading a = pi/2 looks along +x";
  EXPECT_NEAR(dir.z, 0, 1e-4);
  Call(ids::CameraPositionSelect, {Variant(int32_t(2))});
  Near(Position(r.CameraPivotFrame, r.SceneFrame), {4, 1.6f, 2}, "viewpoint 2");

  Call(ids::CameraPositionClear);
  EXPECT_EQ(r.CameraPositionCount, 0);
  // Clearing drops the count to 0 but keeps one slot, the unused slot 0.
  EXPECT_EQ(r.CameraPositions.Size(), 1);
}

// The overview tilt needs both PanoramaProject and ShowPanorama; the loop tries all four
// combinations.
TEST_F(View3DScene, OverviewTiltNeedsBothFlags) {
  LoadBox(1.5f);  // 3 units high
  auto& r = R();
  for (bool project : {false, true})
    for (bool wanted : {false, true}) {
      r.PanoramaProject = project;
      Put(ids::ShowPanorama, Variant::boolean(wanted));
      Call(ids::PrivateCheckPanorama);
      const auto p = Position(r.CameraFrame, r.CameraPivotFrame);
      rm::D3DVECTOR dir, up;
      r.CameraFrame->GetOrientation(r.CameraPivotFrame, dir, up);
      if (project && wanted) {
        // A box of half 1.5 is 3 high, so the lift is 1.2 x 3 = 3.6, and the 60 degree tilt
        // (1.0471976 rad) gives dir.y = -0.866.
        Near(p, {0, 3.6f, 0}, "lifted by 1.2 x height");
        EXPECT_NEAR(dir.y, -std::sin(1.0471976f), 1e-4) << "tilted 60 degrees down";
      } else {
        Near(p, {0, 0, 0}, "at the pivot");
        EXPECT_NEAR(dir.z, 1, 1e-5);
      }
    }
}

TEST_F(View3DScene, StartViewsFromTheModelExtents) {
  auto& r = R();
  // Extents 10 (x), 4 (y), 20 (z), set as a loaded project would.
  r.ModelSizeX = 10, r.ModelSizeY = 4, r.ModelSizeZ = 20;
  Put(ids::MoveMode, Variant(int32_t(1)));
  Call(ids::ResetCamera, {Variant::boolean(true)});
  // The pivot stands back 1.5 x the largest extent, so 1.5 x 20 = 30 along -z; walk mode leaves
  // the world unturned.
  Near(Position(r.CameraPivotFrame, r.SceneFrame), {0, 0, -30}, "walk mode");
  EXPECT_EQ(r.WorldAngle, 0);
  Put(ids::MoveMode, Variant(int32_t(0)));
  Call(ids::ResetCamera);
  Near(Position(r.CameraPivotFrame, r.SceneFrame), {0, 0, -30}, "rotate mode");
  // Rotate mode also tilts the world by -40 degrees, so its direction rises by sin 40 degrees.
  EXPECT_FLOAT_EQ(r.WorldAngle, -40 * kPi / 180);
  rm::D3DVECTOR dir, up;
  r.WorldFrame->GetOrientation(r.SceneFrame, dir, up);
  EXPECT_NEAR(dir.y, std::sin(-r.WorldAngle), 1e-4) << "the model leans towards the viewer";
}

// Without NoMove the caller's mesh itself is moved so that its box is centred on the origin.
TEST_F(View3DScene, LoadFrameCentresTheModelUnlessToldNotTo) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  auto mesh = Box(*R().D3DRM, 2, 0xFF00FF00);
  mesh->Translate(10, 20, 30);
  std::shared_ptr<rm::Direct3DRMFrame> frame;
  R().D3DRM->CreateFrame(nullptr, frame);
  frame->AddVisual(mesh);
  std::shared_ptr<rm::Direct3DRMFrame> notAMesh;
  R().D3DRM->CreateFrame(nullptr, notAMesh);
  // The frame added as a visual is skipped, which is why the content frame holds only one visual.
  frame->AddVisual(notAMesh);  // a frame as a visual is skipped
  Call(ids::LoadFrame, {rm::ToVariant(frame)});
  auto& r = R();
  rm::D3DRMBOX box;
  mesh->GetBox(box);
  EXPECT_EQ(box.min, (rm::D3DVECTOR{-2, -2, -2}));
  EXPECT_FLOAT_EQ(r.ModelSizeX, 4);
  ASSERT_EQ(r.ContentFrame->Visuals().size(), 1u);
  EXPECT_EQ(r.ContentFrame->Visuals()[0], mesh) << "the caller's own object";
  // The extent is 4 (half side 2), so the pivot stands at 1.5 x 4 = 6 in front of the model.
  Near(Position(r.CameraPivotFrame, r.SceneFrame), {0, 0, -6}, "1.5 x the largest extent");

  auto other = Box(*R().D3DRM, 4, 0xFF0000FF);
  other->Translate(100, 0, 0);
  std::shared_ptr<rm::Direct3DRMFrame> second;
  R().D3DRM->CreateFrame(nullptr, second);
  second->AddVisual(other);
  Call(ids::LoadFrame, {rm::ToVariant(second), Variant::boolean(true)});
  other->GetBox(box);
  EXPECT_EQ(box.min.x, 96) << "NoMove keeps the coordinates";
  // With NoMove the box keeps x 96 to 104, but the distance still comes from the new extent 8: 1.5
  // x 8 = 12.
  Near(Position(r.CameraPivotFrame, r.SceneFrame), {0, 0, -12}, "distance from the new extents");

  // An empty frame or something that is no frame changes nothing.
  const auto content = r.ContentFrame;
  std::shared_ptr<rm::Direct3DRMFrame> empty;
  R().D3DRM->CreateFrame(nullptr, empty);
  Call(ids::LoadFrame, {rm::ToVariant(empty)});
  // Passing the mesh instead of a frame is refused just as the empty frame is, so the content
  // frame stays the same.
  Call(ids::LoadFrame, {rm::ToVariant(other)});
  EXPECT_EQ(r.ContentFrame, content);
}

TEST_F(View3DScene, RenderedFrameShowsSkyAboveAndModelInTheCentre) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::UseLandscape, Variant(int32_t(1)));
  LoadBox(5, 0xFFC02020);
  // The centre pixel (80, 60) must be clearly red: red above 120, and green and blue each below
  // half of it.
  const uint32_t centre = Pixel(80, 60);
  const int cr = (centre >> 16) & 0xFF, cg = (centre >> 8) & 0xFF, cb = centre & 0xFF;
  EXPECT_GT(cr, 120) << std::hex << centre;
  EXPECT_LT(cg, cr / 2) << std::hex << centre;
  EXPECT_LT(cb, cr / 2) << std::hex << centre;
  // Beside the model: sky above the horizon, meadow below it.
  for (int x : {4, 155}) {
    // Row 4 lies above the horizon and row 100 below it; the columns 4 and 155 lie beside the
    // model.
    const uint32_t sky = Pixel(x, 4), ground = Pixel(x, 100);
    const int r = (sky >> 16) & 0xFF, b = sky & 0xFF;
    EXPECT_GT(b, 150) << "sky at x " << x << ": " << std::hex << sky;
    EXPECT_GT(b, r + 20) << "sky at x " << x << ": " << std::hex << sky;
    EXPECT_GT((ground >> 8) & 0xFF, ground & 0xFF) << "meadow at x " << x << ": " << std::hex << ground;
  }
  // The notice sits in the bottom right corner, over the frame.
  bool dark = false;
  // The search stops at the first pure black pixel in the region x 100 to 157, y 104 to 117.
  for (int x = 100; x < 158 && !dark; ++x)
    for (int y = 104; y < 118 && !dark; ++y) dark = Pixel(x, y) == 0;
  EXPECT_TRUE(dark) << "black notice text";
}

}  // namespace
}  // namespace kevor::test
