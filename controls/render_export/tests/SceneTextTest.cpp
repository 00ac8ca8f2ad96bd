// The scene text for the ray tracer: numbers in fixed notation, triangle
// groups, and a small scene checked by hand and read back by the ray
// tracer's own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "controls/render_export/FixedNumbers.h"
#include "controls/render_export/MeshOrganizer.h"
#include "controls/render_export/RenderSceneText.h"
#include "platform/base/Growth.h"
#include "raytracer/SceneReader.h"

namespace kevor {
namespace {

namespace fs = std::filesystem;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Formats each value with three decimals and with one. The cases cover rounding to zero with a
// sign, rounding at the half, the large-value path and values that are not finite.
TEST(FixedNumbers, FixedNotationWithPointAndNoExponent) {
  struct Case {
    float value;
    const char *f3, *f1;
  } cases[] = {
      {1.74f, "1.740", "1.7"},
      {-12.5f, "-12.500", "-12.5"},
      {3, "3.000", "3.0"},
      {0, "0.000", "0.0"},
      {-0.0004f, "0.000", "0.0"},  // no "-0.000": equal corners stay equal texts
      {-0.04f, "-0.040", "0.0"},
      {0.0015f, "0.002", "0.0"},
      {123456.789f, "123456.789", "123456.8"},
      {1e20f, "100000002004087734272.000", "100000002004087734272.0"},
      {kNaN, "", ""},
      {kInf, "", ""},
      {-kInf, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatFixed3(c.value), c.f3);
    EXPECT_EQ(FormatFixed1(c.value), c.f1);
  }
}

// Checks the axis cases of VectorAngle and two diagonals: atan2(-b, a) puts (1, -1) at pi / 4 and
// (1, 1) at 7 pi / 4.
TEST(FixedNumbers, AnglesAndTurns) {
  constexpr float pi = 3.1415927f;
  const struct {
    float a, b, angle;
  } cases[] = {{1, 0, 0}, {-1, 0, pi}, {0, -1, pi / 2}, {0, 1, 3 * pi / 2}, {0, 0, 0}, {1, -1, pi / 4}, {1, 1, 7 * pi / 4}};
  for (const auto& c : cases) EXPECT_NEAR(VectorAngle(c.a, c.b), c.angle, 1e-6) << c.a << "," << c.b;
  float x = 1, y = 0;
  // A quarter turn: x cos + y sin gives 0, and -x sin + y cos gives -1.
  RotatePoint(x, y, pi / 2);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, -1, 1e-6);
  // An unturned placed object gets an angle near 2 pi: its corners stay put.
  x = 3;
  y = -2;
  // VectorAngle(0, 1) is 3 pi / 2, and adding about pi / 2 gives about 2 pi.
  RotatePoint(x, y, static_cast<double>(VectorAngle(0, 1)) + 1.57079635);
  EXPECT_NEAR(x, 3, 1e-5);
  EXPECT_NEAR(y, -2, 1e-5);
}

// Drives Add to each of its results and reads the list back, including indices out of range.
TEST(MeshOrganizer, StoresCornerTextsAndDropsCollapsedOrBrokenTriangles) {
  MeshOrganizer o;
  const rm::D3DVECTOR n{0, 1, 0};
  EXPECT_EQ(o.Add(n, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, "uv"), MeshOrganizer::Added::Stored);
  // 0.0001 rounds to 0.000, so the first two corner texts match.
  EXPECT_EQ(o.Add(n, {0, 0, 0}, {0.0001f, 0, 0}, {1, 1, 1}, ""), MeshOrganizer::Added::Degenerate);
  // The first and third corners are equal.
  EXPECT_EQ(o.Add(n, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}, ""), MeshOrganizer::Added::Degenerate);
  EXPECT_EQ(o.Add(n, {0, 0, 0}, {kNaN, 0, 0}, {1, 1, 1}, ""), MeshOrganizer::Added::NotFinite);
  EXPECT_EQ(o.Add(n, {0, 0, 0}, {1, 0, 0}, {0, -kInf, 1}, ""), MeshOrganizer::Added::NotFinite);
  const MeshList& list = o.Mesh();
  // Only the first Add stored a triangle; the rejected ones left no text behind.
  ASSERT_EQ(list.Count(), 1);
  // The third corner's z is written second.
  EXPECT_EQ(list.Item(1), "0.000 0.000 0.000  1.000 0.000 0.000  0.000 1.000 0.000");
  EXPECT_EQ(list.Coords(1), "uv");
  for (int32_t i : {0, 2, -1}) {
    EXPECT_EQ(list.Item(i), "");
    EXPECT_EQ(list.Coords(i), "");
  }
  // Index 2 is past Count and index 0 is the uncounted entry, so both writes are ignored.
  o.Mesh().SetItem(2, "x");
  o.Mesh().SetCoords(0, "x");
  EXPECT_EQ(o.Mesh().Count(), 1);
  EXPECT_EQ(o.Mesh().Coords(0), "");
  // Clear gives the organizer a new, empty list.
  o.Clear();
  EXPECT_EQ(o.Mesh().Count(), 0);
  EXPECT_EQ(o.Mesh().Item(1), "");
}

