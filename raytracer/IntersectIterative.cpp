// Shapes without a closed-form intersection: torus, peak and flask, found
// by bracketing and iteration along the ray.
#include <algorithm>
#include <cmath>

#include "raytracer/Intersect.h"

namespace kvrender {

namespace {

// Iterations stop once a step moves t by at most this much; the same bound decides whether
// Newton's method counts as converged.
constexpr double kStepTolerance = 1e-5;
// Roots at or below these t are refused, so a surface the ray has just left is not met again; the
// flask uses the peak's bound.
constexpr double kTorusSmallestRoot = 1e-5;
constexpr double kPeakSmallestRoot = 4e-5;
constexpr int kNewtonSteps = 6;
constexpr int kRegulaFalsiEvaluations = 10;
// A steep ray through a flask is split at every half period of its radius;
// rays so steep that this would take longer stop after this many pieces.
constexpr int kMaxFlaskPieces = 4096;

// Regula falsi on TorusValue: a and b keep opposite signs, and the secant point replaces whichever
// end has its sign. It returns once a step is within tolerance, or returns b after ten
// evaluations.
double RegulaFalsi(double a, double fa, double b, double fb, double r0, double r1, const RenderRay& ray) {
  for (int evaluations = 0;;) {
    double tn = b - (a - b) * fb / (fa - fb);
    double step = std::fabs(tn - b);
    if (step <= kStepTolerance) return tn;
    double fn = TorusValue(tn, r0, r1, ray);
    ++evaluations;
    // When fn has fa's sign, the root lies between b and tn, so b becomes the other end. A zero fn
    // keeps a, and the next secant point equals b, which ends the loop with a zero step.
    if ((fn < 0 && fa < 0) || (fn > 0 && fa > 0)) {
      a = b;
      fa = fb;
    }
    fb = fn;
    b = tn;
    if (evaluations >= kRegulaFalsiEvaluations) return b;
  }
}

}  // namespace

// Squared distance from the point to the tube's centre circle (radius r0 about the z axis), minus
// r1 squared: negative inside the tube and zero on its surface.
double TorusValue(double t, double r0, double r1, const RenderRay& ray) {
  Vector3D p;
  PointAt(p, ray, t);
  double rho = std::sqrt(p.x * p.x + p.y * p.y);
  double e = rho - r0;
  return e * e + p.z * p.z - r1 * r1;
}

// Derivative of TorusValue with respect to t: d(rho - r0)^2/dt = 2(1 - r0/rho)(p.x d.x + p.y d.y).
double TorusSlope(double t, double r0, const RenderRay& ray) {
  Vector3D p;
  PointAt(p, ray, t);
  const Vector3D& d = ray.direction;
  double rho = std::sqrt(p.x * p.x + p.y * p.y);
  return 2 * ((1 - r0 / rho) * (p.x * d.x + p.y * d.y) + p.z * d.z);
}

// Below or at z = 0 the sign of 1/z^2 flips, so the value measures against x^2 + y^2 = 1/z^2 only
// above the plane.
double PeakValue(double t, const RenderRay& ray) {
  Vector3D p;
  PointAt(p, ray, t);
  double inv = 1 / (p.z * p.z);
  return p.z > 0 ? p.x * p.x + p.y * p.y - inv : p.x * p.x + p.y * p.y + inv;
}

// d(1/z^2)/dt = -2 d.z / z^3, which is why the axial term enters with the opposite sign to the
// value's 1/z^2 term.
double PeakSlope(double t, const RenderRay& ray) {
  Vector3D p;
  PointAt(p, ray, t);
  const Vector3D& d = ray.direction;
  double planar = 2 * (p.x * d.x + p.y * d.y);
  double axial = 2 * d.z / (p.z * p.z * p.z);
  return p.z > 0 ? planar + axial : planar - axial;
}

// The ends and middles of the spans where the ray is inside the torus's
// bracketing ring (outer and inner cylinder, upper and lower plane), farthest
// first, into e; their count, 0 when the ray cannot meet the torus.
static int TorusBrackets(double R0, double R1, const RenderRay& ray, double e[6]) {
  const Vector3D& o = ray.origin;
  const Vector3D& d = ray.direction;
  double dd = d.x * d.x + d.y * d.y;
  if (dd == 0) return 0;
  double q = 1 / dd;
  double b = q * (o.x * d.x + o.y * d.y);
  auto z = [&](double t) { return o.z + t * d.z; };
  // Crossings of the outer cylinder, radius R0+R1, from |o + t d|^2 = R^2 in the xy plane: t = -b
  // ± sqrt(b^2 + q(R^2 - |o|^2)).
  double s1 = b * b + q * ((R0 + R1) * (R0 + R1) - o.x * o.x - o.y * o.y);
  if (!(s1 >= 0)) return 0;
  double a1 = -b - std::sqrt(s1), a2 = std::sqrt(s1) - b;
  if (!(a2 > RenderEpsilon)) return 0;
  // Both outer crossings above the ring's top or both below its bottom mean the ray passes over or
  // under it.
  if (z(a1) > R1 && z(a2) > R1) return 0;
  if (z(a1) < -R1 && z(a2) < -R1) return 0;
  if (std::fabs(z(a1)) > R1) a1 = 0;
  if (std::fabs(z(a2)) > R1) a2 = 0;
  // Inner cylinder, radius R0-R1; a negative discriminant means the ray misses the hole, so b1 and
  // b2 stay 0.
  double s2 = b * b + q * ((R0 - R1) * (R0 - R1) - o.x * o.x - o.y * o.y);
  double b1 = 0, b2 = 0;
  if (s2 >= 0) {
    b1 = -b - std::sqrt(s2);
    b2 = std::sqrt(s2) - b;
    if (std::fabs(z(b1)) > R1) b1 = 0;
    if (std::fabs(z(b2)) > R1) b2 = 0;
  }
  double c1 = 0, c2 = 0;
  // Crossings of the cap planes z = ±R1, kept only on the ring between the two cylinders.
  if (d.z != 0) {
    c1 = (R1 - o.z) / d.z;
    c2 = (-R1 - o.z) / d.z;
    for (double* c : {&c1, &c2}) {
      double x = o.x + *c * d.x, y = o.y + *c * d.y;
      double rho = std::sqrt(x * x + y * y);
      if (rho > R0 + R1 || rho < R0 - R1) *c = 0;
    }
  }
  const double all[6] = {a1, a2, b1, b2, c1, c2};
  if (std::none_of(all, all + 6, [](double v) { return v > RenderEpsilon; })) return 0;
  double v[6];
  int n = 0;
  for (double x : all)
    if (std::fabs(x) > RenderEpsilon) v[n++] = x;
  // Boundary crossings pair into spans inside the ring, so an odd count or more than two spans
  // gives up.
  if ((n & 1) || n > 4) return 0;
  // Example with four crossings 9, 7, 3, 1: e = {9, 8, 7, 3, 2, 1} and m = 6.
  std::sort(v, v + n, [](double l, double r) { return l > r; });
  int m = 0;
  for (int i = 0; i < n; i += 2) {
    e[m++] = v[i];
    e[m++] = (v[i] + v[i + 1]) / 2;
    e[m++] = v[i + 1];
  }
  return m;
}

// The nearest root within the brackets e[0..m): regula falsi where the
// torus's function changes sign across a span, Newton's steps elsewhere;
// 0 when none is found.
static double TorusRoot(const double e[6], int m, double R0, double R1, const RenderRay& ray) {
  // Walks half-spans nearest first: for m = 6, k = 6 looks at [2, 1], k = 5 at [3, 2], k = 3 at
  // [8, 7] and k = 2 at [9, 8]; k = 4 would be the gap [7, 3] between spans.
  for (int k = m; k >= 2; --k) {
    if (k == 4) continue;
    double nb = e[k - 1], fa_end = e[k - 2];
    double fa = TorusValue(fa_end, R0, R1, ray), fb = TorusValue(nb, R0, R1, ray);
    double candidate;
    if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
      if (!(fa_end > RenderEpsilon || nb > RenderEpsilon)) continue;
      candidate = RegulaFalsi(fa_end, fa, nb, fb, R0, R1, ray);
    } else {
      // Without a sign change, Newton starts from a span's outer end (e[0], e[2], e[3] or e[5]),
      // not from its middle, and must settle within kNewtonSteps.
      double x = (k == 2 || k == 5) ? fa_end : nb;
      double step = 0;
      bool settled = false;
      for (int i = 0; i < kNewtonSteps; ++i) {
        step = TorusValue(x, R0, R1, ray) / TorusSlope(x, R0, ray);
        x -= step;
        if (std::fabs(step) <= kStepTolerance) {
          settled = true;
          break;
        }
      }
      if (!settled) continue;
      candidate = x;
    }
    if (candidate > kTorusSmallestRoot) return candidate;
  }
  return 0;
}

