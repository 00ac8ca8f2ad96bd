// Numbers as the scene text writes them: fixed notation with "." whatever
// the locale, no exponent; and the plane turns of placed objects.
#pragma once

#include <cstdint>
#include <string>

namespace kevor {

// Appends a finite value with `decimals` (0 to 3) digits after the point,
// rounded half to even; a value that rounds to zero is written unsigned.
void AppendFixed(std::string& out, double value, int decimals);
// "0.000" and "0.0" of a 32-bit float; empty for a value that is not finite.
std::string FormatFixed3(float value);
std::string FormatFixed1(float value);

// Direction angle of (a, b) in [0, 2 pi): atan2(-b, a), 0 for (0, 0).
float VectorAngle(float a, float b);
// Turns (x, y) in place: x cos + y sin, -x sin + y cos (double precision).
void RotatePoint(float& x, float& y, double angle);

}  // namespace kevor
