// The plane geometry of the floor map and the scene file, as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/view3d/MOD_DirextX.h"
#include "platform/text/Numbers.h"

namespace kevor::test {
namespace {

using namespace MOD_DirextX;
using V = rm::D3DVECTOR;

constexpr float kP = 3.1415927f;

TEST(PlaneGeometry, DirectionAngleByQuadrantAndAxis) {
  struct Case {
    float x1, y1, x2, y2, angle;
  } cases[] = {
      {0, 0, 1, 0, 0},            {0, 0, 0, -1, kP / 2},       {0, 0, -1, 0, kP},
      {0, 0, 0, 1, 3 * kP / 2},   {0, 0, 1, -1, kP / 4},       {0, 0, -1, -1, 3 * kP / 4},
      {0, 0, -1, 1, 5 * kP / 4},  {0, 0, 1, 1, 7 * kP / 4},    {3, 3, 3, 3, 0},
      {2, 5, 2 + std::sqrt(3.0f), 4, kP / 6},                  {-4, 7, -3, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DirectionAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 2e-6)
        << "(" << c.x1 << "," << c.y1 << ") -> (" << c.x2 << "," << c.y2 << ")";
    EXPECT_NEAR(VectorAngle(c.x2 - c.x1, c.y2 - c.y1), c.angle, 2e-6);
  }
  // Pi is the control's 3.1415927, not the exact value.
  EXPECT_EQ(DirectionAngle(1, 0, 0, 0), 3.1415927f);
}

TEST(PlaneGeometry, TurnsAndDistances) {
  struct Case {
    float x, y, cx, cy, a, wantX, wantY;
  } cases[] = {
      {10, 0, 0, 0, kP / 2, 0, -10},  // counter-clockwise on the screen: up
      {10, 0, 0, 0, kP, -10, 0},
      {12, 5, 2, 5, kP / 2, 2, -5},   // about a centre
      {3, 4, 3, 4, 1.0f, 3, 4},       // the centre stays
      {0, 10, 0, 0, -kP / 2, -10, 0},
  };
  for (const Case& c : cases) {
    float x = c.x, y = c.y;
    RotateAround(x, y, c.cx, c.cy, c.a);
    EXPECT_NEAR(x, c.wantX, 1e-5);
    EXPECT_NEAR(y, c.wantY, 1e-5);
    float px = c.x - c.cx, py = c.y - c.cy;
    RotatePoint(px, py, c.a);
    EXPECT_NEAR(px, c.wantX - c.cx, 1e-5);
    EXPECT_NEAR(py, c.wantY - c.cy, 1e-5);
  }
  EXPECT_FLOAT_EQ(PointDistance(1, 1, 4, 5), 5);
  EXPECT_FLOAT_EQ(PointDistance(-2, 0, -2, 0), 0);
}

TEST(PlaneGeometry, FixedPointTextsIgnoreTheUserSeparator) {
  text::ScopedNumberLocale german({',', '.'});
  struct Case {
    float v;
    const char *three, *one;
  } cases[] = {{2.5f, "2.500", "2.5"}, {0, "0.000", "0.0"}, {-1.25f, "-1.250", "-1.3"}, {1234.5f, "1234.500", "1234.5"},
               {0.0004f, "0.000", "0.0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed3(c.v), c.three);
    EXPECT_EQ(FormatFixed1(c.v), c.one);
  }
}

TEST(PlaneGeometry, IntersectLines) {
  V out{7, 3, 7};
  double t = -9, u = -9;
  // The ray from (0,0) along +x meets the segment x = 5 from z -5 to 5 in its middle.
  ASSERT_TRUE(IntersectLines({0, 0, 0}, {1, 0, 0}, {5, 0, -5}, {5, 0, 5}, out, &t, &u));
  EXPECT_DOUBLE_EQ(t, 5);
  EXPECT_DOUBLE_EQ(u, 0.5);
  EXPECT_FLOAT_EQ(out.x, 5);
  EXPECT_FLOAT_EQ(out.z, 0);
  EXPECT_FLOAT_EQ(out.y, 3) << "y is left alone";
  // Behind the start and beyond B: t and u outside 0..1 are reported as they are.
  ASSERT_TRUE(IntersectLines({10, 0, 0}, {1, 0, 0}, {5, 0, 2}, {5, 0, 12}, out, &t, &u));
  EXPECT_DOUBLE_EQ(t, -5);
  EXPECT_DOUBLE_EQ(u, -0.2);
  // Parallel, and the absolute threshold: |det| = 0.5 counts as parallel.
  out = {7, 3, 7};
  t = u = -9;
  EXPECT_FALSE(IntersectLines({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {4, 0, 1}, out, &t, &u));
  EXPECT_FALSE(IntersectLines({0, 0, 0}, {-1, 0, 1}, {0, 0, 0.3f}, {0.4f, 0, 0.4f}, out, &t, &u));
  EXPECT_EQ(out, (V{7, 3, 7}));
  EXPECT_EQ(t, -9);
  // Without optional outputs.
  EXPECT_TRUE(IntersectLines({0, 0, 0}, {0, 0, 2}, {-3, 0, 4}, {3, 0, 4}, out));
  EXPECT_FLOAT_EQ(out.z, 4);
}

TEST(PlaneGeometry, SegmentDistance) {
  struct Case {
    V p, a, b;
    double distance;
    int16_t which;
    double line;
  } cases[] = {
      {{5, 0, 1}, {0, 0, 0}, {4, 0, 0}, std::sqrt(2.0), 2, 1},   // beyond B
      {{-3, 0, 4}, {0, 0, 0}, {4, 0, 0}, 5, 1, 4},               // before A
      {{2, 0, -3}, {0, 0, 0}, {4, 0, 0}, 3, 0, 3},               // foot inside
      {{0, 0, 7}, {0, 0, 0}, {0, 0, 4}, 3, 2, 0},                // vertical segment (dx 0), on its line
      {{1, 0, 2}, {0, 0, 0}, {0, 0, 4}, 1, 0, 1},
      {{3, 9, 4}, {0, 0, 0}, {0, 5, 0}, 5, 1, 5},                // A = B in x and z: y is ignored
      {{2, 0, 1}, {0, 0, 0}, {4, 0, 2}, 0, 0, 0},                // on the segment
      {{2, 0, 5}, {0, 0, 0}, {4, 0, 0}, 5, 0, 5},                // equally far from both ends: foot inside
  };
  for (const Case& c : cases) {
    int16_t which = -1;
    double line = -1;
    EXPECT_NEAR(SegmentDistance(c.p, c.a, c.b, &which, &line), c.distance, 1e-6) << c.p.x << "," << c.p.z;
    EXPECT_EQ(which, c.which) << c.p.x << "," << c.p.z;
    EXPECT_NEAR(line, c.line, 1e-6) << c.p.x << "," << c.p.z;
  }
  // Optional outputs may be left out.
  EXPECT_NEAR(SegmentDistance({5, 0, 1}, {0, 0, 0}, {4, 0, 0}), std::sqrt(2.0), 1e-6);
}

std::vector<V> Outline(std::initializer_list<std::pair<float, float>> xz) {
  std::vector<V> v;
  for (auto [x, z] : xz) v.push_back({x, 0, z});
  return v;
}

TEST(PlaneGeometry, PointInPolygon) {
  const auto square = Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto triangle = Outline({{0, 0}, {10, 0}, {5, 10}});
  // Concave: an L; the ray from (6, 2) runs through the inner corner (4, 4)...
  const auto ell = Outline({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
  // ...and an outline with an edge lying on a ray (the edge (6,4)-(2,8) runs along (-1,+1)).
  const auto slanted = Outline({{0, 0}, {10, 0}, {10, 4}, {6, 4}, {2, 8}, {2, 12}, {0, 12}});
  struct Case {
    const char* what;
    const std::vector<V>* outline;
    float x, z;
    bool inside;
  } cases[] = {
      {"centre", &square, 5, 5, true},
      {"within 0.1 of the top edge", &square, 5, 10.05f, true},
      {"0.2 beyond the top edge", &square, 5, 10.2f, false},
      {"right of the square", &square, 15, 5, false},
      {"on a corner", &square, 10, 10, true},
      {"left of the square, ray misses", &square, -1, 5, false},
      {"below, ray enters and leaves", &square, 12, -5, false},
      {"ray through corner (0,10) from the centre", &square, 5, 5, true},
      {"ray through corner (0,10) from (8,2)", &square, 8, 2, true},
      {"outside, ray through two corners", &square, 15, -5, false},
      {"inside the triangle", &triangle, 5, 3, true},
      {"outside, ray touches the apex", &triangle, 7, 8, false},
      {"L: the notch", &ell, 8, 8, false},
      {"L: ray touches the inner corner", &ell, 6, 2, true},
      {"L: lower arm", &ell, 2, 2, true},
      {"L: upper arm, ray through corner (0,10)", &ell, 2, 8, true},
      {"edge on the ray, inside", &slanted, 7, 3, true},
      {"edge on the ray, from outside through a corner", &slanted, 11, -1, false},
      {"outside, ray touches corner (2,12)", &slanted, 8, 6, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInPolygon(c.x, c.z, *c.outline), c.inside) << c.what;
}

TEST(PlaneGeometry, DegenerateOutlines) {
  const std::vector<V> none, one = Outline({{3, 3}}), two = Outline({{0, 0}, {10, 0}});
  EXPECT_FALSE(PointInPolygon(3, 3, none));
  EXPECT_FALSE(PointInPolygon(3, 3, one)) << "one corner: false even on it";
  EXPECT_TRUE(PointInPolygon(5, 0.05f, two)) << "two corners: only the edge test";
  EXPECT_FALSE(PointInPolygon(5, 1, two));
  // Repeated corners (an edge of length 0) do not disturb the count.
  EXPECT_TRUE(PointInPolygon(5, 5, Outline({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}})));
  EXPECT_FALSE(PointInPolygon(15, 5, Outline({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}})));
  // Room points as the project stores them.
  const std::vector<RoomPoint> room = {{0, 30, 0}, {10, 30, 0}, {10, 30, 10}, {0, 30, 10}};
  EXPECT_TRUE(PointInPolygon(5, 5, room));
  EXPECT_FALSE(PointInPolygon(5, 11, room));
}

}  // namespace
}  // namespace kevor::test
