/*
 * Builds demo content in memory as byte buffers: text .x meshes made of axis-aligned boxes, 24-bit
 * bitmaps drawn by a pixel function, placeable metafile floor plans, and chunk chains that
 * ObjectBody and ProjectBody fill from an ObjectSpec or a ProjectSpec. Chain only collects chunks
 * in add; build lays them out and fills each header's DataPos and NextPos from the writer's
 * position. The catalogue objects and the demo house are assembled from these pieces. DemoHouse
 * compresses each catalogue object itself, so each furnishing group carries the size of the same
 * file that WriteDemoCatalogue writes to disk.
 */
#include "tools/demo_house/DemoContent.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/records/RecordFields.h"
#include "common/records/RecordWriter.h"
#include "controls/project/ProjectBody.h"

namespace kevor::demo {

namespace fs = std::filesystem;

namespace {

// One face of a box: corner a, then a + v, a + u + v, a + u, with v x u the
// outward normal (clockwise as seen from outside in left-handed axes).
struct Quad {
  // a is the first corner; u and v are the two edge vectors spanning the face, each as long as the
  // box along its axis.
  Vec3 a, u, v;
};

// Returns six faces in the order -z, +z, -x, +x, -y, +y; each far face starts at hi on its own
// axis so that a lies on that face. For lo (0,0,0) and hi (2,3,4), the +x face starts at (2,0,0)
// with v = (0,3,0) and u = (0,0,4).
std::vector<Quad> BoxQuads(Vec3 lo, Vec3 hi) {
  // Each vector holds the box extent on one axis only, so the face edges stay axis-aligned.
  const Vec3 dx{hi.x - lo.x, 0, 0}, dy{0, hi.y - lo.y, 0}, dz{0, 0, hi.z - lo.z};
  return {
      {lo, dx, dy},                     // -z: v = +y, u = +x
      {{lo.x, lo.y, hi.z}, dy, dx},     // +z: v = +x, u = +y
      {lo, dy, dz},                     // -x: v = +z, u = +y
      {{hi.x, lo.y, lo.z}, dz, dy},     // +x: v = +y, u = +z
      {lo, dz, dx},                     // -y: v = +x, u = +z
      {{lo.x, hi.y, lo.z}, dx, dz},     // +y: v = +z, u = +x
  };
}

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float Len(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Appends the low n bytes of v, least significant first; n = 2 with v = 0x1234 gives 0x34, then
// 0x12.
void PutLE(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Serialises one record with a fresh writer and hands back its buffer.
template <class T>
Bytes Encode(const T& record) {
  records::RecordWriter w;
  records::WriteRecord(w, record);
  return w.take();
}

// Same as Encode for a whole vector, written in order through WriteRecords.
template <class T>
Bytes EncodeAll(const std::vector<T>& values) {
  records::RecordWriter w;
  records::WriteRecords(w, values);
  return w.take();
}

}  // namespace

// Copies the characters byte for byte, with no terminator.
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The one-box case of BoxesX.
std::string BoxX(const std::string& meshName, Vec3 min, Vec3 max, const std::string& texture, float uvUnit) {
  return BoxesX(meshName, {{min, max}}, texture, uvUnit);
}

// Each box adds six quads of four vertices, so n boxes give 24n vertices and 12n triangles in one
// shared vertex and face list. Texture coordinates run from 0 to edge length / uvUnit across each
// face.
std::string BoxesX(const std::string& meshName, const std::vector<std::pair<Vec3, Vec3>>& boxes,
                   const std::string& texture, float uvUnit) {
  std::vector<Vec3> vertices;
  std::vector<std::pair<float, float>> uv;
  for (const auto& [lo, hi] : boxes) {
    for (const Quad& q : BoxQuads(lo, hi)) {
      // The face's extent in texture repeats: a 12-unit edge with uvUnit 4 gives 3.
      const float lu = Len(q.u) / uvUnit, lv = Len(q.v) / uvUnit;
      // Vertices follow the Quad order a, a+v, a+u+v, a+u, so the two triangles below keep the
      // outward winding; one UV pair is pushed in step with each vertex.
      vertices.push_back(q.a);
      uv.push_back({0, 0});
      vertices.push_back(Add(q.a, q.v));
      uv.push_back({0, lv});
      vertices.push_back(Add(Add(q.a, q.u), q.v));
      uv.push_back({lu, lv});
      vertices.push_back(Add(q.a, q.u));
      uv.push_back({lu, 0});
    }
  }
  // One box gives 24 vertices and so 12 faces.
  const size_t faces = vertices.size() / 2;  // two triangles per quad
  // The .x text separates list entries with ',' and ends each list with ';', which is why every
  // loop below checks for its last element.
  std::string s = "xof 0302txt 0064\nMesh " + meshName + " {\n " + std::to_string(vertices.size()) + ";\n";
  char line[128];
  for (size_t i = 0; i < vertices.size(); ++i) {
    std::snprintf(line, sizeof line, " %.4f;%.4f;%.4f;%c\n", vertices[i].x, vertices[i].y, vertices[i].z,
                  i + 1 < vertices.size() ? ',' : ';');
    s += line;
  }
  s += " " + std::to_string(faces) + ";\n";
  // Each quad base b yields the triangles (b, b+1, b+2) and (b, b+2, b+3); the second box's first
  // quad starts at b = 24.
  for (size_t q = 0; q < vertices.size() / 4; ++q) {
    const size_t b = q * 4;
    std::snprintf(line, sizeof line, " 3;%zu,%zu,%zu;,\n 3;%zu,%zu,%zu;%c\n", b, b + 1, b + 2, b, b + 2, b + 3,
                  q + 1 < vertices.size() / 4 ? ',' : ';');
    s += line;
  }
  // Without a texture the mesh gets neither a material list nor texture coordinates, and uvUnit
  // has no effect.
  if (!texture.empty()) {
    // One material, then one material index per face, all of them 0.
    s += " MeshMaterialList {\n  1;\n  " + std::to_string(faces) + ";\n  ";
    for (size_t f = 0; f < faces; ++f) s += f + 1 < faces ? "0," : "0;\n";
    // White face colour with full alpha, a power value, then zero specular and emissive colours,
    // followed by the texture file name.
    s += "  Material {\n   1.0;1.0;1.0;1.0;;\n   5.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n";
    s += "   TextureFilename { \"" + texture + "\"; }\n  }\n }\n";
    // One coordinate pair per vertex, in vertex order.
    s += " MeshTextureCoords {\n  " + std::to_string(uv.size()) + ";\n";
    for (size_t i = 0; i < uv.size(); ++i) {
      std::snprintf(line, sizeof line, "  %.4f;%.4f;%c\n", uv[i].first, uv[i].second, i + 1 < uv.size() ? ',' : ';');
      s += line;
    }
    s += " }\n";
  }
  s += "}\n";
  return s;
}

// Rows are padded to a multiple of four bytes: width 8 gives a stride of 24, width 5 gives 15,
// rounded up to 16. A 14-byte file header and a 40-byte info header (54 bytes together) come
// before the pixels, all little-endian.
Bytes Bitmap(int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
  const int stride = (width * 3 + 3) / 4 * 4;
  Bytes b = {'B', 'M'};
  // File size is 54 + stride * height: 16 x 16 gives 54 + 48 * 16 = 822.
  PutLE(b, static_cast<uint32_t>(54 + stride * height), 4);
  PutLE(b, 0, 4);
  PutLE(b, 54, 4);
  PutLE(b, 40, 4);
  PutLE(b, static_cast<uint32_t>(width), 4);
  PutLE(b, static_cast<uint32_t>(height), 4);
  // One plane and 24 bits per pixel, then no compression and the pixel data size.
  PutLE(b, 1, 2);
  PutLE(b, 24, 2);
  PutLE(b, 0, 4);
  PutLE(b, static_cast<uint32_t>(stride * height), 4);
  PutLE(b, 2835, 4);
  PutLE(b, 2835, 4);
  PutLE(b, 0, 4);
  PutLE(b, 0, 4);
  // A positive height means rows are stored bottom-up, so the loop starts at y = height - 1 to
  // keep y = 0 at the top of the image.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      // Stored blue, green, red: the low byte of 0x00RRGGBB comes first.
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c >> 16));
    }
    // Zero padding up to the stride.
    for (int p = width * 3; p < stride; ++p) b.push_back(0);
  }
  return b;
}

