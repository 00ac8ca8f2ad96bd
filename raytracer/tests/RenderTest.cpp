#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "raytracer/ObjectBvh.h"
#include "raytracer/RenderJob.h"
#include "raytracer/ScenePrep.h"
#include "raytracer/Shading.h"

namespace kvrender {
namespace {

using test::ReadBytes;
using test::TempDir;

struct JobResult {
  std::vector<int32_t> stages;
  std::vector<std::array<int32_t, 5>> pixels;  // x, y, r, g, b
};

JobResult RunJob(RenderScene& scene, std::optional<std::string> in, std::optional<std::string> out,
              int cancelAt = -1) {
  JobResult r;
  JobHooks hooks;
  hooks.stage = [&](int32_t s) { r.stages.push_back(s); };
  hooks.pixel = [&](int32_t x, int32_t y, uint8_t red, uint8_t g, uint8_t b) {
    r.pixels.push_back({x, y, red, g, b});
    return static_cast<int>(r.pixels.size()) == cancelAt;
  };
  RenderJob job;
  job.RenderStart(scene, in, out, hooks);
  return r;
}

const std::vector<int32_t> kAllStages = {1, 2, 3, 4, 5, 6, 7};

std::string Scene(const std::string& globals) {
  return "GLOBALS: " + globals +
         " :END\nCAMERA: LOCATION 0 -5 0 VIEWPOINT 0 0 0 :END\n"
         "SPHERE: TEXTURE: COLOR 1 0.5 0.25 :END :END\nLIGHT: LOCATION 5 -5 5 :END\nEND\n";
}

TEST(RenderJob, OnePixelPictureBytes) {
  TempDir dir;
  RenderScene scene;
  auto r = RunJob(scene, dir.write("s.rl", Scene("PICWIDTH 1 PICHEIGHT 1")), dir.file("o.tga"));
  EXPECT_EQ(r.stages, kAllStages);
  ASSERT_EQ(r.pixels.size(), 1u);
  EXPECT_EQ(r.pixels[0][0], 0);
  EXPECT_EQ(r.pixels[0][1], 0);
  auto bytes = ReadBytes(dir.file("o.tga"));
  ASSERT_EQ(bytes.size(), 21u);
  const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 32};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), header);
  // Blue, green, red of the reported pixel.
  EXPECT_EQ(bytes[18], r.pixels[0][4]);
  EXPECT_EQ(bytes[20], r.pixels[0][2]);
  EXPECT_EQ(scene.objects.size(), 0u);  // released at the end of the job
}

TEST(RenderJob, CancelKeepsTheFinishedRows) {
  struct Case {
    int cancelAt;
    int rows;
  } cases[] = {{1, 0}, {4, 0}, {9, 2}, {20, 4}, {-1, 5}};
  for (const Case& c : cases) {
    TempDir dir;
    RenderScene scene;
    auto r = RunJob(scene, dir.write("s.rl", Scene("PICWIDTH 4 PICHEIGHT 5")), dir.file("o.tga"), c.cancelAt);
    EXPECT_EQ(r.stages, kAllStages);
    auto bytes = ReadBytes(dir.file("o.tga"));
    ASSERT_EQ(bytes.size(), 18u + static_cast<size_t>(c.rows) * 4 * 3) << c.cancelAt;
    EXPECT_EQ(bytes[14], c.rows);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[12], 4);
  }
}

TEST(RenderJob, WidestPictureFillsTheRowBuffers) {
  TempDir dir;
  RenderScene scene;
  auto r = RunJob(scene, dir.write("s.rl", Scene("PICWIDTH 5000 PICHEIGHT 1")), dir.file("o.tga"));
  EXPECT_EQ(r.pixels.size(), 5000u);
  auto bytes = ReadBytes(dir.file("o.tga"));
  ASSERT_EQ(bytes.size(), 18u + 5000u * 3);
  EXPECT_EQ(bytes[12], 5000 & 0xFF);
  EXPECT_EQ(bytes[13], 5000 >> 8);
  EXPECT_EQ(bytes[18 + 3 * 4999 + 2], r.pixels[4999][2]);
}

