/*
 * Turns a point on a surface into a colour, from an image or from one of several procedural
 * patterns whose value in 0..1 selects a colour from the texture's colour map. EvaluateTexture
 * first maps the point through the texture's transform and optional turbulence, then tries the
 * image, then falls back to PatternValue and the colour map. The noise patterns and turbulence all
 * read one periodic lattice of random values that is built on first use and shared by every
 * caller.
 */
#include "raytracer/SurfaceTextures.h"

#include <algorithm>
#include <cmath>

#include "raytracer/TexturePicture.h"

namespace kvrender {

namespace {

// Entries at index 31 copy index 0, so the lattice repeats every 31 cells and a cell's far corner
// (index + 1) is always in range.
constexpr int kLattice = 32;
constexpr int kPeriod = 31;

struct Lattice {
  uint16_t v[kLattice][kLattice][kLattice];
};

// The same for every scene (a fixed seed), so it is made once for the
// process, and made safely when two renders prepare at the same time.
const Lattice& NoiseLattice() {
  static const Lattice lattice = [] {
    Lattice l;
    TraceState generator;
    generator.randomState = 3426516;
    for (int a = 0; a < kLattice; ++a)
      for (int b = 0; b < kLattice; ++b)
        for (int c = 0; c < kLattice; ++c) {
          // A number is drawn for every position, including copied ones, so each stored value
          // depends only on its place in the loop order.
          double r = Random(generator);
          if (a == kPeriod || b == kPeriod || c == kPeriod)
            l.v[a][b][c] = l.v[a % kPeriod][b % kPeriod][c % kPeriod];
          else
            l.v[a][b][c] = static_cast<uint16_t>(std::floor((r + 1) * 16383.5));
        }
    return l;
  }();
  return lattice;
}

// Cell index (0..30) and fraction of a lattice coordinate. Coordinates far
// below the offset or not finite fold into the lattice instead of
// overflowing an integer.
void Cell(double x, int& cell, double& frac) {
  if (!(std::fabs(x) < 1e15)) {
    cell = 0;
    frac = 0;
    return;
  }
  double fl = std::floor(x);
  frac = x - fl;
  // Example: x = 100000.25 gives floor 100000, fraction 0.25 and cell 100000 % 31 = 25; a negative
  // remainder is shifted up by 31.
  long long c = static_cast<long long>(fl) % kPeriod;
  cell = static_cast<int>(c < 0 ? c + kPeriod : c);
}

double Lerp(double a, double b, double f) { return a + f * (b - a); }

// Requires a, b and c in 0..30; interpolates along x at the four cube edges, then along y, then
// along z.
double Trilinear(const Lattice& l, int a, int b, int c, double fx, double fy, double fz) {
  auto v = [&l](int i, int j, int k) { return static_cast<double>(l.v[i][j][k]); };
  double x00 = Lerp(v(a, b, c), v(a + 1, b, c), fx);
  double x10 = Lerp(v(a, b + 1, c), v(a + 1, b + 1, c), fx);
  double x01 = Lerp(v(a, b, c + 1), v(a + 1, b, c + 1), fx);
  double x11 = Lerp(v(a, b + 1, c + 1), v(a + 1, b + 1, c + 1), fx);
  double y0 = Lerp(x00, x10, fy);
  double y1 = Lerp(x01, x11, fy);
  return Lerp(y0, y1, fz);
}

// Whole-number value of a real that may be huge or not finite.
long long WholeNumber(double v) {
  // Casting a double outside the long long range, or NaN, is undefined, so such values become 0.
  if (!(std::fabs(v) < 9e18)) return 0;
  return static_cast<long long>(v);
}

double Checker(const Vector3D& q) {
  // The 1e-7 nudge puts points that rounding leaves just below a whole number into the next cell;
  // & 1 gives the parity of the sum, and is 1 for odd negative sums too.
  double sum = std::floor(q.x + 1e-7) + std::floor(q.y + 1e-7) + std::floor(q.z + 1e-7);
  return static_cast<double>(WholeNumber(sum) & 1);
}

double Spots(const Vector3D& q) {
  // The result is twice the distance to the nearest whole-number point, so 0 at each spot centre
  // and 1 from half a unit away.
  double dx = q.x - std::floor(q.x + 0.5), dy = q.y - std::floor(q.y + 0.5), dz = q.z - std::floor(q.z + 0.5);
  return std::min(1.0, 2 * std::sqrt(dx * dx + dy * dy + dz * dz));
}

double Squares(const Vector3D& q) {
  // Each term is 1 on a whole-number plane and 0 halfway between, so the result is 1 when any
  // coordinate sits midway in its cell.
  double m = std::min({1.0, std::fabs(2 * (q.x - std::floor(q.x)) - 1), std::fabs(2 * (q.y - std::floor(q.y)) - 1),
                       std::fabs(2 * (q.z - std::floor(q.z)) - 1)});
  return 1 - m;
}

double Marble(const Vector3D& q) {
  double n = Noise({10 * q.x, 5 * q.y, 5 * q.z});
  double b = 17 * (q.x + 50000) + 7 * n;
  // Splits the noisy band coordinate into 17 bands per unit of 17 * q.x, and each range of k uses
  // its own formula.
  long long k = WholeNumber(std::floor(b)) % 17;
  double d;
  if (k < 4)
    d = 0.2 * Noise({14.3 * q.x, 20 * q.y, 20 * q.z}) + 0.7;
  else if (k >= 9 && k <= 12)
    d = 0.2 * (n + 1);
  else
    d = 0.2 * Noise({10 * q.x, 10 * q.y, 10 * q.z}) + 0.3 * 0.1538462 * std::fabs(b - 17 * std::floor(0.05882 * b) - 10.5) + 0.4;
  return std::min(d, 1.0);
}

double SoftMarble(const Vector3D& q) {
  double n = Noise({10 * q.x, 5 * q.y, 5 * q.z});
  // The remainder in 0..17 is scaled to 0..2 and folded at 547 into a 0..1..0 triangle.
  double a = std::fmod(7 * n + 17 * (q.x + 50000), 17) * 0.117647;
  if (a > 1) a = 2 - a;
  double e = 0.3 * Noise({(4 * a + 10) * q.x, (15 * a + 5) * q.y, (15 * a + 5) * q.z}) + 0.7 * a;
  return 1 - std::min(e, 1.0);
}

double Mandel(const Vector3D& q) {
  double zr = 0, zi = 0;
  for (int budget = 100; budget > 0;) {
    // Points that escape sooner score higher. Example: c = (2, 0) escapes on the third test with
    // 98 steps left, giving 0.98; points that never escape give 0.
    if (zr * zr + zi * zi > 4) return 0.01 * budget;
    double nr = zr * zr - zi * zi + q.x;
    zi = 2 * zr * zi + q.y;
    zr = nr;
    --budget;
  }
  return 0;
}

double Wood(const Vector3D& q) {
  // The angle around the z axis, waved by z, shifts the distance from that axis; the fractional
  // part forms the rings.
  double a = q.y == 0 ? M_PI / 2 : std::atan(q.x / q.y);
  return std::fmod(0.08 * std::sin(20 * a + q.z) + std::sqrt(q.x * q.x + q.y * q.y), 1);
}

double Angular(const Vector3D& q) {
  double theta;
  if (q.x == 0) {
    theta = q.y > 0 ? M_PI / 2 : -M_PI / 2;
  } else {
    theta = std::atan(q.y / q.x);
    if (q.x < 0) theta += M_PI;
  }
  // Maps the angle around the z axis to 0..1; the origin itself gets -pi/2, which gives 0.75.
  return std::fmod((theta + 2 * M_PI) / (2 * M_PI), 1);
}

}  // namespace

// Reads the lattice without bounds checks, so each index must be in 0..31.
uint16_t NoiseLatticeValue(int a, int b, int c) { return NoiseLattice().v[a][b][c]; }

// Builds the lattice ahead of rendering rather than on the first noise call.
void PrepareNoise() { NoiseLattice(); }

double Noise(const Vector3D& p) {
  int a, b, c;
  double fx, fy, fz;
  // The offset keeps usual coordinates positive before Cell folds them into the lattice.
  Cell(p.x + 100000, a, fx);
  Cell(p.y + 100000, b, fy);
  Cell(p.z + 100000, c, fz);
  double v = Trilinear(NoiseLattice(), a, b, c, fx, fy, fz) * 3.0518e-05;
  return std::clamp(v, 0.0, 1.0);
}

void NoiseVector(Vector3D& out, const Vector3D& p) {
  int a, b, c;
  double fx, fy, fz;
  Cell(p.x + 50000, a, fx);
  Cell(p.y + 50000, b, fy);
  Cell(p.z + 50000, c, fz);
  const Lattice& l = NoiseLattice();
  Vector3D v;
  v.x = 1 - Trilinear(l, a, b, c, fx, fy, fz) * 6.1037e-05;
  // Shifting the cell by 5 and by 10 modulo 31 gives each component other lattice values with the
  // same fractions.
  v.y = 1 - Trilinear(l, (a + 5) % kPeriod, (b + 5) % kPeriod, (c + 5) % kPeriod, fx, fy, fz) * 6.1037e-05;
  v.z = 1 - Trilinear(l, (a + 10) % kPeriod, (b + 10) % kPeriod, (c + 10) % kPeriod, fx, fy, fz) * 6.1037e-05;
  VectorNormalize(out, v);
}

void Turbulence(Vector3D& out, const Vector3D& p, double amount) {
  Vector3D t;
  NoiseVector(t, p);
  double weight = 1, scale = 1;
  // Five finer octaves, the point scaled by 2, 4, 8, 16 and 32 and weighted 0.5 down to 0.03125,
  // are added to the base noise vector.
  for (int k = 1; k <= 5; ++k) {
    weight *= 0.5;
    scale *= 2;
    Vector3D q, n;
    VectorScale(q, scale, p);
    NoiseVector(n, q);
    t.x += weight * n.x;
    t.y += weight * n.y;
    t.z += weight * n.z;
  }
  // Each component of p is read before the same component of out is written, so out may be p
  // itself, as EvaluateTexture uses it.
  out.x = p.x + amount * t.x;
  out.y = p.y + amount * t.y;
  out.z = p.z + amount * t.z;
}

void ApplyTextureTransformSteps(Vector3D& out, const TransformList& list, const Vector3D& point) {
  Vector3D q = point;
  int n = std::clamp<int>(list.count, 0, kMaxTransformSteps);
  // Steps are walked from last to first; scales divide, moves subtract and rotations turn back,
  // with count clamped to 0..kMaxTransformSteps.
  for (int i = n - 1; i >= 0; --i) {
    const TransformStep& s = list.steps[i];
    switch (s.kind) {
      case kStepScale:
        q.x = q.x / s.v.x; q.y = q.y / s.v.y; q.z = q.z / s.v.z;
        break;
      case kStepMove:
        VectorSubtract(q, q, s.v);
        break;
      case kStepRotate:
        UnrotateByStep(q, s);
        break;
      case kStepWhirl: {
        double rho = std::sqrt(q.x * q.x + q.y * q.y);
        double gap = s.v.x - rho;
        // Only points within radius s.v.x of the z axis turn. Example: radius 2 and rho 1 give gap
        // 1 and an angle of -s.v.y.
        if (gap > 0) RotatePair(q.x, q.y, -s.v.y * gap * gap);
        break;
      }
      case kStepTwist:
        RotatePair(q.x, q.y, s.v.x * q.z);
        break;
      default:
        break;
    }
  }
  out = q;
}

double PatternValue(int16_t pattern, const Vector3D& q) {
  switch (pattern) {
    case kPatChecker: return Checker(q);
    case kPatCircles: return std::fmod(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 1);
    case kPatRings: return std::fmod(std::sqrt(q.x * q.x + q.y * q.y), 1);
    case kPatSpots: return Spots(q);
    // fmod keeps the sign of its argument, so the offset keeps results in 0..1 for z above -50000.
    case kPatGradient: return std::fmod(q.z + 50000, 1);
    case kPatMarble: return Marble(q);
    case kPatSoftMarble: return SoftMarble(q);
    case kPatSquares: return Squares(q);
    case kPatBlurb: return Noise(q);
    case kPatMandel: return Mandel(q);
    case kPatWood: return Wood(q);
    case kPatAngular: return Angular(q);
    // An unknown pattern gives 0, which EvaluateTexture turns into the first map colour.
    default: return 0;
  }
}

void EvaluateTexture(const RenderScene& scene, Vector3D& out, const SurfaceTexture& t, const Vector3D& point,
                     int16_t hasTexCoords, double u, double v) {
  Vector3D q;
  ApplyTextureTransform(q, t.transform, point);
  if (t.turbulence > 1e-7) Turbulence(q, q, t.turbulence);

  if (t.hasImage == 1 && t.imageIndex >= 0 && static_cast<size_t>(t.imageIndex) < scene.images.size()) {
    if (const TextureImage* img = scene.images[static_cast<size_t>(t.imageIndex)]) {
      Vector3D at;
      if (hasTexCoords == 1) {
        double fu = u - std::floor(u), fv = v - std::floor(v);
        if (img->tile) VectorSet(at, fu - 50000, 50000 - fv, 0);
        else VectorSet(at, fu, fv, 0);
      } else {
        // Without surface coordinates the image position comes from the already transformed point,
        // through the image's own transform.
        ApplyTextureTransform(at, img->transform, q);
      }
      Vector3D c;
      // When the lookup fails, colouring falls through to the pattern below.
      if (LookupImage(c, *img, at.x, at.y, at.z)) {
        const Vector3D& m = t.mapColor[0];
        VectorSet(out, c.x * m.x, c.y * m.y, c.z * m.z);
        return;
      }
    }
  }

  double d = PatternValue(t.pattern, q);
  // Clamping to kColorMapSize - 1 keeps mapPosition[i + 1] and mapColor[i + 1] in range.
  int count = std::clamp<int>(t.mapCount, 0, kColorMapSize - 1);
  if (d > 1e-7 && count > 0) {
    for (int i = 0; i < count; ++i) {
      double p0 = t.mapPosition[i], p1 = t.mapPosition[i + 1];
      // The first interval holding d wins, so a value on a shared boundary takes the earlier one.
      // Example: positions 0, 0.5, 1 and d = 0.75 mix colours 1 and 2 equally.
      if (p0 <= d && d <= p1) {
        const Vector3D& c0 = t.mapColor[i];
        const Vector3D& c1 = t.mapColor[i + 1];
        double span = p1 - p0;
        if (span == 0) {
          out = c0;  // an empty interval would divide by zero
          return;
        }
        out.x = ((p1 - d) * c0.x + (d - p0) * c1.x) / span;
        out.y = ((p1 - d) * c0.y + (d - p0) * c1.y) / span;
        out.z = ((p1 - d) * c0.z + (d - p0) * c1.z) / span;
        return;
      }
    }
  }
  // Reached for d near zero, an empty map, or d outside every interval.
  out = t.mapColor[0];
}

}  // namespace kvrender
