/*
 * Floor-plane geometry that takes float inputs and computes in double: distances, map angles,
 * turns, line intersection and distance to a segment, plus fixed-point texts. The point-in-outline
 * test builds on the last two. It first accepts points near an edge. It then casts a fixed ray and
 * counts the edge crossings ahead of the point, with rays through corners decided separately.
 */
#include "controls/view3d/MOD_DirextX.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/Format.h"

namespace kevor::MOD_DirextX {

namespace {

// Plain Euclidean distance, computed in double.
double Dist(double x1, double y1, double x2, double y2) { return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)); }

// The left normal of the edge a-b dotted with p - a, in x and z.
double LeftSide(const rm::D3DVECTOR& a, const rm::D3DVECTOR& b, const rm::D3DVECTOR& p) {
  // Uses the normal (-dz, dx) of a-b, so the result is positive on one side of the line, negative
  // on the other and zero on it.
  const double nx = -(static_cast<double>(b.z) - a.z), nz = static_cast<double>(b.x) - a.x;
  return nx * (static_cast<double>(p.x) - a.x) + nz * (static_cast<double>(p.z) - a.z);
}

// Unit direction in x and z (single precision); a zero vector stays zero.
std::pair<float, float> Unit(float dx, float dz) {
  const float len = std::sqrt(dx * dx + dz * dz);
  // A zero vector is returned as it is, instead of dividing by zero.
  if (len == 0) return {dx, dz};
  return {dx / len, dz / len};
}

std::string Fixed(float v, std::string_view pattern) {
  std::string s = text::Format(v, pattern, text::NumberLocale{'.', ','});
  // Any comma the formatter leaves becomes a dot, so the scene file always gets a dot.
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

}  // namespace

float PointDistance(float x1, float y1, float x2, float y2) { return static_cast<float>(Dist(x1, y1, x2, y2)); }

float DirectionAngle(float x1, float y1, float x2, float y2) {
  // The level and vertical cases avoid dividing by zero, and equal points fall into the first case
  // and give 0. Example: (0,0) to (0,1), straight down on the map, gives 3pi/2.
  if (y1 == y2) return x1 > x2 ? static_cast<float>(kPi) : 0.0f;
  if (x1 == x2) return static_cast<float>(y1 < y2 ? 3 * kPi / 2 : kPi / 2);
  const double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  double a;
  // Each branch covers one quadrant. (0,0) to (1,-1), up and to the right, gives atan(1) = pi/4;
  // (0,0) to (1,1) gives 3pi/2 + atan(1) = 7pi/4.
  if (y1 > y2)
    a = x1 < x2 ? std::atan((Y1 - Y2) / (X2 - X1)) : kPi - std::atan((Y1 - Y2) / (X1 - X2));
  else
    a = x1 < x2 ? 3 * kPi / 2 + std::atan((X2 - X1) / (Y2 - Y1)) : kPi + std::atan((Y2 - Y1) / (X1 - X2));
  return static_cast<float>(a);
}

// The angle of the vector from the origin to (dx, dy).
float VectorAngle(float dx, float dy) { return DirectionAngle(0, 0, dx, dy); }

void RotateAround(float& x, float& y, float cx, float cy, float angle) {
  const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
  const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
  // Example: (1, 0) turned by pi/2 about the origin gives (0, -1), which is upward on the screen.
  x = static_cast<float>(cx + dx * c + dy * s);
  y = static_cast<float>(cy - dx * s + dy * c);
}

void RotatePoint(float& x, float& y, float angle) {
  const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
  const double X = x, Y = y;
  x = static_cast<float>(X * c + Y * s);
  y = static_cast<float>(-X * s + Y * c);
}

bool IntersectLines(const rm::D3DVECTOR& P, const rm::D3DVECTOR& D, const rm::D3DVECTOR& A, const rm::D3DVECTOR& B,
                    rm::D3DVECTOR& Out, double* t, double* u) {
  const float e = B.x - A.x, f = B.z - A.z, g = A.x - P.x, h = A.z - P.z;
  // Solves P + t*D = A + u*(B - A) in x and z by Cramer's rule; det is the cross product of D and
  // B - A.
  const double det = static_cast<double>(D.x) * f - static_cast<double>(D.z) * e;
  // The negated test also rejects a NaN determinant.
  if (!(std::abs(det) >= 1)) return false;
  // Example: P (0,0), D (1,0), A (2,-1), B (2,1) give det 2, t 2, u 0.5 and Out (2, 0).
  const double tt = (static_cast<double>(g) * f - static_cast<double>(h) * e) / det;
  const double uu = -(static_cast<double>(D.x) * h - static_cast<double>(D.z) * g) / det;
  if (t) *t = tt;
  if (u) *u = uu;
  Out.x = static_cast<float>(A.x + e * uu);
  Out.z = static_cast<float>(A.z + f * uu);
  return true;
}