TEST(RenderJob, EarlyEndsStopTheStageNumbers) {
  TempDir dir;
  RenderScene scene;
  EXPECT_EQ(RunJob(scene, std::nullopt, dir.file("o.tga")).stages, std::vector<int32_t>{1});
  EXPECT_EQ(RunJob(scene, dir.file("missing.rl"), dir.file("o.tga")).stages, std::vector<int32_t>{1});
  auto noLight = dir.write("n.rl", "SPHERE: :END\nEND\n");
  EXPECT_EQ(RunJob(scene, noLight, dir.file("o.tga")).stages, std::vector<int32_t>{1});
  EXPECT_FALSE(std::filesystem::exists(dir.file("o.tga")));
  auto good = dir.write("s.rl", Scene("PICWIDTH 2 PICHEIGHT 2"));
  EXPECT_EQ(RunJob(scene, good, dir.file("no/such/folder/o.tga")).stages, std::vector<int32_t>{1});
  EXPECT_EQ(scene.objects.size(), 0u);
}

TEST(RenderJob, EmptyOutFileSwitchesOutputOffForLaterJobs) {
  TempDir dir;
  RenderScene scene;
  auto in = dir.write("s.rl", Scene("PICWIDTH 2 PICHEIGHT 2"));
  auto r = RunJob(scene, in, std::string());
  EXPECT_EQ(r.stages, kAllStages);
  EXPECT_EQ(r.pixels.size(), 4u);
  EXPECT_EQ(scene.settings.outputFormat, kFormatNone);
  RunJob(scene, in, dir.file("o.tga"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("o.tga")));
  auto withTga = dir.write("t.rl", Scene("PICWIDTH 2 PICHEIGHT 2 FORMAT TGA"));
  RunJob(scene, withTga, dir.file("o.tga"));
  EXPECT_EQ(ReadBytes(dir.file("o.tga")).size(), 18u + 12u);
}

TEST(RenderLoop, ChannelBytes) {
  EXPECT_EQ(ChannelByte(1.0), 255);
  EXPECT_EQ(ChannelByte(0.999), 254);
  EXPECT_EQ(ChannelByte(0), 0);
  EXPECT_EQ(ChannelByte(-3), 0);
  EXPECT_EQ(ChannelByte(NAN), 0);
}

// A scene rendered into bytes: the reported pixels in order.
std::vector<uint8_t> Render(const std::string& text, bool accelerate) {
  RenderScene scene;
  EXPECT_EQ(test::ReadText(scene, text), 1);
  scene.accelerate = accelerate;
  PrepareScene(scene);
  RenderLoop loop;
  std::vector<uint8_t> out;
  loop.RenderImage(scene, nullptr, [&](int32_t, int32_t, uint8_t r, uint8_t g, uint8_t b) {
    out.insert(out.end(), {r, g, b});
    return false;
  });
  return out;
}

std::string Mesh(int n) {
  // A wavy sheet of 2 n^2 triangles, some of them sharing edges with equal t.
  std::string s = "TRIANGLELIST:\n";
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      auto v = [&](int a, int b) {
        double x = -2 + 4.0 * a / n, y = -2 + 4.0 * b / n, z = 0.3 * std::sin(x * 2) * std::cos(y * 3);
        return std::to_string(x) + " " + std::to_string(z) + " " + std::to_string(y) + " ";
      };
      s += "CORNERS " + v(i, j) + v(i + 1, j) + v(i + 1, j + 1) + "TEXCOORD 0 0 1 0 1 1\n";
      s += "CORNERS " + v(i, j) + v(i + 1, j + 1) + v(i, j + 1) + "\n";
    }
  return s + "TEXTURE: COLOR 0.3 0.8 0.4 REFLECT 0.2 0.2 0.2 :END :END\n";
}

// A tessellated ball whose pole triangles have two equal corners.
std::string Ball(double cx, double cy, double cz) {
  std::string s = "TRIANGLELIST:\n";
  const int nu = 12, nv = 8;
  auto p = [&](int a, int b) {
    double th = 2 * M_PI * a / nu, ph = M_PI * b / nv;
    return std::to_string(cx + 0.5 * std::cos(th) * std::sin(ph)) + " " +
           std::to_string(cy + 0.5 * std::sin(th) * std::sin(ph)) + " " + std::to_string(cz + 0.5 * std::cos(ph)) +
           " ";
  };
  for (int a = 0; a < nu; ++a)
    for (int b = 0; b < nv; ++b) {
      s += "CORNERS " + p(a, b) + p(a + 1, b) + p(a, b + 1) + "\n";
      s += "CORNERS " + p(a + 1, b) + p(a + 1, b + 1) + p(a, b + 1) + "\n";
    }
  return s + ":END\n";
}

