/*
 * Reads and writes each project record field by field through RecordReader and RecordWriter. Each
 * ReadRecord mirrors its WriteRecord and the record's Fields list in the header, so a field moved
 * in one must move in all three. Readers do not stop at the first bad field; the outcome rests on
 * r.ok() after the last one. Nested lists are stored as a count prefix followed by the records.
 */
#include "controls/project/ProjectRecords.h"

namespace kevor {

using records::RecordReader;
using records::RecordWriter;

namespace {

template <size_t N>
void ReadFloats(RecordReader& r, std::array<float, N>& out) {
  // Fills all N floats in array order; no count is stored, because N fixes the size.
  for (auto& f : out) f = r.f32();
}
template <size_t N>
void WriteFloats(RecordWriter& w, const std::array<float, N>& values) {
  for (float f : values) w.f32(f);
}

// An in-record array of records.
template <class T>
bool ReadArray(RecordReader& r, std::vector<T>& out) {
  // The element count comes from the data, and T::kMinSize is passed to the reader as each
  // element's least size.
  return r.array(out, T::kMinSize, [](RecordReader& rr, T& v) { return ReadRecord(rr, v); });
}
template <class T>
void WriteArray(RecordWriter& w, const std::vector<T>& values) {
  // The count is cast to 32 bits for the prefix.
  w.arrayPrefix(static_cast<uint32_t>(values.size()));
  WriteRecords(w, values);
}

}  // namespace

bool ReadRecord(RecordReader& r, CameraPositionRecord& v) {
  v.X = r.f32();
  v.Y = r.f32();
  v.Z = r.f32();
  v.a = r.f32();
  v.d = r.i32();
  v.t = r.i32();
  v.Name = r.string();
  r.raw(v.Reserved);
  return r.ok();
}

void WriteRecord(RecordWriter& w, const CameraPositionRecord& v) {
  w.f32(v.X);
  w.f32(v.Y);
  w.f32(v.Z);
  w.f32(v.a);
  w.i32(v.d);
  w.i32(v.t);
  w.string(v.Name);
  w.raw(v.Reserved);
}

bool ReadRecord(RecordReader& r, FloorRecord& v) {
  v.Key1 = r.i32();
  v.Key2 = r.i32();
  v.Name = r.string();
  if (auto prefix = r.arrayPrefix()) {
    // The plan is a raw byte run of the prefixed length; when no prefix is read, Plan keeps what
    // it held and r.ok() decides the result.
    auto plan = r.bytes(prefix->count);
    v.Plan.assign(plan.begin(), plan.end());
  }
  r.raw(v.Reserved1);
  // FloorBox takes 6 floats and LevelPoint 3, straight after the 4 reserved bytes.
  ReadFloats(r, v.FloorBox);
  ReadFloats(r, v.LevelPoint);
  r.raw(v.Reserved2);
  return r.ok();
}

void WriteRecord(RecordWriter& w, const FloorRecord& v) {
  w.i32(v.Key1);
  w.i32(v.Key2);
  w.string(v.Name);
  w.arrayPrefix(static_cast<uint32_t>(v.Plan.size()));
  w.bytes(v.Plan);
  w.raw(v.Reserved1);
  WriteFloats(w, v.FloorBox);
  WriteFloats(w, v.LevelPoint);
  w.raw(v.Reserved2);
}

bool ReadRecord(RecordReader& r, RoomPoint& v) {
  v.X = r.f32();
  v.Y = r.f32();
  v.Z = r.f32();
  return r.ok();
}

void WriteRecord(RecordWriter& w, const RoomPoint& v) {
  w.f32(v.X);
  w.f32(v.Y);
  w.f32(v.Z);
}

bool ReadRecord(RecordReader& r, RoomRecord& v) {
  v.Name = r.string();
  v.Key1 = r.i32();
  v.Key2 = r.i32();
  r.raw(v.Reserved1);
  v.Reserved2 = r.u8();
  // PointCount is kept as read and is not compared with the count of the Points that follow.
  v.PointCount = r.i32();
  ReadArray(r, v.Points);
  r.raw(v.Reserved3);
  return r.ok();
}

void WriteRecord(RecordWriter& w, const RoomRecord& v) {
  w.string(v.Name);
  w.i32(v.Key1);
  w.i32(v.Key2);
  w.raw(v.Reserved1);
  w.u8(v.Reserved2);
  w.i32(v.PointCount);
  WriteArray(w, v.Points);
  w.raw(v.Reserved3);
}

bool ReadRecord(RecordReader& r, FurnishingInstance& v) {
  ReadFloats(r, v.Position);
  ReadFloats(r, v.Size);
  v.Angle = r.f32();
  v.FloorKey1 = r.i32();
  v.FloorKey2 = r.i32();
  v.Id = r.string();
  r.raw(v.Reserved);
  return r.ok();
}

void WriteRecord(RecordWriter& w, const FurnishingInstance& v) {
  WriteFloats(w, v.Position);
  WriteFloats(w, v.Size);
  w.f32(v.Angle);
  w.i32(v.FloorKey1);
  w.i32(v.FloorKey2);
  w.string(v.Id);
  w.raw(v.Reserved);
}

bool ReadRecord(RecordReader& r, FurnishingGroup& v) {
  v.Path = r.string();
  v.FileSize = r.i32();
  v.Name = r.string();
  v.Description = r.string();
  v.Price = r.i32();
  // InstanceCount likewise stands apart from the length of Instances.
  v.InstanceCount = r.i32();
  v.Flag = r.u8();
  ReadArray(r, v.Instances);
  r.raw(v.Reserved);
  return r.ok();
}

void WriteRecord(RecordWriter& w, const FurnishingGroup& v) {
  w.string(v.Path);
  w.i32(v.FileSize);
  w.string(v.Name);
  w.string(v.Description);
  w.i32(v.Price);
  w.i32(v.InstanceCount);
  w.u8(v.Flag);
  WriteArray(w, v.Instances);
  w.raw(v.Reserved);
}

bool ReadRecord(RecordReader& r, MeshOverride& v) {
  v.Changed = r.u8();
  v.Color = r.i32();
  v.TexturePath = r.string();
  // Both Extra strings are read in array order, matching the write loop.
  for (auto& s : v.Extra) s = r.string();
  r.raw(v.Reserved);
  return r.ok();
}

void WriteRecord(RecordWriter& w, const MeshOverride& v) {
  w.u8(v.Changed);
  w.i32(v.Color);
  w.string(v.TexturePath);
  for (const auto& s : v.Extra) w.string(s);
  w.raw(v.Reserved);
}

}  // namespace kevor
