#include "common/desktop/ProjectAssociation.h"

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

}  // namespace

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
  a.iconPicture = kIcon;
  return a;
}

}  // namespace kevor
