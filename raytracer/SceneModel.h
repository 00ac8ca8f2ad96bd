// The records of a scene: settings, camera, objects with their shapes,
// surfaces and transforms, lights and texture pictures, with their defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "raytracer/Aabb.h"
#include "raytracer/VectorMath.h"

namespace kvrender {

struct RenderSettings {
  int32_t width = 200;
  int32_t height = 150;
  int32_t recursionDepth = 10;
  Vector3D background{0, 0, 0};
  Vector3D fogColor{0.8, 0.8, 0.8};
  double fogDistance = 0;
  int32_t antiAliasRecursion = 0;
  double antiAliasThreshold = 0.3;
  double antiAliasJitter = 0.05;
  int32_t outputFormat = 2;  // 2 TGA, 0 none
  int16_t renderMethod = 1;  // 1 trace, 2 quick scan
  int16_t needsNoise = 0;
};

inline constexpr int32_t kFormatNone = 0;
inline constexpr int32_t kFormatTga = 2;
inline constexpr int16_t kMethodTrace = 1;
inline constexpr int16_t kMethodQuickScan = 2;

struct SceneCamera {
  Vector3D location{0, -10, 1};
  Vector3D viewpoint{0, 0, 0};
  Vector3D direction;
  Vector3D up;
  Vector3D right;
  Vector3D aspect{4, 3, 5};  // width, height, distance of the picture plane
};

enum ShapeKind : int16_t {
  kPlane = 1, kSphere, kEllipsoid, kBox, kTriangle, kTriangleList, kDisc,
  kCylinder, kCone, kTorus, kPeak, kFlask, kCsg
};

struct PlaneShape { Vector3D normal{0, 0, 1}; double offset = 0; };
struct SphereShape { Vector3D centre{0, 0, 0}; double radius = 1; };
struct EllipsoidShape { Vector3D centre{0, 0, 0}; Vector3D radii{1, 1, 1}; };
struct BoxShape { Vector3D lo{0, 0, 0}; Vector3D hi{1, 1, 1}; };
struct DiscShape { Vector3D centre{0, 0, 0}; double radius = 1; Vector3D normal{0, 0, 1}; double k = 0; };
struct CylinderShape { double length = 1; double radius = 1; };
struct ConeShape { double length = 1; double r1 = 1; double r2 = 0; };
struct TorusShape { double major = 1; double minor = 0.5; };
struct PeakShape { double dummy = 0; };
struct FlaskShape { double height = 5; double radius = 1; double variation = 0.5; };

struct SceneTriangle {
  double p[3][2] = {};  // corners with the dominant axis dropped
  int16_t axis = 1;     // 1 keeps (x, y), 2 keeps (x, z), 3 keeps (y, z)
  Vector3D normal;      // not normalised; its direction sets the front side
  double k = 0;         // normal . corner 0
  int16_t hasTexCoords = 0;
  double uv[6] = {};
};

class TriangleBvh;

// A triangle list keeps its elements in file order; the hierarchy, when
// built, only speeds up the search and never changes its answer.
struct TriangleListShape {
  TriangleListShape();
  ~TriangleListShape();
  TriangleListShape(TriangleListShape&&) noexcept;
  TriangleListShape& operator=(TriangleListShape&&) noexcept;
  std::vector<SceneTriangle> triangles;
  std::unique_ptr<TriangleBvh> bvh;
};

struct SceneObject;

inline constexpr int16_t kCsgOr = 1;
inline constexpr int16_t kCsgAnd = 2;
inline constexpr int16_t kCsgPlus = 4;

// Boxes in a CSG node's frame around an operand, set when the scene is
// accelerated and the operand has finite ones: one holds every hit of the
// operand, one every point inside it, and for an inverted operand one every
// point outside it.
struct OperandBounds {
  bool hasHits = false, hasSolid = false, hasHole = false;
  // No hit of the operand can lie inside all the others of an AND node.
  bool countsNever = false;
  Aabb hits, solid, hole;
};

// One operand of a CSG node as the searches take it, with its boxes in the
// node's frame.
struct CsgOperand {
  const SceneObject* object = nullptr;
  OperandBounds bounds;
};

struct CsgNode {
  std::unique_ptr<SceneObject> left;
  std::unique_ptr<SceneObject> right;
  int16_t operation = kCsgOr;
  // Set when the scene is prepared: the operands of the whole chain, where
  // an operand that is a plain CSG object of the same OR or AND (no
  // transform, INVERT or bounding of its own) gives its operands instead.
  // (A AND B) AND C meets the same surfaces as one node of three operands:
  // a surface of one that lies inside (AND) or outside (OR) all the others.
  std::vector<CsgOperand> operands;
};

inline constexpr int kColorMapSize = 10;

struct SurfaceTexture {
  int16_t mapCount = 1;
  double mapPosition[kColorMapSize] = {0, 1};
  Vector3D mapColor[kColorMapSize] = {{1, 0.3, 0}, {0, 0, 0}};
  int16_t pattern = 0;
  int16_t hasImage = 0;
  int32_t imageIndex = 0;
  double turbulence = 0;
  Vector3D reflect{0, 0, 0};
  Vector3D filter{0, 0, 0};
  double ior = 1;
  double ambient = 0.2;
  double diffuse = 0.8;
  double phong = 0.3;
  double phongSize = 10;
  TransformList transform;
  int16_t lightDisabled = 0;
};

enum PatternCode : int16_t {
  kPatNone = 0, kPatChecker, kPatCircles, kPatRings, kPatSpots, kPatGradient, kPatMarble,
  kPatSoftMarble, kPatSquares, kPatBlurb, kPatMandel, kPatWood, kPatAngular
};

inline constexpr int16_t kBoundNone = 0;
inline constexpr int16_t kBoundBox = 1;
inline constexpr int16_t kBoundSphere = 2;

using ShapeData = std::variant<std::monostate, PlaneShape, SphereShape, EllipsoidShape, BoxShape,
                               SceneTriangle, TriangleListShape, DiscShape, CylinderShape, ConeShape,
                               TorusShape, PeakShape, FlaskShape, CsgNode>;

struct SceneObject {
  int16_t kind = 0;
  ShapeData shape;
  SurfaceTexture texture;
  TransformList transform;
  int16_t inverted = 0;
  int16_t castsShadow = 1;
  int16_t boundingKind = kBoundNone;
  BoxShape boundingBox;
  SphereShape boundingSphere;

