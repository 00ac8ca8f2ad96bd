/*
 * Builds the desktop association that ties project files and addresses to the main program. It
 * also draws the product icon in two forms from one set of shapes: as SVG text carried in the
 * association, and as a square ARGB grid. ProductIconPixels fills that grid by sampling
 * IconPixelAt at each pixel's centre.
 */
#include "common/desktop/ProjectAssociation.h"

#include <cmath>

namespace kevor {

namespace {

// A house under a roof on the product's navy, drawn for any size.
constexpr const char* kIcon =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
    "  <rect x=\"1\" y=\"1\" width=\"46\" height=\"46\" rx=\"6\" fill=\"#000080\"/>\n"
    "  <path d=\"M8 24 L24 9 L40 24 Z\" fill=\"#c00000\"/>\n"
    "  <rect x=\"12\" y=\"24\" width=\"24\" height=\"16\" fill=\"#f0e6c8\"/>\n"
    "  <rect x=\"21\" y=\"30\" width=\"6\" height=\"10\" fill=\"#8080c0\"/>\n"
    "  <rect x=\"14\" y=\"27\" width=\"5\" height=\"5\" fill=\"#8080c0\"/>\n"
    "  <rect x=\"29\" y=\"27\" width=\"5\" height=\"5\" fill=\"#8080c0\"/>\n"
    "</svg>\n";

// The same picture in the 48-unit square of the drawing above.
uint32_t IconPixelAt(double x, double y) {
  // Half-open bounds, so a point on a shared edge belongs to only one of two touching rectangles.
  const auto in = [&](double l, double t, double w, double h) { return x >= l && x < l + w && y >= t && y < t + h; };
  const auto rounded = [&](double l, double t, double w, double h, double r) {
    if (!in(l, t, w, h)) return false;
    // Clamps the point into the rectangle shrunk by r on each side, and counts it as inside when
    // it lies within r of that clamped point, so only the corners are cut. For a 16-pixel icon the
    // top-left pixel samples (1.5, 1.5), clamps to (7, 7), and lies 60.5 away squared against 36,
    // so it stays transparent.
    const double cx = x < l + r ? l + r : x > l + w - r ? l + w - r : x;
    const double cy = y < t + r ? t + r : y > t + h - r ? t + h - r : y;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  // The roof: the triangle (8,24) (24,9) (40,24).
  const bool roof = y < 24 && y >= 9 && (y - 9) * 16 >= std::abs(x - 24) * 15;
  // Checked front to back: door and windows lie on the wall, so they win there. The background
  // comes last, and anything outside it is 0.
  if (in(21, 30, 6, 10) || in(14, 27, 5, 5) || in(29, 27, 5, 5)) return 0xFF8080C0u;
  if (in(12, 24, 24, 16)) return 0xFFF0E6C8u;
  if (roof) return 0xFFC00000u;
  if (rounded(1, 1, 46, 46, 6)) return 0xFF000080u;
  return 0;
}

}  // namespace

std::vector<uint32_t> ProductIconPixels(int size) {
  // A size of zero or below gives an empty grid, and the loops below never run.
  std::vector<uint32_t> pixels(static_cast<size_t>(size > 0 ? size : 0) * (size > 0 ? size : 0));
  const double unit = 48.0 / size;
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col)
      pixels[static_cast<size_t>(row) * size + col] = IconPixelAt((col + 0.5) * unit, (row + 0.5) * unit);
  return pixels;
}

shellapi::DesktopAssociation ProjectAssociation(const std::filesystem::path& program) {
  shellapi::DesktopAssociation a;
  a.id = "kevor-zimview";
  a.name = "KEVOR 3D-Zimmerix";
  a.program = program;
  a.mimeType = "application/x-kevor-zuv";
  a.mimeComment = "KEVOR 3D-Zimmerix project";
  a.globs = {"*.zuv"};
  a.schemes = {"emo"};
  a.icon = kProductIconName;
  a.windowClass = kProductWindowClass;
  a.iconPicture = kIcon;
  return a;
}

}  // namespace kevor
