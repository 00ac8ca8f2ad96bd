#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/XFileReader.h"
#include "platform/rm/XLexer.h"
#include "platform/rm/XParser.h"
#include "RmFixtures.h"
#include "XWriter.h"

using namespace rm;
using namespace rmtest;

namespace {

const XEncoding kAllEncodings[] = {XEncoding::Text, XEncoding::Binary, XEncoding::TextCompressed,
                                   XEncoding::BinaryCompressed};

std::string EncodingName(XEncoding e) {
  switch (e) {
    case XEncoding::Text: return "text";
    case XEncoding::Binary: return "binary";
    case XEncoding::TextCompressed: return "text, compressed";
    default: return "binary, compressed";
  }
}

// Two quads of a wall: one red and untextured, one textured with "wood.bmp",
// with normals, texture coordinates and a named material referenced from the list.
std::vector<XNode> WallFile() {
  XNode mesh = Mesh("Wall", {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 2, 1, 0, 2, 0, 0}, {{0, 1, 2, 3}, {3, 2, 4, 5}});
  mesh.items.push_back(MeshNormals({0, 0, -1}, {{0, 0, 0, 0}, {0, 0, 0, 0}}));
  mesh.items.push_back(TextureCoords({0, 1, 0, 0, 1, 0, 1, 1, 2, 0, 2, 1}));
  mesh.items.push_back(MaterialList(2, {0, 1}, {XRef{"Red"}, Material("Wood", 1, 1, 1, 0.5f, "wood.bmp")}));
  return {Material("Red", 1, 0, 0, 1), mesh};
}

class XFileTest : public ::testing::TestWithParam<XEncoding> {
 protected:
  void SetUp() override {
    Direct3DRMCreate(d3drm);
    d3drm->SetSearchPath(dir.Path().string());
    dir.Write("WOOD.BMP", SolidBmp24(4, 4, 0x8B4513));
  }
  std::shared_ptr<Direct3DRMMeshBuilder> Load(const std::vector<XNode>& file, HRESULT* hr = nullptr) {
    std::shared_ptr<Direct3DRMMeshBuilder> mb;
    d3drm->CreateMeshBuilder(mb);
    const auto path = dir.Write("model.x", WriteX(file, GetParam()));
    const HRESULT result = mb->Load(path.string());
    if (hr)
      *hr = result;
    else
      EXPECT_EQ(result, D3DRM_OK);
    return mb;
  }
  std::shared_ptr<Direct3DRM> d3drm;
  TempDir dir;
};

TEST_P(XFileTest, MeshRoundTrip) {
  auto mb = Load(WallFile());
  EXPECT_EQ(mb->GetName(), "Wall");
  ASSERT_EQ(mb->GetVertexCount(), 6u);
  ASSERT_EQ(mb->GetFaceCount(), 2u);
  std::shared_ptr<Direct3DRMFace> red, wood;
  mb->GetFace(0, red);
  mb->GetFace(1, wood);
  EXPECT_EQ(red->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(wood->GetColor() >> 24, 0x80u);  // alpha 0.5: a transparent face
  std::shared_ptr<Direct3DRMTexture> texture;
  red->GetTexture(texture);
  EXPECT_EQ(texture, nullptr);
  wood->GetTexture(texture);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetName(), "wood.bmp");  // as the file names it, found without regard to case
  EXPECT_EQ(texture->Width(), 4);
  std::shared_ptr<Direct3DRMMaterial> material;
  wood->GetMaterial(material);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetPower(), 5);

  D3DVECTOR pos, normal;
  wood->GetVertex(2, pos, normal);
  EXPECT_EQ(pos, (D3DVECTOR{2, 1, 0}));
  EXPECT_EQ(normal, (D3DVECTOR{0, 0, -1}));
  D3DVALUE u, v;
  wood->GetTextureCoordinates(2, u, v);
  EXPECT_EQ(u, 2);
  EXPECT_EQ(v, 0);
}

// Frames nest and their matrices are applied to the meshes inside them.
TEST_P(XFileTest, FramesAreBakedIntoOneMesh) {
  const std::vector<float> moveX10 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  const std::vector<float> scale2 = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  XNode tri = Mesh("Tri", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {{0, 1, 2}});
  auto file = std::vector<XNode>{Frame("Outer", moveX10, {Frame("Inner", scale2, {tri}), tri})};
  auto mb = Load(file);
  EXPECT_EQ(mb->GetName(), "Tri");
  ASSERT_EQ(mb->GetFaceCount(), 2u);
  D3DRMBOX box;
  ASSERT_EQ(mb->GetBox(box), D3DRM_OK);
  EXPECT_EQ(box.min.x, 10);
  EXPECT_EQ(box.max.x, 12);  // inner: scaled by 2, then moved by 10
  EXPECT_EQ(box.max.y, 2);

  tri.name.clear();
  EXPECT_EQ(Load({Frame("Outer", moveX10, {tri})})->GetName(), "Outer");  // an unnamed mesh takes its frame's name
}

