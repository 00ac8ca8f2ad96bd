#include "controls/project/ProjectWriter.h"

#include <functional>
#include <optional>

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

// A furnishing chunk's data as stored: all between its header and the next
// chunk when laid out so (as every writer does), else what its count reads,
// charged to the walk's budget (chunks elsewhere may share their data).
std::optional<std::span<const uint8_t>> StoredData(std::span<const uint8_t> body, int64_t at, const ChunkHeader& h,
                                                   ChainBudget& budget) {
  const int64_t data = at + static_cast<int64_t>(ChunkHeader::kSize);
  if (h.DataPos == data && h.NextPos >= data && h.NextPos - 1 <= static_cast<int64_t>(body.size()))
    return body.subspan(static_cast<size_t>(data - 1), static_cast<size_t>(h.NextPos - data));
  if (h.Count < 1) return std::span<const uint8_t>{};
  const auto count = static_cast<uint64_t>(h.Count);
  if (h.Kind == kChunkFurnishingSizes) return budget.bytes(h, 4 * count);
  uint64_t taken = 0;
  if (!budget.read(h, [&](records::RecordReader& r) {
        std::vector<FurnishingGroup> groups;
        const int64_t from = r.position();
        if (!records::ReadRecords(r, count, groups)) return false;
        taken = static_cast<uint64_t>(r.position() - from);
        return true;
      }))
    return std::nullopt;
  return body.subspan(static_cast<size_t>(h.DataPos - 1), static_cast<size_t>(taken));
}

// The loaded body's 'j' and 'k' chunks behind the model part, in chain order,
// each laid out again behind the last: header, data, next header.
void CarryFurnishing(records::RecordWriter& w, std::span<const uint8_t> body, uint64_t modelLength) {
  const auto length = static_cast<int64_t>(body.size());
  ChainBudget budget(body);
  for (int64_t p = static_cast<int64_t>(modelLength) + 1;;) {
    records::RecordReader r(body);
    ChunkHeader h;
    if (!r.seekPosition(p) || !ReadRecord(r, h)) break;
    if (h.Kind < kChunkFurnishingSizes || h.Kind > kChunkMeshOverrides) break;
    if (h.Kind != kChunkMeshOverrides)
      if (const auto data = StoredData(body, p, h, budget)) {
        ChunkHeader out = h;
        out.DataPos = static_cast<int32_t>(w.nextPosition() + ChunkHeader::kSize);
        out.NextPos = static_cast<int32_t>(out.DataPos + data->size());
        WriteRecord(w, out);
        w.bytes(*data);
      }
    if (!ChainGoesOn(ChainFormat::Project, h.NextPos, p, length)) break;
    p = h.NextPos;
  }
}

}  // namespace

std::vector<uint8_t> WriteProjectBody(std::span<const uint8_t> loadedBody,
                                      const std::vector<FurnishingGroup>& groups,
                                      const std::vector<MeshOverride>& overrides, FurnishingPart furnishing) {
  ModelPart model = FindModelPart(loadedBody);
  records::RecordWriter w(std::vector<uint8_t>(loadedBody.begin(),
                                               loadedBody.begin() + static_cast<std::ptrdiff_t>(model.length)));
  ChunkHeader h = model.lastHeader;
  if (furnishing == FurnishingPart::Kept) {
    CarryFurnishing(w, loadedBody, model.length);
  } else {
    const auto groupCount = static_cast<int32_t>(groups.size());
    AppendChunk(w, h, kChunkFurnishingSizes, groupCount, [&](records::RecordWriter& out) {
      for (const auto& g : groups) out.i32(g.InstanceCount);
    });
    AppendChunk(w, h, kChunkFurnishing, groupCount,
                [&](records::RecordWriter& out) { records::WriteRecords(out, groups); });
  }
  AppendChunk(w, h, kChunkMeshOverrides, static_cast<int32_t>(overrides.size()),
              [&](records::RecordWriter& out) { records::WriteRecords(out, overrides); });
  return w.take();
}

}  // namespace kevor