// Writes the 22-byte placeable header with its checksum, then the 18-byte standard header, then
// the records. The records are built first into recs because the standard header needs their total
// size in words.
Bytes PlanMetafile(int16_t width, int16_t height, const std::vector<PlanRect>& rects) {
  Bytes b;
  // Placeable header: the bounding box in plan units, 24 units per inch (a
  // natural size of 4 pixels per unit).
  const uint16_t head[] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                           24, 0, 0};
  // The checksum is the XOR of the ten header words before it.
  uint16_t checksum = 0;
  for (uint16_t w : head) {
    PutLE(b, w, 2);
    checksum ^= w;
  }
  PutLE(b, checksum, 2);
  // Records: the window in plan units, the first rectangle filled white, the
  // others hollow, then the end record.
  Bytes recs;
  // A record's size counts 16-bit words: 4 bytes of size plus 2 of function number make 3, plus
  // one per parameter, so SetWindowOrg with two parameters is 5 words.
  auto record = [&](uint16_t fn, std::initializer_list<uint16_t> params) {
    PutLE(recs, static_cast<uint32_t>(3 + params.size()), 4);
    PutLE(recs, fn, 2);
    for (uint16_t p : params) PutLE(recs, p, 2);
  };
  record(0x020B, {0, 0});                                                                  // SetWindowOrg(0, 0)
  // Parameters are written in reverse order, height before width, as for the rectangles below.
  record(0x020C, {static_cast<uint16_t>(height), static_cast<uint16_t>(width)});          // SetWindowExt
  record(0x02FC, {0, 0xFFFF, 0x00FF, 0});  // brush 0: solid white
  record(0x02FC, {1, 0, 0, 0});            // brush 1: BS_NULL
  // Only the first rectangle selects brush 0; every later one selects brush 1. With no rectangles
  // the records are the window, the two brushes and the end record.
  bool first = true;
  for (const PlanRect& r : rects) {
    record(0x012D, {static_cast<uint16_t>(first ? 0 : 1)});  // SelectObject
    first = false;
    // Rectangle parameters go bottom, right, top, left, the reverse of PlanRect's field order.
    record(0x041B, {static_cast<uint16_t>(r.bottom), static_cast<uint16_t>(r.right), static_cast<uint16_t>(r.top),
                    static_cast<uint16_t>(r.left)});
  }
  record(0x0000, {});
  // 9 header words plus the record words; every record has an even byte length, so the division is
  // exact.
  const uint32_t words = static_cast<uint32_t>(9 + recs.size() / 2);
  PutLE(b, 1, 2);
  PutLE(b, 9, 2);
  PutLE(b, 0x0300, 2);
  PutLE(b, words, 4);
  PutLE(b, 2, 2);      // objects
  // The brush and rectangle records carry four parameters each, 3 + 4 = 7 words, which is the
  // largest.
  PutLE(b, 7, 4);      // largest record in words
  PutLE(b, 0, 2);
  b.insert(b.end(), recs.begin(), recs.end());
  return b;
}

