/*
 * Tests the mesh builder and its faces: bounding boxes, translate and scale, refusal of non-finite
 * or out-of-range input, colour, texture and material per face, faces that outlive their mesh, and
 * merging frames and other builders into one builder. The fixture makes a fresh Direct3DRM for
 * each test. Box builds an axis-aligned box of eight vertices and six quads, and BoxOf reads the
 * bounding box and fails the test if there is none. ColorHelpers checks the colour packing
 * functions on their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "RmFixtures.h"

using namespace rm;

namespace {

class MeshBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { Direct3DRMCreate(d3drm); }
  std::shared_ptr<Direct3DRMMeshBuilder> Builder() {
    std::shared_ptr<Direct3DRMMeshBuilder> mb;
    d3drm->CreateMeshBuilder(mb);
    return mb;
  }
  // An axis-aligned box from lo to hi, six quads.
  std::shared_ptr<Direct3DRMMeshBuilder> Box(D3DVECTOR lo, D3DVECTOR hi) {
    auto mb = Builder();
    // Bits 0, 1 and 2 of i choose hi for x, y and z. For example, vertex 5 (binary 101) is (hi.x,
    // lo.y, hi.z).
    for (int i = 0; i < 8; ++i)
      mb->AddVertex(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    // Each row lists the vertex numbers of one side's four corners.
    const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      const D3DRMFACECORNER c[4] = {{f[0], -1}, {f[1], -1}, {f[2], -1}, {f[3], -1}};
      EXPECT_EQ(mb->AddFace(c), D3DRM_OK);
    }
    return mb;
  }
  static D3DRMBOX BoxOf(const Direct3DRMMeshBuilder& mb) {
    D3DRMBOX b{};
    EXPECT_EQ(mb.GetBox(b), D3DRM_OK);
    return b;
  }
  std::shared_ptr<Direct3DRM> d3drm;
};

void ExpectBox(const D3DRMBOX& b, D3DVECTOR lo, D3DVECTOR hi, float tol = 1e-4f) {
  EXPECT_NEAR(b.min.x, lo.x, tol);
  EXPECT_NEAR(b.min.y, lo.y, tol);
  EXPECT_NEAR(b.min.z, lo.z, tol);
  EXPECT_NEAR(b.max.x, hi.x, tol);
  EXPECT_NEAR(b.max.y, hi.y, tol);
  EXPECT_NEAR(b.max.z, hi.z, tol);
}

TEST_F(MeshBuilderTest, BoxTranslateAndScale) {
  auto mb = Box({1, 2, 3}, {4, 6, 8});
  ExpectBox(BoxOf(*mb), {1, 2, 3}, {4, 6, 8});
  ASSERT_EQ(mb->Translate(-1, -2, -3), D3DRM_OK);
  ASSERT_EQ(mb->Scale(2, 0.5f, -1), D3DRM_OK);
  // Translating turns the box into (0, 0, 0) to (3, 4, 5). Scaling by (2, 0.5, -1) maps x to 0..6
  // and y to 0..2, and the negative factor flips z to -5..0, swapping its ends.
  ExpectBox(BoxOf(*mb), {0, 0, -5}, {6, 2, 0});
  EXPECT_EQ(mb->GetFaceCount(), 6u);
  EXPECT_EQ(mb->GetVertexCount(), 8u);

  D3DRMBOX untouched{{9, 9, 9}, {9, 9, 9}};
  // An empty builder has no box. GetBox returns NOTFOUND and leaves the output untouched.
  EXPECT_EQ(Builder()->GetBox(untouched), D3DRMERR_NOTFOUND);
  EXPECT_EQ(untouched.min.x, 9);
}

TEST_F(MeshBuilderTest, NonFiniteInputIsRefusedWholesale) {
  auto mb = Box({0, 0, 0}, {1, 1, 1});
  // A refused vertex or normal returns -1 and not an index.
  EXPECT_EQ(mb->AddVertex(NAN, 0, 0), -1);
  EXPECT_EQ(mb->AddNormal(0, INFINITY, 0), -1);
  EXPECT_EQ(mb->SetVertex(0, 0, 0, NAN), D3DRMERR_BADVALUE);
  EXPECT_EQ(mb->Translate(INFINITY, 0, 0), D3DRMERR_BADVALUE);
  EXPECT_EQ(mb->Scale(1, NAN, 1), D3DRMERR_BADVALUE);
  // Finite factors whose products overflow are refused before any vertex moves.
  EXPECT_EQ(mb->Scale(3e38f, 3e38f, 3e38f), D3DRM_OK);
  EXPECT_EQ(mb->Scale(10, 10, 10), D3DRMERR_BADVALUE);
  ExpectBox(BoxOf(*mb), {0, 0, 0}, {3e38f, 3e38f, 3e38f}, 1e33f);
  EXPECT_EQ(mb->GetVertexCount(), 8u);
}

TEST_F(MeshBuilderTest, FacesRefuseIndicesOutsideTheMesh) {
  auto mb = Builder();
  mb->AddVertex(0, 0, 0);
  mb->AddVertex(0, 1, 0);
  mb->AddNormal(0, 0, -1);
  const D3DRMFACECORNER bad[] = {{0, -1}, {1, -1}, {2, -1}};
  // With two vertices and one normal, vertex index 2 and normal index 1 are both out of range. A
  // refused face adds nothing.
  EXPECT_EQ(mb->AddFace(bad), D3DRMERR_BADVALUE);
  const D3DRMFACECORNER badNormal[] = {{0, 1}};
  EXPECT_EQ(mb->AddFace(badNormal), D3DRMERR_BADVALUE);
  EXPECT_EQ(mb->GetFaceCount(), 0u);

  std::shared_ptr<Direct3DRMFace> face;
  ASSERT_EQ(mb->CreateFace(face), D3DRM_OK);
  EXPECT_EQ(face->AddVertexAndNormalIndexed(1, 0), D3DRM_OK);
  // A face built piece by piece checks the same bounds.
  EXPECT_EQ(face->AddVertexAndNormalIndexed(2, 0), D3DRMERR_BADVALUE);
  EXPECT_EQ(face->AddVertexAndNormalIndexed(0, 1), D3DRMERR_BADVALUE);
  // AddVertex on a face appends the vertex to the mesh, at index 2 here, and uses it as the face's
  // next corner.
  EXPECT_EQ(face->AddVertex(1, 0, 0), D3DRM_OK);  // a new vertex of the mesh
  EXPECT_EQ(mb->GetVertexCount(), 3u);
  EXPECT_EQ(face->GetVertexCount(), 2u);
  EXPECT_EQ(face->GetVertexIndex(1), 2);
  // Reading past the face's corners returns -1.
  EXPECT_EQ(face->GetVertexIndex(2), -1);
}

TEST_F(MeshBuilderTest, FaceReadsCornersTextureCoordinatesAndNormals) {
  auto mb = rmtest::Quad(*d3drm, 5, 1, 0xFF102030);
  std::shared_ptr<Direct3DRMFace> face;
  ASSERT_EQ(mb->GetFace(0, face), D3DRM_OK);
  EXPECT_EQ(face->GetColor(), 0xFF102030u);
  D3DVECTOR pos, normal;
  ASSERT_EQ(face->GetVertex(2, pos, normal), D3DRM_OK);
  EXPECT_EQ(pos, (D3DVECTOR{1, 1, 5}));
  // Clockwise as the camera at the origin sees it: the normal faces the camera.
  EXPECT_NEAR(normal.z, -1, 1e-6f);
  D3DVALUE u, v;
  ASSERT_EQ(face->GetTextureCoordinates(2, u, v), D3DRM_OK);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(v, 0);
  // Corner 4 is past the quad's four corners, and face 1 is past the only face.
  EXPECT_EQ(face->GetVertex(4, pos, normal), D3DRMERR_BADVALUE);
  EXPECT_EQ(mb->GetFace(1, face), D3DRMERR_BADVALUE);
}

TEST_F(MeshBuilderTest, WholeMeshColourTextureAndMaterialReachEveryFace) {
  auto mb = Box({0, 0, 0}, {1, 1, 1});
  std::shared_ptr<Direct3DRMMaterial> material;
  d3drm->CreateMaterial(10, material);
  auto texture = std::make_shared<Direct3DRMTexture>(std::make_shared<TextureImage>());
  mb->SetColor(D3DRMCreateColorRGBA(1, 0, 0, 0.5f));
  mb->SetTexture(texture);
  mb->SetMaterial(material);
  std::shared_ptr<Direct3DRMFaceArray> faces;
  mb->GetFaces(faces);
  ASSERT_EQ(faces->GetSize(), 6u);
  for (const auto& f : faces->Items()) {
    // Alpha 0.5 packs to 0x80 and red 1 to 0xFF.
    EXPECT_EQ(f->GetColor(), 0x80FF0000u);
    std::shared_ptr<Direct3DRMTexture> t;
    std::shared_ptr<Direct3DRMMaterial> m;
    f->GetTexture(t);
    f->GetMaterial(m);
    EXPECT_EQ(t, texture);
    EXPECT_EQ(m, material);
  }
  // Faces fetched earlier see the change, so they read the mesh's current state and are not copies
  // of it.
  mb->SetTexture(nullptr);
  std::shared_ptr<Direct3DRMTexture> t;
  EXPECT_EQ(faces->Items()[3]->GetTexture(t), D3DRM_OK);
  EXPECT_EQ(t, nullptr);
}

TEST_F(MeshBuilderTest, FaceOfAReleasedMeshFailsCleanly) {
  auto mb = rmtest::Quad(*d3drm, 1, 1, 0xFFFFFFFF);
  std::shared_ptr<Direct3DRMFace> face;
  mb->GetFace(0, face);
  mb->Empty();
  // After Empty the face no longer exists in its mesh, so changing it fails with BADOBJECT.
  EXPECT_EQ(face->SetColor(0xFF000000), D3DRMERR_BADOBJECT);
  mb.reset();
  // Once the builder is released, the face's getters return zero.
  EXPECT_EQ(face->GetVertexCount(), 0u);
  EXPECT_EQ(face->GetColor(), 0u);
}

// AddFrame bakes the transforms of the frame's descendants into the copy,
// but not the frame's own: the result is in the frame's coordinates.
TEST_F(MeshBuilderTest, AddFrameBakesChildTransformsOnly) {
  std::shared_ptr<Direct3DRMFrame> holder, turner, other;
  d3drm->CreateFrame(nullptr, holder);
  d3drm->CreateFrame(holder, turner);
  d3drm->CreateFrame(turner, other);
  holder->SetPosition(nullptr, 100, 100, 100);
  // The quarter turn takes box x 0..4 to z 0..-4 and box z 0..2 to x 0..2. The holder's offset of
  // 100 is not baked into the copy.
  turner->AddRotation(D3DRMCOMBINE_REPLACE, 0, 1, 0, 3.1415927f / 2);  // x goes to -z
  other->SetPosition(turner, 0, 10, 0);
  auto box = Box({0, 0, 0}, {4, 1, 2});
  turner->AddVisual(box);
  other->AddVisual(box);  // the same mesh twice, in two places

  auto merged = Builder();
  ASSERT_EQ(merged->AddFrame(holder), D3DRM_OK);
  EXPECT_EQ(merged->GetFaceCount(), 12u);
  EXPECT_EQ(merged->GetVertexCount(), 16u);
  // Two copies give 16 vertices and 12 faces. The second copy is lifted by 10 in the turner's
  // axes, so y spans 0..11.
  ExpectBox(BoxOf(*merged), {0, 0, -4}, {2, 11, 0});
  ExpectBox(BoxOf(*box), {0, 0, 0}, {4, 1, 2});  // the visual itself is untouched

  // Adding a frame that shows the builder itself copies it once.
  std::shared_ptr<Direct3DRMFrame> self;
  d3drm->CreateFrame(nullptr, self);
  self->AddVisual(merged);
  // The builder appears in the frame it is given, yet its 12 faces are copied only once, giving
  // 24.
  ASSERT_EQ(merged->AddFrame(self), D3DRM_OK);
  EXPECT_EQ(merged->GetFaceCount(), 24u);
}

TEST_F(MeshBuilderTest, AddMeshBuilderAppendsWithIndicesShifted) {
  auto a = Box({0, 0, 0}, {1, 1, 1});
  auto b = Box({5, 5, 5}, {6, 6, 6});
  b->SetColor(0xFF00FF00);
  ASSERT_EQ(a->AddMeshBuilder(b), D3DRM_OK);
  EXPECT_EQ(a->GetFaceCount(), 12u);
  std::shared_ptr<Direct3DRMFace> face;
  a->GetFace(7, face);
  // b's faces follow a's six, so face 7 is b's second face, with b's colour and its vertex indices
  // shifted onto b's vertices.
  EXPECT_EQ(face->GetColor(), 0xFF00FF00u);
  D3DVECTOR pos, normal;
  face->GetVertex(0, pos, normal);
  EXPECT_GE(pos.x, 5);
  // Appending the builder to itself doubles it, from 12 faces to 24.
  ASSERT_EQ(a->AddMeshBuilder(a), D3DRM_OK);
  EXPECT_EQ(a->GetFaceCount(), 24u);
}

TEST_F(MeshBuilderTest, ScaleKeepsNormalsUnitAndPerpendicular) {
  auto mb = Builder();
  mb->AddVertex(0, 0, 0);
  const int n = mb->AddNormal(1, 1, 0);
  // The expected normal matches scaling by the reciprocal factors, (1, 1, 0) to (0.5, 1, 0), and
  // then normalising to (1, 2, 0) / sqrt 5.
  ASSERT_EQ(mb->Scale(2, 1, 1), D3DRM_OK);
  D3DVECTOR normal;
  mb->GetNormal(uint32_t(n), normal);
  // A surface x + y = c becomes x/2 + y = c: normal along (1, 2, 0).
  EXPECT_NEAR(normal.x, 1 / std::sqrt(5.0f), 1e-5f);
  EXPECT_NEAR(normal.y, 2 / std::sqrt(5.0f), 1e-5f);
}

TEST(ColorHelpers, ClampScaleAndSplit) {
  EXPECT_EQ(D3DRMCreateColorRGB(1, 0, 0), 0xFFFF0000u);
  // 2 clamps to 0xFF, and -1 and NaN both become 0. Alpha 0.5 becomes 0x80.
  EXPECT_EQ(D3DRMCreateColorRGBA(2, -1, NAN, 0.5f), 0x80FF0000u);
  const D3DCOLOR c = 0x40FF8000u;
  EXPECT_FLOAT_EQ(D3DRMColorGetAlpha(c), 64.0f / 255);
  EXPECT_FLOAT_EQ(D3DRMColorGetRed(c), 1);
  EXPECT_FLOAT_EQ(D3DRMColorGetGreen(c), 128.0f / 255);
  EXPECT_FLOAT_EQ(D3DRMColorGetBlue(c), 0);
  // For these values, splitting and packing again gives back the same colour, including alpha
  // 0x7F.
  for (D3DCOLOR v : {0x00000000u, 0xFF123456u, 0x7Fabcdefu})
    EXPECT_EQ(D3DRMCreateColorRGBA(D3DRMColorGetRed(v), D3DRMColorGetGreen(v), D3DRMColorGetBlue(v),
                                   D3DRMColorGetAlpha(v)),
              v);
}

}  // namespace
