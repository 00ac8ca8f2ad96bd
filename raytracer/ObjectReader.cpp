/*
 * Parses one object section of a scene file into a SceneObject. ReadObject picks a shape reader by
 * the kind code. Each reader consumes parameter words until an object keyword, which it leaves in
 * `tok`. ReadObject then handles object options from that token up to ":END". Texture and
 * transform start as copies of the reader defaults and reach the object only once the section has
 * been read. CSG sections recurse through ReadOperand back into ReadObject, with nesting bounded
 * by kMaxCsgDepth, and a failure anywhere returns false or null so the caller drops the whole
 * object.
 */
#include "raytracer/ObjectReader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "raytracer/SceneReader.h"

namespace kvrender {

namespace {

// Limit for coordinates and most scalars, accepted from -kRange to kRange; disc, cylinder and cone
// radii and HEIGHT use 0 as their lower limit instead.
constexpr double kRange = 100000;

// Reads the token after a parameter; the file may not end inside a section.
bool Next(SceneFile& f, std::string& tok) {
  if (ReadToken(f, tok)) return true;
  ReportError();
  return false;
}

// Shared error exit: it reports the error and returns false, so callers can write `return
// Fail();`.
bool Fail() {
  ReportError();
  return false;
}

// Reads parameter words until an object keyword, which is left in `tok`.
bool ReadParameters(SceneFile& f, std::string& tok, std::initializer_list<WordReader> params) {
  // Parameters may come in any order and may repeat; a later occurrence overwrites the value an
  // earlier one stored.
  for (;;) {
    if (!Next(f, tok)) return false;
    // The keyword ends the parameters but is not consumed: the caller reads it from `tok` as the
    // first object option.
    if (IsObjectKeyword(tok)) return true;
    const WordReader* w = FindWord(params, tok);
    // Both an unknown word and a value that fails its own read or range check fail the whole
    // section.
    if (!w || !w->read()) return Fail();
  }
}

bool ReadPlane(SceneFile& f, std::string& tok, PlaneShape& s) {
  return ReadParameters(f, tok, {{"NORMAL", [&] { return ReadVector(f, s.normal, -kRange, kRange); }},
                                 {"OFFSET", [&] { return ReadDouble(f, s.offset, -kRange, kRange); }}});
}

bool ReadSphere(SceneFile& f, std::string& tok, SphereShape& s) {
  return ReadParameters(f, tok, {{"CENTRE", [&] { return ReadVector(f, s.centre, -kRange, kRange); }},
                                 {"RADIUS", [&] { return ReadDouble(f, s.radius, -kRange, kRange); }}});
}

bool ReadEllipsoid(SceneFile& f, std::string& tok, EllipsoidShape& s) {
  return ReadParameters(f, tok, {{"CENTRE", [&] { return ReadVector(f, s.centre, -kRange, kRange); }},
                                 {"RADIUS", [&] { return ReadVector(f, s.radii, -kRange, kRange); }}});
}

// Sorts each axis so that lo <= hi whatever order the corners were given in, e.g. (1, 0, 5) and
// (0, 2, 3) give lo (0, 0, 3) and hi (1, 2, 5).
void SetBoxCorners(BoxShape& s, const Vector3D& a, const Vector3D& b) {
  VectorSet(s.lo, std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  VectorSet(s.hi, std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

bool ReadBox(SceneFile& f, std::string& tok, BoxShape& s) {
  // CORNERS is the only parameter; if it is given twice, the last pair wins.
  return ReadParameters(f, tok, {{"CORNERS", [&] {
                                    Vector3D a{0, 0, 0}, b{1, 1, 1};
                                    if (!ReadVector(f, a, -kRange, kRange) || !ReadVector(f, b, -kRange, kRange))
                                      return false;
                                    SetBoxCorners(s, a, b);
                                    return true;
                                  }}});
}

// CORNERS and an optional TEXCOORD right after them. On return `tok` holds
// the token after the group.
bool ReadTriangleGroup(SceneFile& f, std::string& tok, SceneTriangle& t) {
  Vector3D c[3] = {{0, 0, 0}, {1, 1, 1}, {-1, 1, 1}};
  for (auto& v : c)
    if (!ReadVector(f, v, -kRange, kRange)) return Fail();
  t = MakeTriangle(c[0], c[1], c[2]);
  // The token after the group is read here, so the caller can tell another CORNERS group from the
  // keyword that ends the section.
  if (!Next(f, tok)) return false;
  if (tok == "TEXCOORD") {
    for (double& u : t.uv)
      if (!ReadDouble(f, u, -kRange, kRange)) return Fail();
    // Set only after all texture coordinates were read, so a failed TEXCOORD never leaves the flag
    // on.
    t.hasTexCoords = 1;
    if (!Next(f, tok)) return false;
  }
  return true;
}

bool ReadTriangle(SceneFile& f, std::string& tok, SceneTriangle& s) {
  // Without any CORNERS group the triangle keeps this default; each further group replaces the
  // whole triangle, so the last one wins.
  s = MakeTriangle({0, 0, 0}, {1, 1, 1}, {-1, 1, 1});
  if (!Next(f, tok)) return false;
  for (;;) {
    if (IsObjectKeyword(tok)) return true;
    if (tok != "CORNERS") return Fail();
    if (!ReadTriangleGroup(f, tok, s)) return false;
  }
}

bool ReadTriangleList(SceneFile& f, std::string& tok, TriangleListShape& s) {
  if (!Next(f, tok)) return false;
  for (;;) {
    if (tok != "CORNERS") {
      // Any word other than CORNERS must be an object keyword, and the list needs at least one
      // triangle; for example, a section whose first word is already a keyword fails.
      if (!IsObjectKeyword(tok) || s.triangles.empty()) return Fail();
      return true;
    }
    SceneTriangle t;
    if (!ReadTriangleGroup(f, tok, t)) return false;
    s.triangles.push_back(t);
  }
}

bool ReadDisc(SceneFile& f, std::string& tok, DiscShape& s) {
  if (!ReadParameters(f, tok, {{"NORMAL", [&] { return ReadVector(f, s.normal, -kRange, kRange); }},
                               {"CENTRE", [&] { return ReadVector(f, s.centre, -kRange, kRange); }},
                               {"RADIUS", [&] { return ReadDouble(f, s.radius, 0, kRange); }}}))
    return false;
  // The plane constant normal·centre, computed after all parameters so their order does not
  // matter; e.g. normal (0, 0, 1) and centre (2, 3, 4) give k = 4.
  s.k = VectorDot(s.normal, s.centre);
  return true;
}

// Turns the canonical axis (0, 0, 0)-(0, 0, length) along END - START and
// moves it to START, in front of the working transform list.
double PlaceAxis(const Vector3D& start, const Vector3D& end, TransformList& working) {
  // The tilt from the z axis comes from asin, which only covers 0 to π/2, so a downward axis is
  // folded to π - tilt. The azimuth from acos covers 0 to π and is mirrored for negative y. E.g.
  // START (1, 0, 0) and END (1, 0, -2) give d = (0, 0, -2), length 2, h = 0 and tilt π.
  Vector3D d;
  VectorSubtract(d, end, start);
  double length = VectorLength(d);
  double h = std::sqrt(d.x * d.x + d.y * d.y);
  double tilt = std::asin(h / length);
  if (d.z < 0) tilt = M_PI - tilt;
  double azimuth = 0;
  // For an axis along z the azimuth is undefined and stays 0.
  if (h > 0.0000001) {
    azimuth = std::acos(d.x / h);
    if (d.y < 0) azimuth = 2 * M_PI - azimuth;
  }
  TransformList placed;
  Vector3D angles{0, tilt, azimuth};
  // Near-zero rotations and moves add no step at all.
  if (VectorLength(angles) > 1e-7) placed.steps[placed.count++] = MakeTransformStep(kStepRotate, angles);
  if (VectorLength(start) > 1e-7) placed.steps[placed.count++] = MakeTransformStep(kStepMove, start);
  // The placement steps come first in the list, followed by every step already in `working`.
  AppendTransformSteps(placed, working);
  working = placed;
  return length;
}

// HEIGHT h stands for START 0 0 0 END 0 0 h.
bool ReadHeight(SceneFile& f, Vector3D& start, Vector3D& end) {
  // HEIGHT also resets START to the origin, so an earlier START or END is lost, while a later one
  // overrides it; the order of parameters matters here.
  double h = 1;
  if (!ReadDouble(f, h, 0, kRange)) return false;
  VectorSet(start, 0, 0, 0);
  VectorSet(end, 0, 0, h);
  return true;
}

// A word that must follow another at once, then its number.
bool ReadNamedNumber(SceneFile& f, std::string& tok, const char* word, double& target) {
  // This overwrites `tok`, which does no harm because ReadParameters reads a fresh token on its
  // next pass.
  return ReadToken(f, tok) && tok == word && ReadDouble(f, target, 0, kRange);
}

bool ReadCylinder(SceneFile& f, std::string& tok, CylinderShape& s, TransformList& working) {
  // The default axis runs from the origin one unit up z. The shape keeps only its length, and the
  // axis direction and start go into `working` as transform steps.
  Vector3D start{0, 0, 0}, end{0, 0, 1};
  if (!ReadParameters(f, tok, {{"HEIGHT", [&] { return ReadHeight(f, start, end); }},
                               {"RADIUS", [&] { return ReadDouble(f, s.radius, 0, kRange); }},
                               {"START", [&] { return ReadVector(f, start, -kRange, kRange); }},
                               {"END", [&] { return ReadVector(f, end, -kRange, kRange); }}}))
    return false;
  s.length = PlaceAxis(start, end, working);
  return true;
}

bool ReadCone(SceneFile& f, std::string& tok, ConeShape& s, TransformList& working) {
  Vector3D start{0, 0, 0}, end{0, 0, 1};
  if (!ReadParameters(f, tok,
                      {{"HEIGHT", [&] { return ReadHeight(f, start, end); }},
                       {"R1", [&] { return ReadDouble(f, s.r1, 0, kRange); }},
                       {"R2", [&] { return ReadDouble(f, s.r2, 0, kRange); }},
                       {"RADIUS",
                        [&] { return ReadNamedNumber(f, tok, "START", s.r1) && ReadNamedNumber(f, tok, "END", s.r2); }},
                       {"START", [&] { return ReadVector(f, start, -kRange, kRange); }},
                       {"END", [&] { return ReadVector(f, end, -kRange, kRange); }}}))
    return false;
  s.length = PlaceAxis(start, end, working);
  return true;
}

bool ReadTorus(SceneFile& f, std::string& tok, TorusShape& s) {
  return ReadParameters(
      f, tok,
      {{"R0", [&] { return ReadDouble(f, s.major, -kRange, kRange); }},
       {"R1", [&] { return ReadDouble(f, s.minor, -kRange, kRange); }},
       {"RADIUS",
        [&] { return ReadNamedNumber(f, tok, "MAJOR", s.major) && ReadNamedNumber(f, tok, "MINOR", s.minor); }}});
}

bool ReadPeak(SceneFile& f, std::string& tok, PeakShape& s) {
  return ReadParameters(f, tok, {{"DUMMY", [&] { return ReadDouble(f, s.dummy, -kRange, kRange); }}});
}

bool ReadFlask(SceneFile& f, std::string& tok, FlaskShape& s) {
  return ReadParameters(f, tok, {{"HEIGHT", [&] { return ReadDouble(f, s.height, -kRange, kRange); }},
                                 {"RADIUS", [&] { return ReadDouble(f, s.radius, -kRange, kRange); }},
                                 {"VARIATION", [&] { return ReadDouble(f, s.variation, -kRange, kRange); }}});
}

// Maps the keywords allowed as CSG operands; triangle, triangle list and disc are not among them.
// A 0 result marks a word that is not in the table.
int16_t SolidKind(const std::string& tok) {
  static const std::pair<const char*, int16_t> kSolids[] = {
      {"PLANE:", kPlane}, {"SPHERE:", kSphere}, {"ELLIPSOID:", kEllipsoid}, {"BOX:", kBox},
      {"CYLINDER:", kCylinder}, {"CONE:", kCone}, {"TORUS:", kTorus}, {"PEAK:", kPeak},
      {"DEOFLASKA:", kFlask}, {"CSG:", kCsg}};
  for (auto& [word, kind] : kSolids)
    if (tok == word) return kind;
  return 0;
}

// Reads the operand's keyword, then its whole section with its own options through its own ":END".
std::unique_ptr<SceneObject> ReadOperand(SceneFile& f, std::string& tok, RenderScene& scene, int depth) {
  if (!Next(f, tok)) return nullptr;
  int16_t kind = SolidKind(tok);
  if (!kind) {
    ReportError();
    return nullptr;
  }
  return ReadObject(f, tok, scene, kind, depth);
}

// Operators are numbered 1 OR, 2 AND, 3 MINUS and 4 PLUS. A chain keeps one operator, except that
// AND and MINUS may mix: A AND B MINUS C passes, while A OR B AND C fails.
bool Compatible(int first, int op) {
  if (first == op) return true;
  bool andLike = first == 2 || first == 3;
  return andLike && (op == 2 || op == 3);
}

// A chain A op B op C is held as (A op B) op C.
bool ReadCsg(SceneFile& f, std::string& tok, RenderScene& scene, CsgNode& out, int depth) {
  if (depth >= kMaxCsgDepth) return Fail();
  std::unique_ptr<SceneObject> built = ReadOperand(f, tok, scene, depth + 1);
  if (!built) return false;
  CsgNode node;
  // `first` is the chain's first operator, 0 until one is read; `links` counts the operators read
  // so far.
  int first = 0;
  int links = 0;
  for (;;) {
    if (!Next(f, tok)) return false;
    if (IsObjectKeyword(tok)) {
      // A CSG section with a single operand and no operator fails.
      if (first == 0) return Fail();
      // The keyword that ended the chain stays in `tok` for ReadObject's option loop.
      out = std::move(node);
      return true;
    }
    int op = tok == "OR" ? 1 : tok == "AND" ? 2 : tok == "MINUS" ? 3 : tok == "PLUS" ? 4 : 0;
    if (op == 0) return Fail();
    if (first == 0) first = op;
    else if (!Compatible(first, op)) return Fail();
    // From the second operator on, the node built so far is wrapped in a new CSG object that
    // becomes the left operand. This wrapper has the default texture, not the reader defaults.
    if (links > 0) {
      // Each wrapper adds one nesting level, so the chain length counts against the same limit as
      // nested CSG operands.
      if (depth + links >= kMaxCsgDepth) return Fail();
      auto wrapped = std::make_unique<SceneObject>();
      wrapped->kind = kCsg;
      SetDefaultTexture(wrapped->texture);
      wrapped->shape = std::move(node);
      built = std::move(wrapped);
    }
    std::unique_ptr<SceneObject> right = ReadOperand(f, tok, scene, depth + links + 1);
    if (!right) return false;
    // MINUS is stored as AND with the right operand's inversion toggled, so A MINUS B becomes A
    // AND (inverted B); an INVERT the operand already had cancels out.
    if (op == 3) right->inverted = right->inverted ? 0 : 1;
    node = CsgNode{};
    node.left = std::move(built);
    node.right = std::move(right);
    node.operation = static_cast<int16_t>(op == 3 ? kCsgAnd : op);
    ++links;
  }
}

// The bounding volume is a BOX: or SPHERE: section with its own parameters and must close with
// ":END". That ":END" is consumed here, and ReadObject then reads past it, so it does not end the
// object.
bool ReadBounding(SceneFile& f, std::string& tok, SceneObject& obj) {
  if (!Next(f, tok)) return false;
  if (tok == "BOX:") {
    BoxShape box;
    if (!ReadBox(f, tok, box)) return false;
    if (tok != ":END") return Fail();
    obj.boundingKind = kBoundBox;
    obj.boundingBox = box;
    return true;
  }
  if (tok == "SPHERE:") {
    SphereShape sphere;
    if (!ReadSphere(f, tok, sphere)) return false;
    if (tok != ":END") return Fail();
    obj.boundingKind = kBoundSphere;
    obj.boundingSphere = sphere;
    return true;
  }
  return Fail();
}

}  // namespace

// Walks the CSG tree and appends `list` to the texture transform of every non-CSG operand; nested
// CSG nodes only pass it on.
void PropagateTextureTransform(SceneObject& csg, const TransformList& list) {
  auto* node = std::get_if<CsgNode>(&csg.shape);
  if (!node) return;
  for (SceneObject* o : {node->left.get(), node->right.get()}) {
    if (!o) continue;
    if (o->kind == kCsg) PropagateTextureTransform(*o, list);
    else AppendTransformSteps(o->texture.transform, list);
  }
}

// Unlike the texture transform, the flag is set on every descendant, nested CSG nodes included.
void PropagateShadow(SceneObject& csg, int16_t casts) {
  auto* node = std::get_if<CsgNode>(&csg.shape);
  if (!node) return;
  for (SceneObject* o : {node->left.get(), node->right.get()}) {
    if (!o) continue;
    o->castsShadow = casts;
    if (o->kind == kCsg) PropagateShadow(*o, casts);
  }
}

void BoundUnderTransforms(SceneObject& obj, const TransformList& list) {
  if (obj.boundingKind == kBoundBox) {
    BoxShape& b = obj.boundingBox;
    Vector3D lo{100000, 100000, 100000}, hi{-100000, -100000, -100000};
    // Each bit of m picks lo or hi for one axis; e.g. m = 5 gives (hi.x, lo.y, hi.z). The result
    // is the axis-aligned hull of the eight transformed corners.
    for (int m = 0; m < 8; ++m) {
      Vector3D p{(m & 1) ? b.hi.x : b.lo.x, (m & 2) ? b.hi.y : b.lo.y, (m & 4) ? b.hi.z : b.lo.z};
      TransformPointForward(p, list);
      lo.x = std::min(lo.x, p.x); lo.y = std::min(lo.y, p.y); lo.z = std::min(lo.z, p.z);
      hi.x = std::max(hi.x, p.x); hi.y = std::max(hi.y, p.y); hi.z = std::max(hi.z, p.z);
    }
    b.lo = lo;
    b.hi = hi;
  } else if (obj.boundingKind == kBoundSphere) {
    SphereShape& s = obj.boundingSphere;
    TransformPointForward(s.centre, list);
    // For a sphere only the centre is transformed; each scale step multiplies the radius by its
    // largest factor, e.g. radius 2 under scale (1, 3, 0.5) becomes 6.
    int n = std::clamp<int>(list.count, 0, kMaxTransformSteps);
    for (int i = 0; i < n; ++i) {
      const TransformStep& st = list.steps[i];
      if (st.kind == kStepScale)
        s.radius = std::max({s.radius * st.v.x, s.radius * st.v.y, s.radius * st.v.z});
    }
  }
}

std::unique_ptr<SceneObject> ReadObject(SceneFile& f, std::string& tok, RenderScene& scene, int16_t kind,
                                        int depth) {
  auto obj = std::make_unique<SceneObject>();
  obj->kind = kind;
  const ReaderDefaults& defaults = ProcessReaderDefaults();
  // Texture and transform are built in locals and copied into the object only after ":END",
  // starting from the reader defaults.
  SurfaceTexture texture;
  CopyTexture(texture, defaults.texture);
  TransformList working = defaults.transform;

  bool ok = false;
  switch (kind) {
    case kPlane: ok = ReadPlane(f, tok, obj->shape.emplace<PlaneShape>()); break;
    case kSphere: ok = ReadSphere(f, tok, obj->shape.emplace<SphereShape>()); break;
    case kEllipsoid: ok = ReadEllipsoid(f, tok, obj->shape.emplace<EllipsoidShape>()); break;
    case kBox: ok = ReadBox(f, tok, obj->shape.emplace<BoxShape>()); break;
    case kTriangle: ok = ReadTriangle(f, tok, obj->shape.emplace<SceneTriangle>()); break;
    case kTriangleList: ok = ReadTriangleList(f, tok, obj->shape.emplace<TriangleListShape>()); break;
    case kDisc: ok = ReadDisc(f, tok, obj->shape.emplace<DiscShape>()); break;
    // Cylinder and cone write their axis placement into `working`, ahead of the default steps and
    // of any later TRANSFORM: section.
    case kCylinder: ok = ReadCylinder(f, tok, obj->shape.emplace<CylinderShape>(), working); break;
    case kCone: ok = ReadCone(f, tok, obj->shape.emplace<ConeShape>(), working); break;
    case kTorus: ok = ReadTorus(f, tok, obj->shape.emplace<TorusShape>()); break;
    case kPeak: ok = ReadPeak(f, tok, obj->shape.emplace<PeakShape>()); break;
    case kFlask: ok = ReadFlask(f, tok, obj->shape.emplace<FlaskShape>()); break;
    case kCsg: ok = ReadCsg(f, tok, scene, obj->shape.emplace<CsgNode>(), depth); break;
    default: ReportError(); break;
  }
  if (!ok) return nullptr;

  // Object options, starting with the token that ended the parameters.
  for (;;) {
    // `tok` already holds the token that ended the shape parameters.
    if (tok == ":END") break;
    if (tok == "TEXTURE:") {
      // A CSG object takes no texture of its own; its operands carry theirs.
      if (kind == kCsg) {
        ReportError();
        return nullptr;
      }
      if (!ReadTexture(f, tok, scene, texture)) return nullptr;
    } else if (tok == "TRANSFORM:") {
      if (!ReadTransform(f, tok, working)) return nullptr;
      // The texture follows the object's placement; for CSG it is pushed down to the operands'
      // textures.
      AppendTransformSteps(texture.transform, working);
      if (kind == kCsg) PropagateTextureTransform(*obj, working);
      // Only a bounding volume read before this TRANSFORM: is carried through it here.
      if (obj->boundingKind != kBoundNone) BoundUnderTransforms(*obj, working);
    } else if (tok == "INVERT") {
      // A toggle, so two INVERTs cancel out.
      obj->inverted = obj->inverted ? 0 : 1;
    } else if (tok == "NOSHADOW" || tok == "SHADOW") {
      obj->castsShadow = tok == "SHADOW" ? 1 : 0;
      if (kind == kCsg) PropagateShadow(*obj, obj->castsShadow);
    } else if (tok == "BOUNDING") {
      if (!ReadBounding(f, tok, *obj)) return nullptr;
    } else {
      ReportError();
      return nullptr;
    }
    // If the file ends before ":END", the object fails.
    if (!Next(f, tok)) return nullptr;
  }
  CopyTexture(obj->texture, texture);
  obj->transform = working;
  return obj;
}

bool AppendSceneObject(SceneFile& f, std::string& tok, RenderScene& scene, int16_t kind) {
  // A top-level object starts at depth 0; on failure nothing is appended.
  std::unique_ptr<SceneObject> obj = ReadObject(f, tok, scene, kind);
  if (!obj) return false;
  scene.objects.append(std::move(obj));
  return true;
}

}  // namespace kvrender
