#include "platform/rm/XParser.h"

#include <cmath>
#include <string_view>

#include "platform/rm/XFileReader.h"

namespace rm {

namespace {

// How many numbers an object keeps, decided from the counts among them as
// they arrive, so that a count is checked against its cap before the numbers
// it announces are read. The numbers a reader takes are kept; numbers past
// them, and those of objects no reader takes, are read and dropped.
class NumberGate {
 public:
  explicit NumberGate(std::string_view type) {
    if (type == "Mesh" || type == "MeshNormals") {
      shape_ = Shape::VectorsAndFaces;
      limit_ = 1;
    } else if (type == "MeshTextureCoords" || type == "MeshVertexColors") {
      shape_ = Shape::Table;
      width_ = type == "MeshTextureCoords" ? 2 : 5;
      limit_ = 1;
    } else if (type == "MeshMaterialList") {
      shape_ = Shape::Indices;
      limit_ = 2;
    } else if (type == "FrameTransformMatrix" || type == "Material") {
      limit_ = type == "Material" ? 11 : 16;
    }
  }
  // The numbers to keep so far.
  size_t limit() const { return limit_; }
  // `kept` holds limit() numbers and another one follows: false when a count
  // among them is refused; else limit() has grown, or the rest is dropped.
  bool More(const std::vector<double>& kept) {
    const double last = kept.empty() ? 0 : kept.back();
    switch (step_) {
      case Step::Count:
        if (shape_ == Shape::None) break;
        if (shape_ == Shape::Indices) {
          if (!Whole(kept[0], UINT32_MAX) || !Whole(last, kMaxXFaces)) return false;
          limit_ += static_cast<size_t>(last);
        } else if (shape_ == Shape::Table) {
          if (!Whole(last, kMaxXVertices)) return false;
          limit_ += width_ * static_cast<size_t>(last);
        } else {
          if (!Whole(last, kMaxXVertices)) return false;
          limit_ += 3 * static_cast<size_t>(last) + 1;
          step_ = Step::FaceCount;
          return true;
        }
        break;
      case Step::FaceCount:
        if (!Whole(last, kMaxXFaces)) return false;
        facesLeft_ = static_cast<uint32_t>(last);
        if (facesLeft_ == 0) break;
        ++limit_;
        step_ = Step::Corners;
        return true;
      case Step::Corners:
        // At least 3 corners; all faces of the list together at most the cap.
        if (!Whole(last, kMaxXCorners) || last < 3 || static_cast<uint64_t>(last) > kMaxXCorners - corners_)
          return false;
        corners_ += static_cast<uint64_t>(last);
        limit_ += static_cast<size_t>(last) + (--facesLeft_ > 0 ? 1 : 0);
        if (facesLeft_ > 0) return true;
        break;
      case Step::Done:
        break;
    }
    step_ = Step::Done;
    return true;
  }
  // Every count is checked and `kept` holds all the numbers they announced.
  bool Dropping(const std::vector<double>& kept) const { return step_ == Step::Done && kept.size() >= limit_; }

 private:
  enum class Shape { None, VectorsAndFaces, Table, Indices };
  enum class Step { Count, FaceCount, Corners, Done };
  static bool Whole(double d, uint64_t max) { return d >= 0 && d == std::floor(d) && d <= static_cast<double>(max); }

  Shape shape_ = Shape::None;
  Step step_ = Step::Count;
  size_t limit_ = 0, width_ = 0;
  uint32_t facesLeft_ = 0;
  uint64_t corners_ = 0;
};

}  // namespace

XToken XParser::Take() { return lexer_.Next(); }

bool XParser::Parse(std::vector<XObject>& out) {
  for (;;) {
    XToken t = Take();
    switch (t.kind) {
      case XToken::End: return true;
      case XToken::Separator: continue;
      case XToken::Template:
        if (!SkipTemplate()) return false;
        continue;
      case XToken::Name: {
        XObject obj;
        if (!ParseObject(std::move(t.text), 1, obj)) return false;
        out.push_back(std::move(obj));
        continue;
      }
      default: return false;
    }
  }
}

bool XParser::SkipTemplate() {
  if (Take().kind != XToken::Name || Take().kind != XToken::OBrace) return false;
  int depth = 1;
  while (depth > 0) {
    const XToken t = Take();
    if (t.kind == XToken::End || t.kind == XToken::Error) return false;
    if (t.kind == XToken::OBrace) ++depth;
    if (t.kind == XToken::CBrace) --depth;
  }
  return true;
}

// After the template name: [object name] '{' [guid] members '}'.
bool XParser::ParseObject(std::string type, int depth, XObject& out) {
  if (depth > kMaxDepth) return false;
  out.type = std::move(type);
  XToken t = Take();
  if (t.kind == XToken::Name) {
    out.name = std::move(t.text);
    t = Take();
  }
  if (t.kind != XToken::OBrace) return false;
  NumberGate gate(out.type);
  std::vector<double> dropped;
  for (;;) {
    if (gate.Dropping(out.numbers)) {
      dropped.clear();
      t = lexer_.NextAfterNumbers(dropped, 4096);
    } else {
      t = lexer_.NextAfterNumbers(out.numbers, gate.limit());
    }
    switch (t.kind) {
      case XToken::Full:
        if (!gate.Dropping(out.numbers) && !gate.More(out.numbers)) return false;
        break;
      case XToken::CBrace: return true;
      case XToken::String: out.strings.push_back(std::move(t.text)); break;
      case XToken::Separator:
      case XToken::Guid: break;
      case XToken::OBrace: {  // a reference: { name [guid] } or { guid }
        std::string name;
        for (;;) {
          XToken r = Take();
          if (r.kind == XToken::CBrace) break;
          if (r.kind == XToken::Name && name.empty()) {
            name = std::move(r.text);
          } else if (r.kind != XToken::Guid && r.kind != XToken::Separator) {
            return false;
          }
        }
        out.referenceSlots.push_back(out.children.size());
        out.references.push_back(std::move(name));
        break;
      }
      case XToken::Name: {
        XObject child;
        if (!ParseObject(std::move(t.text), depth + 1, child)) return false;
        out.children.push_back(std::move(child));
        break;
      }
      default: return false;
    }
  }
}

}  // namespace rm
