#include "raytracer/SceneReader.h"

#include "raytracer/ObjectReader.h"
#include "raytracer/TexturePicture.h"

namespace kvrender {

namespace {

constexpr double kRange = 100000;

int SectionKind(const std::string& tok) {
  static const char* const kShapes[] = {"PLANE:", "SPHERE:", "ELLIPSOID:", "BOX:", "TRIANGLE:",
                                        "TRIANGLELIST:", "DISC:", "CYLINDER:", "CONE:", "TORUS:",
                                        "PEAK:", "DEOFLASKA:", "CSG:"};
  for (int i = 0; i < 13; ++i)
    if (tok == kShapes[i]) return i + 1;
  return 0;
}

int PatternCodeOf(const std::string& w) {
  static const char* const kPatterns[] = {"NONE", "CHECKER", "CIRCLES", "RINGS", "SPOTS",
                                          "GRADIENT", "MARBLE", "SOFTMARBLE", "SQUARES", "BLURB",
                                          "MANDEL", "WOOD", "ANGULAR"};
  for (int i = 0; i < 13; ++i)
    if (w == kPatterns[i]) return i;
  return -1;
}

// After a failed image block: skip up to and including the next :END.
void SkipToEnd(SceneFile& f, std::string& tok) {
  while (tok != ":END") {
    if (!ReadToken(f, tok)) return;
  }
}

}  // namespace

ReaderDefaults& ProcessReaderDefaults() {
  static ReaderDefaults defaults;
  return defaults;
}

bool ReadTransform(SceneFile& f, std::string& tok, TransformList& list) {
  if (!ReadToken(f, tok)) return true;
  for (;;) {
    if (list.count >= kMaxTransformSteps) {
      ReportError();
      return false;
    }
    TransformStep& slot = list.steps[list.count];
    if (tok == ":END") return true;
    if (tok == "SCALE") {
      Vector3D v;
      if (!ReadVector(f, v, -kRange, kRange)) return false;
      if (!(v.x == 1 && v.y == 1 && v.z == 1)) {
        double* c[3] = {&v.x, &v.y, &v.z};
        for (double* p : c)
          if (*p == 0) {
            *p = 1;
            ReportError();
          }
        slot = {kStepScale, v};
        ++list.count;
      }
    } else if (tok == "MOVE") {
      Vector3D v;
      if (!ReadVector(f, v, -kRange, kRange)) return false;
      if (!(v.x == 0 && v.y == 0 && v.z == 0)) {
        slot = {kStepMove, v};
        ++list.count;
      }
    } else if (tok == "ROTATE") {
      Vector3D v;
      if (!ReadVector(f, v, -kRange, kRange)) return false;
      if (!(v.x == 0 && v.y == 0 && v.z == 0)) {
        constexpr double kDeg = 0.017453292524800566;
        slot = {kStepRotate, {v.x * kDeg, v.y * kDeg, v.z * kDeg}};
        ++list.count;
      }
    } else if (tok == "WHIRL") {
      double a = 0, b = 0;
      if (!ReadDouble(f, a, -kRange, kRange) || !ReadDouble(f, b, -kRange, kRange)) return false;
      if (!(a == 0 && b == 0)) {
        slot = {kStepWhirl, {a, b, 0}};
        ++list.count;
      }
    } else if (tok == "TWIST") {
      double t = 0;
      if (!ReadDouble(f, t, -kRange, kRange)) return false;
      if (t != 0) {
        slot = {kStepTwist, {6.283185307179586 / t, 0, 0}};
        ++list.count;
      }
    } else if (tok == "NONE") {
      ClearTransformList(list);
    } else {
      ReportError();
      return false;
    }
    if (!ReadToken(f, tok)) {
      ReportError();
      return false;
    }
  }
}

bool ReadImage(SceneFile& f, std::string& tok, RenderScene& scene, int32_t& index) {
  index = 0;
  int16_t mapType = kMapPlanar, interpolate = 0, tile = 1;
  int32_t loaded = -1;
  auto fail = [&]() {
    ReportError();
    if (loaded >= 0) scene.images.release(static_cast<size_t>(loaded));
    SkipToEnd(f, tok);
    index = 0;
    return false;
  };
  if (!ReadToken(f, tok)) return false;
  for (;;) {
    if (tok == ":END") {
      if (loaded < 0) {
        ReportError();
        return false;
      }
      TextureImage* img = scene.images[static_cast<size_t>(loaded)];
      img->interpolate = interpolate;
      img->mapType = mapType;
      img->tile = tile;
      index = loaded;
      return true;
    }
    if (tok == "TGA" || tok == "BMP") {
      std::string name;
      if (!ReadFileNameLine(f, name)) return fail();
      int32_t idx = -1;
      if (LoadTexturePicture(scene, name, tok == "BMP" ? kPictureBmp : kPictureTga, idx) != 1)
        return fail();
      loaded = idx;
    } else if (tok == "MAPTYPE") {
      if (!ReadToken(f, tok)) return fail();
      if (tok == "PLANAR") mapType = kMapPlanar;
      else if (tok == "SPHERICAL") mapType = kMapSpherical;
      else if (tok == "CYLINDRICAL") mapType = kMapCylindrical;
      else return fail();
    } else if (tok == "INTERPOLATE") {
      interpolate = 1;
    } else if (tok == "NOINTERPOLATE") {
      interpolate = 0;
    } else if (tok == "TILE") {
      tile = 1;
    } else if (tok == "NOTILE") {
      tile = 0;
    } else if (tok == "TRANSFORM:") {
      if (loaded < 0) return fail();
      if (!ReadTransform(f, tok, scene.images[static_cast<size_t>(loaded)]->transform)) return fail();
    } else {
      return fail();
    }
    if (!ReadToken(f, tok)) return fail();
  }
}

bool ReadTexture(SceneFile& f, std::string& tok, RenderScene& scene, SurfaceTexture& t) {
  if (!ReadToken(f, tok)) return true;
  for (;;) {
    if (tok == ":END") return true;
    if (tok == "COLOR") {
      Vector3D c;
      if (!ReadVector(f, c, 0, 1)) return false;
      t.mapCount = 1;
      t.mapPosition[0] = 0;
      t.mapColor[0] = c;
      t.mapPosition[1] = 1;
      VectorSet(t.mapColor[1], 0, 0, 0);
    } else if (tok == "COLORMAP") {
      int16_t n = 1;
      if (!ReadShort(f, n, 1, kColorMapSize)) return false;
      for (int i = 0; i < n; ++i) {
        if (!ReadDouble(f, t.mapPosition[i], 0, 1)) return false;
        if (!ReadVector(f, t.mapColor[i], 0, 1)) return false;
      }
      t.mapCount = static_cast<int16_t>(n - 1);
    } else if (tok == "PATTERN") {
      if (!ReadToken(f, tok)) return false;
      int code = PatternCodeOf(tok);
      if (code < 0) {
        ReportError();
        return false;
      }
      t.pattern = static_cast<int16_t>(code);
      if (code == kPatMarble || code == kPatSoftMarble || code == kPatBlurb) scene.settings.needsNoise = 1;
    } else if (tok == "TURBULENCE") {
      if (!ReadDouble(f, t.turbulence, 0, 50000)) return false;
      scene.settings.needsNoise = 1;
    } else if (tok == "REFLECT") {
      if (!ReadVector(f, t.reflect, 0, 1)) return false;
    } else if (tok == "FILTER") {
      if (!ReadVector(f, t.filter, 0, 1)) return false;
    } else if (tok == "IOR") {
      if (!ReadDouble(f, t.ior, 1, 3)) return false;
    } else if (tok == "AMBIENT") {
      if (!ReadDouble(f, t.ambient, 0, 1)) return false;
    } else if (tok == "DIFFUSE") {
      if (!ReadDouble(f, t.diffuse, 0, 1)) return false;
    } else if (tok == "PHONG") {
      if (!ReadDouble(f, t.phong, 0, 1)) return false;
    } else if (tok == "PHONGSIZE") {
      if (!ReadDouble(f, t.phongSize, 0, 500)) return false;
    } else if (tok == "IMAGE:") {
      int32_t index = 0;
      if (ReadImage(f, tok, scene, index)) {
        t.hasImage = 1;
        t.imageIndex = index;
      } else {
        t.hasImage = 0;
        t.imageIndex = 0;
      }
    } else if (tok == "DEFAULT") {
      SetDefaultTexture(t);
    } else if (tok == "TRANSFORM:") {
      if (!ReadTransform(f, tok, t.transform)) return false;
    } else if (tok == "LIGHTDISABLED") {
      t.lightDisabled = 1;
    } else {
      ReportError();
      return false;
    }
    if (!ReadToken(f, tok)) {
      ReportError();
      return false;
    }
  }
}

bool ReadLight(SceneFile& f, std::string& tok, RenderScene& scene) {
  auto light = std::make_unique<SceneLight>();
  if (!ReadToken(f, tok)) {
    scene.lights.append(std::move(light));
    return true;
  }
  for (;;) {
    if (tok == ":END") {
      scene.lights.append(std::move(light));
      return true;
    }
    bool ok;
    if (tok == "LOCATION") ok = ReadVector(f, light->location, -kRange, kRange);
    else if (tok == "COLOR") ok = ReadVector(f, light->color, -kRange, kRange);
    else if (tok == "GLOBAL") {
      ok = ReadVector(f, light->color, -kRange, kRange);
      light->global = 1;
    } else if (tok == "SIZE") ok = ReadDouble(f, light->size, 0, 100);
    else if (tok == "SOFTNESS") ok = ReadShort(f, light->softness, 0, 25);
    else if (tok == "JITTER") ok = ReadDouble(f, light->jitter, 0, 1);
    else ok = false;
    if (!ok || !ReadToken(f, tok)) {
      ReportError();
      return false;
    }
  }
}

bool ReadCamera(SceneFile& f, std::string& tok, RenderScene& scene) {
  SceneCamera& c = scene.camera;
  if (!ReadToken(f, tok)) {
    SetupCamera(c);
    return true;
  }
  for (;;) {
    if (tok == ":END") {
      SetupCamera(c);
      return true;
    }
    bool ok;
    if (tok == "LOCATION") ok = ReadVector(f, c.location, -kRange, kRange);
    else if (tok == "VIEWPOINT") ok = ReadVector(f, c.viewpoint, -kRange, kRange);
    else if (tok == "ASPECT") ok = ReadVector(f, c.aspect, 0, kRange);
    else ok = false;
    if (!ok || !ReadToken(f, tok)) {
      ReportError();
      return false;
    }
  }
}

bool ReadGlobals(SceneFile& f, std::string& tok, RenderScene& scene) {
  RenderSettings& s = scene.settings;
  if (!ReadToken(f, tok)) return true;
  for (;;) {
    if (tok == ":END") return true;
    bool ok = true;
    if (tok == "BACKGROUNDCOLOR") ok = ReadVector(f, s.background, 0, 1);
    else if (tok == "FOGCOLOR") ok = ReadVector(f, s.fogColor, 0, 1);
    else if (tok == "FOGDISTANCE") ok = ReadDouble(f, s.fogDistance, 0, kRange);
    else if (tok == "RECDEPTH") ok = ReadInt(f, s.recursionDepth, 1, 50);
    else if (tok == "PICWIDTH") ok = ReadInt(f, s.width, 1, 5000);
    else if (tok == "PICHEIGHT") ok = ReadInt(f, s.height, 1, 5000);
    else if (tok == "ANTIALIASREC") ok = ReadInt(f, s.antiAliasRecursion, 0, 4);
    else if (tok == "ANTIALIASTHRESHOLD") ok = ReadDouble(f, s.antiAliasThreshold, 0, 3);
    else if (tok == "ANTIALIASJITTER") ok = ReadDouble(f, s.antiAliasJitter, 0, 1);
    else if (tok == "FORMAT") {
      ok = ReadToken(f, tok);
      if (ok) {
        if (tok == "NONE") s.outputFormat = kFormatNone;
        else {
          if (tok != "TGA") ReportError();
          s.outputFormat = kFormatTga;
        }
      }
    } else if (tok == "RENDERMETHOD") {
      ok = ReadToken(f, tok);
      if (ok) {
        if (tok == "QUICKSCAN" || tok == "QUICK") s.renderMethod = kMethodQuickScan;
        else {
          if (tok != "TRACE") ReportError();
          s.renderMethod = kMethodTrace;
        }
      }
    } else if (tok == "QUICKSCAN") s.renderMethod = kMethodQuickScan;
    else if (tok == "TRACE") s.renderMethod = kMethodTrace;
    else ok = false;
    if (!ok || !ReadToken(f, tok)) {
      ReportError();
      return false;
    }
  }
}

int ReadSceneFrom(RenderScene& scene, SceneFile& f) {
  ReaderDefaults& defaults = ProcessReaderDefaults();
  scene.objects.clear();
  scene.lights.clear();
  scene.images.clear();
  SetDefaultTexture(defaults.texture);
  ClearTransformList(defaults.transform);

  std::string tok;
  while (ReadToken(f, tok)) {
    bool ok;
    if (int kind = SectionKind(tok)) {
      ok = AppendSceneObject(f, tok, scene, static_cast<int16_t>(kind));
    } else if (tok == "LIGHT:") {
      ok = ReadLight(f, tok, scene);
    } else if (tok == "CAMERA:") {
      ok = ReadCamera(f, tok, scene);
    } else if (tok == "GLOBALS:") {
      ok = ReadGlobals(f, tok, scene);
    } else if (tok == "DEFTEXTURE:") {
      ok = ReadTexture(f, tok, scene, defaults.texture);
    } else if (tok == "DEFTRANSFORM:") {
      ok = ReadTransform(f, tok, defaults.transform);
    } else if (tok == "END") {
      break;
    } else {
      ReportError();
      ok = false;
    }
    if (!ok) {
      f.close();
      return 0;
    }
  }
  f.close();
  return scene.objects.size() > 0 && scene.lights.size() > 0 ? 1 : 0;
}

int ReadScene(RenderScene& scene, const std::string& path) {
  ReaderDefaults& defaults = ProcessReaderDefaults();
  scene.objects.clear();
  scene.lights.clear();
  scene.images.clear();
  SetDefaultTexture(defaults.texture);
  ClearTransformList(defaults.transform);
  SceneFile f;
  if (!f.open(path)) return 0;
  return ReadSceneFrom(scene, f);
}

}  // namespace kvrender
