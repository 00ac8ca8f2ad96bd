/*
 * Tests the scene-file reader from end to end. The lexer turns text into upper-cased tokens and
 * summed numbers. The object and section readers build a RenderScene from those tokens. The scene
 * model supplies defaults and growth rules. Most tests feed text through an in-memory SceneFile or
 * the ReadText helper and compare the 0/1 result or the built scene with fixed values; one test
 * writes a large file to a temporary directory to compare file-backed reads with in-memory ones.
 * Several tests call ReadText many times on one RenderScene and then read Only(), so their checks
 * assume each call leaves the new text's object first in the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "raytracer/ObjectReader.h"
#include "raytracer/SceneLexer.h"
#include "TestSupport.h"

namespace kvrender {
namespace {

using test::ReadText;

// A light section with no settings, appended to object text because a scene without a light reads
// as 0.
const char* kLight = "LIGHT: :END\n";

// Collects tokens until ReadToken reports failure, so tokens the lexer drops, such as one cut by
// the end of the text, are simply absent from the result.
std::vector<std::string> Tokens(const std::string& text) {
  SceneFile f;
  f.openMemory(text);
  std::vector<std::string> out;
  std::string tok;
  while (ReadToken(f, tok)) out.push_back(tok);
  return out;
}

// A number is a run of signed terms joined by + or -. A trailing sign adds nothing ("5+" is 5), a
// doubled minus stays negative ("--5" is -5) and a lone point is 0. A second point ends the term
// ("1.5.3" is 1.5). An exponent, a comma or any other trailing character fails the whole number.
TEST(SceneLexer, NumbersAreSumsOfTermsWithoutExponents) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"12", true, 12},  {"-3", true, -3},  {"2+0.5", true, 2.5}, {"1-2-3", true, -4},
               {"5+", true, 5},   {"--5", true, -5}, {".5", true, 0.5},   {".", true, 0},
               {"1.5.3", true, 1.5}, {"1E5", false, 0}, {"3,5", false, 0}, {"1.5;x", false, 0}};
  for (const Case& c : cases) {
    // Preset to a value no case expects, so the failing cases, which expect 0, show that ParseSum
    // writes the value even when it returns false.
    double v = -99;
    EXPECT_EQ(ParseSum(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(SceneLexer, TermsReadAsTheNearestDouble) {
  // Short and long digit runs with the point anywhere, against strtod:
  // short ones take a quicker way than long ones, and both must round alike.
  std::vector<std::string> texts = {"0.1", "0.3", "123456789012345", "1234567890123456", "0.000000000000001",
                                    "9007199254740993", "8.98846567431158", "2.2250738585072014", "007.50"};
  // Fixed seed, so the 3000 generated texts are the same on every run.
  uint64_t state = 12345;
  for (int i = 0; i < 3000; ++i) {
    // The step is x * a + c; unsigned 64-bit arithmetic wraps modulo 2^64 by definition.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // High bits pick 1 to 19 digits and a point position from 0 to digits. When the position
    // equals the digit count the loop below never inserts a point, so the text is an integer. For
    // example, digits 4 and point 1 give a text like "3.141", and point 0 gives ".3141".
    int digits = 1 + static_cast<int>((state >> 33) % 19), point = static_cast<int>((state >> 20) % (digits + 1));
    std::string t;
    for (int k = 0; k < digits; ++k) {
      if (k == point) t += '.';
      state = state * 6364136223846793005u + 1442695040888963407u;
      // Each digit takes a fresh step from bits 40 and up, so leading zeros occur and stay in the
      // text.
      t += static_cast<char>('0' + (state >> 40) % 10);
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double v = -1;
    ASSERT_TRUE(ParseSum(t, v)) << t;
    // Exact equality with strtod: the parser must give the correctly rounded double, not one
    // within some error bound.
    EXPECT_EQ(v, std::strtod(t.c_str(), nullptr)) << t;
  }
}

TEST(SceneLexer, NumbersReadAlikeFromMemoryAndAcrossFileBuffers) {
  // Numbers behind CR LF, a lone CR and comments, in a file that crosses its
  // read buffer many times; then a number of 120 digits whose 100th is lost.
  std::string text;
  std::vector<double> want;
  // Each pass adds two numbers and a line ending, until the text passes 300000 bytes. The ending
  // is CR LF when i is not a multiple of 3, a lone CR for odd multiples of 3, and a comment plus
  // LF for even multiples of 3.
  for (int i = 0; text.size() < 300000; ++i) {
    // "-" before a term makes one negative number. For example, i = 100 writes "100.25 -3.5" and
    // expects 100.25 and -3.5, since 100 % 97 is 3.
    text += std::to_string(i) + ".25 -" + std::to_string(i % 97) + ".5" +
            (i % 3 ? "\r\n" : i % 2 ? "\r" : " # note\n");
    want.push_back(i + 0.25);
    want.push_back(-(i % 97) - 0.5);
  }
  // A token longer than 99 characters splits after its 99th character, and the 100th is dropped.
  // So 120 ones read as 99 ones and then 20 ones.
  text += std::string(120, '1') + "\n";
  want.push_back(std::stod(std::string(99, '1')));
  want.push_back(std::stod(std::string(20, '1')));
  // One more than the LF count, so the reader's line counter must not advance on the lone CRs.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  test::TempDir dir;
  SceneFile memory, file;
  memory.openMemory(text);
  ASSERT_TRUE(file.open(dir.write("numbers.rl", text)));
  // Both sources must yield the same sequence, so a buffer refill in the file reader may not split
  // or change a number.
  for (SceneFile* f : {&memory, &file}) {
    for (size_t i = 0; i < want.size(); ++i) {
      double v = 0;
      ASSERT_TRUE(ReadNumberToken(*f, v)) << i;
      ASSERT_EQ(v, want[i]) << i;
    }
    double v;
    // Past the last number the reader reports failure instead of producing a value.
    EXPECT_FALSE(ReadNumberToken(*f, v));
    EXPECT_EQ(f->line(), lines);
  }
}

TEST(SceneLexer, TokensUpperCaseCommentsAndLostHundredthByte) {
  // Words are upper-cased. A colon attached to a word stays part of it, and a separated colon is a
  // token of its own.
  EXPECT_EQ(Tokens("plane: PLANE: \n"), (std::vector<std::string>{"PLANE:", "PLANE:"}));
  EXPECT_EQ(Tokens("Plane :\n"), (std::vector<std::string>{"PLANE", ":"}));
  // '#', ';' and '*' at the start of a token discard the rest of the line, but inside a token
  // ("COLOR#1") they are kept.
  EXPECT_EQ(Tokens("# all of this\nA ;x y\n *z\nCOLOR#1 B\n"),
            (std::vector<std::string>{"A", "COLOR#1", "B"}));
  std::string longToken(120, 'a');
  auto toks = Tokens(longToken + "\n");
  ASSERT_EQ(toks.size(), 2u);
  EXPECT_EQ(toks[0], std::string(99, 'A'));
  EXPECT_EQ(toks[1], std::string(20, 'A'));
  // A token cut by the end of the file is lost.
  EXPECT_EQ(Tokens("A B"), (std::vector<std::string>{"A"}));
}

// Integer readers clamp to the given range instead of failing. 25.9 becomes 25, -0.5 ends up 0,
// 65537 becomes the upper bound 10, and 1.2 becomes 1 as a double. Only the non-number x makes a
// read fail.
TEST(SceneLexer, ClampsAreSilentAndIntegersFloor) {
  SceneFile f;
  f.openMemory("25.9 -0.5 65537 1.2 x ");
  int16_t s = 0;
  EXPECT_TRUE(ReadShort(f, s, 0, 100));
  EXPECT_EQ(s, 25);
  EXPECT_TRUE(ReadShort(f, s, 0, 100));
  EXPECT_EQ(s, 0);
  int32_t i = 0;
  EXPECT_TRUE(ReadInt(f, i, 1, 10));
  EXPECT_EQ(i, 10);
  double d = 0;
  EXPECT_TRUE(ReadDouble(f, d, 0, 1));
  EXPECT_EQ(d, 1);
  d = 7;
  EXPECT_FALSE(ReadDouble(f, d, 0, 1));
  EXPECT_EQ(d, 7);  // a failed read keeps the old value
}

// A file-name line keeps everything from its first non-blank character to the line end. That
// includes inner spaces and a ';' that would start a comment elsewhere. A trailing CR is removed,
// and a line with no LF fails.
TEST(SceneLexer, FileNameLinesKeepCaseBlanksAndDropCarriageReturn) {
  SceneFile f;
  f.openMemory("  My Dir/a;b.bmp\r\nNEXT \n");
  std::string name, tok;
  ASSERT_TRUE(ReadFileNameLine(f, name));
  EXPECT_EQ(name, "My Dir/a;b.bmp");
  ASSERT_TRUE(ReadToken(f, tok));
  EXPECT_EQ(tok, "NEXT");
  SceneFile g;
  g.openMemory("no line end");
  EXPECT_FALSE(ReadFileNameLine(g, name));
}

// LookupKeyword gives -1 for unknown words. IsObjectKeyword accepts words that an object section
// understands, including the :END that closes it, but not shape parameters such as RADIUS.
TEST(SceneLexer, VocabularyDecidesObjectKeywords) {
  EXPECT_EQ(LookupKeyword("END"), 40);
  EXPECT_EQ(LookupKeyword("DUMMY"), -1);
  EXPECT_EQ(LookupKeyword("PLANE:"), 0);
  for (const char* w : {"TEXTURE:", "TRANSFORM:", "INVERT", "NOSHADOW", "SHADOW", "BOUNDING", ":END"})
    EXPECT_TRUE(IsObjectKeyword(w)) << w;
  EXPECT_FALSE(IsObjectKeyword("RADIUS"));
}

// A scene needs at least one object and one light. The closing END is optional and anything after
// it is ignored. A section whose :END is cut off by the file end fails, while a section cut right
// after LIGHT: and its kind of keyword still counts.
TEST(SceneReader, WholeFileResults) {
  struct Case {
    std::string text;
    int result;
  } cases[] = {
      {"SPHERE: :END\nLIGHT: :END\nEND\n", 1},
      {"SPHERE: :END\nLIGHT: :END\nEND", 1},               // END cut by the file end
      {"SPHERE: :END\nLIGHT: :END\n", 1},                  // no END at all
      {"SPHERE: :END\nLIGHT: SIZE 1 :END", 0},             // :END cut by the file end
      {"LIGHT: :END\nEND\n", 0},                           // no object
      {"SPHERE: :END\nEND\n", 0},                          // no light
      {"FOO\nSPHERE: :END\nLIGHT: :END\n", 0},             // not a section
      {"SPHERE: :END\nLIGHT: :END\nEND\nGARBAGE\n", 1},    // nothing after END is read
      {"SPHERE: :END\nLIGHT:\n", 1},                       // section cut right after its keyword
      {"LIGHT: :END\nSPHERE:\n", 0},                       // a shape keyword there fails
      {"SPHERE: :END\nLIGHT: :END\nCAMERA:\n", 1},
      {"SPHERE: :END\nLIGHT: :END\nGLOBALS:\n", 1},
      {"SPHERE: :END\nLIGHT: :END\nDEFTEXTURE:\n", 1},
      {"SPHERE: :END\nLIGHT: :END\nDEFTRANSFORM:\n", 1},
  };
  for (const Case& c : cases) {
    RenderScene scene;
    EXPECT_EQ(ReadText(scene, c.text), c.result) << c.text;
  }
  // A light section cut right after LIGHT: still appends a light carrying the default location x =
  // 10.
  RenderScene scene;
  EXPECT_EQ(ReadText(scene, "SPHERE: :END\nLIGHT: :END\nLIGHT:\n"), 1);
  EXPECT_EQ(scene.lights.size(), 2u);
  EXPECT_EQ(scene.lights[1]->location.x, 10);
}

// An unopenable path gives 0, like any other failure.
TEST(SceneReader, MissingFileFails) {
  RenderScene scene;
  EXPECT_EQ(ReadScene(scene, "/nonexistent/scene.rl"), 0);
}

TEST(SceneModel, FreshSceneDefaults) {
  RenderScene scene;
  const RenderSettings& s = scene.settings;
  EXPECT_EQ(s.width, 200);
  EXPECT_EQ(s.height, 150);
  EXPECT_EQ(s.recursionDepth, 10);
  EXPECT_EQ(s.antiAliasRecursion, 0);
  EXPECT_EQ(s.fogDistance, 0);
  EXPECT_EQ(s.outputFormat, 2);
  const SceneCamera& c = scene.camera;
  // The expected components are exact ratios after normalisation, so the default basis is compared
  // as computed values, not rounded decimals.
  EXPECT_DOUBLE_EQ(c.direction.y, 10 / std::sqrt(101.0));
  EXPECT_DOUBLE_EQ(c.right.x, 1);
  EXPECT_DOUBLE_EQ(c.right.y, 0);
  EXPECT_NEAR(c.up.z, 10 / std::sqrt(101.0), 1e-15);
  // Looking straight down: the right vector falls back to +x.
  SceneCamera down;
  down.location = {0, 0, 10};
  // SetupCamera recomputes the basis after only the location changes. The check is only that right
  // comes out as +x in this view.
  SetupCamera(down);
  EXPECT_EQ(down.right.x, 1);
}

// 101 lights leave capacity 200, and a list built with (10000, 10000) that holds 10001 entries
// leaves 20000: one overflow adds one step.
TEST(SceneModel, ListsGrowByTheirStep) {
  RenderScene scene;
  std::string text = "SPHERE: :END\n";
  for (int i = 0; i < 101; ++i) text += kLight;
  ASSERT_EQ(ReadText(scene, text), 1);
  EXPECT_EQ(scene.lights.size(), 101u);
  EXPECT_EQ(scene.lights.capacity(), 200u);
  SceneList<SceneObject> objects(10000, 10000);
  for (int i = 0; i < 10001; ++i) objects.append(std::make_unique<SceneObject>());
  EXPECT_EQ(objects.capacity(), 20000u);
}

// AppendTransformSteps copies from b until a holds ten steps and drops the rest without failing.
// With 7 + 6 steps, three of b are kept. The b values are i + 2, that is 2, 3, 4 and so on, so the
// last kept step has x = 4.
TEST(SceneModel, AppendingTransformListsKeepsTen) {
  TransformList a, b;
  for (int i = 0; i < 7; ++i) a.steps[a.count++] = {kStepMove, {double(i), 0, 0}};
  for (int i = 0; i < 6; ++i) b.steps[b.count++] = {kStepScale, {double(i + 2), 1, 1}};
  AppendTransformSteps(a, b);
  EXPECT_EQ(a.count, 10);
  EXPECT_EQ(a.steps[9].kind, kStepScale);
  EXPECT_EQ(a.steps[9].v.x, 4);  // the third of the six; the last three are dropped
}

// The axis follows the largest absolute component of (c1 - c0) x (c2 - c0): z gives 1, y gives 2
// and x gives 3. A tie that includes x goes to 3.
TEST(SceneModel, TriangleDominantAxis) {
  struct Case {
    Vector3D c1, c2;
    int16_t axis;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 1},    // normal (0, 0, 1)
      {{1, 0, 0}, {0, 0, 1}, 2},    // normal (0, -1, 0)
      {{0, 1, 0}, {0, 0, 1}, 3},    // normal (1, 0, 0)
      {{0, 1, 0}, {1, 0, -1}, 3},   // normal (-1, 0, -1): |x| = |z|, smaller y
      {{0, 0, 1}, {1, -1, 0}, 3},   // normal (1, 1, 0): |x| = |y|, smaller z
  };
  for (const Case& c : cases) EXPECT_EQ(MakeTriangle({0, 0, 0}, c.c1, c.c2).axis, c.axis);
}

// First object of a scene. Callers assert that the read returned 1 before using it, so the list is
// not empty.
const SceneObject& Only(const RenderScene& s) { return *s.objects[0]; }

TEST(ObjectReader, ShapesAndDefaults) {
  RenderScene s;
  ASSERT_EQ(ReadText(s, std::string("SPHERE: :END\n") + kLight), 1);
  EXPECT_EQ(std::get<SphereShape>(Only(s).shape).radius, 1);
  EXPECT_EQ(Only(s).castsShadow, 1);

  // BOX corners are sorted per axis into lo and hi, so the two points may be given in any order.
  ASSERT_EQ(ReadText(s, std::string("BOX: CORNERS 1 5 -2 -1 0 3 :END\n") + kLight), 1);
  const auto& box = std::get<BoxShape>(Only(s).shape);
  EXPECT_EQ(box.lo.x, -1);
  EXPECT_EQ(box.lo.y, 0);
  EXPECT_EQ(box.lo.z, -2);
  EXPECT_EQ(box.hi.x, 1);
  EXPECT_EQ(box.hi.y, 5);
  EXPECT_EQ(box.hi.z, 3);

  // INVERT toggles, so two cancel, and NOSHADOW clears castsShadow.
  ASSERT_EQ(ReadText(s, std::string("SPHERE: INVERT INVERT NOSHADOW :END\n") + kLight), 1);
  EXPECT_EQ(Only(s).inverted, 0);
  EXPECT_EQ(Only(s).castsShadow, 0);

  // A negative RADIUS is clamped to 0 instead of failing.
  ASSERT_EQ(ReadText(s, std::string("DISC: CENTRE 0 0 2 NORMAL 0 0 3 RADIUS -1 :END\n") + kLight), 1);
  EXPECT_EQ(std::get<DiscShape>(Only(s).shape).k, 6);
  EXPECT_EQ(std::get<DiscShape>(Only(s).shape).radius, 0);

  // An unknown word, or a parameter with no number after it, fails the whole read.
  EXPECT_EQ(ReadText(s, std::string("SPHERE: FOO :END\n") + kLight), 0);
  EXPECT_EQ(ReadText(s, std::string("SPHERE: RADIUS :END\n") + kLight), 0);
}

TEST(ObjectReader, CylinderAndConePlacement) {
  RenderScene s;
  // HEIGHT alone sets the length and adds no transform step.
  ASSERT_EQ(ReadText(s, std::string("CYLINDER: HEIGHT 2 :END\n") + kLight), 1);
  EXPECT_EQ(std::get<CylinderShape>(Only(s).shape).length, 2);
  EXPECT_EQ(Only(s).transform.count, 0);

  // START and END along x give a single rotation of pi/2 about y. No move appears because START is
  // the origin.
  ASSERT_EQ(ReadText(s, std::string("CYLINDER: START 0 0 0 END 2 0 0 :END\n") + kLight), 1);
  ASSERT_EQ(Only(s).transform.count, 1);
  EXPECT_EQ(Only(s).transform.steps[0].kind, kStepRotate);
  EXPECT_DOUBLE_EQ(Only(s).transform.steps[0].v.y, M_PI / 2);
  EXPECT_EQ(Only(s).transform.steps[0].v.z, 0);

  // DEFTRANSFORM steps follow an object's own placement steps. No rotation appears because START
  // to END already runs along z.
  ASSERT_EQ(ReadText(s, "DEFTRANSFORM: SCALE 2 2 2 :END\nCONE: START 1 2 3 END 1 2 5 :END\n" + std::string(kLight)), 1);
  ASSERT_EQ(Only(s).transform.count, 2);  // MOVE to START, then the default steps
  EXPECT_EQ(Only(s).transform.steps[0].kind, kStepMove);
  EXPECT_EQ(Only(s).transform.steps[1].kind, kStepScale);

  // Coincident START and END is accepted.
  EXPECT_EQ(ReadText(s, std::string("CYLINDER: START 1 2 3 END 1 2 3 :END\n") + kLight), 1);

  // RADIUS followed by START and END takes the two radii in that order. With END first the read
  // fails.
  ASSERT_EQ(ReadText(s, std::string("CONE: RADIUS START 2 END 1 :END\n") + kLight), 1);
  EXPECT_EQ(std::get<ConeShape>(Only(s).shape).r1, 2);
  EXPECT_EQ(std::get<ConeShape>(Only(s).shape).r2, 1);
  EXPECT_EQ(ReadText(s, std::string("CONE: RADIUS END 1 START 2 :END\n") + kLight), 0);
}

// A later CORNERS replaces the triangle, and the earlier TEXCOORD is cleared with it.
TEST(ObjectReader, TrianglesAndTextureCoordinates) {
  RenderScene s;
  ASSERT_EQ(ReadText(s, "TRIANGLE: CORNERS 0 0 0 1 0 0 0 1 0 TEXCOORD 0 0 1 0 0 1 CORNERS 0 0 0 1 0 0 0 1 0 :END\n" +
                            std::string(kLight)),
            1);
  EXPECT_EQ(std::get<SceneTriangle>(Only(s).shape).hasTexCoords, 0);

  // In a list, each CORNERS starts a new triangle, and TEXCOORD applies only to the triangle just
  // begun.
  ASSERT_EQ(ReadText(s,
                     "TRIANGLELIST: CORNERS 0 0 0 1 0 0 0 1 0\n"
                     "CORNERS 0 0 1 1 0 1 0 1 1 TEXCOORD 0 0 1 0 0 1\n"
                     "CORNERS 0 0 2 1 0 2 0 1 2 :END\n" +
                         std::string(kLight)),
            1);
  const auto& list = std::get<TriangleListShape>(Only(s).shape).triangles;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].hasTexCoords, 0);
  EXPECT_EQ(list[1].hasTexCoords, 1);
  EXPECT_EQ(list[2].hasTexCoords, 0);
  EXPECT_EQ(list[2].k, 2);  // file order

  // An empty list fails, and so does TEXCOORD before any CORNERS.
  EXPECT_EQ(ReadText(s, std::string("TRIANGLELIST: :END\n") + kLight), 0);
  EXPECT_EQ(ReadText(s, std::string("TRIANGLELIST: TEXCOORD 0 0 0 0 0 0 :END\n") + kLight), 0);
}

// AND and MINUS may share a chain, but OR after AND fails. A lone operand, a DISC operand, or a
// TEXTURE given after the operands also fails. A nested CSG section lets inner and outer operators
// differ.
TEST(ObjectReader, CsgChains) {
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"CSG: SPHERE: :END MINUS BOX: :END :END\n", 1},
      {"CSG: SPHERE: :END AND BOX: :END MINUS CONE: :END :END\n", 1},
      {"CSG: SPHERE: :END AND BOX: :END OR CYLINDER: :END :END\n", 0},
      {"CSG: SPHERE: :END :END\n", 0},
      {"CSG: DEOFLASKA: :END AND SPHERE: :END :END\n", 1},
      {"CSG: DISC: :END AND SPHERE: :END :END\n", 0},
      {"CSG: SPHERE: :END OR BOX: :END TEXTURE: COLOR 1 0 0 :END :END\n", 0},
      {"CSG: SPHERE: TEXTURE: COLOR 1 0 0 :END :END OR BOX: :END :END\n", 1},
      {"CSG: CSG: SPHERE: :END PLUS BOX: :END :END OR TORUS: :END :END\n", 1},
  };
  for (const Case& c : cases) {
    RenderScene s;
    EXPECT_EQ(ReadText(s, c.text + std::string(kLight)), c.result) << c.text;
  }
  RenderScene s;
  // An unrecognised word after an operand fails the read.
  ASSERT_EQ(ReadText(s, "CSG: SPHERE: :END MINUS BOX: :END OR_NOT\n" + std::string(kLight)), 0);
  // MINUS is stored as AND with the right operand inverted. A NOSHADOW given after the operands
  // reaches both of them.
  ASSERT_EQ(ReadText(s, "CSG: SPHERE: :END MINUS BOX: :END NOSHADOW :END\n" + std::string(kLight)), 1);
  const auto& node = std::get<CsgNode>(Only(s).shape);
  EXPECT_EQ(node.operation, kCsgAnd);
  EXPECT_EQ(node.right->inverted, 1);
  EXPECT_EQ(node.left->inverted, 0);
  EXPECT_EQ(node.left->castsShadow, 0);
  EXPECT_EQ(node.right->castsShadow, 0);

  // Operators of one kind nest to the left, so three operands give (A OR B) OR C.
  ASSERT_EQ(ReadText(s, "CSG: SPHERE: :END OR BOX: :END OR CONE: :END :END\n" + std::string(kLight)), 1);
  const auto& outer = std::get<CsgNode>(Only(s).shape);
  EXPECT_EQ(outer.left->kind, kCsg);  // (A OR B) OR C
  EXPECT_EQ(outer.right->kind, kCone);
}

// The read must end with 0 for a flat chain of 201 spheres and for 200 CSG headers opened one
// inside another.
TEST(ObjectReader, HostileCsgDepthFailsInsteadOfRecursingWithoutEnd) {
  std::string chain = "CSG: SPHERE: :END";
  for (int i = 0; i < 200; ++i) chain += " OR SPHERE: :END";
  RenderScene s;
  EXPECT_EQ(ReadText(s, chain + " :END\n" + kLight), 0);
  std::string nested;
  for (int i = 0; i < 200; ++i) nested += "CSG: ";
  EXPECT_EQ(ReadText(s, nested + "SPHERE: :END\n" + kLight), 0);
}

TEST(ObjectReader, TransformBlocksReachTexturesAndBounds) {
  RenderScene s;
  ASSERT_EQ(ReadText(s, "SPHERE: TRANSFORM: MOVE 1 0 0 :END TRANSFORM: SCALE 2 2 2 :END :END\n" + std::string(kLight)),
            1);
  // The texture transform is extended by the list as it stood after each block.
  const TransformList& tt = Only(s).texture.transform;
  // After the first block the list is [MOVE], which is appended. After the second it is [MOVE,
  // SCALE], which is appended too, giving MOVE, MOVE, SCALE.
  ASSERT_EQ(tt.count, 3);
  EXPECT_EQ(tt.steps[0].kind, kStepMove);
  EXPECT_EQ(tt.steps[1].kind, kStepMove);
  EXPECT_EQ(tt.steps[2].kind, kStepScale);

  // The bounding sphere is scaled by the transform that follows it: radius 2 times the scale
  // factor 3 gives 6.
  ASSERT_EQ(ReadText(s, "SPHERE: BOUNDING SPHERE: RADIUS 2 :END TRANSFORM: SCALE 1 3 1 :END :END\n" +
                            std::string(kLight)),
            1);
  EXPECT_EQ(Only(s).boundingKind, kBoundSphere);
  EXPECT_EQ(Only(s).boundingSphere.radius, 6);
  // A PLANE cannot bound, and an INVERTed bounding box fails as well.
  EXPECT_EQ(ReadText(s, "SPHERE: BOUNDING PLANE: :END :END\n" + std::string(kLight)), 0);
  EXPECT_EQ(ReadText(s, "SPHERE: BOUNDING BOX: CORNERS 0 0 0 1 1 1 INVERT :END\n" + std::string(kLight)), 0);

  // A transform given after the CSG operands is added to each operand's texture transform.
  ASSERT_EQ(ReadText(s, "CSG: SPHERE: :END OR BOX: :END TRANSFORM: MOVE 0 0 1 :END :END\n" + std::string(kLight)), 1);
  const auto& node = std::get<CsgNode>(Only(s).shape);
  EXPECT_EQ(node.left->texture.transform.count, 1);
  EXPECT_EQ(node.right->texture.transform.count, 1);
}

// Identity steps are dropped: SCALE 1 1 1, MOVE 0 0 0 and WHIRL 0 0. A zero scale factor becomes
// 1. NONE discards the steps before it. TWIST 4 gives exactly pi/2. Ten moves are all stored, yet
// the block reports failure, and an unknown step word such as SHEAR fails.
TEST(SectionReader, TransformBlocks) {
  struct Case {
    const char* words;
    bool ok;
    int count;
    int16_t kind0;
    double v0;
  } cases[] = {
      {"SCALE 1 1 1 :END", true, 0, 0, 0},
      {"SCALE 0 2 2 :END", true, 1, kStepScale, 1},
      {"SCALE 0 1 1 :END", true, 1, kStepScale, 1},
      {"MOVE 0 0 0 :END", true, 0, 0, 0},
      {"ROTATE 90 0 0 :END", true, 1, kStepRotate, 1.5707963272320509},
      {"TWIST 4 :END", true, 1, kStepTwist, 1.5707963267948966},
      {"WHIRL 0 0 :END", true, 0, 0, 0},
      {"MOVE 1 0 0 NONE MOVE 0 1 0 :END", true, 1, kStepMove, 0},
      {"MOVE 1 0 0 MOVE 2 0 0 MOVE 3 0 0 MOVE 4 0 0 MOVE 5 0 0 MOVE 6 0 0 MOVE 7 0 0 MOVE 8 0 0 MOVE 9 0 0 :END",
       true, 9, kStepMove, 1},
      {"MOVE 1 0 0 MOVE 2 0 0 MOVE 3 0 0 MOVE 4 0 0 MOVE 5 0 0 MOVE 6 0 0 MOVE 7 0 0 MOVE 8 0 0 MOVE 9 0 0 "
       "MOVE 10 0 0 :END",
       false, 10, kStepMove, 1},
      {"SHEAR 1 :END", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SceneFile f;
    f.openMemory(std::string(c.words) + "\n");
    TransformList list;
    std::string tok;
    EXPECT_EQ(ReadTransform(f, tok, list), c.ok) << c.words;
    EXPECT_EQ(list.count, c.count) << c.words;
    if (c.count > 0) {
      EXPECT_EQ(list.steps[0].kind, c.kind0) << c.words;
      EXPECT_EQ(list.steps[0].v.x, c.v0) << c.words;
    }
  }
}

TEST(SectionReader, TextureBlocks) {
  RenderScene s;
  // COLOR alone gives a map count of 1, with entry 0 holding the color and entry 1 at position 1
  // with zero red.
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: COLOR 1 0 0 :END :END\n" + std::string(kLight)), 1);
  const SurfaceTexture& t = Only(s).texture;
  EXPECT_EQ(t.mapCount, 1);
  EXPECT_EQ(t.mapColor[0].x, 1);
  EXPECT_EQ(t.mapPosition[1], 1);
  EXPECT_EQ(t.mapColor[1].x, 0);

  // A COLORMAP declaring one entry leaves a count of 0.
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: COLORMAP 1 0 1 1 1 :END :END\n" + std::string(kLight)), 1);
  EXPECT_EQ(Only(s).texture.mapCount, 0);

  std::string pairs;
  for (int i = 0; i < 10; ++i) pairs += " 0.1 0 0 1";
  // Declaring 11 entries leaves a count of 9.
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: COLORMAP 11" + pairs + " :END :END\n" + kLight), 1);
  EXPECT_EQ(Only(s).texture.mapCount, 9);

  // PATTERN MARBLE sets needsNoise in the settings, and IOR 7 is clamped to 3. An unknown pattern
  // fails.
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: PATTERN MARBLE IOR 7 :END :END\n" + std::string(kLight)), 1);
  EXPECT_EQ(s.settings.needsNoise, 1);
  EXPECT_EQ(Only(s).texture.ior, 3);
  EXPECT_EQ(ReadText(s, "SPHERE: TEXTURE: PATTERN PLAID :END :END\n" + std::string(kLight)), 0);

  // DEFTEXTURE blocks build up a default for later objects. DEFTEXTURE DEFAULT resets it, so the
  // second sphere shows ambient 0.2 and diffuse 0.8.
  ASSERT_EQ(ReadText(s,
                     "DEFTEXTURE: AMBIENT 0.5 :END\nDEFTEXTURE: DIFFUSE 0.3 :END\nSPHERE: :END\n"
                     "DEFTEXTURE: DEFAULT :END\nSPHERE: :END\n" +
                         std::string(kLight)),
            1);
  EXPECT_EQ(s.objects[0]->texture.ambient, 0.5);
  EXPECT_EQ(s.objects[0]->texture.diffuse, 0.3);
  EXPECT_EQ(s.objects[1]->texture.ambient, 0.2);
  EXPECT_EQ(s.objects[1]->texture.diffuse, 0.8);
}

TEST(SectionReader, ImageBlocksThatFailLeaveTheTextureGoingOn) {
  RenderScene s;
  // An IMAGE block with an unreadable file leaves hasImage 0. Reading skips to the block's :END,
  // and the enclosing texture block goes on, so AMBIENT still applies.
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: IMAGE: TGA /nonexistent/pic.tga\n :END AMBIENT 0.4 :END :END\n" +
                            std::string(kLight)),
            1);
  EXPECT_EQ(Only(s).texture.hasImage, 0);
  EXPECT_EQ(Only(s).texture.ambient, 0.4);
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: IMAGE: MAPTYPE FLAT :END AMBIENT 0.4 :END :END\n" + std::string(kLight)), 1);
  EXPECT_EQ(Only(s).texture.ambient, 0.4);
  // The skipping stops at the transform words' own :END.
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: IMAGE: TRANSFORM: MOVE 1 1 1 :END AMBIENT 0.4 :END :END\n" +
                            std::string(kLight)),
            1);
  EXPECT_EQ(Only(s).texture.hasImage, 0);
  EXPECT_EQ(Only(s).texture.ambient, 0.4);
}

TEST(SectionReader, LightsCameraGlobals) {
  RenderScene s;
  // GLOBAL leaves the default location x = 10 in place, and SOFTNESS is clamped to 25.
  ASSERT_EQ(ReadText(s, "SPHERE: :END\nLIGHT: GLOBAL 1 1 1 SOFTNESS 30.7 :END\n"), 1);
  EXPECT_EQ(s.lights[0]->global, 1);
  EXPECT_EQ(s.lights[0]->location.x, 10);
  EXPECT_EQ(s.lights[0]->softness, 25);

  // A negative aspect is clamped to 0.
  ASSERT_EQ(ReadText(s, "SPHERE: :END\nLIGHT: :END\nCAMERA: ASPECT -4 3 5 :END\n"), 1);
  EXPECT_EQ(s.camera.aspect.x, 0);

  // RENDERMETHOD QUICK and QUICKSCAN set method 2, while a bare QUICK fails. PICWIDTH is clamped
  // to 5000, and FORMAT with no value fails. Each failing case keeps the default settings.
  struct Case {
    const char* words;
    int ok;
    int32_t format;
    int16_t method;
    int32_t width;
  } cases[] = {
      {"FORMAT PPM :END", 1, 2, 1, 200}, {"FORMAT NONE :END", 1, 0, 1, 200},
      {"RENDERMETHOD FAST :END", 1, 2, 1, 200}, {"RENDERMETHOD QUICK :END", 1, 2, 2, 200},
      {"QUICKSCAN :END", 1, 2, 2, 200}, {"QUICK :END", 0, 2, 1, 200},
      {"PICWIDTH 6000 :END", 1, 2, 1, 5000}, {"FORMAT\n", 0, 2, 1, 200},
  };
  for (const Case& c : cases) {
    RenderScene g;
    EXPECT_EQ(ReadText(g, "SPHERE: :END\nLIGHT: :END\nGLOBALS: " + std::string(c.words) + "\n"), c.ok) << c.words;
    EXPECT_EQ(g.settings.outputFormat, c.format) << c.words;
    EXPECT_EQ(g.settings.renderMethod, c.method) << c.words;
    EXPECT_EQ(g.settings.width, c.width) << c.words;
  }
}

}  // namespace
}  // namespace kvrender
