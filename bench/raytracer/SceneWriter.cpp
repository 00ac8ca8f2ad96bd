#include "SceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Fixed notation: the scene language has no exponents.
std::string N(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.7f", v);
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}
std::string Ours(V3 v) { return N(v.x) + " " + N(v.y) + " " + N(v.z); }
// The peer's frame: x right, y up, z forward.
std::string Peer(V3 v) {
  std::string s(1, '<');
  s.append(N(v.x)).append(",").append(N(v.z)).append(",").append(N(v.y)).append(">");
  return s;
}

}  // namespace

void WriteBmp(const std::string& path) {
  const int n = 64;
  std::vector<unsigned char> b(54 + n * n * 3, 0);
  auto put = [&](int at, unsigned v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<unsigned>(b.size()));
  put(10, 54);
  put(14, 40);
  put(18, n);
  put(22, n);
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      unsigned char* p = &b[54 + (y * n + x) * 3];
      bool dark = ((x / 8) + (y / 8)) % 2;
      p[0] = static_cast<unsigned char>(dark ? 40 : 200);
      p[1] = static_cast<unsigned char>(x * 4);
      p[2] = static_cast<unsigned char>(y * 4);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}


SceneWriter::SceneWriter(int width, int height, int antiAlias) {
  if (width <= 0) return;  // operand writers for CSG
  // Depth 5 on both sides; no jitter, as the peer runs with -J.
  ours_ = "GLOBALS: PICWIDTH " + std::to_string(width) + " PICHEIGHT " + std::to_string(height) +
          " RECDEPTH 5 ANTIALIASREC " + std::to_string(antiAlias) +
          " ANTIALIASTHRESHOLD 0.3 ANTIALIASJITTER 0 :END\n";
  globals_ = ours_;
  peerGlobals_ = "global_settings { max_trace_level 5 ambient_light rgb <1,1,1> assumed_gamma 1.0 }\n"
                 "background { rgb <0,0,0> }\n";
}

void SceneWriter::camera(V3 location, V3 viewpoint, double height, double distance) {
  ours_ += "CAMERA: LOCATION " + Ours(location) + " VIEWPOINT " + Ours(viewpoint) + " ASPECT 4 " + N(height) + " " +
           N(distance) + " :END\n";
  // The horizontal angle of a plane 4 wide at that distance.
  char angle[32];
  std::snprintf(angle, sizeof angle, "%.8f", 2 * std::atan(2 / distance) * 180 / M_PI);
  peer_ += "camera { perspective location " + Peer(location) + " look_at " + Peer(viewpoint) + " right x*4/" +
           N(height) + " angle " + angle + " }\n";
}

void SceneWriter::light(V3 location, V3 colour, bool global) {
  ours_ += "LIGHT: LOCATION " + Ours(location) + (global ? " GLOBAL " : " COLOR ") + Ours(colour) + " :END\n";
  // A global light's colour weighs its light twice here (as the colour and
  // as what reaches the surface): the peer gets it squared.
  const V3 c = global ? V3{colour.x * colour.x, colour.y * colour.y, colour.z * colour.z} : colour;
  peer_ += "light_source { " + Peer(location) + " color rgb <" + N(c.x) + "," + N(c.y) + "," + N(c.z) + ">" +
           (global ? " shadowless" : "") + " }\n";
}

void SceneWriter::setOursBody(std::string_view body) { ours_ = globals_ + std::string(body); }

std::string SceneWriter::texture(const Material& m) const {
  std::string t = "TEXTURE: COLOR " + Ours(m.colour);
  if (!m.pattern.empty()) t += " PATTERN " + m.pattern;
  if (m.pattern == "MARBLE") t = "TEXTURE: COLORMAP 2 0 " + Ours(m.colour) + " 1 0.1 0.1 0.1 PATTERN MARBLE";
  if (m.pattern == "WOOD") t = "TEXTURE: COLORMAP 2 0 " + Ours(m.colour) + " 1 0.3 0.15 0.05 PATTERN WOOD";
  if (m.reflect > 0) t += " REFLECT " + Ours({m.reflect, m.reflect, m.reflect});
  if (m.filter > 0) t += " FILTER " + Ours({m.filter, m.filter, m.filter}) + " IOR " + N(m.ior);
  t += " AMBIENT " + N(m.ambient) + " DIFFUSE " + N(m.diffuse) + " PHONG " + N(m.phong) + " PHONGSIZE " +
       N(m.phongSize);
  if (!m.image.empty()) t += "\nIMAGE: BMP " + m.image + (m.uvImage || m.planarImage ? "\n:END" : "\nMAPTYPE SPHERICAL :END");
  return t + " :END\n" + (m.noShadow ? "NOSHADOW\n" : "");
}

