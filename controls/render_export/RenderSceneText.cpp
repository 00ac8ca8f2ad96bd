/*
 * Builds the ray tracer's scene text from the mesh organizers. AppendSceneBody files every
 * organizer under its GroupKey in a sorted key list. For each group it writes one material block
 * from AppendMaterial, then the triangle lines of each organizer in the group from
 * AppendTriangles, then a closing default-texture line. After the groups come two lights and the
 * camera. With a flush callback, handOn runs after each triangle line and hands the text on once
 * it reaches a megabyte, so pieces break only between lines.
 */
#include "controls/render_export/RenderSceneText.h"

#include <algorithm>
#include <cmath>

#include "controls/render_export/FixedNumbers.h"
#include "platform/keylist/SortedKeyList.h"
#include "platform/rm/Color.h"
#include "platform/text/Numbers.h"

namespace kevor {

namespace {

constexpr const char* kEol = "\r\n";

void F3(std::string& out, float v) { AppendFixed(out, v, 3); }
void F1(std::string& out, float v) { AppendFixed(out, v, 1); }

// Writes x, z, y, the same axis order the mesh corners use.
void Point(std::string& out, const rm::D3DVECTOR& p) {
  F3(out, p.x);
  out += ' ';
  F3(out, p.z);
  out += ' ';
  F3(out, p.y);
}

bool Finite(const rm::D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kEol;
}

void Channels(std::string& out, float r, float g, float b, void (*fmt)(std::string&, float)) {
  fmt(out, r);
  out += ' ';
  fmt(out, g);
  out += ' ';
  fmt(out, b);
}

struct Material {
  float R, G, B, A;
  bool transparent, box;
};

// Writes the material block of a group; returns its no-shadow mark.
bool AppendMaterial(std::string& out, const MeshOrganizer& r, float m, const std::string& pictureFolder) {
  // Each channel is read as a float from 0 to 1. An alpha below 1 marks the material transparent,
  // and the bounding-box frame name marks the landscape box.
  const rm::D3DCOLOR c = static_cast<rm::D3DCOLOR>(r.Color());
  const Material mat{rm::D3DRMColorGetRed(c), rm::D3DRMColorGetGreen(c), rm::D3DRMColorGetBlue(c),
                     rm::D3DRMColorGetAlpha(c), rm::D3DRMColorGetAlpha(c) < 1, r.FrameName() == kBoundingBoxName};
  const std::string picture = pictureFolder + r.Texture();
  auto image = [&] {
    Line(out, " Image:");
    out += "  bmp ";
    Line(out, picture);
    Line(out, " :end");
  };
  auto ambient = [&](float v) {
    out += " Ambient ";
    F3(out, v);
    out += kEol;
  };
  // Textured groups write "DefTexture:" with their picture. Untextured ones write "deftexture:"
  // and use the white picture only when transparent.
  if (r.Texture() != kWhitePictureName) {
    Line(out, "DefTexture:");
    Line(out, " default");
    image();
    out += " color ";
    if (mat.box)
      Channels(out, std::min(mat.R + 0.2f, 1.0f), std::min(mat.G + 0.2f, 1.0f), std::min(mat.B + 0.2f, 1.0f), F1);
    else
      Channels(out, mat.R, mat.G, mat.B, F1);
    out += kEol;
    if (mat.box) Line(out, " lightdisabled");
    // A transparent textured material gets no diffuse light and no reflection, a third of the
    // ambient level, and its alpha as the filter in every channel.
    if (mat.transparent) {
      Line(out, " diffuse 0");
      Line(out, " reflect 0 0 0");
      ambient(m / 3);
      out += " filter ";
      Channels(out, mat.A, mat.A, mat.A, F3);
      out += kEol;
      Line(out, " ior 1");
    } else if (mat.box) {
      Line(out, " Ambient 1.0");
    } else {
      ambient(m);
    }
    Line(out, ":end");
    // In the textured branch both transparency and the box turn shadows off; in the untextured
    // branch only transparency does.
    return mat.transparent || mat.box;
  }
  Line(out, "deftexture:");
  Line(out, " default");
  if (mat.transparent) image();
  out += " color ";
  Channels(out, mat.R, mat.G, mat.B, F1);
  out += kEol;
  if (mat.transparent) {
    Line(out, " diffuse 0.1");
    // Example: an ambient level of 0.702 gives 0.140 here.
    ambient(m / 5);
    Line(out, " filter 1.0 1.0 1.0");
    Line(out, " ior 1");
  } else {
    ambient(m);
  }
  Line(out, ":end");
  return mat.transparent;
}

void AppendCorners(std::string& out, const MeshList& list, int32_t j) {
  out += " corners ";
  out += list.Item(j);
  // Coordinates are written only when the triangle has them, so an untextured line ends after its
  // corners.
  if (const std::string_view coords = list.Coords(j); !coords.empty()) {
    out += " texcoord ";
    out += coords;
  }
  out += kEol;
}

template <class HandOn>
void AppendTriangles(std::string& out, const MeshOrganizer& o, bool noShadow, HandOn& handOn) {
  const MeshList& list = o.Mesh();
  const int32_t c = list.Count();
  // An organizer with no triangles left writes no block at all.
  if (c < 1) return;
  Line(out, c == 1 ? "Triangle:" : "Trianglelist:");
  for (int32_t j = 1; j <= c; ++j) {
    AppendCorners(out, list, j);
    // handOn is called only after a whole line, so a handed-on piece never ends inside a line.
    handOn();
  }
  if (noShadow) Line(out, " noshadow");
  Line(out, ":end");
}

// round(LensField x 100) \ 10 and the distance factor of that step.
// The lens table gives the distance at which the picture's width is 4. The
// live view puts the field on the longer side, so a view taller than wide
// moves the picture back by height / width: its height, not its width, then
// spans the lens's angle, as on the screen.
void AppendViewDistance(std::string& out, float lensField, float lensFront, double tallness) {
  static constexpr double kFactor[] = {20, 10, 6.65, 4.97, 3.98, 3.35, 2.9, 2.5, 2.2, 2};
  const auto hundredths = text::CheckedToI4(static_cast<double>(lensField) * 100);
  // When the conversion gives no value, the step is 0 and the plain distance below is used.
  const int32_t s = hundredths ? *hundredths / 10 : 0;
  const double scale = std::max(tallness, 1.0);
  // Steps of 0 or less write front x 100: field 0.04 with front 0.6 gives 60.0.
  if (s <= 0) {
    F1(out, static_cast<float>(lensFront * 100.0 * scale));
    return;
  }
  // Steps above 10 use the last factor. Example: field 0.7 gives step 7 and factor 2.9, so front
  // 0.6 gives 1.740. A view 300 wide and 600 tall doubles that to 3.480.
  F3(out, static_cast<float>(lensFront * kFactor[std::min(s, 10) - 1] * scale));
}

}  // namespace

std::string GlobalsBlock(int32_t width, int32_t height) {
  return "Globals:\r\n picwidth " + std::to_string(width) + "\r\n picheight " + std::to_string(height) +
         "\r\n:end\r\n";
}

float AmbientLevel(rm::D3DCOLOR ambient) {
  // Example: 0xB3 in each channel gives 0.702.
  return (rm::D3DRMColorGetRed(ambient) + rm::D3DRMColorGetGreen(ambient) + rm::D3DRMColorGetBlue(ambient)) / 3;
}

std::string GroupKey(const MeshOrganizer& o) {
  const int32_t colour = o.Color();
  // The magnitude goes through int64 so the lowest int32 negates without overflow. Padding to 16
  // digits gives all colour digits one length, so keys of one texture and one sign compare by
  // magnitude. Example: 0xFF808080 is -8355712 and keys as "wood.bmp|-0000000008355712".
  const std::string digits = std::to_string(colour < 0 ? -static_cast<int64_t>(colour) : colour);
  std::string key = o.Texture() + "|";
  if (colour < 0) key += '-';
  key.append(16 - std::min<size_t>(16, digits.size()), '0');
  return key + digits;
}

RenderSceneOmissions AppendSceneBody(std::string& out, const std::vector<MeshOrganizer>& organizers,
                                     const RenderSceneInputs& in, const SceneTextFlush& flush) {
  RenderSceneOmissions omitted;
  const float m = AmbientLevel(in.ambient);

  constexpr size_t kPiece = size_t{1} << 20;
  bool flowing = true;
  auto handOn = [&] {
    // Once the callback refuses, flowing stays false and the rest of the text stays in out for the
    // caller.
    if (flush && flowing && out.size() >= kPiece) {
      flowing = flush(out);
      out.clear();
    }
  };
  // The triangles are most of the text: room for them (or a piece) at once.
  size_t bytes = out.size() + 4096;
  // The 22 bytes per triangle cover the fixed words and the line end that each corners line adds
  // around its stored texts.
  for (const MeshOrganizer& o : organizers) bytes += o.Mesh().TextBytes() + size_t(o.Mesh().Count()) * 22;
  // With a callback, only one piece plus some slack is needed.
  out.reserve(flush ? kPiece + 4096 : bytes);

  auto keys = keylist::CreateSortedKeyList();
  // A fresh list is used when the factory returns none.
  if (!keys) keys = std::make_shared<keylist::SortedKeyList>();
  for (size_t i = 0; i < organizers.size(); ++i) {
    keys->AddKey(GroupKey(organizers[i]));
    // Organizers are numbered from 1 in the key list; organizer() maps a number back to its vector
    // slot.
    keys->AddKeyItem(keys->LastKeyIndex(), static_cast<int32_t>(i + 1));
  }
  keys->SortKeys(true);
  auto organizer = [&](int32_t number) -> const MeshOrganizer& { return organizers[static_cast<size_t>(number - 1)]; };
  for (int32_t g = 0; g < keys->KeyCount(); ++g) {
    // The group's material comes from the organizer that KeyItem names for the group. The one
    // noShadow mark goes on every triangle block of the group.
    const bool noShadow = AppendMaterial(out, organizer(keys->KeyItem(g)), m, in.pictureFolder);
    for (int32_t n = 0; n < keys->KeyItemCount(g); ++n) AppendTriangles(out, organizer(keys->KeyItemAt(g, n)), noShadow, handOn);
    Line(out, "DefTexture: default :end");
  }

  // The sun at 72 % of its colour, and the same place at 64 % without shadows.
  const rm::D3DCOLOR s = in.sun;
  // This is 0.8 of the sun's colour; the loop scales it again by 0.9 and 0.8.
  const float r = rm::D3DRMColorGetRed(s) * 0.8f, g = rm::D3DRMColorGetGreen(s) * 0.8f,
              b = rm::D3DRMColorGetBlue(s) * 0.8f;
  if (Finite(in.light)) {
    for (const auto& [keyword, share] : {std::pair{"  color ", 0.9}, std::pair{"  global ", 0.8}}) {
      Line(out, "Light:");
      out += "  location ";
      Point(out, in.light);
      out += kEol;
      out += keyword;
      Channels(out, static_cast<float>(r * share), static_cast<float>(g * share), static_cast<float>(b * share), F3);
      out += kEol;
      Line(out, ":end");
    }
  } else {
    omitted.lights = 2;
  }

  // NAN for a width of 0 or less fails the finite check below, and that check also keeps the
  // height / width division for the distance from running. Example: 64 x 48 gives 3.0.
  const float aspect = in.width > 0 ? static_cast<float>(4.0 * in.height / in.width) : NAN;
  if (Finite(in.camera) && Finite(in.target) && std::isfinite(aspect) && std::isfinite(in.lensField) &&
      std::isfinite(in.lensFront)) {
    Line(out, "Camera:");
    out += "  location ";
    Point(out, in.camera);
    out += kEol;
    out += "  viewpoint ";
    Point(out, in.target);
    out += kEol;
    out += "  aspect 4 ";
    F1(out, aspect);
    out += ' ';
    AppendViewDistance(out, in.lensField, in.lensFront, static_cast<double>(in.height) / in.width);
    out += kEol;
    Line(out, ":end");
  } else {
    omitted.camera = true;
  }
  return omitted;
}

}  // namespace kevor
