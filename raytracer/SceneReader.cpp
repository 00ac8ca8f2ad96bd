/*
 * Reads a scene text into a RenderScene. The top loop takes a section keyword and hands the file
 * and the current token to that section's reader. Each reader consumes words up to its :END and
 * leaves tok on the last token it used. ReadTransform and ReadTexture serve pictures and the
 * defaults alike; DEFTEXTURE: and DEFTRANSFORM: fill one process-wide ReaderDefaults, which is
 * reset at the start of every read. A failed section closes the file and gives 0; a complete read
 * gives 1 only with at least one object and one light.
 */
#include "raytracer/SceneReader.h"

#include "raytracer/ObjectReader.h"
#include "raytracer/TexturePicture.h"

namespace kvrender {

namespace {

constexpr double kRange = 100000;

// Returns 1 to 13 in ShapeKind order (PLANE: is kPlane, CSG: is kCsg), or 0 for a token that opens
// no shape.
int SectionKind(const std::string& tok) {
  static const char* const kShapes[] = {"PLANE:", "SPHERE:", "ELLIPSOID:", "BOX:", "TRIANGLE:",
                                        "TRIANGLELIST:", "DISC:", "CYLINDER:", "CONE:", "TORUS:",
                                        "PEAK:", "DEOFLASKA:", "CSG:"};
  for (int i = 0; i < 13; ++i)
    if (tok == kShapes[i]) return i + 1;
  return 0;
}

// The index matches PatternCode, so NONE gives kPatNone; an unknown word gives -1.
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
  // Returns at once when tok already is :END, and also at the end of the file.
  while (tok != ":END") {
    if (!ReadToken(f, tok)) return;
  }
}

}  // namespace

// One instance for the process, shared by every read; both read entry points reset it.
ReaderDefaults& ProcessReaderDefaults() {
  static ReaderDefaults defaults;
  return defaults;
}

bool ReadTransform(SceneFile& f, std::string& tok, TransformList& list) {
  // A step is written into the first free slot and counts only when it
  // changes something.
  auto add = [&](int16_t kind, const Vector3D& v, bool counts) {
    list.steps[list.count] = MakeTransformStep(kind, v);
    if (counts) ++list.count;
    return true;
  };
  auto scale = [&] {
    Vector3D v;
    if (!ReadVector(f, v, -kRange, kRange)) return false;
    // A unit scale is stored but not counted. Otherwise any zero component becomes 1 and is
    // reported: SCALE 2 0 1 keeps (2, 1, 1), and SCALE 0 0 0 keeps (1, 1, 1) with three reports
    // and is counted.
    bool identity = v.x == 1 && v.y == 1 && v.z == 1;
    for (double* c : {&v.x, &v.y, &v.z})
      if (!identity && *c == 0) {
        *c = 1;
        ReportError();
      }
    return add(kStepScale, v, !identity);
  };
  auto move = [&] {
    Vector3D v;
    return ReadVector(f, v, -kRange, kRange) && add(kStepMove, v, !(v.x == 0 && v.y == 0 && v.z == 0));
  };
  auto rotate = [&] {
    constexpr double kDeg = 0.017453292524800566;
    Vector3D v;
    // Degrees are turned into radians by kDeg before storing.
    return ReadVector(f, v, -kRange, kRange) &&
           add(kStepRotate, {v.x * kDeg, v.y * kDeg, v.z * kDeg}, !(v.x == 0 && v.y == 0 && v.z == 0));
  };
  auto whirl = [&] {
    double a = 0, b = 0;
    return ReadDouble(f, a, -kRange, kRange) && ReadDouble(f, b, -kRange, kRange) &&
           add(kStepWhirl, {a, b, 0}, !(a == 0 && b == 0));
  };
  auto twist = [&] {
    double t = 0;
    // Stores a turn per unit of length: TWIST 4 stores 6.283185307179586 / 4, about 1.5708. TWIST
    // 0 stores 0 and is not counted.
    return ReadDouble(f, t, -kRange, kRange) && add(kStepTwist, {t != 0 ? 6.283185307179586 / t : 0, 0, 0}, t != 0);
  };
  // NONE clears the list, dropping any steps read earlier in the block.
  const std::initializer_list<WordReader> words = {{"SCALE", scale},  {"MOVE", move},   {"ROTATE", rotate},
                                                   {"WHIRL", whirl},  {"TWIST", twist},
                                                   {"NONE", [&] { return ClearTransformList(list), true; }}};
  // The end of the file right after the keyword counts as an empty block, not a failure.
  if (!ReadToken(f, tok)) return true;
  for (;;) {
    // A full list fails the block whatever comes, its :END included.
    if (list.count >= kMaxTransformSteps) break;
    if (tok == ":END") return true;
    const WordReader* w = FindWord(words, tok);
    // The token after a word's values is read here. An unknown word, a failed value or the end of
    // the file before :END fails the block with a report.
    if (!w || !w->read() || !ReadToken(f, tok)) break;
  }
  ReportError();
  return false;
}