// The colour comes in as an unsigned ARGB word and is stored as int32, so a word with the top bit
// set, such as 0xFF808080, becomes negative.
MeshOrganizer Organizer(const char* name, const char* texture, uint32_t colour) {
  MeshOrganizer o;
  o.SetFrameName(name);
  o.SetTexture(texture);
  o.SetColor(static_cast<int32_t>(colour));
  return o;
}

// A 2 x 2 24-bit BMP of one grey.
void WriteBmp(const fs::path& file) {
  // There are 54 header bytes and 16 pixel bytes, all preset to 0x80 so the pixels are grey. put
  // writes a value little-endian over n bytes.
  std::vector<uint8_t> b(54 + 16, 0x80);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 'B' | ('M' << 8), 2);
  put(2, 70, 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(30, 0, 4);
  put(34, 16, 4);
  for (size_t at = 38; at < 54; at += 4) put(at, 0, 4);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class SceneText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that overlap in separate folders.
    dir = fs::temp_directory_path() / ("kv-scene-text-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteBmp(dir / "wood.bmp");
    // Both pictures exist so the ray tracer's reader can load every Image block.
    WriteBmp(dir / "DUMMY_WHITE.BMP");
    in.width = 64;
    in.height = 48;
    // 0xB3 / 255 is 0.702, which is the ambient level m in the expected text.
    in.ambient = 0xFFB3B3B3u;  // grey 0.7
    in.sun = 0xFFE6E6E6u;      // grey 0.9
    in.light = {10, 20, 30};
    in.camera = {1, 2, 3};
    in.target = {1, 2, 503};
    in.lensField = 0.7f;
    in.lensFront = 0.6f;
    in.pictureFolder = dir.string() + "/";

    const rm::D3DVECTOR n{0, 1, 0};
    // Wall and Wall2 share a texture and a colour, so they form one group. Glass has alpha 0x80
    // and is therefore transparent, and the bounding-box organizer takes the box branch of the
    // material.
    organizers.push_back(Organizer("Wall", "wood.bmp", 0xFF808080u));
    organizers.back().Add(n, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, "0.000 0.000  1.000 0.000  0.000 1.000");
    organizers.back().Add(n, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, "1.000 0.000  1.000 1.000  0.000 1.000");
    organizers.push_back(Organizer("Glass", kWhitePictureName, 0x80FFFFFFu));
    organizers.back().Add(n, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, "");
    organizers.push_back(Organizer(kBoundingBoxName, "wood.bmp", 0xFF336699u));
    organizers.back().Add(n, {0, 0, 5}, {2, 0, 5}, {0, 2, 5}, "0.000 0.000  1.000 0.000  0.000 1.000");
    organizers.push_back(Organizer("Wall2", "wood.bmp", 0xFF808080u));  // no triangles left
    organizers.push_back(Organizer("Chair", kWhitePictureName, 0xFF804020u));
    organizers.back().Add(n, {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, "");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  RenderSceneInputs in;
  std::vector<MeshOrganizer> organizers;
};

TEST_F(SceneText, SmallSceneMatchesTheHandCheckedText) {
  // 0xFF808080 as int32 is -8355712; a positive colour gets no sign.
  EXPECT_EQ(GroupKey(organizers[0]), "wood.bmp|-0000000008355712");
  EXPECT_EQ(GroupKey(Organizer("", "a", 0x00000001u)), "a|0000000000000001");

  std::string text = GlobalsBlock(in.width, in.height);
  // There is no flush callback, so the whole scene stays in text.
  const RenderSceneOmissions omitted = AppendSceneBody(text, organizers, in);
  EXPECT_EQ(omitted.lights, 0);
  EXPECT_FALSE(omitted.camera);
  const std::string d = dir.string() + "/";
  // The expected order is ascending key text. "DUMMY_WHITE.BMP" sorts before "wood.bmp", and
  // within one texture the smaller padded magnitude comes first. So Chair (-8372192) precedes
  // Glass (-2130706433), and Wall (-8355712) precedes the box (-13408615).
  const std::string expected =
      "Globals:\r\n picwidth 64\r\n picheight 48\r\n:end\r\n"
      // Chair: untextured, opaque.
      "deftexture:\r\n default\r\n color 0.5 0.3 0.1\r\n Ambient 0.702\r\n:end\r\n"
      "Triangle:\r\n corners 3.000 0.000 0.000  4.000 0.000 0.000  3.000 0.000 1.000\r\n:end\r\n"
      "DefTexture: default :end\r\n"
      // Glass: untextured, transparent: the white picture, no shadow.
      "deftexture:\r\n default\r\n Image:\r\n  bmp " + d + "DUMMY_WHITE.BMP\r\n :end\r\n"
      " color 1.0 1.0 1.0\r\n diffuse 0.1\r\n Ambient 0.140\r\n filter 1.0 1.0 1.0\r\n ior 1\r\n:end\r\n"
      "Triangle:\r\n corners 0.000 0.000 1.000  1.000 0.000 1.000  0.000 1.000 1.000\r\n noshadow\r\n:end\r\n"
      "DefTexture: default :end\r\n"
      // Wall and Wall2: one group; Wall2 writes nothing.
      "DefTexture:\r\n default\r\n Image:\r\n  bmp " + d + "wood.bmp\r\n :end\r\n"
      " color 0.5 0.5 0.5\r\n Ambient 0.702\r\n:end\r\n"
      "Trianglelist:\r\n"
      " corners 0.000 0.000 0.000  1.000 0.000 0.000  0.000 1.000 0.000 texcoord 0.000 0.000  1.000 0.000  0.000 1.000\r\n"
      " corners 1.000 0.000 0.000  1.000 1.000 0.000  0.000 1.000 0.000 texcoord 1.000 0.000  1.000 1.000  0.000 1.000\r\n"
      ":end\r\n"
      "DefTexture: default :end\r\n"
      // The landscape box: brighter, unlit, no shadow.
      "DefTexture:\r\n default\r\n Image:\r\n  bmp " + d + "wood.bmp\r\n :end\r\n"
      " color 0.4 0.6 0.8\r\n lightdisabled\r\n Ambient 1.0\r\n:end\r\n"
      "Triangle:\r\n corners 0.000 5.000 0.000  2.000 5.000 0.000  0.000 5.000 2.000"
      " texcoord 0.000 0.000  1.000 0.000  0.000 1.000\r\n noshadow\r\n:end\r\n"
      "DefTexture: default :end\r\n"
      // The sun at 0.9 x 0.8 x 0.9 and 0.9 x 0.8 x 0.8.
      "Light:\r\n  location 10.000 30.000 20.000\r\n  color 0.649 0.649 0.649\r\n:end\r\n"
      "Light:\r\n  location 10.000 30.000 20.000\r\n  global 0.577 0.577 0.577\r\n:end\r\n"
      // Aspect 4 x 48 / 64; lens step 7: 0.6 x 2.9.
      "Camera:\r\n  location 1.000 3.000 2.000\r\n  viewpoint 1.000 503.000 2.000\r\n  aspect 4 3.0 1.740\r\n:end\r\n";
  EXPECT_EQ(text, expected);

  // The ray tracer reads it: four triangle objects, two lights, the camera
  // and the picture size.
  const fs::path file = dir / "OUT.RL";
  std::ofstream(file, std::ios::binary) << text;
  kvrender::RenderScene scene;
  // The test expects 1 from ReadScene. The four objects are the four non-empty triangle blocks,
  // and the three images are the three Image blocks.
  ASSERT_EQ(kvrender::ReadScene(scene, file.string()), 1);
  EXPECT_EQ(scene.objects.size(), 4u);
  EXPECT_EQ(scene.lights.size(), 2u);
  EXPECT_EQ(scene.settings.width, 64);
  EXPECT_EQ(scene.settings.height, 48);
  EXPECT_DOUBLE_EQ(scene.camera.location.y, 3.0);
  EXPECT_EQ(scene.images.size(), 3u);
}

TEST_F(SceneText, TextHandedOnInPiecesIsTheSameAndStopsWhenRefused) {
  MeshOrganizer big = Organizer("Floor", kWhitePictureName, 0xFF808080u);
  for (int i = 0; i < 40000; ++i)
    big.Add({0, 1, 0}, {float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 0, 1}, "");
  // The copy shares big's triangle list through its shared pointer.
  organizers.push_back(big);
  std::string whole = GlobalsBlock(in.width, in.height);
  AppendSceneBody(whole, organizers, in);
  ASSERT_GT(whole.size(), size_t{2} << 20);

  std::string joined, rest = GlobalsBlock(in.width, in.height);
  int pieces = 0;
  // A piece is offered whenever out has reached 1 MiB after a triangle line; whatever is left at
  // the end stays in rest.
  AppendSceneBody(rest, organizers, in, [&](std::string_view piece) {
    ++pieces;
    joined += piece;
    return true;
  });
  EXPECT_GE(pieces, 2);
  // The pieces joined with the rest must equal the unflushed text byte for byte.
  EXPECT_EQ(joined + rest, whole);

  // A writer that fails is not called again.
  pieces = 0;
  rest.clear();
  // The first call returns false because pieces is then 1, and handOn does not call again.
  AppendSceneBody(rest, organizers, in, [&](std::string_view) { return ++pieces > 5; });
  EXPECT_EQ(pieces, 1);
}

// A view taller than wide has the lens on its height, as the live view has:
// the distance grows by height / width.
TEST_F(SceneText, LensStepsAndValuesThatAreNotFinite) {
  // Each row traces AppendViewDistance. Field 0.7 is step 7 (0.6 x 2.9), 1.0 is step 10 (0.6 x 2),
  // 0.1 is step 1 (0.6 x 20), and 0.04 is step 0 (0.6 x 100, one decimal). A view of 300 x 600
  // doubles the distance and makes the aspect 8.0.
  const struct {
    float field, front;
    int32_t width, height;
    const char* aspect;
  } lenses[] = {{0.7f, 0.6f, 640, 480, "  aspect 4 3.0 1.740\r\n"},
                {1.0f, 0.6f, 640, 480, "  aspect 4 3.0 1.200\r\n"},
                {0.1f, 0.6f, 640, 480, "  aspect 4 3.0 12.000\r\n"},
                {0.04f, 0.6f, 640, 480, "  aspect 4 3.0 60.0\r\n"},
                {0.7f, 0.6f, 500, 500, "  aspect 4 4.0 1.740\r\n"},
                {0.7f, 0.6f, 300, 600, "  aspect 4 8.0 3.480\r\n"},
                {0.04f, 0.6f, 300, 600, "  aspect 4 8.0 120.0\r\n"}};
  for (const auto& l : lenses) {
    in.lensField = l.field;
    in.lensFront = l.front;
    in.width = l.width;
    in.height = l.height;
    std::string text;
    // With no organizers, only the lights and the camera are written.
    AppendSceneBody(text, {}, in);
    EXPECT_NE(text.find(l.aspect), std::string::npos) << l.field << " " << l.width << "x" << l.height << "\n" << text;
  }

  // A sun or camera that is not finite is left out and counted.
  in.light = {kNaN, 0, 0};
  in.camera = {0, kInf, 0};
  std::string text;
  // The organizers are still written; only the light and camera blocks drop out.
  const RenderSceneOmissions omitted = AppendSceneBody(text, organizers, in);
  EXPECT_EQ(omitted.lights, 2);
  EXPECT_TRUE(omitted.camera);
  EXPECT_EQ(text.find("Light:"), std::string::npos);
  EXPECT_EQ(text.find("Camera:"), std::string::npos);
  // No text for NaN or infinity reaches the output.
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

// The export's cost grows with the scene, not with its square: meshes of a
// few triangles each in groups of their own (every texture and colour
// another) or all in one group, and one mesh of many triangles.
TEST(SceneTextGrowth, ExportGrowsLinearlyWithTheScene) {
  struct Case {
    const char* name;
    size_t perMesh;  // triangles
    bool ownGroups;
    size_t n;  // triangles: some tens of milliseconds of work
  } cases[] = {{"a group each", 4, true, 4000}, {"one group", 4, false, 4000}, {"one mesh", 0, false, 16000}};
  RenderSceneInputs in;
  in.width = 640;
  in.height = 480;
  in.light = {10, 20, 30};
  in.camera = {1, 2, 3};
  in.target = {1, 2, 503};
  for (const Case& c : cases) {
    const auto prepare = [&](size_t n) {
      // prepare gives GrowthRatio a task for a scene of n triangles; each task builds its
      // organizers and writes the scene.
      return [&c, &in, n] {
        const size_t meshes = c.perMesh ? n / c.perMesh : 1, each = c.perMesh ? c.perMesh : n;
        std::vector<MeshOrganizer> organizers(meshes);
        for (size_t m = 0; m < meshes; ++m) {
          MeshOrganizer& o = organizers[m];
          o.SetFrameName("Mesh" + std::to_string(m));
          // With ownGroups every mesh gets its own texture and colour, so each forms its own
          // group; otherwise all meshes share one key.
          o.SetTexture(c.ownGroups ? "t" + std::to_string(m) + ".bmp" : "t.bmp");
          o.SetColor(c.ownGroups ? static_cast<int32_t>(m) : 0x808080);
          for (size_t t = 0; t < each; ++t) {
            // Corner texts differ from one triangle to the next, and each triangle's three corners
            // are distinct, so every Add is stored.
            const float x = static_cast<float>(m * each + t);
            o.Add({0, 1, 0}, {x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}, "0.000 0.000  1.000 0.000  0.000 1.000");
          }
        }
        std::string text = GlobalsBlock(in.width, in.height);
        AppendSceneBody(text, organizers, in);
        // Each triangle adds more than 60 bytes, which checks that the scene was really written.
        EXPECT_GT(text.size(), n * 60);
      };
    };
    // Five turns: a busy machine's moments weigh less on the best of each.
    EXPECT_LT(kvbase::GrowthRatio(c.n, prepare, 5), kvbase::kMaxGrowth) << c.name;
  }
}

}  // namespace
}  // namespace kevor