TEST(Acceleration, PicturesMatchThePlainSearchByteForByte) {
  const std::string globals = "GLOBALS: PICWIDTH 24 PICHEIGHT 18 ANTIALIASREC 2 ANTIALIASTHRESHOLD 0.1 :END\n";
  const std::string scenes[] = {
      // spheres and planes with shadows, reflection and a transparent one
      "PLANE: OFFSET -1 TEXTURE: PATTERN CHECKER COLOR 1 1 1 :END :END\n"
      "SPHERE: CENTRE -1 0 0 TEXTURE: COLOR 1 0 0 REFLECT 0.5 0.5 0.5 :END :END\n"
      "SPHERE: CENTRE 1 0 0 TEXTURE: COLOR 0 0 1 FILTER 0.7 0.7 0.7 IOR 1.5 :END :END\n"
      "SPHERE: CENTRE 1 0 0 :END\n"  // coincident with the one before: ties
      "BOX: CORNERS -3 2 -1 3 3 2 TRANSFORM: ROTATE 0 0 10 :END :END\n"
      "LIGHT: LOCATION 5 -5 5 :END\nLIGHT: LOCATION -5 -5 5 SOFTNESS 2 SIZE 1 :END\n",
      // CSG solids, cylinders and cones
      "CSG: BOX: CORNERS -1 -1 -1 1 1 1 :END MINUS SPHERE: RADIUS 1.3 :END :END\n"
      "CSG: CYLINDER: START 1.5 0 -1 END 1.5 0 1 RADIUS 0.4 :END OR CONE: START -1.5 0 -1 END -1.5 0 1 :END "
      "TRANSFORM: SCALE 1 1 1.2 :END :END\n"
      "CSG: PLANE: NORMAL 0 0 1 OFFSET -0.5 :END AND SPHERE: CENTRE 0 2 0 :END :END\n"
      "DISC: CENTRE 0 0 -1.5 RADIUS 3 :END\nTORUS: TRANSFORM: MOVE 0 0 1.5 :END :END\n"
      "LIGHT: LOCATION 3 -6 4 :END\n",
      // AND and MINUS chains whose closed operands are warped, so that their
      // inside reaches beyond their surface, and one with a plain closed
      // operand that may bound the whole
      "CSG: SPHERE: CENTRE 1 0 0 RADIUS 0.8 TRANSFORM: TWIST 1 :END :END AND BOX: CORNERS -2 -2 -0.3 2 2 0.3 :END "
      ":END\n"
      "CSG: BOX: CORNERS 0.3 -0.4 -1.5 1.8 0.4 1.5 TRANSFORM: WHIRL 2.5 2 :END :END AND SPHERE: RADIUS 1.5 :END "
      "TRANSFORM: MOVE 0 1.5 0 :END :END\n"
      "CSG: PLANE: NORMAL 0 0 1 OFFSET -1 :END AND SPHERE: CENTRE 0 0 -2 RADIUS 1.2 :END "
      "AND CYLINDER: START 0 -2 -2 END 0 2 -2 RADIUS 0.9 :END "
      "MINUS SPHERE: CENTRE 0 -1 -2 RADIUS 0.5 :END TRANSFORM: ROTATE 0 0 30 :END :END\n"
      "CSG: PLANE: NORMAL 0 0 1 OFFSET 0.5 :END AND BOX: CORNERS 1.2 -0.4 -1 1.6 0.4 1 TRANSFORM: TWIST 3 :END "
      ":END :END\n"
      "LIGHT: LOCATION 3 -6 4 :END\n",
      // a triangle list with its hierarchy
      Mesh(12) + Ball(-1, -1, 0.6) + Ball(1, -0.5, 0.8) +
          "SPHERE: CENTRE 0 0 0.5 RADIUS 0.4 :END\nLIGHT: LOCATION 2 -5 5 :END\n",
  };
  for (const std::string& body : scenes) {
    std::string text = globals + "CAMERA: LOCATION 0 -6 2 VIEWPOINT 0 0 0 :END\n" + body;
    std::vector<uint8_t> plain = Render(text, false);
    std::vector<uint8_t> fast = Render(text, true);
    ASSERT_EQ(plain.size(), 24u * 18u * 3u);
    EXPECT_EQ(plain, fast) << body.substr(0, 40);
  }
}