// A mesh large enough for several compressed blocks, whose history runs across them.
TEST_P(XFileTest, LargeMeshSurvivesEveryEncoding) {
  std::vector<float> xyz;
  std::vector<std::vector<uint32_t>> faces;
  for (uint32_t i = 0; i < 3000; ++i) {
    xyz.insert(xyz.end(), {float(i) * 0.25f, float(i % 7), -float(i) / 3});
    if (i >= 2) faces.push_back({i - 2, i - 1, i});
  }
  auto mb = Load({Mesh("Strip", xyz, faces)});
  ASSERT_EQ(mb->GetVertexCount(), 3000u);
  EXPECT_EQ(mb->GetFaceCount(), 2998u);
  D3DVECTOR v;
  mb->GetVertex(2999, v);
  EXPECT_EQ(v.x, 2999 * 0.25f);
  EXPECT_FLOAT_EQ(v.z, -2999.0f / 3);
}

// Texture names resolve only as plain names inside the search folder.
TEST_P(XFileTest, TextureNamesStayInsideTheSearchFolder) {
  TempDir outside;
  outside.Write("secret.bmp", SolidBmp24(2, 2, 0xFFFFFF));
  const std::string escape = "../" + outside.Path().filename().string() + "/secret.bmp";
  for (const std::string& name : {escape, outside.Path().string() + "/secret.bmp", std::string("sub\\wood.bmp"),
                                  std::string("missing.bmp")}) {
    XNode mesh = Mesh("M", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {{0, 1, 2}});
    mesh.items.push_back(MaterialList(1, {0}, {Material("T", 1, 1, 1, 1, name)}));
    auto mb = Load({mesh});
    std::shared_ptr<Direct3DRMFace> face;
    ASSERT_EQ(mb->GetFace(0, face), D3DRM_OK);
    std::shared_ptr<Direct3DRMTexture> texture;
    face->GetTexture(texture);
    EXPECT_EQ(texture, nullptr) << name;
  }
}

