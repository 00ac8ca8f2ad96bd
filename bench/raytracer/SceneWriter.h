// Writes one scene twice: in the renderer's scene language and in the
// peer's, with the peer's axes swapped (its y is up, ours is z), lights,
// clear surfaces and pictures described so that both light and colour the
// scene alike. What the peer has no words for stays apart: the renderer's
// darkening of dim surfaces towards the first light, its one-sided
// triangles, its marble noise, its colours limited at every bounce, the
// highlights of its global lights (the peer's shadowless lights make none).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct V3 {
  double x = 0, y = 0, z = 0;
};

struct Material {
  V3 colour{1, 1, 1};
  double reflect = 0;
  double filter = 0;
  double ior = 1;
  std::string pattern;        // "", "CHECKER", "MARBLE", "WOOD", "GRADIENT"
  std::string image;          // BMP file, spherical mapping
  bool uvImage = false;       // the image follows the triangles' texture coordinates
  bool planarImage = false;   // the image lies on the x-y plane, repeated
  double ambient = 0.2, diffuse = 0.8, phong = 0.3, phongSize = 10;
  bool noShadow = false;
};

// A 64 x 64 checkered 24-bit BMP picture.
void WriteBmp(const std::string& path);

class SceneWriter {
 public:
  SceneWriter(int width, int height, int antiAlias);
  // The picture plane is 4 wide and `height` high at `distance`.
  void camera(V3 location, V3 viewpoint, double height = 3, double distance = 5);
  // A global light casts no shadows.
  void light(V3 location, V3 colour, bool global = false);
  void plane(V3 normal, double offset, const Material& m);
  void sphere(V3 centre, double radius, const Material& m);
  void box(V3 lo, V3 hi, const Material& m);
  void cylinder(V3 start, V3 end, double radius, const Material& m);
  // A CSG of two solids written by the other calls into `a` and `b`.
  void csg(const std::string& op, const SceneWriter& a, const SceneWriter& b);
  // A chain `first op second op ...` of solids (each written into its own
  // writer, a CSG included), turned by `turn` degrees about the vertical
  // axis and then moved by `move`.
  void csgChain(const std::string& op, const std::vector<const SceneWriter*>& operands, double turn = 0,
                V3 move = {});
  void beginMesh();
  void triangle(V3 a, V3 b, V3 c);
  // With texture coordinates (u, v) of the three corners.
  void triangle(V3 a, V3 b, V3 c, const double uv[6]);
  void endMesh(const Material& m);

  std::string oursFile() const { return ours_ + "END\n"; }
  std::string peerFile() const { return peerGlobals_ + peerDeclarations_ + peer_; }
  // Our side becomes the globals and `body` as it stands.
  void setOursBody(std::string_view body);

 private:
  std::string texture(const Material& m) const;
  // May declare what the texture uses ahead of the whole scene.
  std::string peerTexture(const Material& m);
  std::string globals_, ours_, peerGlobals_, peerDeclarations_, peer_;
  std::string meshOurs_, meshPeer_;
};
