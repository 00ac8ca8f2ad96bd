/*
 * Tests the ray tracer's geometry: vector rotation helpers, ray intersection for each shape kind,
 * CSG combination, bounding pretests, nearest-hit selection and the transform merging done by
 * scene preparation. Most tests build a single object from scene text with the Object helper,
 * which reads and prepares a one-object scene and hands back the object on its own. They then fire
 * hand-picked rays at it through IntersectObject. The expected parameters, points and normals are
 * worked out by hand from the shapes' defaults, so they pin down details such as unnormalised
 * normals, which side of a boundary counts and how ties are broken. The CSG tests also check that
 * prepared operand chains give the same results as the tree as read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "raytracer/Intersect.h"
#include "raytracer/ObjectReader.h"
#include "raytracer/ObjectBvh.h"
#include "raytracer/ScenePrep.h"

namespace kvrender {
namespace {

using test::ReadText;

// Compares each component on its own within the tolerance; the default 1e-9 suits exact
// hand-worked values, while the rotation and iterative-shape checks pass their own.
void ExpectVec(const Vector3D& v, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// One object read from its section text (without the light).
std::unique_ptr<SceneObject> Object(const std::string& text) {
  RenderScene s;
  // The LIGHT section is appended so the text reads as a whole scene; ReadText must return 1, and
  // the object text is printed on failure.
  EXPECT_EQ(ReadText(s, text + "\nLIGHT: :END\n"), 1) << text;
  // PrepareScene runs first, so the object carries its merged transform, its bounds and any
  // prepared CSG operand lists, as a rendered object would.
  PrepareScene(s);
  // The object BVH is released before the object is moved out of the scene's list.
  s.objectBvh.reset();
  // Moves the first object into its own heap copy, so it outlives the local scene.
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(*s.objects[0])));
}

// Directions are left unnormalised; the expected t values are measured in units of this direction.
RenderRay Ray(Vector3D o, Vector3D d) { return {o, d}; }

TEST(VectorMath, RotationsAndTheirInverse) {
  Vector3D v{1, 0, 0};
  // A quarter turn about z takes +x to +y; the next two checks take +y to +z about x and +z to +x
  // about y.
  RotateVector(v, {0, 0, M_PI / 2});
  ExpectVec(v, 0, 1, 0, 1e-15);
  v = {0, 1, 0};
  RotateVector(v, {M_PI / 2, 0, 0});
  ExpectVec(v, 0, 0, 1, 1e-15);
  v = {0, 0, 1};
  RotateVector(v, {0, M_PI / 2, 0});
  ExpectVec(v, 1, 0, 0, 1e-15);

  Vector3D start{0.3, -1.2, 2.5}, angles{0.4, -0.7, 1.1};
  v = start;
  // All three angles are applied at once here; below, the same turns are applied one axis at a
  // time in z, y, x order for comparison.
  RotateVector(v, angles);
  Vector3D swapped = start;
  RotateVector(swapped, {0, 0, angles.z});
  RotateVector(swapped, {0, angles.y, 0});
  RotateVector(swapped, {angles.x, 0, 0});
  EXPECT_GT(std::fabs(swapped.x - v.x) + std::fabs(swapped.y - v.y), 1e-3);  // order matters
  Vector3D neg;
  VectorNegate(neg, angles);
  // Reversing with the negated angles undoes the combined rotation and brings v back to start
  // within 1e-12.
  RotateVectorReverse(v, neg);
  ExpectVec(v, start.x, start.y, start.z, 1e-12);

  Vector3D same{1.1, 2.2, 3.3};
  // Zero angles must leave the components exactly unchanged, hence EXPECT_EQ rather than a
  // tolerance.
  RotateVector(same, {0, 0, 0});
  EXPECT_EQ(same.x, 1.1);
  EXPECT_EQ(same.z, 3.3);
}

TEST(VectorMath, TripleProductAndRays) {
  Vector3D a{1, 2, 3}, b{0, 1, 4}, c{5, 6, 0};
  // Swapping the first two vectors flips the sign of the triple product.
  EXPECT_EQ(TripleProduct(a, b, c), -TripleProduct(b, a, c));
  EXPECT_EQ(TripleProduct(a, b, {1, 3, 7}), 0);  // a + b is coplanar
  RenderRay r;
  // The direction is the end minus the start: (3,1,1) - (1,1,1) = (2,0,0), left unnormalised.
  RayFromPoints(r, {1, 1, 1}, {3, 1, 1});
  ExpectVec(r.direction, 2, 0, 0);
  Vector3D zero{0, 0, 0}, n;
  // A zero vector is not guarded against: normalising it yields a non-finite component.
  VectorNormalize(n, zero);
  EXPECT_FALSE(std::isfinite(n.x));
}

TEST(VectorMath, ScaledObjectsKeepTheCallersParameter) {
  auto sphere = Object("SPHERE: TRANSFORM: SCALE 2 2 2 :END :END");
  RayHit hit;
  // Scaling by 2 gives a sphere of radius 2, so the ray from x = -10 meets it at x = -2; t is 8
  // along the caller's ray, not the object-space value.
  double t = IntersectObject(hit, Ray({-10, 0, 0}, {1, 0, 0}), *sphere);
  EXPECT_DOUBLE_EQ(t, 8);
  ExpectVec(hit.point, -2, 0, 0);
}

TEST(Intersect, PlaneSphereEllipsoid) {
  auto plane = Object("PLANE: :END");
  RayHit hit;
  // The ray drops by 1 in z per unit of t from z = 1, so it reaches the plane z = 0 at t = 1.
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({0, -10, 1}, {0, 10, -1}), *plane), 1);
  ExpectVec(hit.normal, 0, 0, 1);
  EXPECT_GT(IntersectObject(hit, Ray({0, 0, -1}, {0, 0, 1}), *plane), 0);
  ExpectVec(hit.normal, 0, 0, 1);  // not turned towards the ray

  auto sphere = Object("SPHERE: :END");
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({0, 0, 0}, {1, 0, 0}), *sphere), 1);  // from inside
  ExpectVec(hit.normal, 1, 0, 0);
  // The line y = 1 touches the sphere at (0,1,0), five units along, and the tangent point counts
  // as a hit.
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({-5, 1, 0}, {1, 0, 0}), *sphere), 5);  // grazing hits
  auto inverted = Object("SPHERE: INVERT :END");
  // The inverted sphere is met at the same surface x = -1 (t = 4), but its normal points towards
  // the centre.
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *inverted), 4);
  ExpectVec(hit.normal, 1, 0, 0);

  auto ellipsoid = Object("ELLIPSOID: RADIUS 2 1 1 :END");
  // For the ellipsoid the tangent line y = 1 is a miss, unlike the tangent line on the sphere
  // above.
  EXPECT_EQ(IntersectObject(hit, Ray({-5, 1, 0}, {1, 0, 0}), *ellipsoid), 0);  // grazing misses
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *ellipsoid), 3);
  // The x radius of 2 puts the surface at x = -2 (t = 3); the normal equals the point divided by
  // the squared radii, (-2/4, 0, 0), not normalised.
  ExpectVec(hit.normal, -0.5, 0, 0);
}

TEST(Intersect, ParameterMustExceedEpsilon) {
  auto plane = Object("PLANE: :END");
  RayHit hit;
  // Going straight down from z = 1e-7, the plane lies at t = 1e-7, which is rejected; a hit must
  // lie strictly beyond that distance.
  EXPECT_EQ(IntersectObject(hit, Ray({0, 0, 1e-7}, {0, 0, -1}), *plane), 0);
  EXPECT_GT(IntersectObject(hit, Ray({0, 0, 1.0000001e-7}, {0, 0, -1}), *plane), 0);
}

TEST(Intersect, BoxFacesInOrderZYX) {
  auto box = Object("BOX: CORNERS -1 -1 -1 1 1 1 :END");
  RayHit hit;
  // Through the edge x = -1, z = -1: the z face comes first.
  double t = IntersectObject(hit, Ray({-2, 0, -2}, {1, 0, 1}), *box);
  // At t = 1 the ray reaches (-1,0,-1), where the two faces meet.
  EXPECT_DOUBLE_EQ(t, 1);
  ExpectVec(hit.normal, 0, 0, -1);
  t = IntersectObject(hit, Ray({0, -5, 1}, {0, 1, 0}), *box);  // on the top face's boundary
  // The ray runs within the plane z = 1 yet still enters through the y = -1 face at t = 4.
  EXPECT_DOUBLE_EQ(t, 4);
  ExpectVec(hit.normal, 0, -1, 0);
}

TEST(Intersect, TrianglesAreSeenFromOneSide) {
  RayHit hit;
  RenderRay camera = Ray({0, -10, 1}, {0, 10, -1});
  // The corner order decides which side a triangle is seen from; in this order the camera ray is
  // rejected.
  auto away = Object("TRIANGLE: CORNERS -1 0 -1 2 0 -1 0 0 2 :END");
  EXPECT_EQ(IntersectObject(hit, camera, *away), 0);
  auto facing = Object("TRIANGLE: CORNERS -1 0 -1 0 0 2 2 0 -1 :END");
  // With the last two corners swapped, the ray reaches y = 0 at t = 1 inside the triangle; the
  // normal is edge1 x edge2 = (1,0,3) x (3,0,0) = (0,9,0), unnormalised.
  EXPECT_DOUBLE_EQ(IntersectObject(hit, camera, *facing), 1);
  ExpectVec(hit.normal, 0, 9, 0);

  auto textured = Object("TRIANGLE: CORNERS 0 0 0 0 0 1 1 0 0 TEXCOORD 0 0 1 0 0 1 :END");
  // corner 0 + 0.25 (corner 1 - corner 0) + 0.5 (corner 2 - corner 0)
  ASSERT_GT(IntersectObject(hit, Ray({0.5, -1, 0.25}, {0, 1, 0}), *textured), 0);
  // Texture coordinates are interpolated with the same weights; the corners carry (0,0), (1,0) and
  // (0,1), so u = 0.25 and v = 0.5.
  EXPECT_EQ(hit.hasTexCoords, 1);
  EXPECT_NEAR(hit.u, 0.25, 1e-12);
  EXPECT_NEAR(hit.v, 0.5, 1e-12);
}

TEST(Intersect, SharedEdgeBelongsToExactlyOneTriangle) {
  auto list = Object("TRIANGLELIST: CORNERS 0 0 0 1 1 0 1 0 0 CORNERS 0 0 0 0 1 0 1 1 0 :END");
  // Each triangle is tested on its own with IntersectSceneTriangle, bypassing the list's own
  // nearest-hit search.
  const auto& tris = std::get<TriangleListShape>(list->shape).triangles;
  RayHit hit;
  RenderRay ray = Ray({0.5, 0.5, 1}, {0, 0, -1});  // exactly on the diagonal
  int inside = 0;
  // Exactly one of the two triangles meeting at the diagonal may claim the point: there is neither
  // a gap nor a double hit.
  for (const auto& t : tris) inside += IntersectSceneTriangle(hit, ray, t) > 0;
  EXPECT_EQ(inside, 1);
}

TEST(Intersect, DiscRimMissesCylinderRimHits) {
  RayHit hit;
  auto disc = Object("DISC: :END");
  // A ray exactly over the rim of the default disc misses; a ray halfway in hits.
  EXPECT_EQ(IntersectObject(hit, Ray({1, 0, 1}, {0, 0, -1}), *disc), 0);
  EXPECT_GT(IntersectObject(hit, Ray({0.5, 0, 1}, {0, 0, -1}), *disc), 0);

  auto cyl = Object("CYLINDER: :END");
  EXPECT_EQ(IntersectObject(hit, Ray({0.5, 0, -1}, {0, 0, 1}), *cyl), 0);  // parallel to the axis
  ASSERT_GT(IntersectObject(hit, Ray({1, 0, -1}, {-1e-9, 0, 1}), *cyl), 0);  // the rim of the bottom cap
  ExpectVec(hit.normal, 0, 0, -1);
  // A side ray at z = 0.5 meets the wall x = -1 at t = 2, with the outward normal -x.
  ASSERT_DOUBLE_EQ(IntersectObject(hit, Ray({-3, 0, 0.5}, {1, 0, 0}), *cyl), 2);
  ExpectVec(hit.normal, -1, 0, 0);
}

TEST(Intersect, ConeWithEqualRadiiIsACylinderWithoutRims) {
  RayHit hit;
  auto cone = Object("CONE: R1 1 R2 1 HEIGHT 2 :END");
  // With both radii 1 and height 2, the side is a unit cylinder, met at x = -1 (t = 2).
  ASSERT_DOUBLE_EQ(IntersectObject(hit, Ray({-3, 0, 1}, {1, 0, 0}), *cone), 2);
  ExpectVec(hit.normal, -1, 0, 0);
  // Coming down from z = 5 near the axis, the ray lands on the top cap, whose normal is +z.
  ASSERT_GT(IntersectObject(hit, Ray({0.2, 0, 5}, {0.01, 0, -1}), *cone), 0);
  ExpectVec(hit.normal, 0, 0, 1);
  auto tip = Object("CONE: :END");  // radius 1 at z = 0, 0 at z = 1
  // The default cone has radius 0.5 at z = 0.5, so its wall is met at x = -0.5 (t = 2.5).
  ASSERT_DOUBLE_EQ(IntersectObject(hit, Ray({-3, 0, 0.5}, {1, 0, 0}), *tip), 2.5);
}

TEST(Intersect, IterativeShapes) {
  RayHit hit;
  auto torus = Object("TORUS: :END");
  // The default torus reaches out to x = -1.5 and is hit at t = 3.5; the normal (-0.5,0,0) is the
  // point minus the tube centre at x = -1, unnormalised.
  EXPECT_NEAR(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *torus), 3.5, 1e-9);
  ExpectVec(hit.point, -1.5, 0, 0, 1e-9);
  ExpectVec(hit.normal, -0.5, 0, 0, 1e-9);
  // At z = 2 the ray passes above the tube.
  EXPECT_EQ(IntersectObject(hit, Ray({-5, 0, 2}, {1, 0, 0}), *torus), 0);
  double t = IntersectObject(hit, Ray({-5, 0.3, 0}, {1, 0, 0}), *torus);
  // At y = 0.3 the hit still lies on the outer circle of radius 1.5 in the plane z = 0, so x =
  // -sqrt(1.5^2 - 0.3^2).
  EXPECT_NEAR(hit.point.x, -std::sqrt(1.5 * 1.5 - 0.09), 1e-6);
  EXPECT_GT(t, 0);

  auto peak = Object("PEAK: :END");
  // The peak is met at x = -1, z = 1, where the unit normal leans 45 degrees between -x and +z.
  EXPECT_NEAR(IntersectObject(hit, Ray({-3, 0, 1}, {1, 0, 0}), *peak), 2, 1e-6);
  ExpectVec(hit.normal, -1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0), 1e-5);

  auto flask = Object("DEOFLASKA: :END");
  // At z = 0 the wall radius is 1 - 0.5 sin 0 = 1, so the ray meets x = -1 at t = 4; the normal
  // (-1,0,0.5) is unnormalised, and its z part equals 0.5 cos 0.
  EXPECT_NEAR(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *flask), 4, 1e-9);
  ExpectVec(hit.normal, -1, 0, 0.5, 1e-6);
  // A ray parallel to the axis at x = 0.5 is expected to miss.
  EXPECT_EQ(IntersectObject(hit, Ray({0.5, 0, -5}, {0, 0, 1}), *flask), 0);
  // Steep rays are searched piece by piece and still find the wall.
  EXPECT_GT(IntersectObject(hit, Ray({-3, 0, -40}, {0.1, 0, 10}), *flask), 0);
  // Almost vertical: its chord through the bounding cylinder is some 1e12
  // long, but the piece count is bounded, so the search ends; a hit it
  // reports lies on the wall.
  t = IntersectObject(hit, Ray({0.2, 0, -1e5}, {1e-12, 0, 1}), *flask);
  // Either the search misses, or the point's distance from the axis matches the wall radius 1 -
  // 0.5 sin z.
  EXPECT_TRUE(t == 0 || std::fabs(std::hypot(hit.point.x, hit.point.y) - (1 - 0.5 * std::sin(hit.point.z))) < 1e-6)
      << t;
}

TEST(Csg, TwoUnitSpheres) {
  const char* left = "SPHERE: CENTRE -0.5 0 0 TEXTURE: AMBIENT 0.1 :END :END";
  const char* right = "SPHERE: CENTRE 0.5 0 0 TEXTURE: AMBIENT 0.9 :END :END";
  // Two unit spheres at x = -0.5 and 0.5 overlap on -0.5..0.5. OR from -5 meets the left sphere at
  // -1.5. AND enters the overlap on the right sphere at -0.5. OR from the origin, inside both,
  // exits at 1.5 on the right sphere. PLUS from the origin stops at the left sphere's exit at 0.5,
  // a surface OR skips because it lies inside the right sphere.
  struct Case {
    const char* op;
    Vector3D origin;
    double t;
    double px;
    double ambient;
  } cases[] = {
      {"OR", {-5, 0, 0}, 3.5, -1.5, 0.1},
      {"AND", {-5, 0, 0}, 4.5, -0.5, 0.9},
      {"OR", {0, 0, 0}, 1.5, 1.5, 0.9},
      {"PLUS", {0, 0, 0}, 0.5, 0.5, 0.1},
  };
  for (const Case& c : cases) {
    auto csg = Object(std::string("CSG: ") + left + " " + c.op + " " + right + " :END");
    RayHit hit;
    EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray(c.origin, {1, 0, 0}), *csg), c.t) << c.op;
    EXPECT_DOUBLE_EQ(hit.point.x, c.px) << c.op;
    ASSERT_NE(hit.texture, nullptr);
    // The texture comes from the operand whose surface was hit, which the differing ambient values
    // reveal.
    EXPECT_EQ(hit.texture->ambient, c.ambient) << c.op;
  }
}

TEST(Csg, HollowAndChains) {
  auto hollow = Object("CSG: SPHERE: RADIUS 2 :END MINUS SPHERE: CENTRE -2 0 0 :END :END");
  RayHit hit;
  // The big sphere's surface at x = -2 lies inside the removed sphere, so the first surface met is
  // the removed sphere's far side at x = -1 (t = 4).
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *hollow), 4);
  ExpectVec(hit.point, -1, 0, 0);
  // The normal there points -x, out of the remaining solid and into the hole.
  ExpectVec(hit.normal, -1, 0, 0);

  auto chain = Object("CSG: SPHERE: CENTRE -2 0 0 :END OR SPHERE: :END OR SPHERE: CENTRE 2 0 0 :END :END");
  // From x = 10 the first sphere met is the one centred at x = 2, whose surface is at x = 3 (t =
  // 7).
  EXPECT_DOUBLE_EQ(IntersectObject(hit, Ray({10, 0, 0}, {-1, 0, 0}), *chain), 7);
  EXPECT_EQ(IsInside(*chain, {-2.5, 0, 0}), 1);
  // The point (0,0,1.5) lies outside all three unit spheres.
  EXPECT_EQ(IsInside(*chain, {0, 0, 1.5}), 0);
}

TEST(Csg, InsideTests) {
  // Surface points count as inside for the plain sphere and the box face, but not for the inverted
  // sphere; the disc and the triangle have no inside; the plane counts z = 0 as inside and z = 0.1
  // as outside; the moved sphere is tested in world coordinates; the cone's radius at z = 0.5 is
  // 0.5.
  struct Case {
    const char* object;
    Vector3D point;
    int inside;
  } cases[] = {
      {"SPHERE: :END", {1, 0, 0}, 1},         {"SPHERE: INVERT :END", {1, 0, 0}, 0},
      {"SPHERE: INVERT :END", {2, 0, 0}, 1},  {"BOX: :END", {1, 0.5, 0.5}, 1},
      {"BOX: :END", {1.01, 0.5, 0.5}, 0},     {"CYLINDER: :END", {1, 0, 1}, 1},
      {"DISC: :END", {0, 0, 0}, 0},           {"TRIANGLE: :END", {0, 0, 0}, 0},
      {"PLANE: :END", {5, 5, 0}, 1},          {"PLANE: :END", {0, 0, 0.1}, 0},
      {"TORUS: :END", {1, 0, 0.4}, 1},        {"PEAK: :END", {100, 100, 0}, 1},
      {"DEOFLASKA: :END", {0.9, 0, 0}, 1},    {"SPHERE: TRANSFORM: MOVE 5 0 0 :END :END", {5.5, 0, 0}, 1},
      {"CONE: :END", {0, 0.6, 0.5}, 0},       {"CONE: :END", {0, 0.4, 0.5}, 1},
  };
  // A fresh object is built for each case, so no state passes between cases.
  for (const Case& c : cases) EXPECT_EQ(IsInside(*Object(c.object), c.point), c.inside) << c.object;
}

// Drops the prepared operand lists, so that the nodes are searched as the
// binary tree that was read.
void UseTreeAsRead(SceneObject& obj) {
  // Only CSG nodes are changed, and every nested level is cleared through both children.
  if (auto* node = std::get_if<CsgNode>(&obj.shape)) {
    node->operands.clear();
    UseTreeAsRead(*node->left);
    UseTreeAsRead(*node->right);
  }
}

TEST(Csg, PreparedChainsMeetWhatTheTreeAsReadMeets) {
  // Chains are searched as one node of many operands, with boxes around
  // their hits, solids and holes; operands with a transform, INVERT or
  // other operation of their own must stay whole.
  const char* cases[] = {
      // a wall less two round holes and a window, turned
      "CSG: BOX: CORNERS -1.5 -0.15 0 1.5 0.15 2.5 :END MINUS CYLINDER: START -0.9 -1 1.8 END -0.9 1 1.8 "
      "RADIUS 0.3 :END MINUS CYLINDER: START 0.9 -1 1.8 END 0.9 1 1.8 RADIUS 0.3 :END MINUS BOX: CORNERS "
      "-0.8 -1 0.4 0.8 1 1.2 :END TRANSFORM: ROTATE 0 0 30 :END :END",
      // a union whose operand is a union object of its own, joined in
      "CSG: SPHERE: CENTRE -1 0 1 RADIUS 0.8 :END OR CSG: SPHERE: CENTRE 0 0 1 :END OR BOX: CORNERS 0.5 -0.5 0 "
      "2 0.5 1 :END :END OR CYLINDER: START 0 0 0 END 0 0 2.5 RADIUS 0.3 :END :END",
      // an intersection whose AND operand is moved: not joined
      "CSG: SPHERE: CENTRE 0 0 1 RADIUS 1.5 :END AND CSG: BOX: CORNERS -1 -1 0 1 1 2 :END AND SPHERE: CENTRE 0 0 "
      "1 RADIUS 1.3 :END TRANSFORM: MOVE 0.4 0 0 :END :END :END",
      // less a union (an inverted operand whose hole is the union's box),
      // and an inverted intersection inside an intersection: not joined
      "CSG: BOX: CORNERS -1.5 -1.5 0 1.5 1.5 2 :END MINUS CSG: SPHERE: CENTRE -1 0 2 :END OR SPHERE: CENTRE 1 0 2 "
      ":END :END AND CSG: SPHERE: CENTRE 0 0 1 RADIUS 1.8 :END AND BOX: CORNERS -1 -1 -1 1 1 1.5 :END INVERT :END "
      ":END",
  };
  for (const char* text : cases) {
    auto prepared = Object(text);
    auto asRead = Object(text);
    UseTreeAsRead(*asRead);
    // The 400 rays start on a circle of radius 6 around z, at heights 1 + 2b with b in [-1,1];
    // they aim roughly at the axis with varying tilt, so they sweep every side of the objects.
    for (int i = 0; i < 400; ++i) {
      double a = i * 0.157, b = std::sin(i * 0.71);
      RenderRay ray{{6 * std::cos(a), 6 * std::sin(a), 1 + 2 * b}, {-std::cos(a + 0.1 * b), -std::sin(a), -0.3 * b}};
      RayHit h1, h2;
      double t1 = IntersectObject(h1, ray, *prepared), t2 = IntersectObject(h2, ray, *asRead);
      // The prepared and as-read searches must agree on t, the hit point, segment blocking and
      // inside tests.
      ASSERT_NEAR(t1, t2, 1e-9) << text << " ray " << i;
      if (t1 > 0) ExpectVec(h1.point, h2.point.x, h2.point.y, h2.point.z);
      // The segment runs from the same origin along the ray's direction scaled by 5.
      RenderRay segment{ray.origin, {ray.direction.x * 5, ray.direction.y * 5, ray.direction.z * 5}};
      EXPECT_EQ(BlocksSegment(*prepared, segment), BlocksSegment(*asRead, segment)) << text << " ray " << i;
      // Inside tests use points pulled in towards the objects: x and y are divided by 3 (radius 2)
      // and z by 2.
      Vector3D p{ray.origin.x / 3, ray.origin.y / 3, ray.origin.z / 2};
      EXPECT_EQ(IsInside(*prepared, p), IsInside(*asRead, p)) << text << " ray " << i;
    }
  }
}

TEST(Csg, HostileMarchingIsBounded) {
  // 41 coincident spheres: no surface of one lies outside the others. As
  // one prepared chain every sphere is marched once; searched level by level
  // as read, every level marches over the same surfaces and the work would
  // grow as a power of the depth without a budget: the ray ends as a miss.
  // Spheres a little apart still give the surface of the union.
  struct Case {
    double spacing;
    double t;
  } cases[] = {{0, 0}, {0.01, 4}};
  // Spacing 0 stacks all 41 spheres and must give a miss (t = 0). Spacing 0.01 must give the
  // union's surface at x = -1 (t = 4), both prepared and as read.
  for (const Case& c : cases) {
    std::string text = "CSG: SPHERE: :END";
    // Sphere i sits at x = spacing * i, so the union reaches from x = -1 to x = 1 + 40 * spacing.
    for (int i = 1; i < 41; ++i) text += " OR SPHERE: CENTRE " + std::to_string(c.spacing * i) + " 0 0 :END";
    auto csg = Object(text + " :END");
    RayHit hit;
    EXPECT_EQ(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *csg), c.t) << c.spacing;
    UseTreeAsRead(*csg);
    EXPECT_EQ(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *csg), c.t) << c.spacing << " as read";
  }
}

TEST(BoundingVolume, PreTests) {
  BoxShape box{{-1, -1, -1}, {1, 1, 1}};
  EXPECT_EQ(HitsBoundingBox(Ray({0, 0, 0}, {1, 0.3, 0}), box), 1);  // starts inside
  EXPECT_EQ(HitsBoundingBox(Ray({5, 0, 0}, {1, 0, 0}), box), 0);    // points away
  EXPECT_EQ(HitsBoundingBox(Ray({-5, 0, 0}, {1, 0, 0}), box), 1);
  SphereShape sphere{{0, 0, 0}, 1};
  EXPECT_EQ(HitsBoundingSphere(Ray({5, 0, 0}, {1, 0, 0}), sphere), 1);  // behind the origin still passes
  EXPECT_EQ(HitsBoundingSphere(Ray({5, 2, 0}, {1, 0, 0}), sphere), 0);

  auto bounded = Object("SPHERE: BOUNDING BOX: CORNERS 5 5 5 6 6 6 :END :END");
  RayHit hit;
  // The sphere itself lies on the ray, but the far-off bounding box rejects it first.
  EXPECT_EQ(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *bounded), 0);
  auto unbounded = Object("SPHERE: :END");
  EXPECT_GT(IntersectObject(hit, Ray({-5, 0, 0}, {1, 0, 0}), *unbounded), 0);
}

TEST(Intersect, EarlierObjectWinsATie) {
  RenderScene s;
  ASSERT_EQ(ReadText(s, "SPHERE: TEXTURE: AMBIENT 0.1 :END :END\nSPHERE: TEXTURE: AMBIENT 0.9 :END :END\n"
                        "LIGHT: :END\n"),
            1);
  PrepareScene(s);
  // The tie must go to the first sphere both with the plain object loop and with the acceleration
  // built by BuildAcceleration.
  for (bool accelerate : {false, true}) {
    s.accelerate = accelerate;
    BuildAcceleration(s);
    RayHit hit;
    // Both spheres are met at the same t; the result 0 and the first texture show that the earlier
    // object won.
    EXPECT_EQ(FindNearestHit(s, hit, Ray({-5, 0, 0}, {1, 0, 0})), 0);
    EXPECT_EQ(hit.texture->ambient, 0.1);
  }
}

TEST(ScenePrep, MergesNeighbouringSteps) {
  RenderScene s;
  ASSERT_EQ(ReadText(s,
                     "SPHERE: TRANSFORM: SCALE 2 2 2 SCALE 3 1 1 MOVE 1 0 0 MOVE 0 1 0 ROTATE 0 0 90 MOVE 1 1 1 :END"
                     " :END\nLIGHT: :END\n"),
            1);
  PrepareScene(s);
  const TransformList& l = s.objects[0]->transform;
  // The six steps become four: the two scales multiply to (6,2,2), the two moves add to (1,1,0),
  // and the last move stays separate because a rotation lies between.
  ASSERT_EQ(l.count, 4);
  EXPECT_EQ(l.steps[0].kind, kStepScale);
  ExpectVec(l.steps[0].v, 6, 2, 2);
  EXPECT_EQ(l.steps[1].kind, kStepMove);
  ExpectVec(l.steps[1].v, 1, 1, 0);
  EXPECT_EQ(l.steps[2].kind, kStepRotate);
  ExpectVec(l.steps[3].v, 1, 1, 1);
}

TEST(ScenePrep, BoundsAndDroppedTextureTransforms) {
  RenderScene s;
  ASSERT_EQ(ReadText(s,
                     "TRIANGLELIST: CORNERS 0 0 0 1 0 0 0 1 0 TRANSFORM: SCALE 2 2 2 :END :END\n"
                     "TRIANGLELIST: CORNERS 0 0 0 1 0 0 0 1 0 BOUNDING SPHERE: RADIUS 3 :END :END\n"
                     "SPHERE: TEXTURE: COLOR 1 0 0 :END TRANSFORM: MOVE 1 0 0 :END :END\n"
                     "SPHERE: TEXTURE: PATTERN CHECKER :END TRANSFORM: MOVE 1 0 0 :END :END\n"
                     "SPHERE: BOUNDING SPHERE: RADIUS 1 :END TRANSFORM: SCALE -2 1 1 :END :END\n"
                     "LIGHT: :END\n"),
            1);
  PrepareScene(s);
  EXPECT_EQ(s.objects[0]->boundingKind, kBoundBox);
  // The scaled triangle list gets a computed box around its transformed corners, whose upper
  // corner is (1,1,0) scaled by 2.
  ExpectVec(s.objects[0]->boundingBox.hi, 2, 2, 0);
  EXPECT_EQ(s.objects[1]->boundingKind, kBoundSphere);
  // The plain colour texture ends up with no transform steps, while the checker texture keeps one.
  EXPECT_EQ(s.objects[2]->texture.transform.count, 0);
  EXPECT_EQ(s.objects[3]->texture.transform.count, 1);
  // The given bounding sphere keeps radius 1 despite the negative scale.
  EXPECT_EQ(s.objects[4]->boundingSphere.radius, 1);
}

}  // namespace
}  // namespace kvrender