// Stores only the header fields and a copy of data; positions are filled in by build, and chunks
// keep the order of the add calls. Returning *this lets calls be chained.
Chain& Chain::add(uint8_t kind, int32_t count, const Bytes& data, int32_t tag, int32_t mode, int32_t flag) {
  Chunk c;
  c.header.Kind = kind;
  c.header.Count = count;
  c.header.Tag = tag;
  c.header.Mode = mode;
  c.header.Flag = flag;
  c.data = data;
  chunks_.push_back(std::move(c));
  return *this;
}

// Each header is followed directly by its data. If nextPosition is p before a header, 10 bytes of
// data give DataPos p + kSize and NextPos p + kSize + 10, where the next header starts. With
// projectEnd false, the last chunk's NextPos becomes 0.
Bytes Chain::build(bool projectEnd) const {
  records::RecordWriter w;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    ChunkHeader h = chunks_[i].header;
    h.DataPos = static_cast<int32_t>(w.nextPosition() + ChunkHeader::kSize);
    h.NextPos = static_cast<int32_t>(h.DataPos + chunks_[i].data.size());
    if (i + 1 == chunks_.size() && !projectEnd) h.NextPos = 0;
    records::WriteRecord(w, h);
    w.bytes(chunks_[i].data);
  }
  return w.take();
}

