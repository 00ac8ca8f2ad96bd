#include <gtest/gtest.h>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "RmFixtures.h"
#include "platform/win/Styles.h"
#include "platform/win/WindowPos.h"

using namespace rm;
using namespace rmtest;

namespace {

constexpr int kTolerance = 3;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(64, 64); }
  void Open(int width, int height) {
    std::string why;
    view = MakeView(width, height, &why);
    if (!view) GTEST_SKIP() << why;
  }
  std::shared_ptr<Direct3DRMFrame> Frame(const std::shared_ptr<Direct3DRMFrame>& parent) {
    std::shared_ptr<Direct3DRMFrame> f;
    view->d3drm->CreateFrame(parent, f);
    return f;
  }
  void AddLight(D3DRMLIGHTTYPE type, float level, const std::shared_ptr<Direct3DRMFrame>& frame) {
    std::shared_ptr<Direct3DRMLight> light;
    view->d3drm->CreateLightRGB(type, level, level, level, light);
    frame->AddLight(light);
  }
  std::shared_ptr<Direct3DRMMeshBuilder> Show(float z, float half, D3DCOLOR color) {
    auto quad = Quad(*view->d3drm, z, half, color);
    view->scene->AddVisual(quad);
    return quad;
  }
  std::unique_ptr<View> view;
};

#define EXPECT_COLOR(actual, expected)                                                                        \
  EXPECT_LE(ColorDistance(actual, expected), kTolerance) << std::hex << "got " << (actual) << " want " \
                                                          << (expected)

// colour = clamp(emissive + ambient x ambient light + face x diffuse light) for
// a quad facing the camera, lit head-on by a directional light.
TEST_F(RenderTest, LitQuadFollowsTheMaterialEquation) {
  struct Case {
    const char* what;
    D3DCOLOR face;
    bool material;
    D3DVECTOR emissive, ambient;
    uint32_t expected;
  } cases[] = {
      {"face colour reflects both lights", 0xFFFF8000, false, {}, {}, 0xB35900},
      {"material ambient and emissive", 0xFFFF8000, true, {0.1f, 0, 0}, {0, 0, 1}, 0x9A4033},
      {"values outside 0..1 clamp", 0xFFFFFFFF, true, {-1, -1, -1}, {10, 10, 10}, 0xFFFFFF},
  };
  auto lightFrame = Frame(view->scene);  // shines along +z, onto the quad's front
  AddLight(D3DRMLIGHT_AMBIENT, 0.2f, view->scene);
  AddLight(D3DRMLIGHT_DIRECTIONAL, 0.5f, lightFrame);
  std::shared_ptr<Direct3DRMLight> unused;  // never added to a frame: no effect
  view->d3drm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 1, 1, 1, unused);
  for (const auto& c : cases) {
    auto quad = Show(10, 2, c.face);
    if (c.material) {
      std::shared_ptr<Direct3DRMMaterial> m;
      view->d3drm->CreateMaterial(1, m);
      m->SetEmissive(c.emissive.x, c.emissive.y, c.emissive.z);
      m->SetAmbient(c.ambient.x, c.ambient.y, c.ambient.z);
      quad->SetMaterial(m);
    }
    EXPECT_COLOR(view->Pixel(32, 32), c.expected) << c.what;
    view->scene->DeleteVisual(quad);
  }
}

TEST_F(RenderTest, ZeroNormalGetsOnlyAmbientAndEmissive) {
  AddLight(D3DRMLIGHT_AMBIENT, 0.4f, view->scene);
  AddLight(D3DRMLIGHT_DIRECTIONAL, 1.0f, Frame(view->scene));
  std::shared_ptr<Direct3DRMMeshBuilder> quad;
  view->d3drm->CreateMeshBuilder(quad);
  const int zero = quad->AddNormal(0, 0, 0);
  std::vector<D3DRMFACECORNER> corners;
  for (auto [x, y] : {std::pair{-2, -2}, {-2, 2}, {2, 2}, {2, -2}})
    corners.push_back({uint32_t(quad->AddVertex(float(x), float(y), 10)), zero});
  quad->AddFace(corners);
  view->scene->AddVisual(quad);
  EXPECT_COLOR(view->Pixel(32, 32), 0x666666u);
}

