/*
 * Builds a bounding-volume hierarchy over a mesh's faces cut into fans of triangles and answers
 * nearest-hit ray queries against it. The constructor splits the faces into triangles, then
 * BuildNode recursively splits an index order at the median along the widest spread of triangle
 * centres, and finally the triangles are reordered so every leaf covers a contiguous range.
 * Intersect walks the nodes with a fixed stack, narrowing the box test to the nearest hit found so
 * far, and tests leaf triangles edge by edge after skipping those that do not face the ray.
 */
#include "platform/rm/MeshBvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rm {

namespace {
// Largest triangle count a node keeps as a leaf; with 9 triangles the root splits into 4 and 5,
// and both are then leaves.
constexpr uint32_t kLeafSize = 4;

// Slab test; the entry distance when the ray meets the box within (tMin, tMax).
bool HitsBox(const float lo[3], const float hi[3], const double origin[3], const double inv[3], double tMin,
             double tMax, double& entry) {
  // The interval is narrowed axis by axis in local copies of tMin and tMax; an empty interval on
  // any axis means a miss.
  for (int a = 0; a < 3; ++a) {
    double t0 = (lo[a] - origin[a]) * inv[a];
    double t1 = (hi[a] - origin[a]) * inv[a];
    if (t0 > t1) std::swap(t0, t1);
    if (std::isnan(t0)) t0 = -std::numeric_limits<double>::infinity();  // ray in the slab's plane
    if (std::isnan(t1)) t1 = std::numeric_limits<double>::infinity();
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    if (tMax < tMin) return false;
  }
  entry = tMin;
  return true;
}
}  // namespace

MeshBvh::MeshBvh(const MeshGeometry& g) {
  for (uint32_t f = 0; f < g.faces.size(); ++f) {
    const auto& corners = g.faces[f].corners;
    // A face of k corners gives k - 2 triangles sharing corner 0; a face with fewer than three
    // corners gives none.
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
      const D3DVECTOR& a = g.vertices[corners[0].vertex];
      const D3DVECTOR& b = g.vertices[corners[i].vertex];
      const D3DVECTOR& c = g.vertices[corners[i + 1].vertex];
      // Stored as one corner and two edges, the form the intersection test uses, with the face
      // index kept for the hit.
      triangles_.push_back({{a.x, a.y, a.z}, {b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z}, f});
    }
  }
  if (triangles_.empty()) return;
  std::vector<uint32_t> order(triangles_.size());
  std::vector<std::array<float, 3>> centres(triangles_.size());
  for (uint32_t i = 0; i < triangles_.size(); ++i) {
    order[i] = i;
    const Triangle& t = triangles_[i];
    for (int a = 0; a < 3; ++a) centres[i][a] = t.p0[a] + (t.e1[a] + t.e2[a]) / 3.0f;
  }
  // A median split into leaves of up to kLeafSize triangles needs about 2n / kLeafSize nodes; the
  // reserve avoids most regrowth while BuildNode appends children.
  nodes_.reserve(2 * triangles_.size() / kLeafSize + 2);
  nodes_.resize(1);
  BuildNode(order, centres, 0, 0, static_cast<uint32_t>(order.size()));
  std::vector<Triangle> sorted;
  sorted.reserve(triangles_.size());
  // Leaves refer to positions in order, so the triangles are put in that order and each leaf's
  // range then indexes triangles_ directly.
  for (uint32_t i : order) sorted.push_back(triangles_[i]);
  triangles_ = std::move(sorted);
  boundsMin_ = {nodes_[0].lo[0], nodes_[0].lo[1], nodes_[0].lo[2]};
  boundsMax_ = {nodes_[0].hi[0], nodes_[0].hi[1], nodes_[0].hi[2]};
}