bool ReadImage(SceneFile& f, std::string& tok, RenderScene& scene, int32_t& index) {
  index = 0;
  int16_t mapType = kMapPlanar, interpolate = 0, tile = 1;
  // loaded is the scene.images slot of the picture this block loaded, or -1 until one loads.
  int32_t loaded = -1;
  auto fail = [&]() {
    ReportError();
    // The picture's slot is emptied, not removed, so every other slot keeps its index.
    if (loaded >= 0) scene.images.release(static_cast<size_t>(loaded));
    SkipToEnd(f, tok);
    index = 0;
    return false;
  };
  // The end of the file right after IMAGE: fails without a report.
  if (!ReadToken(f, tok)) return false;
  for (;;) {
    if (tok == ":END") {
      // A block that loads no picture fails; at :END there is nothing left to skip.
      if (loaded < 0) {
        ReportError();
        return false;
      }
      // The settings are applied only here, so MAPTYPE, INTERPOLATE and TILE may come before or
      // after the picture line.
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
      // TRANSFORM: writes into the picture record, so it must come after the picture line.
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
  auto colour = [&] {
    Vector3D c;
    if (!ReadVector(f, c, 0, 1)) return false;
    // A plain colour becomes a two-entry map, from that colour at 0 to black at 1.
    t.mapCount = 1;
    t.mapPosition[0] = 0;
    t.mapColor[0] = c;
    t.mapPosition[1] = 1;
    VectorSet(t.mapColor[1], 0, 0, 0);
    return true;
  };
  auto colourMap = [&] {
    int16_t n = 1;
    if (!ReadShort(f, n, 1, kColorMapSize)) return false;
    for (int i = 0; i < n; ++i)
      if (!ReadDouble(f, t.mapPosition[i], 0, 1) || !ReadVector(f, t.mapColor[i], 0, 1)) return false;
    // mapCount stores the last index: COLORMAP 3 fills entries 0 to 2 and stores 2.
    t.mapCount = static_cast<int16_t>(n - 1);
    return true;
  };
  auto pattern = [&] {
    if (!ReadToken(f, tok)) return false;
    int code = PatternCodeOf(tok);
    if (code < 0) return false;
    t.pattern = static_cast<int16_t>(code);
    // These patterns use noise, so PrepareScene must build its lattice; TURBULENCE sets the same
    // flag.
    if (code == kPatMarble || code == kPatSoftMarble || code == kPatBlurb) scene.settings.needsNoise = 1;
    return true;
  };
  // A failing image block leaves the texture without a picture and goes on.
  auto image = [&] {
    int32_t index = 0;
    bool loaded = ReadImage(f, tok, scene, index);
    // Always true: ReadImage has already reported any failure and skipped to its :END.
    t.hasImage = loaded ? 1 : 0;
    t.imageIndex = loaded ? index : 0;
    return true;
  };
  // DEFAULT resets the whole texture, its transform included. TURBULENCE's assignment yields 1, so
  // that word fails only when its number does.
  return ReadBlockWords(
      f, tok,
      {{"COLOR", colour},
       {"COLORMAP", colourMap},
       {"PATTERN", pattern},
       {"TURBULENCE", [&] { return ReadDouble(f, t.turbulence, 0, 50000) && (scene.settings.needsNoise = 1); }},
       {"REFLECT", [&] { return ReadVector(f, t.reflect, 0, 1); }},
       {"FILTER", [&] { return ReadVector(f, t.filter, 0, 1); }},
       {"IOR", [&] { return ReadDouble(f, t.ior, 1, 3); }},
       {"AMBIENT", [&] { return ReadDouble(f, t.ambient, 0, 1); }},
       {"DIFFUSE", [&] { return ReadDouble(f, t.diffuse, 0, 1); }},
       {"PHONG", [&] { return ReadDouble(f, t.phong, 0, 1); }},
       {"PHONGSIZE", [&] { return ReadDouble(f, t.phongSize, 0, 500); }},
       {"IMAGE:", image},
       {"DEFAULT", [&] { return SetDefaultTexture(t), true; }},
       {"TRANSFORM:", [&] { return ReadTransform(f, tok, t.transform); }},
       {"LIGHTDISABLED", [&] { return (t.lightDisabled = 1) != 0; }}});
}

bool ReadLight(SceneFile& f, std::string& tok, RenderScene& scene) {
  // The light is built aside and appended only after its block reads, so a failed block discards
  // it. The end of the file right after LIGHT: appends the defaults.
  auto light = std::make_unique<SceneLight>();
  SceneLight& l = *light;
  if (ReadToken(f, tok) &&
      !ReadBlockWords(f, tok,
                      {{"LOCATION", [&] { return ReadVector(f, l.location, -kRange, kRange); }},
                       {"COLOR", [&] { return ReadVector(f, l.color, -kRange, kRange); }},
                       {"GLOBAL", [&] { return (l.global = 1) && ReadVector(f, l.color, -kRange, kRange); }},
                       {"SIZE", [&] { return ReadDouble(f, l.size, 0, 100); }},
                       {"SOFTNESS", [&] { return ReadShort(f, l.softness, 0, 25); }},
                       {"JITTER", [&] { return ReadDouble(f, l.jitter, 0, 1); }}}))
    return false;
  scene.lights.append(std::move(light));
  return true;
}

bool ReadCamera(SceneFile& f, std::string& tok, RenderScene& scene) {
  SceneCamera& c = scene.camera;
  if (ReadToken(f, tok) &&
      !ReadBlockWords(f, tok,
                      {{"LOCATION", [&] { return ReadVector(f, c.location, -kRange, kRange); }},
                       {"VIEWPOINT", [&] { return ReadVector(f, c.viewpoint, -kRange, kRange); }},
                       {"ASPECT", [&] { return ReadVector(f, c.aspect, 0, kRange); }}}))
    return false;
  // The axes are derived after the block, so LOCATION and VIEWPOINT may come in any order. This
  // also runs at the end of the file.
  SetupCamera(c);
  return true;
}

bool ReadGlobals(SceneFile& f, std::string& tok, RenderScene& scene) {
  RenderSettings& s = scene.settings;
  if (!ReadToken(f, tok)) return true;
  // FORMAT and RENDERMETHOD read their value word; an unknown one is
  // reported and gives the default.
  auto format = [&] {
    if (!ReadToken(f, tok)) return false;
    if (tok != "TGA" && tok != "NONE") ReportError();
    // Any word but NONE, reported or not, selects TGA.
    s.outputFormat = tok == "NONE" ? kFormatNone : kFormatTga;
    return true;
  };
  auto method = [&] {
    if (!ReadToken(f, tok)) return false;
    // Any word but QUICKSCAN or QUICK selects trace.
    bool quick = tok == "QUICKSCAN" || tok == "QUICK";
    if (!quick && tok != "TRACE") ReportError();
    s.renderMethod = quick ? kMethodQuickScan : kMethodTrace;
    return true;
  };
  // QUICKSCAN and TRACE may also stand alone, with no value.
  return ReadBlockWords(
      f, tok,
      {{"BACKGROUNDCOLOR", [&] { return ReadVector(f, s.background, 0, 1); }},
       {"FOGCOLOR", [&] { return ReadVector(f, s.fogColor, 0, 1); }},
       {"FOGDISTANCE", [&] { return ReadDouble(f, s.fogDistance, 0, kRange); }},
       {"RECDEPTH", [&] { return ReadInt(f, s.recursionDepth, 1, 50); }},
       {"PICWIDTH", [&] { return ReadInt(f, s.width, 1, 5000); }},
       {"PICHEIGHT", [&] { return ReadInt(f, s.height, 1, 5000); }},
       {"ANTIALIASREC", [&] { return ReadInt(f, s.antiAliasRecursion, 0, 4); }},
       {"ANTIALIASTHRESHOLD", [&] { return ReadDouble(f, s.antiAliasThreshold, 0, 3); }},
       {"ANTIALIASJITTER", [&] { return ReadDouble(f, s.antiAliasJitter, 0, 1); }},
       {"FORMAT", format},
       {"RENDERMETHOD", method},
       {"QUICKSCAN", [&] { return (s.renderMethod = kMethodQuickScan) != 0; }},
       {"TRACE", [&] { return (s.renderMethod = kMethodTrace) != 0; }}});
}

int ReadSceneFrom(RenderScene& scene, SceneFile& f) {
  ReaderDefaults& defaults = ProcessReaderDefaults();
  // The lists and the shared defaults are reset here too, so reading from memory starts the way
  // ReadScene does. Settings and camera keep what they held.
  scene.objects.clear();
  scene.lights.clear();
  scene.images.clear();
  SetDefaultTexture(defaults.texture);
  ClearTransformList(defaults.transform);

  std::string tok;
  // Each reader leaves tok on the last token of its section, so the next ReadToken yields the next
  // section keyword.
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
  // A file without any object or without any light reads as a failure even when no error occurred.
  return scene.objects.size() > 0 && scene.lights.size() > 0 ? 1 : 0;
}

int ReadScene(RenderScene& scene, const std::string& path) {
  ReaderDefaults& defaults = ProcessReaderDefaults();
  // Reset before opening, so a path that cannot be opened still leaves empty lists and fresh
  // defaults.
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