double SegmentDistance(const rm::D3DVECTOR& P, const rm::D3DVECTOR& A, const rm::D3DVECTOR& B, int16_t* which,
                       double* lineDistance) {
  // A zero-length segment is measured to A and reported as nearest to A.
  if (A.x == B.x && A.z == B.z) {
    const double d = Dist(P.x, P.z, A.x, A.z);
    if (which) *which = 1;
    if (lineDistance) *lineDistance = d;
    return d;
  }
  const double dx = static_cast<double>(B.x) - A.x, dz = static_cast<double>(B.z) - A.z;
  const double px = static_cast<double>(P.x) - A.x, pz = static_cast<double>(P.z) - A.z;
  const double l2 = dx * dx + dz * dz;
  // P - A splits into s*(dx, dz) + w*(-dz, dx). w is the cross product divided by the squared
  // length; s, the position along the segment, is solved from whichever of dx and dz is nonzero.
  const double w = (pz * dx - px * dz) / l2;
  const double s = dx != 0 ? (px + dz * w) / dx : pz / dz;
  // Example: A (0,0), B (2,0), P (1,3) give w 1.5 and s 0.5, so the distance is 3 with which 0.
  const double line = std::abs(std::sqrt(l2) * w);
  if (lineDistance) *lineDistance = line;
  if (s >= 0 && s <= 1) {
    if (which) *which = 0;
    return line;
  }
  // Past an end, the nearer end counts. P (3,1) on the same segment has s 1.5 and gets B at about
  // 1.414; a tie goes to B.
  const double dA = Dist(P.x, P.z, A.x, A.z), dB = Dist(P.x, P.z, B.x, B.z);
  if (dA < dB) {
    if (which) *which = 1;
    return dA;
  }
  if (which) *which = 2;
  return dB;
}

bool PointInPolygon(float x, float z, std::span<const rm::D3DVECTOR> points) {
  const int n = static_cast<int>(points.size());
  if (n < 2) return false;
  // Corners are numbered from 1 and wrap, so corner n's next is 1 and corner 1's previous is n.
  auto corner = [&](int i) -> const rm::D3DVECTOR& { return points[static_cast<size_t>(i - 1)]; };
  auto next = [n](int i) { return i == n ? 1 : i + 1; };
  auto before = [n](int i) { return i == 1 ? n : i - 1; };
  const rm::D3DVECTOR O{x, 0, z};
  // A point within 0.1 of any edge, the closing edge included, counts as inside.
  for (int i = 1; i <= n; ++i)
    if (SegmentDistance(O, corner(i), corner(next(i))) < 0.1) return true;

  // The ray runs from the point in the fixed x-z direction (-1, 1); each crossing is stored as its
  // ray parameter t.
  const rm::D3DVECTOR D{-1, 0, 1};
  const auto rayUnit = Unit(D.x, D.z);
  constexpr double kEps = 0.00001;
  std::vector<double> crossings;
  for (int i = 1; i <= n; ++i) {
    const rm::D3DVECTOR& V = corner(i);
    const rm::D3DVECTOR& nextCorner = corner(next(i));
    rm::D3DVECTOR H{};
    double t = 0, u = 0;
    // Edges that IntersectLines treats as parallel add no crossing.
    if (!IntersectLines(O, D, V, nextCorner, H, &t, &u)) continue;
    // A hit strictly inside the edge counts once. A hit within kEps of the far end is skipped
    // here, because it is handled as the start of the next edge.
    if (std::abs(u) >= kEps) {
      if (u > 0 && u < 1 - kEps) crossings.push_back(t);
      continue;
    }
    // The ray runs through corner i: does the outline cross it there or only touch it?
    const int prev = before(i);
    // The sides are decided at a test point 10 units further along the ray, or 10 units back when
    // that point lies within 1.4 of the previous edge.
    const rm::D3DVECTOR Q{H.x + 10 * D.x, H.y, H.z + 10 * D.z};
    const rm::D3DVECTOR T = SegmentDistance(Q, corner(prev), V) < 1.4
                                ? rm::D3DVECTOR{H.x - 10 * D.x, H.y, H.z - 10 * D.z}
                                : Q;
    bool side1 = LeftSide(corner(prev), V, T) > 0;
    const auto edge = Unit(V.x - corner(prev).x, V.z - corner(prev).z);
    const bool alongRay = (edge.first == rayUnit.first && edge.second == rayUnit.second) ||
                          (edge.first == -rayUnit.first && edge.second == -rayUnit.second);
    // When the previous edge lies along the ray, the edge before it gives the first side instead.
    if (alongRay) side1 = LeftSide(corner(before(prev)), corner(prev), T) > 0;
    const bool side2 = LeftSide(V, nextCorner, T) > 0;
    // The corner counts as a crossing when the test point lies on the same side of the edge
    // arriving at the corner and the edge leaving it.
    if (side1 == side2) crossings.push_back(t);
  }
  // Only crossings ahead of the point count, and an odd number means inside.
  const auto ahead = std::count_if(crossings.begin(), crossings.end(), [](double t) { return t > 0; });
  return ahead % 2 == 1;
}

bool PointInPolygon(float x, float z, std::span<const RoomPoint> points) {
  std::vector<rm::D3DVECTOR> v;
  v.reserve(points.size());
  // Room points are copied into scene vectors; the test reads only their x and z.
  for (const RoomPoint& p : points) v.push_back({p.X, p.Y, p.Z});
  return PointInPolygon(x, z, std::span<const rm::D3DVECTOR>(v));
}

// Three decimal places and one decimal place, for the numbers of the scene file.
std::string FormatFixed3(float value) { return Fixed(value, "0.000"); }
std::string FormatFixed1(float value) { return Fixed(value, "0.0"); }

}  // namespace kevor::MOD_DirextX
