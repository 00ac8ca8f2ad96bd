#include "controls/render_export/MeshOrganizer.h"

#include <cmath>
#include <string_view>

#include "controls/render_export/FixedNumbers.h"

namespace kevor {

namespace {

bool Finite(const rm::D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Appends "x z y" and returns where the corner starts.
size_t AppendCorner(std::string& out, const rm::D3DVECTOR& v) {
  const size_t start = out.size();
  AppendFixed(out, v.x, 3);
  out += ' ';
  AppendFixed(out, v.z, 3);
  out += ' ';
  AppendFixed(out, v.y, 3);
  return start;
}

}  // namespace

MeshOrganizer::Added MeshOrganizer::Add(const rm::D3DVECTOR&, const rm::D3DVECTOR& Vec1, const rm::D3DVECTOR& Vec2,
                                        const rm::D3DVECTOR& Vec3, std::string Coords) {
  if (!Finite(Vec1) || !Finite(Vec2) || !Finite(Vec3)) return Added::NotFinite;
  std::string text;
  text.reserve(72);
  const size_t a = AppendCorner(text, Vec1);
  text += "  ";
  const size_t b = AppendCorner(text, Vec2);
  const size_t aEnd = b - 2;
  text += "  ";
  const size_t c = AppendCorner(text, Vec3);
  const size_t bEnd = c - 2;
  const std::string_view t(text);
  const auto c1 = t.substr(a, aEnd - a), c2 = t.substr(b, bEnd - b), c3 = t.substr(c);
  if (c1 == c2 || c2 == c3 || c3 == c1) return Added::Degenerate;
  Mesh().Add(std::move(text), std::move(Coords));
  return Added::Stored;
}

MeshList& MeshOrganizer::Mesh() {
  if (!mesh_) mesh_ = std::make_shared<MeshList>();
  return *mesh_;
}

const MeshList& MeshOrganizer::Mesh() const {
  static const MeshList empty;
  return mesh_ ? *mesh_ : empty;
}

}  // namespace kevor
