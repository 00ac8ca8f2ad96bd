/*
 * Builds a synthetic furnished room for the benchmarks. BuildHouse makes a root scene frame, a
 * world frame, and a turned light frame that carries an ambient and a directional light. It then
 * builds 40 generated textures, a shell mesh, a translucent window mesh and a 20 x 20 grid of
 * furniture frames. Every mesh passes through one local helper that attaches it, records it and
 * counts its triangles and transparent faces. CollectMeshes gathers meshes and triangle counts
 * from an existing frame tree instead, and Median picks a middle run time.
 */
#include "HouseScene.h"

#include <algorithm>
#include <cmath>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMTexture.h"

namespace bench {

using namespace rm;

namespace {

constexpr int kTextures = 40;
constexpr int kGrid = 20;  // furniture on a 20 x 20 grid
constexpr int kWindows = 20;

std::shared_ptr<Direct3DRMTexture> MakeTexture(int index) {
  auto img = std::make_shared<TextureImage>();
  // Widths cycle with the index: 0 gives 96, 1 gives 128, 2 gives 160, and 3 gives 96 again.
  img->width = 96 + 32 * (index % 3);  // 96, 128, 160: not all powers of two
  img->height = 128;
  img->pixels.resize(size_t(img->width) * img->height);
  const uint32_t a = 0xFF000000u | (uint32_t(index * 53 % 256) << 16) | (uint32_t(index * 97 % 256) << 8) | 0x40;
  const uint32_t b = 0xFFE0E0E0u ^ (uint32_t(index) * 0x010305u & 0x3F3F3Fu);
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x)
      img->pixels[size_t(y) * img->width + x] = (((x / 8) + (y / (4 + index % 5))) & 1) ? a : b;
  return std::make_shared<Direct3DRMTexture>(std::move(img));
}

// Adds a quad grid spanning origin + u * [0,1] + v * [0,1], divided n x n,
// clockwise when seen from the side its normal points to.
void Grid(Direct3DRMMeshBuilder& mb, const Vec3& origin, const Vec3& u, const Vec3& v, int n) {
  // The normal is v × u, so for the floor (u along x, v along z) it is z × x = +y, facing up.
  const Vec3 normal = *Normalized(Cross(v, u));
  const int ni = mb.AddNormal(float(normal.x), float(normal.y), float(normal.z));
  // Face corners below add this base, so they index only the vertices this grid appends.
  const uint32_t base = mb.GetVertexCount();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const Vec3 p = origin + u * (double(i) / n) + v * (double(j) / n);
      const int idx = mb.AddVertex(float(p.x), float(p.y), float(p.z));
      // Texture coordinates run from 0 to 2, so the texture repeats twice along each side.
      mb.SetTextureCoordinates(uint32_t(idx), float(i) / n * 2, float(j) / n * 2);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Vertices are stored row by row, n + 1 per row; the corners go (i,j), (i,j+1), (i+1,j+1),
      // (i+1,j).
      const uint32_t a = base + uint32_t(j * (n + 1) + i);
      const D3DRMFACECORNER c[4] = {{a, ni}, {a + uint32_t(n) + 1, ni}, {a + uint32_t(n) + 2, ni}, {a + 1, ni}};
      mb.AddFace(c);
    }
}

// A box from lo to hi, each side divided n x n, faces outward.
void Box(Direct3DRMMeshBuilder& mb, const Vec3& lo, const Vec3& hi, int n) {
  const Vec3 d = hi - lo;
  // Each call orders its two edges so that their v × u points out of the box, e.g. front: y × x =
  // -z.
  const Vec3 x{d.x, 0, 0}, y{0, d.y, 0}, z{0, 0, d.z};
  Grid(mb, lo, x, y, n);      // front (-z)
  Grid(mb, lo + z, y, x, n);  // back (+z)
  Grid(mb, lo, y, z, n);      // left (-x)
  Grid(mb, lo + x, z, y, n);  // right (+x)
  Grid(mb, lo, z, x, n);      // bottom (-y)
  Grid(mb, lo + y, x, z, n);  // top (+y)
}

