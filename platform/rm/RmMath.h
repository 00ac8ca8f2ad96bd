// The maths of the scene graph: 3-vectors and affine 4x4 matrices in double
// precision, row-vector convention (p' = p x M, translation in row 3), left-
// handed axes. Frames keep their transforms in this form; the public calls
// convert from and to the 32-bit platform types at the edge.
#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "platform/rm/RmTypes.h"

namespace rm {

struct Vec3 {
  double x = 0, y = 0, z = 0;

  Vec3() = default;
  constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  explicit Vec3(const D3DVECTOR& v) : x(v.x), y(v.y), z(v.z) {}

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  D3DVECTOR ToD3D() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
};

inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
// Unit vector, or nothing for a zero or non-finite one.
std::optional<Vec3> Normalized(const Vec3& v);
inline bool IsFinite(double v) { return std::isfinite(v); }
inline bool IsFinite(const Vec3& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }

class Matrix4 {
 public:
  Matrix4();  // identity

  static Matrix4 Identity() { return {}; }
  static Matrix4 Translation(const Vec3& t);
  static Matrix4 Scaling(const Vec3& s);
  // Rotation by angle (radians) about a unit axis. About +y a positive angle
  // turns +z towards +x, so a heading a looks along (sin a, 0, cos a).
  static Matrix4 Rotation(const Vec3& unitAxis, double angle);
  // Rows 0..2 are the images of the x, y and z axes, row 3 the origin.
  static Matrix4 FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin);
  static Matrix4 FromD3D(const D3DRMMATRIX4D& m);

  double operator()(int row, int col) const { return m_[row][col]; }
  double& operator()(int row, int col) { return m_[row][col]; }

  // (A * B) applies A first, then B.
  Matrix4 operator*(const Matrix4& b) const;

  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 TransformVector(const Vec3& v) const;  // no translation
  Vec3 Row(int r) const { return {m_[r][0], m_[r][1], m_[r][2]}; }
  Vec3 Origin() const { return Row(3); }
  void SetOrigin(const Vec3& o);

  // Affine inverse; nothing when the 3x3 part is singular or not finite.
  std::optional<Matrix4> Inverse() const;
  // Transpose of the inverse of the 3x3 part, for normals; nothing when singular.
  std::optional<Matrix4> NormalMatrix() const;
  double Determinant3() const;  // of the 3x3 part: negative for a mirroring transform
  bool IsAffine() const;
  bool IsFinite() const;

  D3DRMMATRIX4D ToD3D() const;
  // Column-major 32-bit copy in the order OpenGL takes with transpose false,
  // for a column-vector shader (M^T as column-major equals M as row-major).
  std::array<float, 16> ToFloatRowMajor() const;

 private:
  std::array<std::array<double, 4>, 4> m_;
};

}  // namespace rm