// Each picture becomes a fixed-width name chunk followed by its data chunk. Then come the meshes,
// the size, the outline only when it is non-empty, and an info record whose text is all spaces.
// The chain ends with NextPos 0.
Bytes ObjectBody(const ObjectSpec& spec) {
  Chain c;
  for (const auto& p : spec.pictures) {
    records::RecordWriter name;
    name.fixedString(p.name, kObjectTextureNameSize);
    c.add(kObjectTextureName, 0, name.take());
    c.add(kObjectTexture, static_cast<int32_t>(p.bytes.size()), p.bytes);
  }
  // The count is the .x text's length in bytes.
  for (const auto& m : spec.meshes) c.add(kObjectMesh, static_cast<int32_t>(m.size()), ToBytes(m));
  c.add(kObjectSize, 0, Encode(spec.size));
  if (!spec.outline.empty()) c.add(kObjectOutline, static_cast<int32_t>(spec.outline.size()), EncodeAll(spec.outline));
  ObjectInfoRecord info;
  info.Text = std::string(ObjectInfoRecord::kTextSize, ' ');
  c.add(kObjectInfo, 0, Encode(info));
  return c.build(false);
}

// The room sizes chunk lists each room's PointCount ahead of the rooms chunk, and both carry the
// room count; the furnishing groups get the same pair of size and data chunks.
Bytes ProjectBody(const ProjectSpec& spec) {
  Chain c;
  for (const auto& p : spec.pictures)
    c.add(kChunkPicture, static_cast<int32_t>(p.bytes.size()), p.bytes, p.tag, p.mode, p.flag);
  for (const auto& m : spec.meshes) c.add(kChunkMesh, static_cast<int32_t>(m.x.size()), ToBytes(m.x), m.tag, m.mode);
  if (!spec.viewpoints.empty())
    c.add(kChunkViewpoints, static_cast<int32_t>(spec.viewpoints.size()), EncodeAll(spec.viewpoints));
  // The count is the plan's byte length, but at least 1, so an empty plan still reports 1.
  for (const auto& f : spec.floors) c.add(kChunkFloor, static_cast<int32_t>(std::max<size_t>(f.Plan.size(), 1)), Encode(f));
  if (!spec.rooms.empty()) {
    records::RecordWriter sizes;
    for (const auto& r : spec.rooms) sizes.i32(r.PointCount);
    c.add(kChunkRoomSizes, static_cast<int32_t>(spec.rooms.size()), sizes.take());
    c.add(kChunkRooms, static_cast<int32_t>(spec.rooms.size()), EncodeAll(spec.rooms));
  }
  // The furnishing and override chunks share this tag, chosen by furnishingCentred.
  const int32_t tag = spec.furnishingCentred ? kFurnishingCentredTag : 0;
  if (!spec.groups.empty()) {
    records::RecordWriter sizes;
    for (const auto& g : spec.groups) sizes.i32(g.InstanceCount);
    c.add(kChunkFurnishingSizes, static_cast<int32_t>(spec.groups.size()), sizes.take(), tag);
    c.add(kChunkFurnishing, static_cast<int32_t>(spec.groups.size()), EncodeAll(spec.groups), tag);
  }
  if (!spec.overrides.empty())
    c.add(kChunkMeshOverrides, static_cast<int32_t>(spec.overrides.size()), EncodeAll(spec.overrides), tag);
  return c.build(true);
}

// Creates missing parent folders and ignores any error from that step, which then shows as the
// stream failing to open. An existing file is truncated, and the result is the stream state after
// the write.
bool WriteFile(const fs::path& file, const Bytes& bytes) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// compressBound gives the worst-case output size; compress2 replaces size with the actual length,
// and the buffer is trimmed to it. Any zlib error gives an empty result, which callers treat as
// failure.
Bytes Compressed(const Bytes& body, int level) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  Bytes packed(size);
  if (compress2(packed.data(), &size, body.data(), static_cast<uLong>(body.size()), level) != Z_OK) return {};
  packed.resize(size);
  return packed;
}

// Nothing is written when compression fails.
bool WriteCompressed(const fs::path& file, const Bytes& body, int level) {
  const Bytes packed = Compressed(body, level);
  return !packed.empty() && WriteFile(file, packed);
}