double IntersectTorus(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<TorusShape>(obj.shape);
  const double R0 = s.major, R1 = s.minor;
  double e[6];
  const int m = TorusBrackets(R0, R1, ray, e);
  if (m == 0) return 0;
  const double t = TorusRoot(e, m, R0, R1, ray);
  if (t == 0) return 0;
  PointAt(hit.point, ray, t);
  const Vector3D& p = hit.point;
  // f is 1 - R0/rho, so the normal is half the gradient of TorusValue and not normalised.
  double f = 1 - R0 / std::sqrt(p.x * p.x + p.y * p.y);
  VectorSet(hit.normal, f * p.x, f * p.y, p.z);
  SetSurface(hit, obj);
  return t;
}

double IntersectPeak(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  double t = 0;
  // Newton from the ray's origin; the negated test also stops on a NaN step. The root is used
  // whether or not the steps settled.
  for (int i = 0; i < kNewtonSteps; ++i) {
    double step = PeakValue(t, ray) / PeakSlope(t, ray);
    t -= step;
    if (!(std::fabs(step) > kStepTolerance)) break;
  }
  if (!(t > kPeakSmallestRoot)) return 0;
  PointAt(hit.point, ray, t);
  const Vector3D& p = hit.point;
  Vector3D n{p.x, p.y, 1 / (p.z * p.z * p.z)};
  VectorNormalize(hit.normal, n);
  SetSurface(hit, obj);
  return t;
}

