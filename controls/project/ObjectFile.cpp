/*
 * Turns an inflated catalogue object file into ObjectContents by walking its chunk chain once.
 * Each chunk header goes to a handler that reads its data through one shared ChainBudget. A
 * handler returning false ends the walk, and what was gathered before stays. Texture names carry
 * over from chunk to chunk, so each picture takes the last name seen, and each mesh records how
 * many pictures precede it.
 */
#include "controls/project/ObjectFile.h"

#include "controls/project/ChunkChain.h"

namespace kevor {

std::vector<OutlineLine> OutlineLines(const std::vector<OutlinePoint>& points) {
  std::vector<OutlineLine> lines;
  // Two points per line, rounded up: 5 points reserve 3 lines, the last running from point 5 to
  // (0, 0).
  lines.reserve((points.size() + 1) / 2);
  for (size_t k = 0; k < points.size(); k += 2) {
    OutlineLine line{points[k].X, points[k].Y, 0, 0};
    if (k + 1 < points.size()) {
      line.X2 = points[k + 1].X;
      line.Y2 = points[k + 1].Y;
    }
    lines.push_back(line);
  }
  return lines;
}

namespace {

class ObjectBodyReader {
 public:
  explicit ObjectBodyReader(std::span<const uint8_t> body) : body_(body), budget_(body) {}

  ObjectContents read() {
    WalkChain(body_, ChainFormat::CatalogueObject, [this](const ChainChunk& c) { return handle(c.header); });
    // read() moves contents_ out, so it is called once per reader.
    contents_.ChunkDataRead = budget_.used();
    return std::move(contents_);
  }

 private:
  bool handle(const ChunkHeader& h) {
    switch (h.Kind) {
      case kObjectTextureName: {
        std::string name;
        if (!budget_.read(h, [&](records::RecordReader& r) {
              name = r.fixedString(kObjectTextureNameSize);
              return r.ok();
            }))
          return false;
        // Kept in name_ rather than in contents_, because only the pictures that follow take it.
        name_ = std::move(name);
        return true;
      }
      case kObjectTexture: {
        // A picture with no bytes is no picture.
        if (h.Count < 1) return true;
        auto bytes = budget_.bytes(h, static_cast<uint64_t>(h.Count));
        if (!bytes) return false;
        contents_.Pictures.push_back({name_, *bytes});
        return true;
      }
      case kObjectMesh:
      case kObjectMeshAlt: {
        if (h.Count < 1) return true;
        auto bytes = budget_.bytes(h, static_cast<uint64_t>(h.Count));
        if (!bytes) return false;
        // The picture count at this moment, so pictures read later are never counted as usable by
        // this mesh.
        contents_.Meshes.push_back({h.Kind, *bytes, contents_.Pictures.size()});
        return true;
      }
      case kObjectSize: return readOne(h, contents_.Size);
      case kObjectInfo: return readOne(h, contents_.Info);
      case kObjectOutline: {
        if (h.Count < 1) return true;
        std::vector<OutlinePoint> points;
        if (!budget_.read(h, [&](records::RecordReader& r) {
              return records::ReadRecords(r, static_cast<uint64_t>(h.Count), points);
            }))
          return false;
        auto lines = OutlineLines(points);
        contents_.Lines.insert(contents_.Lines.end(), lines.begin(), lines.end());
        return true;
      }
      default: return true;  // known to the chain, not to the reader: passed over
    }
  }

  template <class T>
  bool readOne(const ChunkHeader& h, std::optional<T>& slot) {
    T v;
    if (!budget_.read(h, [&](records::RecordReader& r) { return ReadRecord(r, v); })) return false;
    // slot changes only after a full read, so a failing later chunk leaves the earlier value in
    // place and ends the walk.
    slot = std::move(v);
    return true;
  }

  std::span<const uint8_t> body_;
  ChainBudget budget_;
  std::optional<std::string> name_;
  ObjectContents contents_;
};

}  // namespace

ObjectContents ReadObjectBody(std::span<const uint8_t> body) { return ObjectBodyReader(body).read(); }

}  // namespace kevor
