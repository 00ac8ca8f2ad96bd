/*
 * Implements the scene graph's vector and matrix operations in double precision, with points as
 * row vectors, so in a product the left factor acts first. Factory functions start from the
 * identity and overwrite only the cells they set, so all of them except FromD3D leave column 3 at
 * (0, 0, 0, 1). Inverse and NormalMatrix share one adjugate-based inverse of the 3x3 block. The
 * conversions to 32-bit floats at the end are the only narrowing steps.
 */
#include "platform/rm/RmMath.h"

namespace rm {

std::optional<Vec3> Normalized(const Vec3& v) {
  const double len = Length(v);
  // The negated test also rejects NaN, since every comparison with NaN is false. An infinite
  // length, from components whose squares overflow, gives nothing too.
  if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
  return v * (1.0 / len);
}

Matrix4::Matrix4() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m_[r][c] = r == c ? 1.0 : 0.0;
}

Matrix4 Matrix4::Translation(const Vec3& t) {
  Matrix4 m;
  m.SetOrigin(t);
  return m;
}

Matrix4 Matrix4::Scaling(const Vec3& s) {
  Matrix4 m;
  m.m_[0][0] = s.x;
  m.m_[1][1] = s.y;
  m.m_[2][2] = s.z;
  return m;
}

Matrix4 Matrix4::Rotation(const Vec3& a, double angle) {
  // The usual right-hand-rule rotation for column vectors, transposed for
  // row vectors: both turn a point the same way.
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Matrix4 m;
  m.m_[0][0] = t * a.x * a.x + c;
  // Each cell holds the column-vector formula's entry with row and column swapped. For axis (0, 1,
  // 0) and angle a, row 2 becomes (sin a, 0, cos a), which is the image of +z.
  m.m_[1][0] = t * a.x * a.y - s * a.z;
  m.m_[2][0] = t * a.x * a.z + s * a.y;
  m.m_[0][1] = t * a.x * a.y + s * a.z;
  m.m_[1][1] = t * a.y * a.y + c;
  m.m_[2][1] = t * a.y * a.z - s * a.x;
  m.m_[0][2] = t * a.x * a.z - s * a.y;
  m.m_[1][2] = t * a.y * a.z + s * a.x;
  m.m_[2][2] = t * a.z * a.z + c;
  return m;
}

Matrix4 Matrix4::FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin) {
  Matrix4 m;
  const Vec3 rows[4] = {x, y, z, origin};
  for (int r = 0; r < 4; ++r) {
    m.m_[r][0] = rows[r].x;
    m.m_[r][1] = rows[r].y;
    m.m_[r][2] = rows[r].z;
  }
  return m;
}

Matrix4 Matrix4::FromD3D(const D3DRMMATRIX4D& src) {
  Matrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m_[r][c] = src[r][c];
  return m;
}

Matrix4 Matrix4::operator*(const Matrix4& b) const {
  Matrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      // Row r of this matrix times column c of b. Because a point is transformed as p x A x B, it
      // meets A first, so Translation(t) * Rotation(...) moves the point and then turns it.
      for (int k = 0; k < 4; ++k) sum += m_[r][k] * b.m_[k][c];
      out.m_[r][c] = sum;
    }
  return out;
}

// Row 3 is added with weight 1, as for the homogeneous point (x, y, z, 1). Column 3 is never read,
// so its contents have no effect here.
Vec3 Matrix4::TransformPoint(const Vec3& p) const {
  return {p.x * m_[0][0] + p.y * m_[1][0] + p.z * m_[2][0] + m_[3][0],
          p.x * m_[0][1] + p.y * m_[1][1] + p.z * m_[2][1] + m_[3][1],
          p.x * m_[0][2] + p.y * m_[1][2] + p.z * m_[2][2] + m_[3][2]};
}

Vec3 Matrix4::TransformVector(const Vec3& v) const {
  return {v.x * m_[0][0] + v.y * m_[1][0] + v.z * m_[2][0],
          v.x * m_[0][1] + v.y * m_[1][1] + v.z * m_[2][1],
          v.x * m_[0][2] + v.y * m_[1][2] + v.z * m_[2][2]};
}

void Matrix4::SetOrigin(const Vec3& o) {
  m_[3][0] = o.x;
  m_[3][1] = o.y;
  m_[3][2] = o.z;
}

namespace {
// Inverse of the upper 3x3 block, or nothing when singular.
std::optional<std::array<std::array<double, 3>, 3>> Inverse3(const std::array<std::array<double, 4>, 4>& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], i = m[2][2];
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double det = a * A + b * B + c * C;
  // Only an exactly zero or overflowed determinant gives nothing. A tiny nonzero determinant still
  // inverts, giving very large entries.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double k = 1.0 / det;
  std::array<std::array<double, 3>, 3> r{};
  r[0][0] = A * k;
  r[0][1] = -(b * i - c * h) * k;
  r[0][2] = (b * f - c * e) * k;
  r[1][0] = B * k;
  r[1][1] = (a * i - c * g) * k;
  r[1][2] = -(a * f - c * d) * k;
  r[2][0] = C * k;
  r[2][1] = -(a * h - b * g) * k;
  r[2][2] = (a * e - b * d) * k;
  return r;
}
}  // namespace

// Every element is checked, row 3 included, because Inverse3 reads only the 3x3 block and would
// let a non-finite origin pass through.
std::optional<Matrix4> Matrix4::Inverse() const {
  if (!IsFinite()) return std::nullopt;
  const auto inv = Inverse3(m_);
  if (!inv) return std::nullopt;
  Matrix4 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m_[r][c] = (*inv)[r][c];
  // origin' = -origin x inv3
  const Vec3 o = Origin();
  // This undoes the translation. For origin (2, 0, 0) and an identity block, the new origin is
  // (-2, 0, 0), so p x M x Inverse gives p back.
  for (int c = 0; c < 3; ++c)
    out.m_[3][c] = -(o.x * (*inv)[0][c] + o.y * (*inv)[1][c] + o.z * (*inv)[2][c]);
  return out;
}

std::optional<Matrix4> Matrix4::NormalMatrix() const {
  const auto inv = Inverse3(m_);
  if (!inv) return std::nullopt;
  Matrix4 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m_[r][c] = (*inv)[c][r];
  return out;
}

double Matrix4::Determinant3() const {
  const auto& m = m_;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool Matrix4::IsAffine() const {
  return m_[0][3] == 0 && m_[1][3] == 0 && m_[2][3] == 0 && m_[3][3] == 1;
}

bool Matrix4::IsFinite() const {
  for (const auto& row : m_)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

D3DRMMATRIX4D Matrix4::ToD3D() const {
  D3DRMMATRIX4D out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = static_cast<float>(m_[r][c]);
  return out;
}

std::array<float, 16> Matrix4::ToFloatRowMajor() const {
  std::array<float, 16> out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = static_cast<float>(m_[r][c]);
  return out;
}

}  // namespace rm
