// Plane geometry of the 3D control: whether the viewer stands inside a room
// outline, angles of directions on the floor map, turning points on the map
// and in the scene, distances, and the fixed-point number texts of the ray
// tracer's scene file.
//
// Floor-plane routines use x and z of scene vectors and never touch y. On the
// map the second coordinate grows downwards (as on the screen); angles are
// measured from +x towards the negative second coordinate, in [0, 2pi). Pi is
// 3.1415927 throughout, as everywhere the control shows or computes angles.
#pragma once

#include <span>
#include <string>

#include "controls/project/ProjectRecords.h"
#include "platform/rm/RmTypes.h"

namespace kevor::MOD_DirextX {

inline constexpr double kPi = 3.1415927;

// Inside the closed outline (last corner joined to the first), or within 0.1
// of one of its edges. Fewer than two corners: false.
bool PointInPolygon(float x, float z, std::span<const rm::D3DVECTOR> points);
bool PointInPolygon(float x, float z, std::span<const RoomPoint> points);

// Where the line P + t*D meets the line through A and B (u = 0 at A, 1 at B).
// |det| < 1 counts as parallel: false, nothing written. Out.y is left alone.
bool IntersectLines(const rm::D3DVECTOR& P, const rm::D3DVECTOR& D, const rm::D3DVECTOR& A, const rm::D3DVECTOR& B,
                    rm::D3DVECTOR& Out, double* t = nullptr, double* u = nullptr);

// Distance from P to the segment A-B. which: 0 the perpendicular foot lies on
// the segment, 1 nearest to A, 2 nearest to B; lineDistance: the distance to
// the infinite line (to A when A and B coincide).
double SegmentDistance(const rm::D3DVECTOR& P, const rm::D3DVECTOR& A, const rm::D3DVECTOR& B,
                       int16_t* which = nullptr, double* lineDistance = nullptr);

// Turns (x, y) about (cx, cy): a positive angle turns counter-clockwise on the
// screen (second coordinate down).
void RotateAround(float& x, float& y, float cx, float cy, float angle);
// The same turn about the origin.
void RotatePoint(float& x, float& y, float angle);

// Angle from point 1 to point 2, map convention.
float DirectionAngle(float x1, float y1, float x2, float y2);
float VectorAngle(float dx, float dy);
float PointDistance(float x1, float y1, float x2, float y2);

// "0.000" and "0.0" with "." whatever the user's decimal separator.
std::string FormatFixed3(float value);
std::string FormatFixed1(float value);

}  // namespace kevor::MOD_DirextX