// A sphere of radius r with smooth normals.
void Sphere(Direct3DRMMeshBuilder& mb, double r, int rings, int segments) {
  const uint32_t base = mb.GetVertexCount();
  for (int j = 0; j <= rings; ++j)
    for (int i = 0; i <= segments; ++i) {
      const double th = M_PI * j / rings, ph = 2 * M_PI * i / segments;
      // th goes from 0 to π, so y goes from -1 to +1; adding r to y rests the sphere on y = 0.
      const Vec3 n{std::sin(th) * std::sin(ph), -std::cos(th), std::sin(th) * std::cos(ph)};
      const int v = mb.AddVertex(float(n.x * r), float(n.y * r + r), float(n.z * r));
      // One normal is added per vertex in the same order, so a corner's normal index is its
      // vertex's position within this sphere (a - base).
      mb.AddNormal(float(n.x), float(n.y), float(n.z));
      // u wraps 4 times around the sphere and v runs 0 to 2 from pole to pole.
      mb.SetTextureCoordinates(uint32_t(v), float(i) / segments * 4, float(j) / rings * 2);
    }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      const uint32_t a = base + uint32_t(j * (segments + 1) + i), b = a + uint32_t(segments) + 1;
      const int32_t na = int32_t(a - base), nb = int32_t(b - base);
      const D3DRMFACECORNER c[4] = {{a, na}, {a + 1, na + 1}, {b + 1, nb + 1}, {b, nb}};
      mb.AddFace(c);
    }
}

size_t Triangles(const Direct3DRMMeshBuilder& mb) {
  size_t t = 0;
  // A face of k corners counts as k - 2 triangles (2 for a quad); faces of fewer than 3 corners
  // count none.
  for (const FaceData& f : mb.Geometry().faces) t += f.corners.size() >= 3 ? f.corners.size() - 2 : 0;
  return t;
}

}  // namespace