TEST_F(RenderTest, TexturesRepeatAndMultiplyTheLitColour) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  TempDir dir;
  // 8 x 8: red top-left, green top-right, blue bottom-left, white bottom-right quadrants.
  dir.Write("quads.bmp", Bmp24(8, 8, [](int x, int y) -> uint32_t {
              if (y < 4) return x < 4 ? 0xFF0000 : 0x00FF00;
              return x < 4 ? 0x0000FF : 0xFFFFFF;
            }));
  std::shared_ptr<Direct3DRMTexture> texture;
  ASSERT_EQ(view->d3drm->LoadTexture((dir.Path() / "quads.bmp").string(), texture), D3DRM_OK);
  view->device->SetTextureQuality(D3DRMTEXTURE_MIPLINEAR);
  auto quad = Show(10, 5, 0xFFFFFFFF);  // fills the 64 x 64 view exactly (field 0.5)
  quad->SetTexture(texture);
  const auto frame = view->Frame();
  const auto at = [&](int x, int y) { return frame[size_t(y) * 64 + x]; };
  EXPECT_COLOR(at(16, 16), 0xFF0000u);
  EXPECT_COLOR(at(48, 16), 0x00FF00u);
  EXPECT_COLOR(at(16, 48), 0x0000FFu);
  EXPECT_COLOR(at(48, 48), 0xFFFFFFu);

  // Texture coordinates 0..2 across the quad show the picture twice.
  for (uint32_t v = 0; v < quad->GetVertexCount(); ++v) {
    D3DVALUE u, t;
    quad->GetTextureCoordinates(v, u, t);
    quad->SetTextureCoordinates(v, u * 2, t * 2);
  }
  const auto twice = view->Frame();
  EXPECT_COLOR(twice[8 * 64 + 8], 0xFF0000u);
  EXPECT_COLOR(twice[8 * 64 + 40], 0xFF0000u);
  EXPECT_COLOR(twice[40 * 64 + 24], 0x00FF00u);
}

// Far away a texture shows its smaller levels: a checkerboard of single
// black and white texels turns grey, on sides that are no powers of two too
// (a level missing would leave the texture incomplete, and black).
TEST_F(RenderTest, MinifiedTexturesShowTheirSmallerLevels) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  TempDir dir;
  dir.Write("checker.bmp", Bmp24(12, 6, [](int x, int y) -> uint32_t { return (x + y) % 2 ? 0xFFFFFF : 0; }));
  std::shared_ptr<Direct3DRMTexture> texture;
  ASSERT_EQ(view->d3drm->LoadTexture((dir.Path() / "checker.bmp").string(), texture), D3DRM_OK);
  view->device->SetTextureQuality(D3DRMTEXTURE_MIPLINEAR);
  auto quad = Show(10, 5, 0xFFFFFFFF);
  quad->SetTexture(texture);
  // About four texels a pixel each way.
  for (uint32_t v = 0; v < quad->GetVertexCount(); ++v) {
    D3DVALUE u, t;
    quad->GetTextureCoordinates(v, u, t);
    quad->SetTextureCoordinates(v, u * 22, t * 43);
  }
  const auto frame = view->Frame();
  for (auto [x, y] : {std::pair{16, 16}, {33, 40}, {50, 21}}) EXPECT_COLOR(frame[size_t(y) * 64 + x], 0x808080u);
}

// Transparent faces are drawn after the opaque ones whatever their order in
// the scene, and among themselves from back to front.
TEST_F(RenderTest, TransparentFacesBlendSortedOverOpaque) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  view->scene->SetSceneBackground(0xFF000000);
  auto nearRed = Show(10, 2, D3DRMCreateColorRGBA(1, 0, 0, 0.5f));
  EXPECT_COLOR(view->Pixel(32, 32), 0x800000u);
  auto opaqueBlue = Show(30, 20, 0xFF0000FF);
  EXPECT_COLOR(view->Pixel(32, 32), 0x800080u);
  view->scene->DeleteVisual(opaqueBlue);
  Show(15, 2, D3DRMCreateColorRGBA(0, 1, 0, 0.5f));
  // Green over black first, then red over that: (0.5, 0.25, 0).
  EXPECT_COLOR(view->Pixel(32, 32), 0x804000u);
}

TEST_F(RenderTest, BackFacesAreCulledAndBackgroundFills) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  view->scene->SetSceneBackgroundRGB(0, 0, 1);
  view->scene->AddVisual(Quad(*view->d3drm, 10, 2, 0xFFFFFFFF, false));
  EXPECT_COLOR(view->Pixel(32, 32), 0x0000FFu);
}

// The field is the half-extent of the front plane at the front distance and
// applies to the larger of width and height; picking sees what is drawn.
TEST_F(RenderTest, FieldAtTheFrontDistanceAppliesToTheLongerSide) {
  struct Case {
    int width, height;
    float field, front;
    int insideX, insideY, outsideX, outsideY;
  } cases[] = {
      {200, 100, 0.5f, 1.0f, 25, 2, 15, 2},    // quad spans x 20..180, all of y
      {100, 200, 0.5f, 1.0f, 2, 25, 2, 15},    // the same upright
      {200, 100, 0.3f, 0.6f, 25, 2, 15, 2},    // the same angle: 0.3 at distance 0.6
      {200, 100, 0.5f, 0.6f, 55, 50, 45, 50},  // wider: the quad spans x 52..148
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " field " << c.field << " front " << c.front);
    Open(c.width, c.height);
    AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
    view->viewport->SetField(c.field);
    view->viewport->SetFront(c.front);
    Show(10, 4, 0xFFFFFFFF);
    const auto frame = view->Frame();
    EXPECT_EQ(frame[size_t(c.insideY) * c.width + c.insideX], 0xFFFFFFu);
    EXPECT_EQ(frame[size_t(c.outsideY) * c.width + c.outsideX], 0u);
    std::shared_ptr<Direct3DRMPickedArray> picks;
    ASSERT_EQ(view->viewport->Pick(c.insideX, c.insideY, picks), D3DRM_OK);
    EXPECT_EQ(picks->GetSize(), 1u);
    ASSERT_EQ(view->viewport->Pick(c.outsideX, c.outsideY, picks), D3DRM_OK);
    EXPECT_EQ(picks->GetSize(), 0u);
  }
}

