#include "BenchScenes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifdef KV_BENCH_HOUSE
#include "HouseExport.h"
#endif

namespace {

Material Colour(double r, double g, double b) {
  Material m;
  m.colour = {r, g, b};
  return m;
}

// A clear material without ambient light: mostly what lies behind it.
Material Glass(Material m, double filter, double reflect, double ior, double diffuse, double phong, double phongSize) {
  m.filter = filter;
  m.reflect = reflect;
  m.ior = ior;
  m.ambient = 0;
  m.diffuse = diffuse;
  m.phong = phong;
  m.phongSize = phongSize;
  return m;
}

void SpheresAndPlanes(SceneWriter& w, const std::string&) {
  w.camera({0, -12, 4}, {0, 0, 1});
  w.light({10, -10, 12}, {1, 1, 1});
  w.light({-8, -6, 10}, {0.5, 0.5, 0.5});
  Material floor = Colour(1, 1, 1);
  floor.pattern = "CHECKER";
  w.plane({0, 0, 1}, 0, floor);
  w.plane({0, -1, 0}, -12, Colour(0.3, 0.4, 0.8));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) {
      Material m = Colour(0.2 + 0.15 * i, 0.9 - 0.2 * j, 0.3 + 0.1 * j);
      m.reflect = (i + j) % 2 ? 0.5 : 0.1;
      w.sphere({-6 + 3.0 * i, 3.0 * j, 1}, 1, m);
    }
}