// Uses the default level 6; DemoHouse and WriteDemoCatalogue both call this for the same objects.
Bytes CatalogueFile(const ObjectSpec& spec) { return Compressed(ObjectBody(spec)); }

// ---- catalogue objects ----

namespace {

// The grain varies by up to ±12 around red 150, green 100, blue 60, from a sine along x whose
// phase shifts with y.
uint32_t Wood(int x, int y) {
  const int grain = static_cast<int>(12 * std::sin(x * 0.35 + std::sin(y * 0.08) * 3));
  return (static_cast<uint32_t>(150 + grain) << 16) | (static_cast<uint32_t>(100 + grain) << 8) | 60u;
}
// Grey grout on every 16th row and column, including x = 0 and y = 0.
uint32_t Tiles(int x, int y) { return (x % 16 == 0 || y % 16 == 0) ? 0xB0B0B0 : 0xF4F4F0; }
// Subtracts 0 to 4 from each channel in a repeating pattern.
uint32_t Plaster(int x, int y) { return 0xE8E0D0 - static_cast<uint32_t>(((x * 7 + y * 13) % 5) * 0x010101); }
// Adds 0 to 6 steps of 8 to green only.
uint32_t Lawn(int x, int y) { return 0x307020 + static_cast<uint32_t>(((x * 3 + y * 5) % 7) * 0x000800); }
// Checks of 4 x 4 pixels in two blues.
uint32_t Fabric(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0x4060A0 : 0x5070B0; }
uint32_t Leaves(int x, int y) { return ((x * y) % 3) ? 0x208030 : 0x30A040; }

// A 32 x 32 swatch of one colour inside a dark grey frame 2 pixels wide.
Bytes Thumbnail(uint32_t colour) {
  return Bitmap(32, 32, [colour](int x, int y) { return (x < 2 || y < 2 || x > 29 || y > 29) ? 0x404040 : colour; });
}

OutlinePoint P(int32_t x, int32_t y) { return {x, y}; }

// The four lines of a rectangle of w x d outline units.
std::vector<OutlinePoint> Rectangle(int32_t w, int32_t d) {
  // Each side is a pair of points, start then end, so the list holds eight points.
  return {P(0, 0), P(w, 0), P(w, 0), P(w, d), P(w, d), P(0, d), P(0, d), P(0, 0)};
}

// Takes centimetres: 120 cm becomes 1200 hundredths of a 10 cm unit.
ObjectSizeRecord SizeCm(float w, float h, float d) {
  ObjectSizeRecord s;
  s.SizeX = w * 10;  // hundredths of a scene unit of 10 cm
  s.SizeY = h * 10;
  s.SizeZ = d * 10;
  return s;
}

}  // namespace

ObjectSpec TableObject() {
  ObjectSpec o;
  o.pictures.push_back({"tisch.bmp", Bitmap(16, 16, Wood)});
  const float w = 12, h = 7.5f, d = 8, t = 0.4f, leg = 0.6f;
  o.meshes.push_back(BoxX("Platte", {0, h - t, 0}, {w, h, d}, "tisch.bmp", 4));
  o.meshes.push_back(BoxesX("Beine",
                            {{{0.2f, 0, 0.2f}, {0.2f + leg, h - t, 0.2f + leg}},
                             {{w - 0.2f - leg, 0, 0.2f}, {w - 0.2f, h - t, 0.2f + leg}},
                             {{0.2f, 0, d - 0.2f - leg}, {0.2f + leg, h - t, d - 0.2f}},
                             {{w - 0.2f - leg, 0, d - 0.2f - leg}, {w - 0.2f, h - t, d - 0.2f}}},
                            "tisch.bmp", 4));
  o.size = SizeCm(120, 75, 80);
  o.outline = Rectangle(120, 80);
  return o;
}

// A seat from 4.2 to 4.7 on four legs. The two at z = 4 run up to 9, with a rail between 7 and 9
// joining them.
ObjectSpec ChairObject() {
  ObjectSpec o;
  o.pictures.push_back({"stuhl.bmp", Bitmap(8, 8, Fabric)});
  o.meshes.push_back(BoxesX("Stuhl", {{{0, 4.2f, 0}, {4.5f, 4.7f, 4.5f}}, {{0, 0, 0}, {0.5f, 4.2f, 0.5f}},
                                      {{4, 0, 0}, {4.5f, 4.2f, 0.5f}}, {{0, 0, 4}, {0.5f, 9, 4.5f}},
                                      {{4, 0, 4}, {4.5f, 9, 4.5f}}, {{0, 7, 4}, {4.5f, 9, 4.5f}}},
                            "stuhl.bmp", 2));
  o.size = SizeCm(45, 90, 45);
  o.outline = Rectangle(45, 45);
  return o;
}