  // Objects' blocks are kept for the next scene (up to a bound): a scene of
  // many objects would otherwise fault in fresh pages on every job, as the
  // heap gives its top back to the system when a scene is released.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;
};

struct SceneLight {
  Vector3D location{10, -10, 10};
  Vector3D color{1, 1, 1};
  double size = 0.5;
  int16_t softness = 0;
  double jitter = 0.1;
  int16_t global = 0;
};

inline constexpr int16_t kMapPlanar = 1;
inline constexpr int16_t kMapSpherical = 2;
inline constexpr int16_t kMapCylindrical = 3;

struct TextureImage {
  int32_t width = 0;
  int32_t height = 0;
  int16_t interpolate = 0;
  int16_t mapType = kMapPlanar;
  int16_t tile = 1;
  std::vector<uint8_t> pixels;  // red, green, blue; rows from the top
  TransformList transform;
};

// A list of owned records that grows by a fixed step, as the scene lists do.
// A slot may be empty (a picture whose block failed after loading).
template <class T>
class SceneList {
 public:
  SceneList(size_t first, size_t growth) : capacity_(first), growth_(growth) { items_.reserve(first); }
  size_t size() const { return items_.size(); }
  size_t capacity() const { return capacity_; }
  T* operator[](size_t i) const { return items_[i].get(); }
  // Never refuses a record for want of room.
  size_t append(std::unique_ptr<T> item) {
    if (items_.size() == capacity_) {
      capacity_ += growth_;
      items_.reserve(capacity_);
    }
    items_.push_back(std::move(item));
    return items_.size() - 1;
  }
  void release(size_t i) { items_[i].reset(); }
  // Frees every record; the capacity stays as grown.
  void clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
  size_t capacity_;
  size_t growth_;
};

void SetDefaultTexture(SurfaceTexture& t);
void CopyTexture(SurfaceTexture& dst, const SurfaceTexture& src);
void SetupCamera(SceneCamera& c);
void SetDefaults(RenderSettings& s, SceneCamera& c);

void ClearTransformList(TransformList& l);
void CopyTransformList(TransformList& dst, const TransformList& src);
// Keeps at most ten steps; the rest are dropped without a report.
void AppendTransformSteps(TransformList& dst, const TransformList& src);
void MergeTransformSteps(TransformList& l);

// A triangle from three corners in space: normal, plane constant, dominant
// axis and projected corners.
SceneTriangle MakeTriangle(const Vector3D& c0, const Vector3D& c1, const Vector3D& c2);
// The corners in space, rebuilt from the projection and the plane.
void TriangleCorners(const SceneTriangle& t, Vector3D out[3]);

}  // namespace kvrender