// Nested CSG chains of four and more operands under transforms: walls with
// round and square openings, tables of placed cylinders, a hollowed cross.
void CsgChains(SceneWriter& w, const std::string&) {
  w.camera({3, -13, 7}, {0, 0, 1});
  w.light({8, -10, 12}, {1, 1, 1});
  w.light({-10, -4, 9}, {0.4, 0.4, 0.4});
  w.plane({0, 0, 1}, 0, Colour(0.7, 0.7, 0.6));
  for (int i = 0; i < 3; ++i) {  // wall MINUS hole MINUS hole MINUS hole MINUS window
    SceneWriter wall(0, 0, 0), h1(0, 0, 0), h2(0, 0, 0), h3(0, 0, 0), window(0, 0, 0);
    wall.box({-1.5, -0.15, 0}, {1.5, 0.15, 2.5}, Colour(0.9, 0.85, 0.7));
    h1.cylinder({-0.9, -1, 1.8}, {-0.9, 1, 1.8}, 0.3, Colour(0.6, 0.3, 0.2));
    h2.cylinder({0, -1, 1.8}, {0, 1, 1.8}, 0.3, Colour(0.6, 0.3, 0.2));
    h3.cylinder({0.9, -1, 1.8}, {0.9, 1, 1.8}, 0.3, Colour(0.6, 0.3, 0.2));
    window.box({-0.8, -1, 0.4}, {0.8, 1, 1.2}, Colour(0.6, 0.3, 0.2));
    w.csgChain("MINUS", {&wall, &h1, &h2, &h3, &window}, -30 + 30 * i, {-4.5 + 4.5 * i, 3, 0});
  }
  for (int i = 0; i < 2; ++i) {  // four legs OR a top, placed by START and END
    SceneWriter legs[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, top(0, 0, 0);
    const double x[4] = {-0.8, 0.8, 0.8, -0.8}, y[4] = {-0.5, -0.5, 0.5, 0.5};
    for (int k = 0; k < 4; ++k) legs[k].cylinder({x[k], y[k], 0}, {x[k], y[k], 1}, 0.08, Colour(0.5, 0.3, 0.1));
    top.cylinder({0, 0, 1}, {0, 0, 1.1}, 1.1, Colour(0.8, 0.5, 0.2));
    w.csgChain("OR", {&legs[0], &legs[1], &legs[2], &legs[3], &top}, 20 + 25 * i, {-2.5 + 5 * i, -1.5, 0});
  }
  // (x OR y OR z bars) AND a ball MINUS a smaller ball MINUS a box
  SceneWriter bx(0, 0, 0), by(0, 0, 0), bz(0, 0, 0), cross(0, 0, 0), ball(0, 0, 0), inner(0, 0, 0), cut(0, 0, 0);
  bx.cylinder({-1.2, 0, 0}, {1.2, 0, 0}, 0.45, Colour(0.2, 0.5, 0.9));
  by.cylinder({0, -1.2, 0}, {0, 1.2, 0}, 0.45, Colour(0.2, 0.9, 0.5));
  bz.cylinder({0, 0, -1.2}, {0, 0, 1.2}, 0.45, Colour(0.9, 0.3, 0.3));
  cross.csgChain("OR", {&bx, &by, &bz});
  ball.sphere({0, 0, 0}, 1.05, Colour(0.9, 0.9, 0.9));
  inner.sphere({0, 0, 0}, 0.8, Colour(0.1, 0.1, 0.1));
  cut.box({0.3, -2, 0.3}, {2, 0.3, 2}, Colour(0.1, 0.1, 0.1));
  SceneWriter crossBall(0, 0, 0);
  crossBall.csgChain("AND", {&cross, &ball});
  w.csgChain("MINUS", {&crossBall, &inner, &cut}, 35, {0, -4, 1.3});
}

// CSG nested four levels deep, with turns inside as well as on the whole,
// so that the levels do not join into one chain: dice (a box AND a ball,
// less a union of three bars), and rings of pierced blocks.
void CsgNested(SceneWriter& w, const std::string&) {
  w.camera({2, -12, 7}, {0, 0, 1});
  w.light({9, -9, 13}, {1, 1, 1});
  w.light({-9, -5, 10}, {0.4, 0.4, 0.4});
  w.plane({0, 0, 1}, 0, Colour(0.75, 0.75, 0.7));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      SceneWriter box(0, 0, 0), ball(0, 0, 0), rounded(0, 0, 0);
      box.box({-0.8, -0.8, -0.8}, {0.8, 0.8, 0.8}, Colour(0.9, 0.2 + 0.3 * i, 0.3 + 0.4 * j));
      ball.sphere({0, 0, 0}, 1.05, Colour(0.9, 0.9, 0.8));
      rounded.csgChain("AND", {&box, &ball}, 15 * (i + j));
      SceneWriter bx(0, 0, 0), by(0, 0, 0), bz(0, 0, 0), bars(0, 0, 0);
      bx.cylinder({-1.2, 0, 0}, {1.2, 0, 0}, 0.35, Colour(0.2, 0.2, 0.2));
      by.cylinder({0, -1.2, 0}, {0, 1.2, 0}, 0.35, Colour(0.2, 0.2, 0.2));
      bz.cylinder({0, 0, -1.2}, {0, 0, 1.2}, 0.35, Colour(0.2, 0.2, 0.2));
      bars.csgChain("OR", {&bx, &by, &bz}, -20);
      w.csgChain("MINUS", {&rounded, &bars}, 30 * i - 10 * j, {-4.5 + 4.5 * i, 1.5 + 3.0 * j, 1});
    }
  for (int i = 0; i < 2; ++i) {
    SceneWriter blocks[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < 4; ++k) {
      SceneWriter block(0, 0, 0), hole(0, 0, 0), slot(0, 0, 0);
      block.box({1.0, -0.35, 0}, {1.7, 0.35, 0.9}, Colour(0.3 + 0.2 * k, 0.5, 0.8 - 0.15 * k));
      hole.cylinder({1.35, -1, 0.45}, {1.35, 1, 0.45}, 0.22, Colour(0.1, 0.1, 0.1));
      slot.box({0.9, -0.08, 0.6}, {1.8, 0.08, 1}, Colour(0.1, 0.1, 0.1));
      blocks[k].csgChain("MINUS", {&block, &hole, &slot}, 90 * k + 45 * i);
    }
    SceneWriter ring(0, 0, 0), core(0, 0, 0), post(0, 0, 0);
    ring.csgChain("OR", {&blocks[0], &blocks[1], &blocks[2], &blocks[3]});
    core.sphere({0, 0, 0.45}, 0.6, Colour(0.9, 0.8, 0.3));
    post.cylinder({0, 0, 0}, {0, 0, 1.4}, 0.15, Colour(0.9, 0.8, 0.3));
    w.csgChain("OR", {&ring, &core, &post}, 10, {-2.5 + 5 * i, -3, 0});
  }
}

void Refractive(SceneWriter& w, const std::string&) {
  w.camera({0, -10, 4}, {0, 0, 1});
  w.light({6, -8, 10}, {1, 1, 1});
  Material floor = Colour(1, 1, 0.9);
  floor.pattern = "CHECKER";
  w.plane({0, 0, 1}, 0, floor);
  w.plane({0, -1, 0}, -8, Colour(0.5, 0.6, 0.9));
  const Material glass = Glass(Colour(0.9, 0.95, 1), 0.85, 0.1, 1.5, 0.1, 0.8, 80);
  w.sphere({-1.5, 0, 1.5}, 1.5, glass);
  w.sphere({2, 1, 1}, 1, glass);
  w.box({-0.5, 3, 0}, {1.5, 5, 3}, Colour(0.9, 0.2, 0.2));
}