TEST(Acceleration, ManyObjectsFindTheSameNearestHits) {
  std::string text = "LIGHT: :END\n";
  for (int i = 0; i < 300; ++i) {
    double x = std::fmod(i * 0.7, 9) - 4.5, y = std::fmod(i * 1.3, 7), z = std::fmod(i * 0.37, 3) - 1.5;
    text += "SPHERE: CENTRE " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
            " RADIUS 0.3 :END\n";
    text += "TRIANGLE: CORNERS " + std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(x + 1) +
            " " + std::to_string(y) + " 0 " + std::to_string(x) + " " + std::to_string(y + 1) + " 1 :END\n";
  }
  RenderScene scene;
  ASSERT_EQ(test::ReadText(scene, text), 1);
  PrepareScene(scene);
  ASSERT_TRUE(scene.objectBvh);
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    RenderRay ray{{-8 + i * 0.008, -10, std::sin(i * 0.1) * 2}, {0.3 * std::cos(i * 0.37), 1, 0.05 * std::sin(i * 1.7)}};
    RayHit a, b;
    int ia = FindNearestHitLinear(scene, a, ray);
    int ib = FindNearestHit(scene, b, ray);
    ASSERT_EQ(ia, ib) << i;
    hits += ia >= 0;
    if (ia >= 0) {
      EXPECT_EQ(a.point.x, b.point.x);
    }
    Vector3D ta, tb;
    RenderRay shadow{ray.origin, {ray.direction.x * 10, ray.direction.y * 10, ray.direction.z * 10}};
    // Any opaque blocker may be named; blocked or not and the light let
    // through must agree.
    EXPECT_EQ(TraceShadowLinear(scene, ta, shadow) < 0, TraceShadow(scene, tb, shadow) < 0);
    EXPECT_EQ(ta.x, tb.x);
    EXPECT_EQ(ta.z, tb.z);
  }
  EXPECT_GT(hits, 100);
}

TEST(RenderLoop, TwoRendersAreIdentical) {
  std::string text =
      "GLOBALS: PICWIDTH 16 PICHEIGHT 12 ANTIALIASREC 3 ANTIALIASTHRESHOLD 0 ANTIALIASJITTER 0.8 :END\n"
      "SPHERE: TEXTURE: PATTERN MARBLE TURBULENCE 0.5 :END :END\nPLANE: OFFSET -1 :END\n"
      "LIGHT: LOCATION 4 -4 4 SOFTNESS 3 JITTER 1 :END\n";
  EXPECT_EQ(Render(text, true), Render(text, true));
}

TEST(RenderLoop, QuickScanIgnoresAntiAliasing) {
  std::string base = "SPHERE: :END\nLIGHT: :END\nGLOBALS: PICWIDTH 8 PICHEIGHT 6 QUICKSCAN";
  EXPECT_EQ(Render(base + " ANTIALIASREC 4 :END\n", true), Render(base + " :END\n", true));
}

// Colour along one ray of a scene given as text.
Vector3D Trace(const std::string& text, RenderRay ray, int depth = 10) {
  RenderScene scene;
  EXPECT_EQ(test::ReadText(scene, text), 1);
  PrepareScene(scene);
  Vector3D c;
  TraceRay(scene, c, ray, depth);
  return c;
}

TEST(Shading, AdjustmentRelativeToTheFirstLight) {
  const std::string plane = "PLANE: TEXTURE: COLOR 0.5 0.5 0.5 AMBIENT 1 DIFFUSE 0 PHONG 0 :END :END\n";
  RenderRay down{{0, 0, 5}, {0, 0, -1}};
  EXPECT_NEAR(Trace(plane + "LIGHT: LOCATION 0 0 10 :END\n", down).x, 0.308, 1e-12);
  EXPECT_NEAR(Trace(plane + "LIGHT: LOCATION 0 0 -10 :END\n", down).x, 0.62, 1e-12);
}