double IntersectFlask(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<FlaskShape>(obj.shape);
  const Vector3D& o = ray.origin;
  const Vector3D& d = ray.direction;
  double R = s.radius, V = s.variation;
  double dd = d.x * d.x + d.y * d.y;
  if (dd == 0) return 0;
  // The bounding cylinder's radius is the flask's largest radius R+V, widened by 3%; tn and tf are
  // where the ray enters and leaves it.
  double rb = (R + V) * 1.03;
  double q = 1 / dd;
  double b = q * (o.x * d.x + o.y * d.y);
  double disc = b * b + q * (rb * rb - o.x * o.x - o.y * o.y);
  if (!(disc >= 0)) return 0;
  double tn = -b - std::sqrt(disc), tf = std::sqrt(disc) - b;
  if (!(tf > RenderEpsilon)) return 0;
  // A ray is steep when |d.z| exceeds half its horizontal speed, e.g. d = (1, 0, 0.6) gives 0.36 >
  // 0.25.
  bool steep = d.z * d.z / dd > 0.25;

  // Newton's method inside [lo, hi] from `start`; true with the root in t.
  auto solve = [&](double lo, double hi, double start, double& t) {
    t = start;
    double step = 0;
    for (int i = 0; i < kNewtonSteps; ++i) {
      Vector3D p;
      PointAt(p, ray, t);
      double r = R - V * std::sin(p.z);
      double g = p.x * p.x + p.y * p.y - r * r;
      // dg/dt, with d(r^2)/dt = -2 r V cos(z) d.z.
      double slope = 2 * (p.x * d.x + p.y * d.y + V * r * std::cos(p.z) * d.z);
      step = g / slope;
      t -= step;
      if (std::fabs(step) <= kStepTolerance) break;
    }
    // A root counts only when the last step was within tolerance and it lies inside [lo, hi]
    // beyond kPeakSmallestRoot.
    return std::fabs(step) < kStepTolerance && t > kPeakSmallestRoot && lo <= t && t <= hi;
  };

  double t = 0;
  bool found = false;
  if (steep) {
    constexpr double kHalfPi = M_PI / 2;
    double lo = tn;
    for (int piece = 0; piece < kMaxFlaskPieces && !found; ++piece) {
      double zlo = o.z + lo * d.z;
      double zb;
      if (d.z > 0) {
        // Next height of the form pi/2 + k*pi, where sin z is ±1, so the radius is monotone on
        // each piece. For example, zlo = 0 rising gives zb = pi/2, and falling gives -pi/2; a
        // bound closer than RenderEpsilon is skipped.
        zb = std::floor((zlo + kHalfPi) / M_PI) * M_PI + kHalfPi;
        if (zb - zlo < RenderEpsilon) zb += M_PI;
      } else {
        zb = std::floor((zlo - kHalfPi) / M_PI) * M_PI + kHalfPi;
        if (zlo - zb < RenderEpsilon) zb -= M_PI;
      }
      double hi = (zb - o.z) / d.z;
      bool last = false;
      if (!(hi < tf)) {
        hi = tf;
        last = true;
      }
      if (hi > RenderEpsilon) found = solve(lo, hi, (lo + hi) / 2, t);
      // No progress means the heights no longer resolve a half period.
      if (last || !(hi > lo)) break;
      lo = hi;
    }
  } else {
    // Shallow rays split the span at its middle: first the near half, searched from tn, then the
    // far half, searched from tf.
    double mid = (tn + tf) / 2;
    if (mid > RenderEpsilon) found = solve(tn, mid, tn, t);
    if (!found && tf > RenderEpsilon) found = solve(mid, tf, tf, t);
  }
  if (!found) return 0;
  PointAt(hit.point, ray, t);
  const Vector3D& p = hit.point;
  // Half the gradient of x^2 + y^2 - r(z)^2; like the torus's normal, not normalised.
  VectorSet(hit.normal, p.x, p.y, V * (R - V * std::sin(p.z)) * std::cos(p.z));
  SetSurface(hit, obj);
  return t;
}

}  // namespace kvrender