// Counts larger than the data, indices outside the mesh, non-finite
// positions and cut files load as a failure and leave the builder as it was.
TEST_P(XFileTest, BadContentFailsAndKeepsTheBuilder) {
  const std::vector<std::vector<XNode>> bad = {
      {XNode{"Mesh", "M", {XInts{{1000}}, XFloats{{0, 0, 0}}, XInts{{0}}}}},
      {Mesh("M", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {{0, 1, 7}})},
      {Mesh("M", {0, 0, 0, 0, 1, 0, 1, 0, NAN}, {{0, 1, 2}})},
      {XNode{"Mesh", "M", {XInts{{1}}, XFloats{{0, 0, 0}}, XInts{{1, 4000000000u}}}}},
      {Frame("F", {1, 0, 0}, {})},
      // Faces of no corners cost a number each: a small packed file of them
      // would inflate into millions of faces.
      {Mesh("M", {0, 0, 0, 0, 1, 0, 1, 0, 0}, std::vector<std::vector<uint32_t>>(50000))},
      {Mesh("M", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {{0, 1, 2}, {0, 1}})},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    std::shared_ptr<Direct3DRMMeshBuilder> mb;
    d3drm->CreateMeshBuilder(mb);
    mb->AddVertex(1, 2, 3);
    const auto path = dir.Write("bad.x", WriteX(bad[i], GetParam()));
    EXPECT_EQ(mb->Load(path.string()), D3DRMERR_BADFILE) << "case " << i;
    EXPECT_EQ(mb->GetVertexCount(), 1u);
  }
  const auto good = WriteX(WallFile(), GetParam());
  for (size_t cut : {size_t(10), size_t(20), good.size() / 2, good.size() - 2}) {
    std::shared_ptr<Direct3DRMMeshBuilder> mb;
    d3drm->CreateMeshBuilder(mb);
    const auto path = dir.Write("cut.x", std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
    EXPECT_EQ(mb->Load(path.string()), D3DRMERR_BADFILE) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, XFileTest, ::testing::ValuesIn(kAllEncodings),
                         [](const auto& info) {
                           std::string n = EncodingName(info.param);
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(XFileHeader, UnknownFormatsAndMissingFilesFail) {
  std::shared_ptr<Direct3DRM> d3drm;
  Direct3DRMCreate(d3drm);
  std::shared_ptr<Direct3DRMMeshBuilder> mb;
  d3drm->CreateMeshBuilder(mb);
  EXPECT_EQ(mb->Load("/nonexistent/model.x"), D3DRMERR_FILENOTFOUND);
  for (const std::string header : {"xof 0303abcd0032", "xof 0303txt 0016", "xyz 0303txt 0032", "xof"}) {
    const std::string text = header + " Mesh { 0;; 0;; }";
    EXPECT_EQ(mb->LoadFromMemory({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), D3DRMERR_BADFILE)
        << header;
  }
}

}  // namespace

namespace {

// Numbers of text files read the same as from_chars reads them, on the short
// path for plain decimals and on the general one.
TEST(XTextNumbers, ReadAsFromCharsReadsThem) {
  std::vector<std::string> texts = {"0",       "-0",          "5.",     ".5",      "-.25",     "0.1",
                                    "1.5e3",   "-2E-2",       "007.50", "123456789012345",
                                    "1234567890123456789", "0.0000000000000000000001234", "9007199254740993",
                                    "0.30000000000000004"};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-1e4, 1e4);
  for (int i = 0; i < 2000; ++i) {
    char buf[64];
    const char* formats[] = {"%.4f", "%.6f", "%.9g", "%.15g", "%.17g"};
    std::snprintf(buf, sizeof buf, formats[i % 5], d(rng));
    texts.push_back(buf);
  }
  std::string body;
  for (const auto& t : texts) body += t + ";\n";
  XTextLexer lexer({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  std::vector<double> all;
  const XToken end = lexer.NextAfterNumbers(all);
  EXPECT_EQ(end.kind, XToken::End);
  ASSERT_EQ(all.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    double want = 0;
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), want);
    EXPECT_EQ(std::bit_cast<uint64_t>(all[i]), std::bit_cast<uint64_t>(want)) << texts[i];
  }
  // One token at a time gives the same, and a number that goes on is an error.
  XTextLexer single({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  for (size_t i = 0; i < 40; ++i) {
    const XToken t = single.Next();
    ASSERT_EQ(t.kind, XToken::Number) << texts[i];
    EXPECT_EQ(std::bit_cast<uint64_t>(t.number), std::bit_cast<uint64_t>(all[i])) << texts[i];
    EXPECT_EQ(single.Next().kind, XToken::Separator);
  }
  for (const std::string bad : {"1.2.3", "-", "5e"}) {
    XTextLexer l({reinterpret_cast<const uint8_t*>(bad.data()), bad.size()});
    EXPECT_NE(l.Next().kind, XToken::Number) << bad;
  }
}

// A lexer of the body of a file WriteX made (text or binary, 32-bit floats).
std::unique_ptr<XLexer> BodyLexer(const std::vector<uint8_t>& file, XEncoding e) {
  const std::span<const uint8_t> body(file.data() + 16, file.size() - 16);
  if (e == XEncoding::Text) return std::make_unique<XTextLexer>(body);
  return std::make_unique<XBinaryLexer>(body, false);
}

// The lexer stops at the caller's limit and gives the number that follows
// on the next call.
TEST(XLexerLimit, ARunOfNumbersStopsAtTheLimit) {
  const std::vector<XNode> file = {XNode{"Junk", "", {XInts{{1, 2, 3}}}}};
  for (XEncoding e : {XEncoding::Text, XEncoding::Binary}) {
    const auto bytes = WriteX(file, e);
    const auto lexer = BodyLexer(bytes, e);
    for (XToken t = lexer->Next(); t.text != "Junk"; t = lexer->Next()) ASSERT_NE(t.kind, XToken::End);
    EXPECT_EQ(lexer->Next().kind, XToken::OBrace);
    std::vector<double> numbers;
    EXPECT_EQ(lexer->NextAfterNumbers(numbers, 2).kind, XToken::Full);
    EXPECT_EQ(lexer->NextAfterNumbers(numbers, 2).kind, XToken::Full);
    EXPECT_EQ(numbers, (std::vector<double>{1, 2}));
    EXPECT_EQ(lexer->NextAfterNumbers(numbers).kind, XToken::CBrace);
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3}));
  }
}

// A lexer that counts the numbers it hands to the parser.
class CountingLexer final : public XLexer {
 public:
  explicit CountingLexer(XLexer& in) : in_(in) {}
  XToken Next() override {
    XToken t = in_.Next();
    if (t.kind == XToken::Number) ++taken;
    return t;
  }
  XToken NextAfterNumbers(std::vector<double>& numbers, size_t limit) override {
    const size_t before = numbers.size();
    XToken t = in_.NextAfterNumbers(numbers, limit);
    taken += numbers.size() - before;
    return t;
  }
  size_t taken = 0;

 private:
  XLexer& in_;
};

// A count is checked against its cap before the numbers it announces are
// read: a small file that announces millions of faces, or faces without
// corners, costs a handful of numbers. Numbers of objects no reader takes
// are read and dropped.
TEST(XParserCounts, CountsAreCheckedBeforeTheirNumbersAreRead) {
  const std::vector<float> triangle = {0, 0, 0, 0, 1, 0, 1, 0, 0};
  std::vector<uint32_t> manyFaces = {3, 0, 0, 0, 0, 1, 0, 1, 0, 0, kMaxXFaces + 1};
  for (uint32_t i = 0; i < 100000; ++i) manyFaces.insert(manyFaces.end(), {3, 0, 1, 2});
  const std::vector<uint32_t> junk(200000, 7);
  struct Case {
    const char* what;
    std::vector<XNode> file;
    bool parses;
    size_t mostTaken;
  };
  const Case cases[] = {
      {"vertices over the cap", {XNode{"Mesh", "M", {XInts{{kMaxXVertices + 1}}, XInts{junk}}}}, false, 1},
      {"faces over the cap", {XNode{"Mesh", "M", {XInts{manyFaces}}}}, false, 11},
      {"faces without corners",
       {Mesh("M", triangle, std::vector<std::vector<uint32_t>>(100000))}, false, 12},
      {"normals' faces without corners",
       {XNode{"Mesh", "M", {XInts{{0, 0}}, MeshNormals(triangle, std::vector<std::vector<uint32_t>>(100000))}}},
       false, 14},
      {"texture coordinates over the cap",
       {XNode{"Mesh", "M", {XInts{{0, 0}}, XNode{"MeshTextureCoords", "", {XInts{{kMaxXVertices + 1}}, XInts{junk}}}}}},
       false, 3},
      {"an object no reader takes", {XNode{"Junk", "", {XInts{junk}}}, Mesh("M", triangle, {{0, 1, 2}})}, true,
       200000 + 15},
  };
  for (const auto& c : cases) {
    for (XEncoding e : {XEncoding::Text, XEncoding::Binary}) {
      SCOPED_TRACE(std::string(c.what) + (e == XEncoding::Text ? ", text" : ", binary"));
      const auto bytes = WriteX(c.file, e);
      const auto inner = BodyLexer(bytes, e);
      CountingLexer lexer(*inner);
      std::vector<XObject> top;
      EXPECT_EQ(XParser(lexer).Parse(top), c.parses);
      EXPECT_LE(lexer.taken, c.mostTaken);
      if (c.parses) {
        ASSERT_EQ(top.size(), 2u);
        EXPECT_TRUE(top[0].numbers.empty());
        EXPECT_EQ(top[1].numbers.size(), 1 + 9 + 1 + 4u);
      }
    }
  }
}

// A caller's lookup gives the textures a file names: asked for plain names
// only, once per name whatever its case, the texture named as the file writes it.
TEST(XFileTextureLookup, TexturesComeFromTheCallersPictures) {
  XNode mesh = Mesh("M", {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}, {{0, 1, 2}, {1, 3, 2}, {0, 2, 3}});
  mesh.items.push_back(MaterialList(3, {0, 1, 2},
                                    {Material("A", 1, 1, 1, 1, "Wood.bmp"), Material("B", 1, 1, 1, 1, "WOOD.BMP"),
                                     Material("C", 1, 1, 1, 1, "sub\\wood.bmp")}));
  const auto file = WriteX({mesh}, XEncoding::Text);
  auto image = std::make_shared<TextureImage>();
  image->width = image->height = 1;
  image->pixels = {0xFF123456u};
  std::vector<std::string> asked;
  std::shared_ptr<Direct3DRM> d3drm;
  Direct3DRMCreate(d3drm);
  std::shared_ptr<Direct3DRMMeshBuilder> mb;
  d3drm->CreateMeshBuilder(mb);
  ASSERT_EQ(mb->LoadFromMemory(file,
                               [&](std::string_view name) -> std::shared_ptr<const TextureImage> {
                                 asked.emplace_back(name);
                                 return image;
                               }),
            D3DRM_OK);
  EXPECT_EQ(asked, std::vector<std::string>{"Wood.bmp"});
  std::shared_ptr<Direct3DRMTexture> textures[3];
  for (uint32_t f = 0; f < 3; ++f) {
    std::shared_ptr<Direct3DRMFace> face;
    ASSERT_EQ(mb->GetFace(f, face), D3DRM_OK);
    face->GetTexture(textures[f]);
  }
  ASSERT_TRUE(textures[0]);
  EXPECT_EQ(textures[0], textures[1]);
  EXPECT_EQ(textures[0]->GetName(), "Wood.bmp");
  EXPECT_EQ(textures[0]->Image().pixels, image->pixels);
  EXPECT_EQ(textures[2], nullptr);
}

}  // namespace
