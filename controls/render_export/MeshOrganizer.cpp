/*
 * Formats a triangle's three corners straight into the list's corner buffer and compares the three
 * corner texts. It then either records the end offset and the texture coordinates, or cuts the
 * buffer back. Mesh creates the list when none is held, and the list is held by a shared pointer,
 * so copies of an organizer share one list.
 */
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
                                        const rm::D3DVECTOR& Vec3, std::string_view Coords) {
  // This check runs before anything is written, so a rejected triangle leaves the buffer
  // unchanged.
  if (!Finite(Vec1) || !Finite(Vec2) || !Finite(Vec3)) return Added::NotFinite;
  // Written straight into the list's buffer; taken back when it collapses.
  MeshList& list = Mesh();
  std::string& text = list.items_;
  const size_t a = AppendCorner(text, Vec1);
  text += "  ";
  const size_t b = AppendCorner(text, Vec2);
  text += "  ";
  const size_t c = AppendCorner(text, Vec3);
  const std::string_view t(text);
  // Each corner text ends two bytes before the next one starts, which keeps the two blanks out of
  // the comparison.
  const auto c1 = t.substr(a, b - 2 - a), c2 = t.substr(b, c - 2 - b), c3 = t.substr(c);
  // Corners that are equal after rounding to thousandths count as one point: (0,0,0) and
  // (0.0001,0,0) both read "0.000 0.000 0.000".
  if (c1 == c2 || c2 == c3 || c3 == c1) {
    // No end offset has been pushed yet, so cutting back to a keeps the buffer and itemEnd_ in
    // step.
    text.resize(a);
    return Added::Degenerate;
  }
  list.itemEnd_.push_back(text.size());
  list.coords_ += Coords;
  list.coordEnd_.push_back(list.coords_.size());
  return Added::Stored;
}

MeshList& MeshOrganizer::Mesh() {
  if (!mesh_) mesh_ = std::make_shared<MeshList>();
  return *mesh_;
}

const MeshList& MeshOrganizer::Mesh() const {
  static const MeshList empty;
  // A const read never creates a list; when none is held it reads one shared empty list.
  return mesh_ ? *mesh_ : empty;
}

}  // namespace kevor