std::string SceneWriter::peerTexture(const Material& m) {
  std::string c = "rgb <" + N(m.colour.x) + "," + N(m.colour.y) + "," + N(m.colour.z) + ">";
  // A clear surface here adds the light through it, not tinted, to all of
  // its own light; the peer's "transmit" lets the same light through but
  // takes that share from the surface's ambient and diffuse light (not
  // from its highlights or reflection), so those two are raised to make up.
  // A surface clear through and through keeps a trace of opacity to do so.
  const double transmit = std::min(m.filter, 0.995);
  const double own = m.filter > 0 ? 1 - transmit : 1;
  const std::string through = m.filter > 0 ? " transmit all " + N(transmit) : "";
  std::string pigment;
  if (!m.image.empty()) {
    // Planar pictures lie on our x-y plane, the peer's x-z.
    const std::string mapping = m.uvImage ? "uv_mapping " : "";
    const std::string placed = m.uvImage || m.planarImage ? "" : " map_type 1";
    const std::string turned = m.planarImage ? " rotate x * 90" : "";
    const std::string image = "image_map { bmp \"" + m.image + "\"" + placed;
    if (m.colour.x == 1 && m.colour.y == 1 && m.colour.z == 1) {
      pigment = "pigment { " + mapping + image + through + " }" + turned + " }";
    } else {
      // Here the picture's colours are multiplied by the surface's colour:
      // each channel of the picture read as a function and mapped to its
      // share of the product, the three averaged (hence the 3).
      static int functions = 0;
      const std::string f = "KVImage" + std::to_string(++functions);
      peerDeclarations_ += "#declare " + f + " = function { pigment { " + image + " } } }\n";
      pigment = "pigment { " + mapping + "average pigment_map {";
      const std::string t = "," + N(m.filter > 0 ? transmit : 0) + ">";
      const double channel[3] = {m.colour.x, m.colour.y, m.colour.z};
      const char* names[3] = {"red", "green", "blue"};
      for (int i = 0; i < 3; ++i) {
        std::string full = "rgbt <";
        for (int j = 0; j < 3; ++j) full += (j ? "," : "") + N(i == j ? 3 * channel[i] : 0);
        pigment += " [1 function { " + f + "(x, y, z)." + names[i] + " } color_map { [0 rgbt <0,0,0" + t + "] [1 " +
                   full + t + "] }]";
      }
      pigment += " }" + turned + " }";
    }
  } else if (m.pattern == "CHECKER")
    pigment = "pigment { checker " + c + ", rgb <0,0,0> }";
  else if (m.pattern == "MARBLE")
    pigment = "pigment { marble turbulence 0.5 color_map { [0 " + c + "] [1 rgb <0.1,0.1,0.1>] } }";
  else if (m.pattern == "WOOD")  // our rings about the vertical, a ramp, in the peer's axes
    pigment = "pigment { function { max(0, mod(0.08 * sin(20 * select(z, atan(x / z), pi / 2, atan(x / z)) + y) + "
              "sqrt(x * x + z * z), 1)) } color_map { [0 " + c + "] [1 rgb <0.3,0.15,0.05>] } }";
  else if (m.pattern == "GRADIENT")
    pigment = "pigment { gradient y color_map { [0 " + c + "] [1 rgb <0,0,0>] } }";
  else if (m.filter > 0)
    pigment = "pigment { rgbt <" + N(m.colour.x) + "," + N(m.colour.y) + "," + N(m.colour.z) + "," + N(transmit) +
              "> }";
  else
    pigment = "pigment { " + c + " }";
  std::string finish = " finish { ambient " + N(m.ambient / own) + " diffuse " + N(m.diffuse / own) + " phong " +
                       N(m.phong) + " phong_size " + N(m.phongSize);
  if (m.reflect > 0) finish += " reflection " + N(m.reflect);
  finish += " }";
  std::string interior = m.filter > 0 ? " interior { ior " + N(m.ior) + " }" : "";
  return " texture { " + pigment + finish + " }" + interior + (m.noShadow ? " no_shadow" : "");
}

