#include <gtest/gtest.h>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "RmFixtures.h"

using namespace rm;
using namespace rmtest;

namespace {

struct Pick {
  std::shared_ptr<Direct3DRMVisual> visual;
  std::shared_ptr<Direct3DRMFrameArray> frames;
  D3DRMPICKDESC desc;
};

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    view = MakeView(100, 80, &why);
    if (!view) GTEST_SKIP() << why;
    view->d3drm->CreateFrame(view->scene, near);
    view->d3drm->CreateFrame(near, far);
    // A small red quad at depth 10 and, behind it, a blue one at depth 20 made
    // of two faces: left half (face 0) and right half (face 1).
    nearQuad = Quad(*view->d3drm, 10, 1, 0xFFFF0000);
    near->AddVisual(nearQuad);
    view->d3drm->CreateMeshBuilder(farQuad);
    for (auto [x, y] : {std::pair{-8, -6}, {-8, 6}, {0, 6}, {0, -6}, {8, 6}, {8, -6}})
      farQuad->AddVertex(float(x), float(y), 20);
    const D3DRMFACECORNER left[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}};
    const D3DRMFACECORNER right[] = {{3, -1}, {2, -1}, {4, -1}, {5, -1}};
    farQuad->AddFace(left);
    farQuad->AddFace(right);
    far->AddVisual(farQuad);
    view->Frame();
  }
  std::vector<Pick> PickAt(int x, int y) {
    std::shared_ptr<Direct3DRMPickedArray> array;
    EXPECT_EQ(view->viewport->Pick(x, y, array), D3DRM_OK);
    std::vector<Pick> out(array->GetSize());
    for (uint32_t i = 0; i < out.size(); ++i) array->GetPick(i, out[i].visual, out[i].frames, out[i].desc);
    return out;
  }
  std::unique_ptr<View> view;
  std::shared_ptr<Direct3DRMFrame> near, far;
  std::shared_ptr<Direct3DRMMeshBuilder> nearQuad, farQuad;
};

TEST_F(PickTest, NearestFirstWithFramePathAndFace) {
  const auto picks = PickAt(50, 40);
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].visual, nearQuad);
  EXPECT_EQ(picks[1].visual, farQuad);
  EXPECT_EQ(picks[1].desc.ulFaceIdx, 1u);  // the centre pixel lies just right of x = 0
  EXPECT_NEAR(picks[0].desc.vPosition.z, 10, 1e-3f);
  ASSERT_EQ(picks[1].frames->GetSize(), 3u);
  std::shared_ptr<Direct3DRMFrame> f;
  picks[1].frames->GetElement(0, f);
  EXPECT_EQ(f, view->scene);
  picks[1].frames->GetElement(2, f);
  EXPECT_EQ(f, far);

  const auto left = PickAt(10, 40);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].desc.ulFaceIdx, 0u);
}

TEST_F(PickTest, PixelsOutsideTheViewportPickNothing) {
  for (auto [x, y] : {std::pair{100, 40}, {50, 80}, {-1, 40}, {50, -1}}) EXPECT_TRUE(PickAt(x, y).empty()) << x << "," << y;
  EXPECT_EQ(PickAt(99, 79).size(), 0u);  // the corner lies beyond the far quad
  EXPECT_EQ(PickAt(89, 40).size(), 1u);  // the far quad ends at x = 8, pixel 89.5
  EXPECT_EQ(PickAt(90, 40).size(), 0u);
}

TEST_F(PickTest, TransparentFacesArePickedBackFacesAndClippedOnesAreNot) {
  nearQuad->SetColor(D3DRMCreateColorRGBA(1, 0, 0, 0.2f));
  EXPECT_EQ(PickAt(50, 40).size(), 2u);
  // A quad in front of both, wound so that the camera sees its back.
  view->scene->AddVisual(Quad(*view->d3drm, 5, 2, 0xFFFFFFFF, false));
  auto picks = PickAt(50, 40);
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].visual, nearQuad);
  view->viewport->SetBack(15);  // the far quad at 20 now lies beyond the back plane
  picks = PickAt(50, 40);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].visual, nearQuad);
}

TEST_F(PickTest, FollowsTransformedFrames) {
  far->DeleteVisual(farQuad);
  near->AddScale(D3DRMCOMBINE_REPLACE, 3, 3, 1);    // the red quad now spans x -3..3 at depth 10
  near->AddTranslation(D3DRMCOMBINE_AFTER, 2, 0, 0);  // and -1..5
  EXPECT_TRUE(PickAt(38, 40).empty());   // x = -1.15 at depth 10
  EXPECT_EQ(PickAt(41, 40).size(), 1u);  // x = -0.85
  EXPECT_EQ(PickAt(99, 40).size(), 1u);  // x = 4.95
}

}  // namespace
