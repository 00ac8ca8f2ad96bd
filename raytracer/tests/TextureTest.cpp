/*
 * Unit tests for the renderer's pseudo-random generator, colour-map evaluation, pattern functions,
 * lattice noise and texture coordinate transforms. Textures start from the reader's default
 * through Texture() and are evaluated by Eval, which runs EvaluateTexture against an empty scene,
 * so most tests check the colour that results for a point. The noise tests call PrepareNoise
 * before sampling the lattice.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "raytracer/SurfaceTextures.h"

namespace kvrender {
namespace {

SurfaceTexture Texture() {
  SurfaceTexture t;
  SetDefaultTexture(t);
  return t;
}

// Uses a fresh empty scene and zero for the last three arguments, and returns only the colour
// written into c.
Vector3D Eval(const SurfaceTexture& t, Vector3D p) {
  RenderScene scene;
  Vector3D c;
  EvaluateTexture(scene, c, t, p, 0, 0, 0);
  return c;
}

TEST(Random, LinearCongruentialSequence) {
  RenderScene s;
  s.trace.randomState = 0;
  // From state 0 the next state is 0 * 1103515245 + 12345 = 12345. The returned value is 1 - state
  // / 1073741823.
  EXPECT_EQ(Random(s.trace), 1 - 12345.0 / 1073741823.0);
  EXPECT_EQ(s.trace.randomState, 12345u);
  s.trace.randomState = 9761532;
  double a = Random(s.trace);
  // The expected state is computed independently as (1103515245 * s + 12345) mod 2^31 in 64-bit
  // arithmetic, so the product cannot overflow.
  uint32_t expected = static_cast<uint32_t>((1103515245ull * 9761532ull + 12345ull) % 2147483648ull);
  EXPECT_EQ(s.trace.randomState, expected);
  EXPECT_EQ(a, 1 - expected / 1073741823.0);
}

TEST(Texture, ColourMapInterpolation) {
  SurfaceTexture t = Texture();
  t.mapColor[0] = {0.2, 0.4, 0.6};
  EXPECT_EQ(Eval(t, {3, 4, 5}).y, 0.4);  // colour only

  t.pattern = kPatGradient;
  t.mapCount = 1;
  t.mapColor[0] = {1, 0, 0};
  t.mapColor[1] = {0, 0, 1};
  // With red as entry 0 and blue as entry 1, the point at z = 0.25 must give 0.75 red and 0.25
  // blue, a linear blend a quarter of the way along.
  Vector3D c = Eval(t, {0, 0, 0.25});
  EXPECT_NEAR(c.x, 0.75, 1e-9);
  EXPECT_NEAR(c.z, 0.25, 1e-9);
  EXPECT_EQ(Eval(t, {0, 0, 0}).x, 1);  // value 0 falls back to entry 0

  // With the entries moved to positions 0.2 and 0.8, z = 0.9 lies past the last position and must
  // fall back to entry 0 rather than clamp to entry 1.
  t.mapPosition[0] = 0.2;
  t.mapPosition[1] = 0.8;
  EXPECT_EQ(Eval(t, {0, 0, 0.9}).x, 1);  // not covered: entry 0

  t.mapCount = 0;  // a single entry: the pattern has no effect
  EXPECT_EQ(Eval(t, {0, 0, 0.5}).x, 1);
}

TEST(Texture, PatternValues) {
  struct Case {
    int16_t pattern;
    Vector3D p;
    double value;
  } cases[] = {
      {kPatChecker, {0.5, 0.5, 0.5}, 0},  {kPatChecker, {1.5, 0.5, 0.5}, 1}, {kPatChecker, {-0.5, 0.5, 0.5}, 1},
      {kPatSpots, {1, 2, 3}, 0},          {kPatSpots, {1.5, 2, 3}, 1},       {kPatMandel, {0, 0, 0}, 0},
      {kPatMandel, {2, 2, 0}, 0.99},      {kPatCircles, {0, 3.25, 0}, 0.25}, {kPatRings, {0, 0.5, 7}, 0.5},
      {kPatSquares, {0.5, 0.5, 0.5}, 1},  {kPatSquares, {0, 0, 0}, 0},   {kPatAngular, {0, 1, 0}, 0.25},
      {kPatAngular, {-1, 0, 0}, 0.5},     {kPatWood, {0, 0.5, 0}, 0.5},      {kPatNone, {1, 1, 1}, 0},
  };
  // Each case calls PatternValue directly. The streamed pattern number and x coordinate identify a
  // failing case.
  for (const Case& c : cases)
    EXPECT_NEAR(PatternValue(c.pattern, c.p), c.value, 1e-12) << c.pattern << " at " << c.p.x;
}

TEST(Texture, CheckerWithColourAlternatesWithBlack) {
  SurfaceTexture t = Texture();
  t.pattern = kPatChecker;
  t.mapColor[0] = {0, 1, 0};
  EXPECT_EQ(Eval(t, {0.5, 0.5, 0.5}).y, 1);
  EXPECT_EQ(Eval(t, {1.5, 0.5, 0.5}).y, 0);
}

// Two PrepareNoise calls must build the same lattice, and the lattice must repeat every 31 steps
// on each axis, so index 31 matches index 0.
TEST(Texture, NoiseLatticeIsRepeatableAndPeriodic) {
  PrepareNoise();
  uint16_t first = NoiseLatticeValue(3, 4, 5);
  EXPECT_EQ(NoiseLatticeValue(31, 4, 5), NoiseLatticeValue(0, 4, 5));
  EXPECT_EQ(NoiseLatticeValue(31, 31, 31), NoiseLatticeValue(0, 0, 0));
  PrepareNoise();
  EXPECT_EQ(NoiseLatticeValue(3, 4, 5), first);
  EXPECT_EQ(Noise({31 - 100000, 0.3, 0.7}), Noise({-100000, 0.3, 0.7}));
  for (double x : {-3.7, 0.0, 12.25, 1e6}) {
    double n = Noise({x, 1.5, -2.5});
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
  }
  // Far below the offset or not finite: no overflow, a value in range.
  EXPECT_GE(Noise({-1e30, NAN, 0}), 0);
  // NoiseVector must return a vector of unit length.
  Vector3D v;
  NoiseVector(v, {0.3, 0.2, 0.1});
  EXPECT_NEAR(VectorLength(v), 1, 1e-12);
  Vector3D p{1, 2, 3}, out;
  // With 0 as its last argument, Turbulence must leave x at the input's value of 1.
  Turbulence(out, p, 0);
  EXPECT_EQ(out.x, 1);
}

TEST(Texture, WhirlAndTwist) {
  TransformList whirl;
  whirl.steps[whirl.count++] = {kStepWhirl, {0, 5, 0}};  // radius 0: no effect
  Vector3D p{0.3, 0.4, 1}, q;
  ApplyTextureTransform(q, whirl, p);
  EXPECT_EQ(q.x, 0.3);
  TransformList twist;
  // A twist of 2π/4 per unit of z: at z = 4 the angle is 2π, so (1, 0) maps to itself; at z = 1 it
  // is π/2, so (1, 0) turns to (0, 1).
  twist.steps[twist.count++] = {kStepTwist, {6.283185307179586 / 4, 0, 0}};
  ApplyTextureTransform(q, twist, {1, 0, 4});  // a full turn every 4 units of z
  EXPECT_NEAR(q.x, 1, 1e-12);
  EXPECT_NEAR(q.y, 0, 1e-12);
  ApplyTextureTransform(q, twist, {1, 0, 1});
  EXPECT_NEAR(q.y, 1, 1e-12);
}

}  // namespace
}  // namespace kvrender
