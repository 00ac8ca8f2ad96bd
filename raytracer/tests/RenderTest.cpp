#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "platform/base/Growth.h"
#include "raytracer/ObjectBvh.h"
#include "raytracer/RenderJob.h"
#include "raytracer/ScenePrep.h"
#include "raytracer/Shading.h"
#include "raytracer/TriangleBvh.h"

namespace kvrender {
namespace {

using test::ReadBytes;
using test::TempDir;

struct JobResult {
  std::vector<int32_t> stages;
  std::vector<std::array<int32_t, 5>> pixels;  // x, y, r, g, b
};

JobResult RunJob(RenderScene& scene, std::optional<std::string> in, std::optional<std::string> out,
              int cancelAt = -1, size_t threads = 0) {
  JobResult r;
  JobHooks hooks;
  hooks.stage = [&](int32_t s) { r.stages.push_back(s); };
  hooks.rows = EachPixel([&](int32_t x, int32_t y, uint8_t red, uint8_t g, uint8_t b) {
    r.pixels.push_back({x, y, red, g, b});
    return static_cast<int>(r.pixels.size()) == cancelAt;
  });
  RenderJob job;
  scene.threads = threads;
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

// A link planted under the picture's name is replaced, never written through.
TEST(RenderJob, PictureReplacesALinkAtItsName) {
  TempDir dir;
  const std::string victim = dir.write("victim", std::string("keep"));
  std::filesystem::create_symlink(victim, dir.file("o.tga"));
  RenderScene scene;
  auto r = RunJob(scene, dir.write("s.rl", Scene("PICWIDTH 1 PICHEIGHT 1")), dir.file("o.tga"));
  EXPECT_EQ(r.stages, kAllStages);
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("o.tga")));
  EXPECT_EQ(ReadBytes(dir.file("o.tga")).size(), 21u);
  const auto kept = ReadBytes(victim);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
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

TEST(RenderThreads, PictureIsTheSameOnAnyNumberOfThreads) {
  // Jittered anti-aliasing, a jittered area light, noise and mirrors draw
  // pseudo-random numbers and share samples between pixels and rows; the
  // height leaves a short last band.
  const std::string body =
      " :END\nCAMERA: LOCATION 0 -6 1.5 VIEWPOINT 0 0 0.3 :END\n"
      "PLANE: OFFSET -1 TEXTURE: PATTERN CHECKER COLOR 1 1 1 REFLECT 0.3 0.3 0.3 :END :END\n"
      "SPHERE: CENTRE -0.8 0 0 TEXTURE: PATTERN MARBLE TURBULENCE 0.6 REFLECT 0.2 0.2 0.2 :END :END\n"
      "BOX: CORNERS 0.4 -0.6 -1 1.6 0.6 0.4 TEXTURE: COLOR 0.9 0.95 1 FILTER 0.7 0.7 0.7 IOR 1.4 :END :END\n"
      "LIGHT: LOCATION 4 -5 6 SOFTNESS 2 JITTER 0.7 :END\nLIGHT: LOCATION -5 -3 4 COLOR 0.4 0.4 0.4 :END\n";
  for (const char* globals : {"ANTIALIASREC 3 ANTIALIASTHRESHOLD 0.1 ANTIALIASJITTER 0.8", "ANTIALIASREC 0"}) {
    TempDir dir;
    const std::string in = dir.write("s.rl", "GLOBALS: PICWIDTH 23 PICHEIGHT 37 FORMAT TGA " + std::string(globals) + body);
    RenderScene scene;
    const JobResult one = RunJob(scene, in, dir.file("one.tga"), -1, 1);
    const std::vector<uint8_t> picture = ReadBytes(dir.file("one.tga"));
    ASSERT_EQ(picture.size(), 18u + 23u * 37u * 3u);
    // Every pixel once, in rows from the top: the progress reaches the last row.
    ASSERT_EQ(one.pixels.size(), 23u * 37u);
    for (size_t i = 0; i < one.pixels.size(); ++i) {
      ASSERT_EQ(one.pixels[i][0], static_cast<int32_t>(i % 23)) << i;
      ASSERT_EQ(one.pixels[i][1], static_cast<int32_t>(i / 23)) << i;
    }
    for (size_t threads : {2, 3, 8, 8}) {
      const JobResult many = RunJob(scene, in, dir.file("many.tga"), -1, threads);
      EXPECT_EQ(many.pixels, one.pixels) << globals << ", " << threads << " threads";
      EXPECT_EQ(ReadBytes(dir.file("many.tga")), picture) << globals << ", " << threads << " threads";
    }
  }
}

TEST(RenderThreads, ThreadsThatFindTheWindowFullHelpWithoutChangingThePicture) {
  // Fifty bands on eight threads: the others run ahead of the calling
  // thread, which also reports, fill the window and then render rows of
  // bands in flight, the calling thread's among them.
  TempDir dir;
  const std::string in = dir.write(
      "s.rl", "GLOBALS: PICWIDTH 16 PICHEIGHT 400 FORMAT TGA ANTIALIASREC 2 ANTIALIASTHRESHOLD 0 ANTIALIASJITTER 0.5 :END\n"
              "CAMERA: LOCATION 0 -5 0 VIEWPOINT 0 0 0 ASPECT 0.5 4 5 :END\n"
              "SPHERE: RADIUS 1.5 TEXTURE: PATTERN MARBLE TURBULENCE 0.6 :END :END\n"
              "LIGHT: LOCATION 5 -5 5 :END\nEND\n");
  RenderScene scene;
  const JobResult one = RunJob(scene, in, dir.file("one.tga"), -1, 1);
  ASSERT_EQ(one.pixels.size(), 16u * 400u);
  const std::vector<uint8_t> picture = ReadBytes(dir.file("one.tga"));
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(RunJob(scene, in, dir.file("many.tga"), -1, 8).pixels, one.pixels) << round;
    EXPECT_EQ(ReadBytes(dir.file("many.tga")), picture) << round;
  }
}

TEST(RenderThreads, StopEndsEveryThreadsWorkPromptly) {
  // A tall picture in a hundred bands, stopped in its fourth row: the threads
  // stop within the rows they hold, the job ends with the finished rows, and
  // the scene is freed at once (the sanitizers catch a thread still reading).
  TempDir dir;
  const std::string in = dir.write("s.rl", Scene("PICWIDTH 16 PICHEIGHT 800 FORMAT TGA"));
  RenderScene scene;
  const JobResult r = RunJob(scene, in, dir.file("o.tga"), 16 * 3 + 5, 8);
  EXPECT_EQ(r.stages, kAllStages);
  EXPECT_EQ(r.pixels.size(), 16u * 3 + 5);
  auto bytes = ReadBytes(dir.file("o.tga"));
  EXPECT_EQ(bytes.size(), 18u + 3u * 16 * 3);
  EXPECT_EQ(bytes[14], 3);
  EXPECT_LT(scene.trace.raysTraced, 16 * 800 / 4);  // one ray a pixel for the whole picture
  // The next job on the same threads runs to its end.
  EXPECT_EQ(RunJob(scene, in, dir.file("o.tga"), -1, 8).pixels.size(), 16u * 800);
  EXPECT_EQ(scene.trace.raysTraced, 16 * 800);
}

TEST(RenderThreads, StopWhileThreadsShareTheLastBands) {
  // Three bands on three threads, the top one empty and quick: its thread
  // goes on to rows of the others, each row a little behind the one above
  // in the same corner cache. Stopped anywhere, the job keeps the finished
  // rows as drawn whole and every thread leaves (the sanitizers catch one
  // still reading a cache its band's thread has let go).
  TempDir dir;
  const std::string in = dir.write(
      "s.rl", "GLOBALS: PICWIDTH 40 PICHEIGHT 24 FORMAT TGA ANTIALIASREC 2 ANTIALIASTHRESHOLD 0 :END\n"
              "CAMERA: LOCATION 0 -5 0 VIEWPOINT 0 0 0 :END\n"
              "SPHERE: CENTRE 0 0 -1.2 RADIUS 1.5 TEXTURE: PATTERN MARBLE TURBULENCE 0.6 :END :END\n"
              "LIGHT: LOCATION 5 -5 5 :END\nEND\n");
  RenderScene scene;
  const JobResult whole = RunJob(scene, in, dir.file("o.tga"), -1, 3);
  ASSERT_EQ(whole.pixels.size(), 40u * 24);
  for (int round = 0; round < 4; ++round)
    for (int stopAt : {40 * 9 + 5, 40 * 16 + 39, 40 * 21 + 1, 40 * 23 + 40}) {
      const JobResult r = RunJob(scene, in, dir.file("o.tga"), stopAt, 3);
      ASSERT_EQ(r.pixels.size(), static_cast<size_t>(stopAt));
      EXPECT_TRUE(std::equal(r.pixels.begin(), r.pixels.end(), whole.pixels.begin())) << stopAt;
      // The row the job stopped in is left out.
      EXPECT_EQ(ReadBytes(dir.file("o.tga")).size(), 18u + size_t{3} * 40 * ((stopAt - 1) / 40)) << stopAt;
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
  loop.RenderImage(scene, nullptr, [&](int32_t, const uint8_t* rgb, int32_t width) {
    out.insert(out.end(), rgb, rgb + 3 * width);
    return false;
  });
  return out;
}

TEST(RenderThreads, TwoScenesPreparedAndRenderedAtOnceDrawWhatEachDrawsAlone) {
  // Both prepare their noise and trace at the same time; the thread
  // sanitizer sees any state the two share unguarded. (Scenes are read
  // one at a time: the reader's defaults are the process's.)
  const std::string text =
      "GLOBALS: PICWIDTH 24 PICHEIGHT 40 :END\nCAMERA: LOCATION 0 -5 0 VIEWPOINT 0 0 0 :END\n"
      "SPHERE: TEXTURE: PATTERN MARBLE TURBULENCE 0.5 :END :END\n"
      "PLANE: OFFSET -1 TEXTURE: PATTERN BLURB :END :END\nLIGHT: LOCATION 5 -5 5 :END\nEND\n";
  const std::vector<uint8_t> alone = Render(text, true);
  ASSERT_EQ(alone.size(), 24u * 40u * 3u);
  for (int round = 0; round < 3; ++round) {
    RenderScene scenes[2];
    for (RenderScene& scene : scenes) {
      ASSERT_EQ(test::ReadText(scene, text), 1);
      scene.threads = 2;
    }
    std::vector<uint8_t> pictures[2];
    auto run = [&](int i) {
      PrepareScene(scenes[i]);
      RenderLoop loop;
      loop.RenderImage(scenes[i], nullptr, [&](int32_t, const uint8_t* rgb, int32_t width) {
        pictures[i].insert(pictures[i].end(), rgb, rgb + 3 * width);
        return false;
      });
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_EQ(pictures[0], alone) << round;
    EXPECT_EQ(pictures[1], alone) << round;
  }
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
      // nested chains of placed cylinders under transforms and a
      // transparent operand, over a floor for shadows
      "PLANE: OFFSET -1.2 TEXTURE: COLOR 0.8 0.8 0.8 :END :END\n"
      "CSG: CSG: CYLINDER: START -1 0 0 END 1 0 0 RADIUS 0.3 :END OR CYLINDER: START 0 -1 0 END 0 1 0 RADIUS 0.3 "
      ":END OR CYLINDER: START 0 0 -1 END 0 0 1 RADIUS 0.3 :END :END MINUS SPHERE: RADIUS 0.35 :END "
      "AND BOX: CORNERS -0.8 -0.8 -0.8 0.8 0.8 0.8 :END TRANSFORM: ROTATE 20 30 0 MOVE 1.2 0 0 :END :END\n"
      "CSG: CSG: SPHERE: CENTRE -1.5 0 0.5 RADIUS 0.6 TEXTURE: FILTER 0.6 0.6 0.6 IOR 1.3 :END :END "
      "AND BOX: CORNERS -2.5 -1 0 -0.5 1 2 :END :END OR CONE: START -1.5 0 -1 END -1.5 0 0 :END :END\n"
      "CSG: SPHERE: CENTRE 0 -1 1.2 RADIUS 0.4 :END PLUS SPHERE: CENTRE 0.3 -1 1.2 RADIUS 0.3 :END :END\n"
      "LIGHT: LOCATION 3 -6 4 :END\nLIGHT: LOCATION -3 -3 5 SOFTNESS 1 :END\n",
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

TEST(Acceleration, HierarchyBuildGrowsAsNLogN) {
  // A wavy sheet as a mesh is, and a pile of triangles that all share one
  // centre, which no split of centres can divide.
  struct Case {
    const char* name;
    std::function<Vector3D(size_t i, size_t n, int corner)> corner;
  } cases[] = {
      {"sheet",
       [](size_t i, size_t n, int c) {
         const size_t side = static_cast<size_t>(std::sqrt(static_cast<double>(n))) + 1;
         const double x = static_cast<double>(i % side) + (c == 1), y = static_cast<double>(i / side) + (c == 2);
         return Vector3D{x, y, 0.3 * std::sin(x) * std::cos(y)};
       }},
      {"one centre",
       [](size_t i, size_t, int c) {
         const double a = 0.001 * static_cast<double>(i) + 2 * M_PI / 3 * c;
         return Vector3D{std::cos(a), std::sin(a), 0};
       }},
  };
  for (const Case& c : cases) {
    const auto prepare = [&](size_t n) {
      auto list = std::make_shared<TriangleListShape>();
      for (size_t i = 0; i < n; ++i) list->triangles.push_back(MakeTriangle(c.corner(i, n, 0), c.corner(i, n, 1), c.corner(i, n, 2)));
      return [list] { EXPECT_TRUE(TriangleBvh::Build(*list)); };
    };
    // n log n grows by log(4n)/log(n) beyond the four times of linear work:
    // taken out, as the bound is for linear work. Seven turns a size, so
    // that a busy machine's moments weigh less.
    const double nLogN = std::log(16000.0) / std::log(4000.0);
    EXPECT_LT(kvbase::GrowthRatio(4000, prepare, 7, kvbase::kMaxGrowth * nLogN) / nLogN, kvbase::kMaxGrowth) << c.name;
  }
}

TEST(Acceleration, TriangleHierarchyAnswersAsThePlainChain) {
  // Every kind of list the split must cope with: triangles stacked on one
  // spot (no split by position), exact copies (ties go to the earlier),
  // textured ones (texture coordinates of the winner), and far corners whose
  // boxes round outwards in single precision.
  std::string text = "LIGHT: :END\nTRIANGLELIST:\n";
  auto corners = [&](double x, double y, double z, double size, bool uv) {
    // Corners turning so that the normal points along +y, away from the rays' origins.
    text += "CORNERS " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
            std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z + size) + " " +
            std::to_string(x + size) + " " + std::to_string(y) + " " + std::to_string(z) +
            (uv ? " TEXCOORD 0 0 1 0 0.5 1\n" : "\n");
  };
  for (int i = 0; i < 40; ++i) corners(0, 1 + 0.001 * (i % 3), 0, 1, i % 2);  // stacked and copied
  for (int i = 0; i < 400; ++i)
    corners(std::fmod(i * 0.77, 6) - 3, 2 + std::fmod(i * 0.31, 3), std::fmod(i * 0.53, 4) - 2, 0.4 + 0.1 * (i % 4),
            i % 3 == 0);
  for (int i = 0; i < 20; ++i) corners(99990.123457 - i * 0.3, 5, 99990.654321, 0.25, false);
  text += ":END\n";
  RenderScene scene;
  ASSERT_EQ(test::ReadText(scene, text), 1);
  PrepareScene(scene);
  const auto& list = std::get<TriangleListShape>(scene.objects[0]->shape);
  ASSERT_TRUE(list.bvh);
  int hits = 0, blocked = 0;
  for (int i = 0; i < 3000; ++i) {
    RenderRay ray{{std::sin(i * 0.3) * 3, -6, std::cos(i * 0.7) * 2},
                  {0.4 * std::sin(i * 1.1), 1, 0.3 * std::cos(i * 0.9)}};
    if (i % 10 == 0) ray = {{99990.2 - (i % 70) * 0.1, -4, 99990.7}, {0, 1, 0.001 * (i % 7)}};
    if (i % 10 == 1) ray = {{0.2 + 0.001 * (i % 50), -3, 0.3}, {0, 1, 0}};  // into the stack, axis-aligned
    RayHit plain, fast;
    double tp = IntersectTriangleChain(plain, ray, list);
    double tf = list.bvh->nearestHit(fast, ray, list);
    ASSERT_EQ(tp, tf) << i;
    if (tp > 0) {
      ++hits;
      EXPECT_EQ(plain.point.x, fast.point.x);
      EXPECT_EQ(plain.normal.y, fast.normal.y);
      ASSERT_EQ(plain.hasTexCoords, fast.hasTexCoords);
      if (plain.hasTexCoords) {  // read only then
        EXPECT_EQ(plain.u, fast.u);
        EXPECT_EQ(plain.v, fast.v);
      }
    }
    // A segment that ends beyond the nearest hit or halfway to it.
    double end = tp > 0 ? tp * (i % 2 ? 1.5 : 0.5) : 1.0;
    bool any = false;
    for (const SceneTriangle& tri : list.triangles) {
      RayHit scratch;
      double t = IntersectSceneTriangle(scratch, ray, tri);
      any = any || (t > RenderEpsilon && t < end);
    }
    EXPECT_EQ(any, list.bvh->anyHitBelow(ray, end, list)) << i;
    blocked += any;
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(blocked, 0);
}

// A wall at y = 0 facing the camera whose colour is its height z (0 to 1),
// unlit; the camera's picture plane lies on the wall, so every sample's
// colour is the height of the point it was traced through.
std::string HeightWall(const std::string& globals) {
  return "GLOBALS: " + globals +
         " :END\nCAMERA: LOCATION 0 -5 0.5 VIEWPOINT 0 0 0.5 ASPECT 0.4 0.4 5 :END\n"
         "PLANE: NORMAL 0 1 0 TEXTURE: PATTERN GRADIENT COLORMAP 2 0 0 0 0 1 1 1 1 AMBIENT 1 LIGHTDISABLED :END "
         ":END\nLIGHT: :END\n";
}

// The pseudo-random values a prepared scene draws first in a row.
std::vector<double> FirstRandoms(int n, int32_t row = 0) {
  RenderScene s;
  s.trace.randomState = RowRandomState(9761532, row);
  std::vector<double> r(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) r[static_cast<size_t>(i)] = Random(s.trace);
  return r;
}

// How many values of Random a scene drew since it was prepared.
int DrawsSincePrepared(const RenderScene& scene) {
  RenderScene s;
  s.trace.randomState = 9761532;
  for (int n = 0; n < 100000; ++n) {
    if (s.trace.randomState == scene.trace.randomState) return n;
    Random(s.trace);
  }
  return -1;
}

TEST(AntiAliasing, SharedCornerSamplesKeepTheirFirstPosition) {
  // Jitter 1 moves every displaced corner by up to a whole pixel, so a
  // sample traced again at the neighbour's own position would change its
  // colour. Each pixel averages its four corners (recursion 1); each row
  // draws from a generator state of its own.
  std::vector<uint8_t> got = Render(HeightWall("PICWIDTH 2 PICHEIGHT 2 ANTIALIASREC 1 ANTIALIASJITTER 1"), true);
  ASSERT_EQ(got.size(), 12u);
  std::vector<double> r = FirstRandoms(6), s = FirstRandoms(6, 1);
  const double top = 0.7, h = 0.2;
  double c00 = top - (1 + r[2]) * h;          // bottom corners of pixel (0, 0)
  double c10 = top - (1 + r[5]) * h;          // bottom right corner of pixel (1, 0)
  double c01 = top - h - (1 + s[2]) * h;      // bottom corners of pixel (0, 1)
  double c11 = top - h - (1 + s[5]) * h;      // bottom right corner of pixel (1, 1)
  const double expected[4] = {
      (2 * top + 2 * c00) / 4,       // (0, 0): top corners on the wall's top row
      (2 * top + c10 + c00) / 4,     // (1, 0): left corners from (0, 0)
      (2 * c00 + 2 * c01) / 4,       // (0, 1): top corners from (0, 0)
      (c00 + c10 + c11 + c01) / 4};  // (1, 1): top from (1, 0), left from (0, 1)
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[static_cast<size_t>(3 * i)], ChannelByte(expected[i]), 1) << "pixel " << i;
    EXPECT_EQ(got[static_cast<size_t>(3 * i)], got[static_cast<size_t>(3 * i + 2)]);
  }

  // Across bands of rows: the last row of a band takes its bottom corners
  // from the first row of the next, which traced them on its top edge,
  // where they are not displaced down.
  const int32_t rows = kBandRows + 1;
  got = Render(HeightWall("PICWIDTH 1 PICHEIGHT " + std::to_string(rows) + " ANTIALIASREC 1 ANTIALIASJITTER 1"), true);
  ASSERT_EQ(got.size(), size_t{3} * rows);
  const double step = 0.4 / rows, boundary = top - step * kBandRows;
  const double above = top - step * (kBandRows - 2) - (1 + FirstRandoms(3, kBandRows - 2)[2]) * step;
  const double below = boundary - (1 + FirstRandoms(3, kBandRows)[2]) * step;
  EXPECT_NEAR(got[3 * (kBandRows - 1)], ChannelByte((2 * above + 2 * boundary) / 4), 1);
  EXPECT_NEAR(got[3 * kBandRows], ChannelByte((2 * boundary + 2 * below) / 4), 1);
}

TEST(AntiAliasing, ThresholdDecidesTheSplitsAndJitterZeroKeepsTheLattice) {
  struct Case {
    const char* globals;
    int draws;      // Random values drawn for the one pixel
    double colour;  // the pixel's mean height; -1: not the centre's
  } cases[] = {
      // Jitter 0: samples on the lattice, so a linear colour averages to
      // the pixel's centre whatever the splitting.
      {"ANTIALIASREC 1 ANTIALIASTHRESHOLD 0 ANTIALIASJITTER 0", 3, 0.5},
      {"ANTIALIASREC 2 ANTIALIASTHRESHOLD 0 ANTIALIASJITTER 0", 3 + 3 + 4 * 3, 0.5},
      {"ANTIALIASREC 4 ANTIALIASTHRESHOLD 0 ANTIALIASJITTER 0", 6 + 4 * (6 + 4 * (6 + 4 * 3)), 0.5},
      // The corners of the pixel span 0.4 in each channel (1.2 in all), of
      // its quarters 0.6, of theirs 0.3.
      {"ANTIALIASREC 4 ANTIALIASTHRESHOLD 0.59 ANTIALIASJITTER 0", 6 + 4 * (6 + 4 * 3), 0.5},
      {"ANTIALIASREC 4 ANTIALIASTHRESHOLD 0.61 ANTIALIASJITTER 0", 6 + 4 * 3, 0.5},
      {"ANTIALIASREC 4 ANTIALIASTHRESHOLD 3 ANTIALIASJITTER 0", 3, 0.5},
      // Jitter moves the corners off the lattice.
      {"ANTIALIASREC 1 ANTIALIASTHRESHOLD 0 ANTIALIASJITTER 1", 3, -1},
  };
  for (const Case& c : cases) {
    RenderScene scene;
    ASSERT_EQ(test::ReadText(scene, HeightWall(std::string("PICWIDTH 1 PICHEIGHT 1 ") + c.globals)), 1);
    PrepareScene(scene);
    RenderLoop loop;
    ASSERT_TRUE(loop.allocateCornerCache(1));
    Vector3D out;
    const SceneCamera& cam = scene.camera;
    Vector3D base{-0.2, 0, 0.7}, dx, dy;
    VectorScale(dx, cam.aspect.x, cam.right);
    VectorScale(dy, -cam.aspect.y, cam.up);
    loop.AntiAliasCell(scene, out, cam.location, base, dx, dy, 0, 8, 0, 8,
                       scene.settings.antiAliasRecursion);
    EXPECT_EQ(DrawsSincePrepared(scene), c.draws) << c.globals;
    if (c.colour >= 0) EXPECT_NEAR(out.x, c.colour, 1e-9) << c.globals;
    else EXPECT_GT(std::fabs(out.x - 0.5), 1e-3) << c.globals;
  }
}

TEST(AntiAliasing, ReusedSamplesMatchEachPixelDoneAlone) {
  // Sharp edges split some pixels and leave their neighbours whole; every
  // pixel of the picture must match the same pixel anti-aliased on its own
  // with nothing kept from before (jitter 0 puts shared corners in one
  // place, up to the rounding of the running sums).
  const int w = 20, h = 14;
  RenderScene scene;
  ASSERT_EQ(test::ReadText(scene, "GLOBALS: PICWIDTH 20 PICHEIGHT 14 ANTIALIASREC 3 ANTIALIASTHRESHOLD 0.2 "
                                  "ANTIALIASJITTER 0 :END\nCAMERA: LOCATION 0 -6 0 VIEWPOINT 0 0 0 :END\n"
                                  "SPHERE: CENTRE -0.8 0 0.3 RADIUS 1 TEXTURE: COLOR 1 0.2 0.1 :END :END\n"
                                  "BOX: CORNERS 0.5 -0.5 -1.5 1.8 0.5 -0.2 TEXTURE: COLOR 0.1 0.3 1 :END :END\n"
                                  "LIGHT: LOCATION 4 -6 5 :END\n"),
            1);
  PrepareScene(scene);
  std::vector<uint8_t> picture;
  RenderLoop whole;
  whole.RenderImage(scene, nullptr, [&](int32_t, const uint8_t* rgb, int32_t width) {
    picture.insert(picture.end(), rgb, rgb + 3 * width);
    return false;
  });
  ASSERT_EQ(picture.size(), size_t{3} * w * h);
  const SceneCamera& cam = scene.camera;
  Vector3D rowStart, stepRight, stepDown, t;
  VectorScale(t, cam.aspect.z, cam.direction);
  VectorAdd(rowStart, cam.location, t);
  VectorScale(t, cam.aspect.y / 2, cam.up);
  VectorAdd(rowStart, rowStart, t);
  VectorScale(t, cam.aspect.x / 2, cam.right);
  VectorSubtract(rowStart, rowStart, t);
  VectorScale(stepRight, cam.aspect.x / w, cam.right);
  VectorScale(stepDown, -(cam.aspect.y / h), cam.up);
  int split = 0;
  for (int y = 0; y < h; ++y) {
    Vector3D p = rowStart;
    for (int x = 0; x < w; ++x) {
      RenderLoop alone;
      ASSERT_TRUE(alone.allocateCornerCache(1));
      Vector3D c;
      alone.AntiAliasCell(scene, c, cam.location, p, stepRight, stepDown, 0, 8, 0, 8, 3);
      const uint8_t want[3] = {ChannelByte(c.x), ChannelByte(c.y), ChannelByte(c.z)};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(picture[static_cast<size_t>(3 * (y * w + x) + k)], want[k], 1) << x << "," << y;
      RenderLoop corners;
      Vector3D a;
      corners.AntiAliasCell(scene, a, cam.location, p, stepRight, stepDown, 0, 8, 0, 8, 1);
      split += ChannelByte(a.x) != want[0] || ChannelByte(a.z) != want[2];
      VectorAdd(p, p, stepRight);
    }
    VectorAdd(rowStart, rowStart, stepDown);
  }
  EXPECT_GT(split, 10);  // the edges did split pixels
  EXPECT_LT(split, w * h / 2);
}

TEST(Shading, ContributionBailoutKeepsThePictureWithinOneLevel) {
  // Glass and mirrors facing each other send rays to the depth limit; those
  // whose share falls below a level are left out. Jittered area lights draw
  // numbers a left-out ray would shift, so there every ray is traced.
  const std::string globals = "GLOBALS: PICWIDTH 32 PICHEIGHT 24 RECDEPTH 12 ANTIALIASREC 2 ANTIALIASJITTER 0 :END\n"
                              "CAMERA: LOCATION 0 -6 2 VIEWPOINT 0 0 0.5 :END\n";
  const std::string body =
      "PLANE: OFFSET -1 TEXTURE: PATTERN CHECKER COLOR 1 1 1 REFLECT 0.3 0.3 0.3 :END :END\n"
      "SPHERE: CENTRE -1 0 0 TEXTURE: COLOR 0.9 0.95 1 FILTER 0.85 0.85 0.85 REFLECT 0.1 0.1 0.1 IOR 1.5 :END :END\n"
      "SPHERE: CENTRE 1.2 0.5 0 TEXTURE: COLOR 1 0.8 0.6 REFLECT 0.6 0.5 0.4 :END :END\n"
      "BOX: CORNERS -4 3 -1 4 3.5 4 TEXTURE: COLOR 0.4 0.5 0.9 REFLECT 0.5 0.5 0.5 :END :END\n";
  struct Case {
    const char* lights;
    bool bails;
  } cases[] = {
      {"LIGHT: LOCATION 5 -5 5 :END\nLIGHT: LOCATION -5 -3 6 COLOR 0.5 0.5 0.5 :END\n", true},
      {"LIGHT: LOCATION 5 -5 5 SOFTNESS 1 JITTER 0 :END\n", true},
      {"LIGHT: LOCATION 5 -5 5 SOFTNESS 1 JITTER 0.5 :END\n", false},
  };
  for (const Case& c : cases) {
    auto render = [&](bool bailout, int64_t& rays) {
      RenderScene scene;
      EXPECT_EQ(test::ReadText(scene, globals + body + c.lights), 1);
      PrepareScene(scene);
      if (!bailout) scene.contributionBailout = 0;
      RenderLoop loop;
      std::vector<uint8_t> out;
      loop.RenderImage(scene, nullptr, [&](int32_t, const uint8_t* rgb, int32_t width) {
        out.insert(out.end(), rgb, rgb + 3 * width);
        return false;
      });
      rays = scene.trace.raysTraced;
      return out;
    };
    int64_t allRays = 0, rays = 0;
    const std::vector<uint8_t> every = render(false, allRays), fast = render(true, rays);
    ASSERT_EQ(every.size(), fast.size());
    int worst = 0;
    for (size_t i = 0; i < every.size(); ++i) worst = std::max(worst, std::abs(every[i] - fast[i]));
    EXPECT_LE(worst, 1) << c.lights;
    if (c.bails) EXPECT_LT(rays, allRays * 9 / 10) << c.lights;
    else EXPECT_EQ(every, fast) << c.lights;
  }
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
  TraceRay(scene, scene.trace, c, ray, depth);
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


// A prepared scene read from text.
std::unique_ptr<RenderScene> Prepared(const std::string& text) {
  auto scene = std::make_unique<RenderScene>();
  EXPECT_EQ(test::ReadText(*scene, text), 1);
  PrepareScene(*scene);
  return scene;
}

TEST(Shading, TransparentShadowsAttenuateByFilterAndAngle) {
  // Shadow rays from (x, 0, -5) to (x, 0, 5) through a unit sphere whose
  // filter is (0.5, 0.4, 0.2); each of its two surfaces passes f x sqrt|cos|.
  const std::string glass = "SPHERE: TEXTURE: FILTER 0.5 0.4 0.2 :END :END\nLIGHT: :END\n";
  struct Case {
    const char* extra;
    double x;
    Vector3D trans;
    bool blocked;
  } cases[] = {
      {"", 0, {0.25, 0.16, 0.04}, false},
      {"", 0.6, {0.25 * 0.8, 0.16 * 0.8, 0.04 * 0.8}, false},
      {"", 1.5, {1, 1, 1}, false},
      // Two transparent objects multiply; one beyond the light does nothing.
      {"SPHERE: CENTRE 0 0 3 RADIUS 0.5 TEXTURE: FILTER 0.5 0.5 0.5 :END :END\n", 0, {0.0625, 0.04, 0.01}, false},
      {"SPHERE: CENTRE 0 0 7 TEXTURE: FILTER 0.5 0.5 0.5 :END :END\n", 0, {0.25, 0.16, 0.04}, false},
      {"SPHERE: CENTRE 0 0 3 RADIUS 0.5 NOSHADOW :END\n", 0, {0.25, 0.16, 0.04}, false},
      {"SPHERE: CENTRE 0 0 3 RADIUS 0.5 :END\n", 0, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    auto scene = Prepared(glass + c.extra);
    RenderRay ray{{c.x, 0, -5}, {0, 0, 10}};
    for (bool accelerated : {false, true}) {
      Vector3D t;
      int blocker = accelerated ? TraceShadow(*scene, t, ray) : TraceShadowLinear(*scene, t, ray);
      EXPECT_EQ(blocker >= 0, c.blocked) << c.extra << c.x;
      EXPECT_NEAR(t.x, c.trans.x, 1e-12) << c.extra << c.x;
      EXPECT_NEAR(t.y, c.trans.y, 1e-12) << c.extra << c.x;
      EXPECT_NEAR(t.z, c.trans.z, 1e-12) << c.extra << c.x;
    }
  }
}

TEST(Shading, AreaLightSamplesTheSquareAroundTheLight) {
  // Softness 1 and jitter 0: four samples at (+-1, +-1, 10) seen from the
  // origin; a box above x > 0.2 hides two of them.
  const std::string light = "LIGHT: LOCATION 0 0 10 SIZE 2 SOFTNESS 1 JITTER 0 :END\n";
  const double kCos = 10 / std::sqrt(102.0);  // every sample lies at this angle
  struct Case {
    const char* blocker;
    double trans;
    int visible;
  } cases[] = {
      {"BOX: CORNERS 5 5 5 6 6 6 :END\n", 1, 4},
      {"BOX: CORNERS 0.2 -3 4 3 3 5 :END\n", 0.5, 2},
      // Through a transparent box: f x sqrt(cos) at each of its two faces.
      {"BOX: CORNERS 0.2 -3 4 3 3 5 TEXTURE: FILTER 0.5 0.5 0.5 :END :END\n", 0.5 + 0.5 * 0.25 * kCos, 4},
      {"BOX: CORNERS -3 -3 4 3 3 5 :END\n", 0, 0},
  };
  for (const Case& c : cases) {
    auto scene = Prepared(std::string(c.blocker) + light);
    SurfaceTexture tex;
    SetDefaultTexture(tex);
    tex.diffuse = 0.8;
    tex.phong = 0;
    Vector3D trans;
    double df = -1, sf = -1;
    uint32_t before = scene->trace.randomState;
    SampleAreaLight(*scene, scene->trace, trans, df, sf, {0, 0, 0}, tex, {0, 0, 1}, {0, 0, 1}, *scene->lights[0], 1, 1, 0);
    EXPECT_NEAR(trans.x, c.trans, 1e-12) << c.blocker;
    EXPECT_NEAR(trans.z, c.trans, 1e-12) << c.blocker;
    EXPECT_NEAR(df, 0.8 * c.visible * kCos / 4, 1e-12) << c.blocker;
    EXPECT_EQ(sf, 0);
    RenderScene copy;
    copy.trace.randomState = before;
    for (int i = 0; i < 12; ++i) Random(copy.trace);  // three values per sample, jitter or not
    EXPECT_EQ(scene->trace.randomState, copy.trace.randomState);
  }
}

TEST(Shading, QuickScanShadesByTheAngleOnly) {
  // The first map colour times the cosine between the surface and the ray;
  // no patterns, lights or shadows.
  auto scene = Prepared(
      "SPHERE: TEXTURE: COLOR 1 0.5 0.25 PATTERN CHECKER :END :END\n"
      "BOX: CORNERS -5 -5 4 5 5 5 :END\nLIGHT: LOCATION 0 0 10 :END\n"
      "GLOBALS: QUICKSCAN BACKGROUNDCOLOR 0.1 0.2 0.3 :END\n");
  Vector3D c;
  QuickScanRay(*scene, c, {{0.6, -5, 0}, {0, 2, 0}});
  EXPECT_NEAR(c.x, 0.8, 1e-12);
  EXPECT_NEAR(c.y, 0.4, 1e-12);
  EXPECT_NEAR(c.z, 0.2, 1e-12);
  QuickScanRay(*scene, c, {{0, -5, 0}, {0, 1, 0}});
  EXPECT_NEAR(c.x, 1, 1e-12);
  QuickScanRay(*scene, c, {{0, -5, 0}, {0, -1, 0}});
  EXPECT_EQ(c.z, 0.3);
}

TEST(Shading, RefractionIntoAndOutOfGlass) {
  // Snell's law on the unnormalised direction: the tangential part stays,
  // sin of the new angle = sin of the old / 1.5 going in, x 1.5 going out.
  Vector3D out;
  RefractDirection(out, {1, -1, 0}, {0, 1, 0}, 1.5);
  EXPECT_NEAR(out.x, 1, 1e-12);
  EXPECT_NEAR(out.y, -std::sqrt(3.5), 1e-12);
  EXPECT_NEAR(out.x / VectorLength(out), std::sqrt(0.5) / 1.5, 1e-12);
  RefractDirection(out, {0.3, 1, 0}, {0, 2, 0}, 1.5);  // leaving, any normal length
  EXPECT_NEAR(out.x, 0.3, 1e-12);
  EXPECT_GT(out.y, 0);
  EXPECT_NEAR(out.x / VectorLength(out), 1.5 * 0.3 / std::sqrt(1.09), 1e-12);

  // A glass ball focuses a ray that runs beside its axis: the ray crosses
  // the axis and lands on the red half of the wall behind, where without the
  // index it would go straight on to the green half.
  auto scene = [](const char* ior) {
    return std::string("SPHERE: TEXTURE: COLOR 1 1 1 FILTER 1 1 1 IOR ") + ior +
           " AMBIENT 0 DIFFUSE 0 PHONG 0 :END :END\n"
           "BOX: CORNERS -5 3 -5 0 4 5 TEXTURE: COLOR 1 0 0 AMBIENT 1 LIGHTDISABLED :END :END\n"
           "BOX: CORNERS 0 3 -5 5 4 5 TEXTURE: COLOR 0 1 0 AMBIENT 1 LIGHTDISABLED :END :END\n"
           "LIGHT: LOCATION 0 -10 0 :END\n";
  };
  const RenderRay beside{{0.5, -5, 0}, {0, 1, 0}};
  Vector3D bent = Trace(scene("1.5"), beside);
  EXPECT_GT(bent.x, 0.5);
  EXPECT_EQ(bent.y, 0);
  Vector3D straight = Trace(scene("1"), beside);
  EXPECT_EQ(straight.x, 0);
  EXPECT_GT(straight.y, 0.5);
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
  TraceRay(scene, scene.trace, c, {{0.1, 0.2, 0}, {1, 0.3, 0.2}}, 50);
  EXPECT_LT(scene.trace.raysThisSample, int64_t{1} << 18);
}

}  // namespace
}  // namespace kvrender