// A mattress on a frame box, with a board at z 20 to 20.5 rising to 9.
ObjectSpec BedObject() {
  ObjectSpec o;
  o.pictures.push_back({"bett.bmp", Bitmap(8, 8, Fabric)});
  o.pictures.push_back({"rahmen.bmp", Bitmap(16, 16, Wood)});
  o.meshes.push_back(BoxX("Matratze", {0.5f, 3, 0.5f}, {15.5f, 5, 20}, "bett.bmp", 4));
  o.meshes.push_back(BoxesX("Rahmen", {{{0, 0, 0}, {16, 3, 20.5f}}, {{0, 0, 20}, {16, 9, 20.5f}}}, "rahmen.bmp", 4));
  o.size = SizeCm(160, 90, 205);
  o.outline = Rectangle(160, 205);
  return o;
}

// The pot has no texture, so its mesh has neither a material nor texture coordinates. No outline
// is set, so ObjectBody writes no outline chunk.
ObjectSpec PlantObject() {
  ObjectSpec o;
  o.pictures.push_back({"blatt.bmp", Bitmap(8, 8, Leaves)});
  o.meshes.push_back(BoxX("Topf", {0, 0, 0}, {3, 3, 3}));
  o.meshes.push_back(BoxX("Pflanze", {-1, 3, -1}, {4, 12, 4}, "blatt.bmp", 2));
  o.size = SizeCm(50, 120, 50);
  return o;
}

// ---- the demo house (one scene unit is 10 cm; eyes stand 16 units above a floor) ----

namespace {

// The house is 120 x 100 units, or 12 x 10 m; a storey is 30 units high, and walls and slabs are 2
// thick.
constexpr float kWidth = 120, kDepth = 100, kStorey = 30, kWall = 2, kSlab = 2;

// Four points at height level, in the order (x0,z0), (x1,z0), (x1,z1), (x0,z1); PointCount is kept
// equal to the length of the point list.
RoomRecord Room(const std::string& name, int32_t floorKey, float level, float x0, float z0, float x1, float z1) {
  RoomRecord r;
  r.Name = name;
  r.Key1 = floorKey;
  r.Points = {{x0, level, z0}, {x1, level, z0}, {x1, level, z1}, {x0, level, z1}};
  r.PointCount = static_cast<int32_t>(r.Points.size());
  return r;
}

// The eye sits 16 above level, so upstairs it is at 46; heading is stored unchanged in a.
CameraPositionRecord View(const std::string& name, float x, float level, float z, float heading) {
  CameraPositionRecord v;
  v.Name = name;
  v.X = x;
  v.Y = level + 16;
  v.Z = z;
  v.a = heading;
  return v;
}

FurnishingInstance Instance(float x, float level, float z, float w, float h, float d, float angle, int32_t floorKey,
                            const std::string& id) {
  FurnishingInstance i;
  i.Position = {x, level, z};
  i.Size = {w, h, d};
  i.Angle = angle;
  i.FloorKey1 = floorKey;
  i.Id = id;
  return i;
}

// FileSize must come from the compressed catalogue file passed in. Description is the name plus "
// (Demo)". InstanceCount is taken before the instances are moved in.
FurnishingGroup Group(const std::string& path, const Bytes& file, const std::string& name, int32_t price,
                      std::vector<FurnishingInstance> instances) {
  FurnishingGroup g;
  g.Path = path;
  g.FileSize = static_cast<int32_t>(file.size());
  g.Name = name;
  g.Description = name + " (Demo)";
  g.Price = price;
  g.InstanceCount = static_cast<int32_t>(instances.size());
  g.Instances = std::move(instances);
  return g;
}

// Outer walls of one storey plus its inner walls.
std::vector<std::pair<Vec3, Vec3>> Walls(float y0, float splitX, float splitZ) {
  // Walls stop one slab below the next storey, so the ground floor's run from 0 to 28. The six
  // boxes are four outer walls, a wall at splitX across the full depth, and one at splitZ from
  // splitX to the east side; the inner walls are 1 thick.
  const float y1 = y0 + kStorey - kSlab;
  return {
      {{0, y0, 0}, {kWidth, y1, kWall}},
      {{0, y0, kDepth - kWall}, {kWidth, y1, kDepth}},
      {{0, y0, 0}, {kWall, y1, kDepth}},
      {{kWidth - kWall, y0, 0}, {kWidth, y1, kDepth}},
      {{splitX, y0, 0}, {splitX + kWall / 2, y1, kDepth}},
      {{splitX, y0, splitZ}, {kWidth, y1, splitZ + kWall / 2}},
  };
}

// The plan rectangles are the whole house first (filled white), then the part left of splitX, then
// the parts right of it on each side of splitZ. With splitZ 50 and depth 100, y(50) = 50 and y(0)
// = 100, so the third rectangle spans map y 50 to 100.
FloorRecord Floor(int32_t key, const std::string& name, float level, int16_t splitX, int16_t splitZ) {
  FloorRecord f;
  f.Key1 = key;
  f.Name = name;
  // The plan in map units of 10 cm: x to the right, the plan's top edge at
  // the largest z (map y = depth - z).
  const auto W = static_cast<int16_t>(kWidth), Dp = static_cast<int16_t>(kDepth);
  const auto y = [](int16_t z) { return static_cast<int16_t>(kDepth - z); };
  f.Plan = PlanMetafile(W, Dp,
                        {{0, 0, W, Dp},
                         {0, 0, splitX, Dp},
                         {splitX, y(splitZ), W, y(0)},
                         {splitX, y(Dp), W, y(splitZ)}});
  // FloorBox spans a full storey up from level; LevelPoint is the plan's centre at floor height.
  f.FloorBox = {0, level, 0, kWidth, level + kStorey, kDepth};
  f.LevelPoint = {kWidth / 2, level, kDepth / 2};
  return f;
}

}  // namespace