// Fills nodes_[index] for order[first, first + count); an inner node's two
// children take consecutive slots.
void MeshBvh::BuildNode(std::vector<uint32_t>& order, std::vector<std::array<float, 3>>& centres, uint32_t index,
                        uint32_t first, uint32_t count) {
  Node node;
  float clo[3], chi[3];
  for (int a = 0; a < 3; ++a) {
    node.lo[a] = clo[a] = std::numeric_limits<float>::infinity();
    node.hi[a] = chi[a] = -std::numeric_limits<float>::infinity();
  }
  for (uint32_t i = first; i < first + count; ++i) {
    const Triangle& t = triangles_[order[i]];
    for (int a = 0; a < 3; ++a) {
      const float v0 = t.p0[a], v1 = t.p0[a] + t.e1[a], v2 = t.p0[a] + t.e2[a];
      node.lo[a] = std::min({node.lo[a], v0, v1, v2});
      node.hi[a] = std::max({node.hi[a], v0, v1, v2});
      clo[a] = std::min(clo[a], centres[order[i]][a]);
      chi[a] = std::max(chi[a], centres[order[i]][a]);
    }
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
  // A node is also a leaf when all centres coincide on the widest axis, or the spread is NaN,
  // since no split could separate them.
  if (count <= kLeafSize || !(chi[axis] > clo[axis])) {
    node.first = first;
    node.count = count;
    nodes_[index] = node;
    return;
  }
  const uint32_t half = count / 2;
  // Partial sort: afterwards the first half of the range holds the centres not above the median on
  // the axis, so 7 triangles split into 3 and 4.
  std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                   [&](uint32_t x, uint32_t y) { return centres[x][axis] < centres[y][axis]; });
  const uint32_t left = static_cast<uint32_t>(nodes_.size());
  // Both child slots are made before either is built, so they sit side by side; node is a local
  // copy, so growing nodes_ here does not disturb it.
  nodes_.resize(left + 2);
  node.first = left;
  node.count = 0;
  nodes_[index] = node;
  BuildNode(order, centres, left, first, half);
  BuildNode(order, centres, left + 1, first + half, count - half);
}

bool MeshBvh::Intersect(const Vec3& origin, const Vec3& dir, double tMin, double tMax, bool mirrored,
                        Hit& out) const {
  if (nodes_.empty()) return false;
  const double o[3] = {origin.x, origin.y, origin.z};
  const double d[3] = {dir.x, dir.y, dir.z};
  // A zero direction component gives an infinite inverse; HitsBox turns the NaN this can produce
  // into an unbounded side.
  const double inv[3] = {1.0 / d[0], 1.0 / d[1], 1.0 / d[2]};
  bool found = false;
  double best = tMax;
  uint32_t stack[128];
  int top = 0;
  // Starts at the root; each popped node is tested against the interval from tMin to the nearest
  // hit so far, which prunes boxes lying farther away.
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    double entry;
    if (!HitsBox(n.lo, n.hi, o, inv, tMin, best, entry)) continue;
    if (n.count == 0) {
      if (top + 2 > 128) continue;  // cannot happen for a median split of fewer than 2^120 triangles
      // The right child is pushed first so that the left one is popped and searched first.
      stack[top++] = n.first + 1;
      stack[top++] = n.first;
      continue;
    }
    for (uint32_t i = n.first; i < n.first + n.count; ++i) {
      const Triangle& tri = triangles_[i];
      const Vec3 e1{tri.e1[0], tri.e1[1], tri.e1[2]}, e2{tri.e2[0], tri.e2[1], tri.e2[2]};
      const Vec3 normal = Cross(e1, e2);  // points at the front side's viewer
      // The sign picks the side: a front face gives a negative value, and a mirroring transform
      // turns it positive.
      const double facing = Dot(dir, normal);
      if (mirrored ? facing <= 0 : facing >= 0) continue;  // back face or edge-on
      const Vec3 p = Cross(dir, e2);
      const double det = Dot(e1, p);
      if (det == 0) continue;
      const double invDet = 1.0 / det;
      const Vec3 s = origin - Vec3{tri.p0[0], tri.p0[1], tri.p0[2]};
      const double u = Dot(s, p) * invDet;
      if (u < 0 || u > 1) continue;
      const Vec3 q = Cross(s, e1);
      const double v = Dot(dir, q) * invDet;
      if (v < 0 || u + v > 1) continue;
      // u and v are the weights of e1 and e2 for the hit point; t is measured in units of dir and
      // is kept only if it is nearer than best.
      const double t = Dot(e2, q) * invDet;
      if (t > tMin && t < best) {
        best = t;
        out = {t, tri.face};
        found = true;
      }
    }
  }
  return found;
}

}  // namespace rm
