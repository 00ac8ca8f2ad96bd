#include "controls/project/ProjectWriter.h"

#include <functional>

#include "controls/project/ChunkChain.h"
#include "controls/project/ProjectBody.h"

namespace kevor {

ModelPart FindModelPart(std::span<const uint8_t> body) {
  ModelPart part;
  part.length = body.size();
  const auto length = static_cast<int64_t>(body.size());
  int64_t p = 1;
  for (;;) {
    records::RecordReader r(body);
    ChunkHeader h;
    if (!r.seekPosition(p) || !ReadRecord(r, h)) break;
    part.lastHeader = h;
    if (h.Kind >= kChunkFurnishingSizes && h.Kind <= kChunkMeshOverrides) {
      // A body that starts with furnishing has an empty model part.
      part.length = static_cast<uint64_t>(p - 1);
      break;
    }
    if (h.Kind < kChunkPicture || h.Kind > kChunkRooms) break;
    if (!ChainGoesOn(ChainFormat::Project, h.NextPos, p, length)) break;
    p = h.NextPos;
  }
  return part;
}

namespace {

// Appends one chunk laid out by the chain rules: data right behind the
// header, NextPos right behind the data. No data when the count is 0.
void AppendChunk(records::RecordWriter& w, ChunkHeader& h, uint8_t kind, int32_t count,
                 const std::function<void(records::RecordWriter&)>& data) {
  const uint64_t at = w.size();
  WriteRecord(w, h);  // placeholder until the positions are known
  h.Kind = kind;
  h.Count = count;
  h.Tag = kFurnishingCentredTag;
  h.DataPos = static_cast<int32_t>(w.nextPosition());
  if (count > 0) data(w);
  h.NextPos = static_cast<int32_t>(w.nextPosition());
  w.putAt(at, EncodeChunkHeader(h));
}

}  // namespace

std::vector<uint8_t> WriteProjectBody(std::span<const uint8_t> loadedBody,
                                      const std::vector<FurnishingGroup>& groups,
                                      const std::vector<MeshOverride>& overrides) {
  ModelPart model = FindModelPart(loadedBody);
  records::RecordWriter w(std::vector<uint8_t>(loadedBody.begin(),
                                               loadedBody.begin() + static_cast<std::ptrdiff_t>(model.length)));
  ChunkHeader h = model.lastHeader;
  const auto groupCount = static_cast<int32_t>(groups.size());
  AppendChunk(w, h, kChunkFurnishingSizes, groupCount, [&](records::RecordWriter& out) {
    for (const auto& g : groups) out.i32(g.InstanceCount);
  });
  AppendChunk(w, h, kChunkFurnishing, groupCount, [&](records::RecordWriter& out) { records::WriteRecords(out, groups); });
  AppendChunk(w, h, kChunkMeshOverrides, static_cast<int32_t>(overrides.size()),
              [&](records::RecordWriter& out) { records::WriteRecords(out, overrides); });
  return w.take();
}

}  // namespace kevor