// The meshes are, in order, ground slab, ground walls, upper slab, upper walls, roof and
// landscape; the overrides below index into this order.
ProjectSpec DemoHouse() {
  ProjectSpec p;
  // Pictures: floorboards, tiles, plaster, and the lawn around the house.
  p.pictures.push_back({1, 0, 0, Bitmap(64, 64, Wood)});
  p.pictures.push_back({2, 0, 0, Bitmap(64, 64, Tiles)});
  p.pictures.push_back({3, 0, 0, Bitmap(64, 64, Plaster)});
  p.pictures.push_back({4, 1, 0, Bitmap(64, 64, Lawn)});

  const float upper = kStorey;
  // Slabs sit inside the outer walls, 2 thick, just below each floor level.
  p.meshes.push_back({BoxX("Boden_EG", {kWall, -kSlab, kWall}, {kWidth - kWall, 0, kDepth - kWall}, "DMO00001.BMP", 10), 1});
  p.meshes.push_back({BoxesX("Waende_EG", Walls(0, 70, 50), "DMO00003.BMP", 10), 3});
  p.meshes.push_back({BoxX("Boden_OG", {kWall, upper - kSlab, kWall}, {kWidth - kWall, upper, kDepth - kWall},
                           "DMO00002.BMP", 10), 2});
  p.meshes.push_back({BoxesX("Waende_OG", Walls(upper, 60, 50), "DMO00003.BMP", 10), 3});
  // The roof overhangs the walls by 4 on each side and has no texture.
  p.meshes.push_back({BoxX("Dach", {-4, 2 * kStorey - kSlab, -4}, {kWidth + 4, 2 * kStorey, kDepth + 4})});
  // The lawn reaches 300 past the house on each side, 1 below the ground slab's underside.
  p.meshes.push_back({BoxX("Landscape", {-300, -kSlab - 1, -300}, {kWidth + 300, -kSlab, kDepth + 300}, "RASEN.BMP", 20),
                      4, 1});

  p.viewpoints = {View("Eingang", 60, 0, 10, 0), View("Wohnzimmer", 20, 0, 80, 2.4f),
                  View("Kinderzimmer", 90, upper, 25, 4.0f), View("", 6, upper, 20, 0.54f)};

  // The split positions match the walls: 70 and 50 on the ground floor, 60 and 50 upstairs.
  p.floors = {Floor(1, "Erdgeschoss", 0, 70, 50), Floor(2, "Obergeschoss", upper, 60, 50)};
  // Rooms start 1 past each inner wall (71 after the wall at 70 to 71, 51 after 50 to 51) and stop
  // at the outer walls' inner faces.
  p.rooms = {Room("Wohnzimmer", 1, 0, kWall, kWall, 70, kDepth - kWall),
             Room("K\u00fcche", 1, 0, 71, kWall, kWidth - kWall, 50),
             Room("Bad", 1, 0, 71, 51, kWidth - kWall, kDepth - kWall),
             Room("Schlafzimmer", 2, upper, kWall, kWall, 60, kDepth - kWall),
             Room("Kinderzimmer", 2, upper, 61, kWall, kWidth - kWall, 50),
             Room("", 2, upper, 61, 51, kWidth - kWall, kDepth - kWall)};

  // Each group's FileSize is that of the .DMO file the catalogue holds.
  const Bytes table = CatalogueFile(TableObject()), chair = CatalogueFile(ChairObject()),
              bed = CatalogueFile(BedObject()), plant = CatalogueFile(PlantObject());
  // Instance sizes are in scene units and match each object's size. Angle π turns the second chair
  // half around, and π/2 turns the bed a quarter.
  p.groups = {
      Group(kTableObject, table, "Esstisch", 349, {Instance(35, 0, 50, 12, 7.5f, 8, 0, 1, "00000001DEMO0001AAAAAAAA")}),
      Group(kChairObject, chair, "Stuhl", 79,
            {Instance(35, 0, 42, 4.5f, 9, 4.5f, 0, 1, "00000002DEMO0002AAAAAAAA"),
             Instance(35, 0, 58, 4.5f, 9, 4.5f, 3.1415927f, 1, "00000003DEMO0003AAAAAAAA")}),
      Group(kBedObject, bed, "Doppelbett", 899,
            {Instance(30, upper, 60, 16, 9, 20.5f, 1.5707964f, 2, "00000004DEMO0004AAAAAAAA")}),
      Group(kPlantObject, plant, "Zimmerpflanze", 25, {Instance(8, 0, 8, 5, 12, 5, 0, 1, "00000005DEMO0005AAAAAAAA")}),
  };
  // Mesh overrides: the upper floor's walls tinted.
  p.overrides.resize(p.meshes.size());
  // resize gives one default override per mesh, and only index 3, the upper walls, is marked as
  // changed.
  p.overrides[3].Changed = 1;
  p.overrides[3].Color = static_cast<int32_t>(0xFFF0E8D8u);
  return p;
}