HouseScene BuildHouse(Direct3DRM& d3drm) {
  HouseScene h;
  d3drm.CreateFrame(nullptr, h.scene);
  h.scene->SetSceneBackgroundRGB(0.6f, 0.7f, 0.9f);
  std::shared_ptr<Direct3DRMFrame> world, lightFrame;
  d3drm.CreateFrame(h.scene, world);
  d3drm.CreateFrame(world, lightFrame);
  // The directional light takes its direction from this frame, so these two rotations aim the sun.
  lightFrame->AddRotation(D3DRMCOMBINE_REPLACE, 1, 0, 0, 3.1415927f * 0.75f);
  lightFrame->AddRotation(D3DRMCOMBINE_AFTER, 0, 1, 0, 0.6f);
  std::shared_ptr<Direct3DRMLight> ambient, sun;
  d3drm.CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.7f, 0.7f, 0.7f, ambient);
  d3drm.CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.9f, 0.9f, sun);
  lightFrame->AddLight(ambient);
  lightFrame->AddLight(sun);

  std::vector<std::shared_ptr<Direct3DRMTexture>> textures;
  for (int i = 0; i < kTextures; ++i) textures.push_back(MakeTexture(i));
  h.textures = textures.size();
  std::shared_ptr<Direct3DRMMaterial> material;
  d3drm.CreateMaterial(0.15f, material);
  material->SetAmbient(0.5f, 0.5f, 0.5f);
  material->SetEmissive(0.1f, 0.1f, 0.1f);
  material->SetSpecular(0.04f, 0.04f, 0.04f);
  material->SetPower(0.1f);

  // Every mesh added here also feeds h.triangles and h.transparentFaces, which counts one per face
  // whose Transparent() holds.
  const auto add = [&](const std::shared_ptr<Direct3DRMFrame>& frame, const std::shared_ptr<Direct3DRMMeshBuilder>& mb) {
    frame->AddVisual(mb);
    h.meshes.emplace_back(frame, mb);
    h.triangles += Triangles(*mb);
    for (const FaceData& f : mb->Geometry().faces) h.transparentFaces += f.Transparent();
  };

  // Floor, four outer walls (seen from inside) and their window panes.
  std::shared_ptr<Direct3DRMMeshBuilder> shell;
  d3drm.CreateMeshBuilder(shell);
  // Each 24 x 24 grid is 576 quads, so the five shell grids give 5,760 triangles.
  Grid(*shell, {-22, 0, -22}, {44, 0, 0}, {0, 0, 44}, 24);  // floor, facing up
  Grid(*shell, {-22, 0, 22}, {44, 0, 0}, {0, 8, 0}, 24);    // far wall, facing -z
  Grid(*shell, {22, 0, -22}, {0, 8, 0}, {0, 0, 44}, 24);    // right wall, facing -x
  Grid(*shell, {-22, 0, -22}, {0, 0, 44}, {0, 8, 0}, 24);   // left wall, facing +x
  Grid(*shell, {-22, 0, -22}, {0, 8, 0}, {44, 0, 0}, 24);   // near wall, facing +z
  shell->SetColor(0xFFF0E8D8);
  shell->SetTexture(textures[0]);
  add(world, shell);
  std::shared_ptr<Direct3DRMMeshBuilder> windows;
  d3drm.CreateMeshBuilder(windows);
  for (int w = 0; w < kWindows; ++w) {
    // w % 10 = 9 gives x ≈ 17.9, so panes end near 20.4, inside the walls at ±22; z = ±21.9 sets
    // them just in front of the wall surfaces.
    const double x = -20 + 40.0 * (w % 10) / 9.5, z = w < 10 ? 21.9 : -21.9;
    if (w < 10)
      Grid(*windows, {x, 3, z}, {2.5, 0, 0}, {0, 3, 0}, 1);  // far wall: facing -z
    else
      Grid(*windows, {x, 3, z}, {0, 3, 0}, {2.5, 0, 0}, 1);  // near wall: facing +z
  }
  windows->SetColor(D3DRMCreateColorRGBA(0.6f, 0.8f, 1.0f, 0.35f));
  add(world, windows);

  // Furniture: boxes and spheres, each in its own turned frame.
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // k runs from 0 to 399: odd k get a sphere (800 triangles) and even k a box (768), 313,600
      // triangles in all. Frames sit 2 apart from -19 to 19, turned 0.37 k radians.
      const int k = j * kGrid + i;
      std::shared_ptr<Direct3DRMFrame> frame;
      d3drm.CreateFrame(world, frame);
      frame->AddRotation(D3DRMCOMBINE_REPLACE, 0, 1, 0, 0.37f * float(k));
      frame->SetPosition(world, -19 + 2.0f * float(i), 0, -19 + 2.0f * float(j));
      std::shared_ptr<Direct3DRMMeshBuilder> mb;
      d3drm.CreateMeshBuilder(mb);
      if (k % 2)
        Sphere(*mb, 0.55, 16, 25);
      else
        Box(*mb, {-0.6, 0, -0.4}, {0.6, 0.5 + 0.1 * (k % 7), 0.4}, 8);
      mb->SetColor(D3DRMCreateColorRGB(0.5f + 0.5f * float(k % 5) / 4, 0.8f, 0.5f + 0.5f * float(k % 3) / 2));
      mb->SetTexture(textures[size_t(k % kTextures)]);
      // k % 4 == 0 only holds for even k, so only boxes share the material.
      if (k % 4 == 0) mb->SetMaterial(material);
      add(frame, mb);
    }

  // The camera hangs from the scene frame, not from world.
  d3drm.CreateFrame(h.scene, h.camera);
  h.camera->SetPosition(h.scene, -20, 4, -20);
  // From the corner (-20, 4, -20) it looks diagonally towards +x and +z, tilted slightly down,
  // with +y as up.
  h.camera->SetOrientation(h.scene, 1, -0.18f, 1, 0, 1, 0);
  return h;
}

// Depth first, a frame's own meshes come before its children's; meshes are appended to whatever
// out already holds, and textures and transparent faces are not counted.
void CollectMeshes(const std::shared_ptr<rm::Direct3DRMFrame>& frame, HouseScene& out) {
  for (const auto& visual : frame->Visuals()) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
    if (visual && rm::SUCCEEDED(visual->QueryMeshBuilder(mesh)) && mesh) {
      out.meshes.emplace_back(frame, mesh);
      for (const auto& f : mesh->Geometry().faces) out.triangles += f.corners.size() >= 3 ? f.corners.size() - 2 : 0;
    }
  }
  for (const auto& child : frame->Children()) CollectMeshes(child, out);
}

// With an even count the upper of the two middle values is taken, e.g. index 2 of 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
