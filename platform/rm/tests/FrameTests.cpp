/*
 * Tests how frames transform, parent, list visuals, keep names and light, using only the public
 * Direct3DRM interface. The fixture makes a fresh Direct3DRM for each test. Frame creates a frame
 * under an optional parent, and Position reads a frame's position relative to another frame, where
 * null means root coordinates. The expected values follow the row-vector, left-handed convention
 * pinned down by the rotation test: a quarter turn about y takes +z to +x and +x to -z.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"

using namespace rm;

namespace {

constexpr float kPi = 3.1415927f;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { Direct3DRMCreate(d3drm); }
  std::shared_ptr<Direct3DRMFrame> Frame(const std::shared_ptr<Direct3DRMFrame>& parent = nullptr) {
    std::shared_ptr<Direct3DRMFrame> f;
    EXPECT_EQ(d3drm->CreateFrame(parent, f), D3DRM_OK);
    return f;
  }
  static D3DVECTOR Position(const Direct3DRMFrame& f, const std::shared_ptr<Direct3DRMFrame>& ref = nullptr) {
    D3DVECTOR p;
    EXPECT_EQ(f.GetPosition(ref, p), D3DRM_OK);
    return p;
  }
  std::shared_ptr<Direct3DRM> d3drm;
};

// Compares each component on its own within tol, so the small rounding of float trigonometry still
// passes.
void ExpectNear(const D3DVECTOR& v, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// The sun of the landscape: 135 degrees about x, then the sun angle about y
// applied after it, placed at (R sin t, R / 2.5, R cos t). Its light must
// shine from there down towards the origin.
TEST_F(FrameTest, SunSetUpPointsDownTowardsTheOrigin) {
  auto world = Frame();
  auto light = Frame(world);
  const float r = 20;
  for (float degrees : {0.0f, 45.0f, 90.0f, 200.0f, 315.0f}) {
    const float t = degrees / 180 * kPi;
    // REPLACE rebuilds the orientation on every pass, so turns from earlier angles do not pile up.
    ASSERT_EQ(light->AddRotation(D3DRMCOMBINE_REPLACE, 1, 0, 0, kPi / 2 + kPi / 4), D3DRM_OK);
    // AFTER applies the heading in the parent's axes, on top of the tilt about x.
    ASSERT_EQ(light->AddRotation(D3DRMCOMBINE_AFTER, 0, 1, 0, t), D3DRM_OK);
    ASSERT_EQ(light->SetPosition(world, r * std::sin(t), r / 2.5f, r * std::cos(t)), D3DRM_OK);

    D3DVECTOR dir, up;
    ASSERT_EQ(light->GetOrientation(world, dir, up), D3DRM_OK);
    const D3DVECTOR pos = Position(*light, world);
    ExpectNear(pos, r * std::sin(t), r / 2.5f, r * std::cos(t));
    // A y component below -0.5 means the light points more than thirty degrees below the
    // horizontal at every heading.
    EXPECT_LT(dir.y, -0.5f) << degrees;
    // Horizontally the light runs from its position straight to the origin.
    const float toOriginX = -pos.x, toOriginZ = -pos.z;
    // A zero two-dimensional cross product makes the horizontal direction parallel to the line
    // towards the origin. The positive dot product below rules out pointing straight away from it.
    EXPECT_NEAR(dir.x * toOriginZ - dir.z * toOriginX, 0, 1e-4f) << degrees;
    EXPECT_GT(dir.x * toOriginX + dir.z * toOriginZ, 0) << degrees;
  }
}

// A heading a looks along (sin a, 0, cos a): row vectors, left-handed.
TEST_F(FrameTest, RotationAboutYTurnsZTowardsX) {
  auto f = Frame();
  ASSERT_EQ(f->AddRotation(D3DRMCOMBINE_REPLACE, 0, 1, 0, 0.3f), D3DRM_OK);
  D3DVECTOR dir, up;
  ASSERT_EQ(f->GetOrientation(nullptr, dir, up), D3DRM_OK);
  ExpectNear(dir, std::sin(0.3f), 0, std::cos(0.3f));
  ExpectNear(up, 0, 1, 0);
}

// SetPosition relative to the frame's own child moves the frame to where that
// child-space point is now.
TEST_F(FrameTest, SetPositionRelativeToOwnChildUsesTransformsAtCallTime) {
  auto scene = Frame();
  auto parent = Frame(scene);
  auto child = Frame(parent);
  parent->AddRotation(D3DRMCOMBINE_REPLACE, 0, 1, 0, kPi / 2);
  parent->SetPosition(scene, 1, 2, 3);
  child->SetPosition(parent, 0, 0, 5);
  // The parent's +z has turned onto the scene's +x, so the child sits at (1 + 5, 2, 3) = (6, 2,
  // 3).
  ExpectNear(Position(*child, scene), 6, 2, 3);

  // The target is worked out from the child's place before the move. The parent lands at (6, 2,
  // 3), and the child, five units ahead along the parent's axes, is carried on to (11, 2, 3).
  ASSERT_EQ(parent->SetPosition(child, 0, 0, 0), D3DRM_OK);
  ExpectNear(Position(*parent, scene), 6, 2, 3);
  ExpectNear(Position(*child, scene), 11, 2, 3);  // the child moved along
}

TEST_F(FrameTest, SetPositionRelativeToItselfStepsAlongItsOwnAxes) {
  auto scene = Frame();
  auto pivot = Frame(scene);
  pivot->AddRotation(D3DRMCOMBINE_REPLACE, 0, 1, 0, kPi / 2);  // heading along +x
  // The offset is taken in the frame's current axes from its current position, so successive steps
  // add up.
  ASSERT_EQ(pivot->SetPosition(pivot, 0, 0, 2), D3DRM_OK);
  ExpectNear(Position(*pivot, scene), 2, 0, 0);
  ASSERT_EQ(pivot->SetPosition(pivot, 1, 0, 0), D3DRM_OK);  // its right is the scene's -z
  ExpectNear(Position(*pivot, scene), 2, 0, -1);
}

TEST_F(FrameTest, PositionsRelativeToAnySubtree) {
  auto scene = Frame();
  auto a = Frame(scene);
  auto b = Frame(scene);
  auto bChild = Frame(b);
  a->SetPosition(scene, 1, 0, 0);
  b->AddScale(D3DRMCOMBINE_REPLACE, 2, 2, 2);
  b->SetPosition(scene, 0, 0, 10);
  bChild->SetPosition(scene, 3, 0, 10);
  ExpectNear(Position(*a, b), 0.5f, 0, -5);       // b's units are twice the scene's
  // bChild sits at (1.5, 0, 0) in b's units, and a sits at (0.5, 0, -5). Subtracting gives (-1, 0,
  // -5) in bChild's axes.
  ExpectNear(Position(*a, bChild), -1, 0, -5);
  ExpectNear(Position(*a, a), 0, 0, 0);
  ExpectNear(Position(*bChild), 3, 0, 10);        // empty reference: root coordinates
}

// REPLACE drops the translation too; BEFORE turns in the frame's own axes,
// AFTER about the parent's origin.
TEST_F(FrameTest, CombineTypes) {
  struct Case {
    D3DRMCOMBINETYPE type;
    D3DVECTOR position;
  } cases[] = {
      {D3DRMCOMBINE_REPLACE, {0, 0, 0}},
      {D3DRMCOMBINE_BEFORE, {10, 0, 0}},
      {D3DRMCOMBINE_AFTER, {0, 0, -10}},
  };
  // The frame starts at (10, 0, 0). REPLACE drops that translation, BEFORE turns in place, and
  // AFTER swings the frame about the scene origin, where +x goes to -z, giving (0, 0, -10).
  for (const auto& c : cases) {
    auto scene = Frame();
    auto f = Frame(scene);
    f->SetPosition(scene, 10, 0, 0);
    ASSERT_EQ(f->AddRotation(c.type, 0, 1, 0, kPi / 2), D3DRM_OK);
    ExpectNear(Position(*f, scene), c.position.x, c.position.y, c.position.z);
    D3DVECTOR dir, up;
    f->GetOrientation(scene, dir, up);
    ExpectNear(dir, 1, 0, 0);  // the turn itself is the same in all three
  }
  auto f = Frame();
  // A combine value that is none of the three is refused.
  EXPECT_EQ(f->AddRotation(static_cast<D3DRMCOMBINETYPE>(7), 0, 1, 0, 1), D3DRMERR_BADVALUE);
}

TEST_F(FrameTest, SetOrientationKeepsThePosition) {
  auto scene = Frame();
  auto parent = Frame(scene);
  auto f = Frame(parent);
  parent->AddRotation(D3DRMCOMBINE_REPLACE, 0, 1, 0, 1.0f);
  f->SetPosition(scene, 4, 5, 6);
  // The direction (0, 0, -2) is normalised. The up vector (0, 3, 0.5) loses its part along the
  // direction and is normalised, which gives (0, 1, 0). The parent's turn does not matter, because
  // both vectors are given in scene terms.
  ASSERT_EQ(f->SetOrientation(scene, 0, 0, -2, 0, 3, 0.5f), D3DRM_OK);
  ExpectNear(Position(*f, scene), 4, 5, 6);
  D3DVECTOR dir, up;
  ASSERT_EQ(f->GetOrientation(scene, dir, up), D3DRM_OK);
  ExpectNear(dir, 0, 0, -1);
  ExpectNear(up, 0, 1, 0);  // made perpendicular to the direction
  EXPECT_EQ(f->SetOrientation(scene, 0, 1, 0, 0, 2, 0), D3DRMERR_BADVALUE);  // up along dir
  // A zero direction is refused too.
  EXPECT_EQ(f->SetOrientation(scene, 0, 0, 0, 0, 1, 0), D3DRMERR_BADVALUE);
}

TEST_F(FrameTest, NonFiniteValuesAreRefusedAndChangeNothing) {
  auto scene = Frame();
  auto f = Frame(scene);
  f->SetPosition(scene, 1, 2, 3);
  D3DRMMATRIX4D before;
  f->GetTransform(before);
  const float inf = INFINITY, nan = NAN;
  EXPECT_EQ(f->SetPosition(scene, nan, 0, 0), D3DRMERR_BADVALUE);
  EXPECT_EQ(f->AddTranslation(D3DRMCOMBINE_AFTER, 0, inf, 0), D3DRMERR_BADVALUE);
  EXPECT_EQ(f->AddScale(D3DRMCOMBINE_BEFORE, 1, 1, inf), D3DRMERR_BADVALUE);
  // A zero rotation axis cannot be normalised and is refused.
  EXPECT_EQ(f->AddRotation(D3DRMCOMBINE_AFTER, 0, 0, 0, 1), D3DRMERR_BADVALUE);
  EXPECT_EQ(f->AddRotation(D3DRMCOMBINE_AFTER, 0, 1, 0, nan), D3DRMERR_BADVALUE);
  D3DRMMATRIX4D projective = before;
  // A nonzero entry in the fourth column makes the matrix projective, not affine.
  projective[0][3] = 1;
  EXPECT_EQ(f->AddTransform(D3DRMCOMBINE_REPLACE, projective), D3DRMERR_BADVALUE);
  D3DRMMATRIX4D after;
  f->GetTransform(after);
  // Each refused call left the transform exactly as it was.
  EXPECT_EQ(before, after);
}

TEST_F(FrameTest, HierarchyRefusesCyclesAndMovesChildren) {
  auto root = Frame();
  auto a = Frame(root);
  auto b = Frame(a);
  // Adding an ancestor or the frame itself would make a cycle, so both are refused.
  EXPECT_EQ(b->AddChild(root), D3DRMERR_BADVALUE);
  EXPECT_EQ(b->AddChild(b), D3DRMERR_BADVALUE);
  EXPECT_EQ(root->AddChild(b), D3DRM_OK);  // re-parented: a no longer holds it
  std::shared_ptr<Direct3DRMFrameArray> children;
  a->GetChildren(children);
  EXPECT_EQ(children->GetSize(), 0u);
  root->GetChildren(children);
  EXPECT_EQ(children->GetSize(), 2u);
  // Only the current parent can delete a child. Once deleted, the child has no parent.
  EXPECT_EQ(a->DeleteChild(b), D3DRMERR_NOTFOUND);
  EXPECT_EQ(root->DeleteChild(b), D3DRM_OK);
  std::shared_ptr<Direct3DRMFrame> parent;
  b->GetParent(parent);
  EXPECT_EQ(parent, nullptr);
}

TEST_F(FrameTest, ChildKeepsLivingWithItsParentOnly) {
  auto root = Frame();
  // The parent holds the only strong reference, so deleting the child frees it.
  std::weak_ptr<Direct3DRMFrame> child = Frame(root);
  EXPECT_FALSE(child.expired());  // the parent holds it
  root->DeleteChild(child.lock());
  EXPECT_TRUE(child.expired());
}

TEST_F(FrameTest, VisualsAreSharedCountedAndListedInOrder) {
  auto a = Frame();
  auto b = Frame();
  std::shared_ptr<Direct3DRMMeshBuilder> m1, m2;
  d3drm->CreateMeshBuilder(m1);
  d3drm->CreateMeshBuilder(m2);
  std::weak_ptr<Direct3DRMMeshBuilder> watch = m1;
  a->AddVisual(m2);
  a->AddVisual(m1);
  // Adding a visual that is already listed is ignored. The list keeps the order of first addition.
  a->AddVisual(m2);  // listed once
  b->AddVisual(m1);
  // m1 now lives only through the two frames that show it.
  m1.reset();
  std::shared_ptr<Direct3DRMVisualArray> visuals;
  a->GetVisuals(visuals);
  ASSERT_EQ(visuals->GetSize(), 2u);
  std::shared_ptr<Direct3DRMVisual> v;
  visuals->GetElement(0, v);
  EXPECT_EQ(v, m2);
  // Index 2 is one past the two listed visuals.
  EXPECT_EQ(visuals->GetElement(2, v), D3DRMERR_BADVALUE);
  visuals.reset();
  // Drops the local strong references, so the frames are left as the only holders.
  v.reset();
  a->DeleteVisual(watch.lock());
  EXPECT_FALSE(watch.expired());  // b still shows it
  b.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_F(FrameTest, QueryMeshBuilderOnlyForMeshBuilders) {
  std::shared_ptr<Direct3DRMMeshBuilder> mb, out;
  d3drm->CreateMeshBuilder(mb);
  std::shared_ptr<Direct3DRMVisual> visual = mb;
  EXPECT_EQ(visual->QueryMeshBuilder(out), D3DRM_OK);
  EXPECT_EQ(out, mb);
  std::shared_ptr<Direct3DRMVisual> frameVisual = Frame();
  // A frame is a visual but not a mesh builder. The query fails and clears the out pointer.
  EXPECT_EQ(frameVisual->QueryMeshBuilder(out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST_F(FrameTest, ObjectsKeepNamesAndAppData) {
  auto f = Frame();
  f->SetName("BOUNDINGBOX");
  f->SetAppData(-1);
  std::string name;
  f->GetName(name);
  EXPECT_EQ(name, "BOUNDINGBOX");
  // Negative app data reads back unchanged.
  EXPECT_EQ(f->GetAppData(), -1);
}

TEST_F(FrameTest, LightsKeepEightBitColoursAndOnlyTwoTypes) {
  std::shared_ptr<Direct3DRMLight> light;
  ASSERT_EQ(d3drm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.7f, 0.7f, 0.7f, light), D3DRM_OK);
  // A tolerance of one step in 255 allows for the eight-bit storage.
  EXPECT_NEAR(D3DRMColorGetRed(light->GetColor()), 0.7f, 1.0f / 255);
  EXPECT_EQ(light->GetColor() >> 24, 0xFFu);
  light->SetColorRGB(2, -1, 0.5f);
  // Each component is clamped and scaled: 2 becomes 0xFF, -1 becomes 0x00, and 0.5 becomes 0x80.
  // Alpha stays 0xFF.
  EXPECT_EQ(light->GetColor(), 0xFFFF0080u);
  // Spot lights are refused with BADTYPE.
  EXPECT_EQ(d3drm->CreateLightRGB(D3DRMLIGHT_SPOT, 1, 1, 1, light), D3DRMERR_BADTYPE);
}

}  // namespace