// Rows of glass balls and a glass slab in three lights over a checkered
// floor: rays that pass through glass several times and shadows that glass
// filters.
void GlassRows(SceneWriter& w, const std::string&) {
  w.camera({1, -13, 6}, {0, 0, 1});
  w.light({8, -10, 14}, {1, 1, 1});
  w.light({-10, -6, 12}, {0.5, 0.5, 0.5});
  w.light({2, 9, 10}, {0.4, 0.4, 0.4});
  Material floor = Colour(1, 1, 1);
  floor.pattern = "CHECKER";
  w.plane({0, 0, 1}, 0, floor);
  w.plane({0, -1, 0}, -9, Colour(0.6, 0.5, 0.4));
  const Material glass = Glass(Colour(0.95, 0.95, 1), 0.9, 0.08, 1.45, 0.05, 0.9, 60);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) w.sphere({-4.5 + 3.0 * i, -1.0 + 2.5 * j, 0.9}, 0.9, glass);
  w.box({-5, 5.5, 0}, {5, 6, 3}, glass);
  for (int i = 0; i < 3; ++i) w.box({-4 + 3.5 * i, 7, 0}, {-3 + 3.5 * i, 8, 1.0 + i}, Colour(0.9, 0.3 + 0.3 * i, 0.2));
}

void Textured(SceneWriter& w, const std::string& dir) {
  std::string bmp = dir + "/texture.bmp";
  WriteBmp(bmp);
  w.camera({0, -11, 5}, {0, 0, 1});
  w.light({8, -10, 12}, {1, 1, 1});
  Material floor = Colour(0.9, 0.9, 0.9);
  floor.pattern = "CHECKER";
  w.plane({0, 0, 1}, 0, floor);
  Material marble = Colour(0.95, 0.9, 0.85);
  marble.pattern = "MARBLE";
  w.sphere({-3, 0, 1.5}, 1.5, marble);
  Material wood = Colour(0.8, 0.5, 0.2);
  wood.pattern = "WOOD";
  w.box({-0.8, -1, 0}, {1.2, 1, 2}, wood);
  Material pic = Colour(1, 1, 1);
  pic.image = bmp;
  w.sphere({3.2, 0, 1.5}, 1.5, pic);
  Material grad = Colour(0.2, 0.6, 1);
  grad.pattern = "GRADIENT";
  w.sphere({0, 4, 2}, 2, grad);
}

// A furnished house as the render hand-off writes it: one triangle list
// per mesh, textured walls and floors with texture coordinates, many small
// furniture meshes; more than 100,000 triangles in all. Triangles are
// one-sided here and two-sided at the peer, so every body is closed and
// turned one way (the house: walls, gables, roof and floor), and the
// ground is only seen from above: both show the same surfaces.
void Triangles(SceneWriter& w, const std::string& dir) {
  std::string bmp = dir + "/wall.bmp";
  WriteBmp(bmp);
  w.camera({14, -22, 12}, {0, 0, 2});
  w.light({20, -30, 40}, {1, 1, 1});
  w.light({-20, -10, 30}, {0.4, 0.4, 0.4});
  // Corners ordered so that the stored normal points away from a viewer on
  // the outside: the side the renderer shows.
  auto quad = [&](V3 o, V3 u, V3 v, int nu, int nv) {
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) {
        auto p = [&](double a, double b) {
          return V3{o.x + u.x * a / nu + v.x * b / nv, o.y + u.y * a / nu + v.y * b / nv,
                    o.z + u.z * a / nu + v.z * b / nv};
        };
        double t1[6] = {double(i) / nu, double(j) / nv, double(i) / nu, double(j + 1) / nv, double(i + 1) / nu,
                        double(j) / nv};
        double t2[6] = {double(i + 1) / nu, double(j) / nv, double(i) / nu, double(j + 1) / nv, double(i + 1) / nu,
                        double(j + 1) / nv};
        w.triangle(p(i, j), p(i, j + 1), p(i + 1, j), t1);
        w.triangle(p(i + 1, j), p(i, j + 1), p(i + 1, j + 1), t2);
      }
  };
  Material textured = Colour(1, 1, 1);
  textured.image = bmp;
  textured.uvImage = true;
  for (int tx = 0; tx < 4; ++tx)  // the ground in tiles
    for (int ty = 0; ty < 4; ++ty) {
      w.beginMesh();
      quad({-40 + 20.0 * tx, -40 + 20.0 * ty, -0.01}, {20, 0, 0}, {0, 20, 0}, 20, 20);
      w.endMesh(Colour(0.3, 0.6, 0.25));
    }
  const V3 walls[4][2] = {{{-4, -3, 0}, {8, 0, 0}}, {{4, -3, 0}, {0, 6, 0}}, {{4, 3, 0}, {-8, 0, 0}},
                          {{-4, 3, 0}, {0, -6, 0}}};
  for (const auto& wall : walls) {
    w.beginMesh();
    quad(wall[0], wall[1], {0, 0, 4}, 32, 16);
    w.endMesh(textured);
  }
  constexpr double ridge = 6.5;
  w.beginMesh();  // the gables and the floor close the walls to the roof and below
  const double gableUv[6] = {0, 0, 0.5, 1, 1, 0};
  w.triangle({4, -3, 4}, {4, 0, ridge}, {4, 3, 4}, gableUv);
  w.triangle({-4, 3, 4}, {-4, 0, ridge}, {-4, -3, 4}, gableUv);
  quad({-4, -3, 0}, {0, 6, 0}, {8, 0, 0}, 8, 8);
  w.endMesh(textured);
  w.beginMesh();  // the roof's two slopes, from the walls' tops to the ridge
  quad({-4, -3, 4}, {8, 0, 0}, {0, 3, ridge - 4}, 36, 20);
  quad({4, 3, 4}, {-8, 0, 0}, {0, -3, ridge - 4}, 36, 20);
  w.endMesh(Colour(0.7, 0.2, 0.15));
  // Garden furniture: tessellated round shapes of 1,152 triangles each.
  for (int k = 0; k < 84; ++k) {
    w.beginMesh();
    const int nu = 24, nv = 24;
    V3 c{-16.0 + 3 * (k % 12), -18.0 + 4 * (k / 12), 0.6};
    if (c.x > -6 && c.x < 6 && c.y > -5 && c.y < 5) c.y -= 10;  // not inside the house
    auto s = [&](int a, int b) {
      double th = 2 * M_PI * a / nu, ph = M_PI * b / nv;
      return V3{c.x + 0.6 * std::cos(th) * std::sin(ph), c.y + 0.6 * std::sin(th) * std::sin(ph),
                c.z + 0.6 * std::cos(ph)};
    };
    for (int a = 0; a < nu; ++a)
      for (int b = 0; b < nv; ++b) {
        w.triangle(s(a, b), s(a + 1, b), s(a, b + 1));
        w.triangle(s(a + 1, b), s(a + 1, b + 1), s(a, b + 1));
      }
    w.endMesh(Colour(0.1 + 0.01 * (k % 7), 0.5 + 0.05 * (k % 5), 0.1));
  }
}