TEST(Shading, GlobalLightEntersTwice) {
  const std::string sphere = "SPHERE: TEXTURE: COLOR 1 1 1 AMBIENT 0 PHONG 0 :END :END\n";
  RenderRay ray{{0, -5, 0}, {0, 1, 0}};
  Vector3D global = Trace(sphere + "LIGHT: LOCATION 0 -10 3 GLOBAL 1.1 1.1 1.1 :END\n", ray);
  Vector3D point = Trace(sphere + "LIGHT: LOCATION 0 -10 3 COLOR 1.21 1.21 1.21 :END\n", ray);
  EXPECT_DOUBLE_EQ(global.x, point.x);
  EXPECT_NEAR(global.x, 0.8 * 9 / std::sqrt(90.0) * 1.21, 1e-12);
}

TEST(Shading, DepthFogAndEmptyRays) {
  const std::string mirror =
      "SPHERE: TEXTURE: COLOR 0 0 0 REFLECT 1 1 1 AMBIENT 0 PHONG 0 DIFFUSE 0 :END :END\n"
      "LIGHT: LOCATION 0 -10 0 :END\nGLOBALS: BACKGROUNDCOLOR 0.4 0.4 0.4 :END\n";
  RenderRay ray{{0, -5, 0}, {0, 1, 0}};  // reflected straight back into the empty sky
  // Depth 1: the reflection is black, and the adjustment keeps it at 0.
  EXPECT_EQ(Trace(mirror, ray, 1).x, 0);
  // Depth 2: the background 0.4, darkened by 0.3 x 1.6 x (0.9 - 0.4).
  EXPECT_NEAR(Trace(mirror, ray, 2).x, 0.4 - 0.24, 1e-12);
  EXPECT_EQ(Trace(mirror, {{0, -5, 0}, {0, -1, 0}}).y, 0.4);
  Vector3D fog = Trace(mirror + "GLOBALS: FOGDISTANCE 10 FOGCOLOR 0.1 0.2 0.3 :END\n", {{0, -5, 0}, {0, -1, 0}});
  EXPECT_EQ(fog.z, 0.3);
  // A hit whose coordinates sum beyond 300000 counts as empty.
  EXPECT_EQ(Trace("PLANE: NORMAL 1 0 0 OFFSET 100000 :END\nLIGHT: :END\nGLOBALS: BACKGROUNDCOLOR 0 0.5 0 :END\n",
                  {{0, 100000.5, 100000}, {1, 0, 0}})
                .y,
            0.5);
}

TEST(Shading, RefractionAndTotalReflection) {
  Vector3D out;
  RefractDirection(out, {1, -1, 0}, {0, 1, 0}, 1.0);
  EXPECT_NEAR(out.x, 1, 1e-12);
  EXPECT_NEAR(out.y, -1, 1e-12);
  // Leaving glass at a grazing angle reflects.
  RefractDirection(out, {1, 0.1, 0}, {0, 1, 0}, 1.5);
  EXPECT_NEAR(out.y, -0.1, 1e-12);
  ReflectDirection(out, {1, -1, 0}, {0, 2, 0});
  EXPECT_NEAR(out.y, 1, 1e-12);
}

}  // namespace
}  // namespace kvrender

namespace kvrender {
namespace {

TEST(Shading, BranchingRecursionIsBounded) {
  // Inside a box whose walls both reflect and transmit, every level doubles
  // the rays; depth 50 would never finish without the per-sample budget.
  RenderScene scene;
  ASSERT_EQ(test::ReadText(scene,
                           "GLOBALS: RECDEPTH 50 :END\n"
                           "BOX: CORNERS -1 -1 -1 1 1 1 TEXTURE: REFLECT 0.5 0.5 0.5 FILTER 0.5 0.5 0.5 :END :END\n"
                           "BOX: CORNERS -2 -2 -2 2 2 2 TEXTURE: REFLECT 0.5 0.5 0.5 FILTER 0.5 0.5 0.5 :END :END\n"
                           "LIGHT: :END\n"),
            1);
  PrepareScene(scene);
  Vector3D c;
  TraceRay(scene, c, {{0.1, 0.2, 0}, {1, 0.3, 0.2}}, 50);
  EXPECT_LT(scene.raysThisSample, int64_t{1} << 18);
}

}  // namespace
}  // namespace kvrender