// Two surfaces one unit apart at distance 30000 stay in order with the
// lens of the 3D view (front 0.6, back 64000), whichever is drawn first.
TEST_F(RenderTest, DepthBufferResolvesFarSurfacesWithTheViewsLens) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  view->viewport->SetFront(0.6f);
  view->viewport->SetBack(64000);
  for (bool nearFirst : {true, false}) {
    auto a = Quad(*view->d3drm, nearFirst ? 30000 : 30001, 10000, nearFirst ? 0xFFFF0000 : 0xFF00FF00);
    auto b = Quad(*view->d3drm, nearFirst ? 30001 : 30000, 10000, nearFirst ? 0xFF00FF00 : 0xFFFF0000);
    view->scene->AddVisual(a);
    view->scene->AddVisual(b);
    EXPECT_COLOR(view->Pixel(32, 32), 0xFF0000u) << (nearFirst ? "near first" : "far first");
    view->scene->DeleteVisual(a);
    view->scene->DeleteVisual(b);
  }
}

TEST_F(RenderTest, UpdateCopiesTheLastFrameOntoTheWindow) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  Show(10, 2, 0xFF00FF00);
  view->scene->SetSceneBackground(0xFF102030);
  const auto frame = view->Frame();
  ASSERT_EQ(view->device->Update(), D3DRM_OK);
  for (auto [x, y] : {std::pair{32, 32}, {0, 0}, {63, 63}, {40, 5}})
    EXPECT_EQ(view->window->Pixel(x, y), frame[size_t(y) * 64 + x]) << x << "," << y;
  EXPECT_COLOR(view->window->Pixel(32, 32), 0x00FF00u);
  EXPECT_EQ(view->window->Pixel(0, 0), 0x102030u);
  // A frame shown before it was read (straight onto the window) is still
  // the device's frame when asked for.
  view->scene->SetSceneBackground(0xFF405060);
  view->viewport->Clear(D3DRMCLEAR_ALL);
  view->viewport->Render(view->scene);
  ASSERT_EQ(view->device->Update(), D3DRM_OK);
  EXPECT_EQ(view->window->Pixel(0, 0), 0x405060u);
  std::vector<uint32_t> read;
  view->device->ReadFrame(read);
  EXPECT_EQ(read[0], 0x405060u);
  // A window smaller than the frame shows its top left part.
  win::SetWindowPos(view->window->Handle(), 0, 0, 0, 20, 10, win::SWP_NOMOVE | win::SWP_NOZORDER);
  view->scene->SetSceneBackground(0xFF708090);
  view->viewport->Clear(D3DRMCLEAR_ALL);
  view->viewport->Render(view->scene);
  ASSERT_EQ(view->device->Update(), D3DRM_OK);
  EXPECT_EQ(view->window->Pixel(19, 9), 0x708090u);
  view->window.reset();  // the window is gone: Update says so
  EXPECT_EQ(view->device->Update(), DDERR_INVALIDOBJECT);
}

// What one retained-mode object makes shows in the scene of another.
TEST_F(RenderTest, ObjectsOfAnotherRetainedModeObjectRender) {
  std::shared_ptr<Direct3DRM> other;
  Direct3DRMCreate(other);
  std::shared_ptr<Direct3DRMLight> light;
  other->CreateLightRGB(D3DRMLIGHT_AMBIENT, 1, 1, 1, light);
  std::shared_ptr<Direct3DRMFrame> holder;
  other->CreateFrame(view->scene, holder);
  holder->AddLight(light);
  holder->AddVisual(Quad(*other, 10, 2, 0xFF0000FF));
  other.reset();
  EXPECT_COLOR(view->Pixel(32, 32), 0x0000FFu);
}

// A mirrored frame swaps the sides of its faces for drawing and picking alike.
TEST_F(RenderTest, MirroredFrameShowsTheOtherSide) {
  AddLight(D3DRMLIGHT_AMBIENT, 1.0f, view->scene);
  auto mirror = Frame(view->scene);
  mirror->AddScale(D3DRMCOMBINE_REPLACE, -1, 1, 1);
  mirror->AddVisual(Quad(*view->d3drm, 10, 2, 0xFFFFFFFF));
  EXPECT_EQ(view->Pixel(32, 32), 0u);
  std::shared_ptr<Direct3DRMPickedArray> picks;
  view->viewport->Pick(32, 32, picks);
  EXPECT_EQ(picks->GetSize(), 0u);
}

}  // namespace