#ifdef KV_BENCH_HOUSE
// The generated furnished house as the 3D control hands it to the renderer:
// about 100,000 triangles in triangle lists, textured, the sun and its
// shadowless twin, the control's lens; the peer gets the same triangles.
void ExportedHouse(SceneWriter& w, const std::string& dir) {
  if (!DescribeExport(w, ExportHouse(dir, 100000))) {
    std::fprintf(stderr, "the exported house has text the bench does not know\n");
    std::exit(1);
  }
}
#endif

}  // namespace

std::vector<BenchScene> BenchScenes() {
  return {{"spheres_planes", SpheresAndPlanes},
          {"csg_chains", CsgChains},
          {"csg_nested", CsgNested},
          {"refraction", Refractive},
          {"glass_rows", GlassRows},
          {"textures", Textured},
          {"triangles_100k", Triangles},
#ifdef KV_BENCH_HOUSE
          {"house_100k", ExportedHouse},
#endif
  };
}

std::string PeerCommand(const std::string& in, const std::string& out, const std::string& log, int width, int height,
                        int antiAlias, int threads, bool fileGamma) {
  // Method 2 (adaptive, corners shared) to the same depth and threshold,
  // no jitter (-J), no anti-aliasing gamma (+AG1.0), the same threads.
  return "povray +I" + in + " +O" + out + " +FT +W" + std::to_string(width) + " +H" + std::to_string(height) +
         " +WT" + std::to_string(threads) + " -D -V" +
         (antiAlias > 0 ? " +A0.3 +AM2 -J +AG1.0 +R" + std::to_string(antiAlias) : std::string(" -A")) +
         (fileGamma ? " File_Gamma=1.0" : "") + " > " + log + " 2>&1";
}

// The peer's own wall time for parsing, bounding and tracing, from the
// statistics in its log, where each phase ("Parse Time:", "Bounding Time:",
// "Trace Time:") ends in "(1.234 seconds)"; negative when a phase is missing.
double PeerSeconds(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  double sum = 0;
  int found = 0;
  while (std::getline(in, line)) {
    if (line.find("Parse Time:") == std::string::npos && line.find("Bounding Time:") == std::string::npos &&
        line.find("Trace Time:") == std::string::npos)
      continue;
    size_t open = line.rfind('(');
    if (open == std::string::npos || line.find("seconds)", open) == std::string::npos) continue;
    sum += std::atof(line.c_str() + open + 1);
    ++found;
  }
  return found == 3 ? sum : -1;
}