// Carries on after a failure, so every item and every thumbnail is attempted. The result is false
// if any write failed or a catalogue file came out empty.
bool WriteDemoCatalogue(const fs::path& root) {
  struct Item {
    const char* path;
    Bytes data;
    uint32_t thumb;
  };
  const Item items[] = {
      {kOakTexture, Bitmap(64, 64, Wood), 0x966440},
      {kTileTexture, Bitmap(64, 64, Tiles), 0xF4F4F0},
      {"\\TEXTURES\\PUTZ\\HELL.BMP", Bitmap(64, 64, Plaster), 0xE8E0D0},
      {kTableObject, CatalogueFile(TableObject()), 0x966440},
      {kChairObject, CatalogueFile(ChairObject()), 0x4060A0},
      {kBedObject, CatalogueFile(BedObject()), 0x5070B0},
      {kPlantObject, CatalogueFile(PlantObject()), 0x30A040},
  };
  bool ok = true;
  for (const Item& item : items) {
    // Skips the leading backslash so that root / rel stays below root.
    std::string rel = item.path + 1;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    const fs::path file = root / rel;
    ok &= !item.data.empty() && WriteFile(file, item.data);
    fs::path thumb = file;
    // The thumbnail sits next to its item, with the extension replaced by .THN.
    thumb.replace_extension(".THN");
    ok &= WriteFile(thumb, Thumbnail(item.thumb));
  }
  return ok;
}

}  // namespace kevor::demo