void SceneWriter::plane(V3 n, double offset, const Material& m) {
  ours_ += "PLANE: NORMAL " + Ours(n) + " OFFSET " + N(offset) + " " + texture(m) + ":END\n";
  peer_ += "plane { " + Peer(n) + ", " + N(offset) + peerTexture(m) + " }\n";
}

void SceneWriter::sphere(V3 c, double r, const Material& m) {
  ours_ += "SPHERE: CENTRE " + Ours(c) + " RADIUS " + N(r) + " " + texture(m) + ":END\n";
  peer_ += "sphere { " + Peer(c) + ", " + N(r) + peerTexture(m) + " }\n";
}

void SceneWriter::box(V3 lo, V3 hi, const Material& m) {
  ours_ += "BOX: CORNERS " + Ours(lo) + " " + Ours(hi) + " " + texture(m) + ":END\n";
  peer_ += "box { " + Peer(lo) + ", " + Peer(hi) + peerTexture(m) + " }\n";
}

void SceneWriter::cylinder(V3 s, V3 e, double r, const Material& m) {
  ours_ += "CYLINDER: START " + Ours(s) + " END " + Ours(e) + " RADIUS " + N(r) + " " + texture(m) + ":END\n";
  peer_ += "cylinder { " + Peer(s) + ", " + Peer(e) + ", " + N(r) + peerTexture(m) + " }\n";
}

void SceneWriter::csg(const std::string& op, const SceneWriter& a, const SceneWriter& b) { csgChain(op, {&a, &b}); }

void SceneWriter::csgChain(const std::string& op, const std::vector<const SceneWriter*>& operands, double turn,
                           V3 move) {
  // The peer's union, intersection and difference take the whole chain:
  // difference { A B C } is A less B less C, as A MINUS B MINUS C is here.
  std::string peerOp = op == "OR" ? "union" : op == "AND" ? "intersection" : "difference";
  std::string ours = "CSG: ", peer = peerOp + " {\n";
  for (size_t i = 0; i < operands.size(); ++i) {
    if (i > 0) ours += op + " ";
    ours += operands[i]->ours_;
    peer += operands[i]->peer_;
    peerDeclarations_ += operands[i]->peerDeclarations_;
  }
  bool moved = move.x != 0 || move.y != 0 || move.z != 0;
  if (turn != 0 || moved) {
    ours += "TRANSFORM:";
    if (turn != 0) ours += " ROTATE 0 0 " + N(turn);
    if (moved) ours += " MOVE " + Ours(move);
    ours += " :END\n";
  }
  // Turning about our z (up) is turning about the peer's y, whose frame
  // has the other handedness.
  if (turn != 0) peer += " rotate <0," + N(-turn) + ",0>";
  if (moved) peer += " translate " + Peer(move);
  ours_ += ours + ":END\n";
  peer_ += peer + " }\n";
}

void SceneWriter::beginMesh() {
  meshOurs_ = "TRIANGLELIST:\n";
  meshPeer_ = "mesh {\n";
}

void SceneWriter::triangle(V3 a, V3 b, V3 c) {
  meshOurs_ += "CORNERS " + Ours(a) + " " + Ours(b) + " " + Ours(c) + "\n";
  meshPeer_ += "triangle { " + Peer(a) + ", " + Peer(b) + ", " + Peer(c) + " }\n";
}

void SceneWriter::triangle(V3 a, V3 b, V3 c, const double uv[6]) {
  meshOurs_ += "CORNERS " + Ours(a) + " " + Ours(b) + " " + Ours(c) + " TEXCOORD";
  for (int i = 0; i < 6; ++i) meshOurs_.append(" ").append(N(uv[i]));
  meshOurs_ += "\n";
  // A tiled picture's rows run up with v here, down at the peer's.
  meshPeer_ += "triangle { " + Peer(a) + ", " + Peer(b) + ", " + Peer(c) + " uv_vectors <" + N(uv[0]) + "," +
               N(-uv[1]) + ">, <" + N(uv[2]) + "," + N(-uv[3]) + ">, <" + N(uv[4]) + "," + N(-uv[5]) + "> }\n";
}

void SceneWriter::endMesh(const Material& m) {
  ours_ += meshOurs_ + texture(m) + ":END\n";
  peer_ += meshPeer_ + peerTexture(m) + " }\n";
  meshOurs_.clear();
  meshPeer_.clear();
}
