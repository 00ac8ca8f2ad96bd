// Decodes one project record from the input (its type chosen by the first
// byte) and checks that writing it is stable: what a decoded record writes
// must decode and write to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/project/ChunkHeader.h"
#include "controls/project/ProjectRecords.h"

namespace {

template <class T>
void Check(std::span<const uint8_t> data) {
  records::RecordReader r(data);
  T value;
  if (!records::ReadRecord(r, value)) return;
  records::RecordWriter first;
  records::WriteRecord(first, value);
  records::RecordReader again(first.data());
  T back;
  if (!records::ReadRecord(again, back) || again.remaining() != 0) __builtin_trap();
  records::RecordWriter second;
  records::WriteRecord(second, back);
  if (second.data() != first.data()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 8) {
    case 0: Check<kevor::CameraPositionRecord>(rest); break;
    case 1: Check<kevor::FloorRecord>(rest); break;
    case 2: Check<kevor::RoomRecord>(rest); break;
    case 3: Check<kevor::RoomPoint>(rest); break;
    case 4: Check<kevor::FurnishingGroup>(rest); break;
    case 5: Check<kevor::FurnishingInstance>(rest); break;
    case 6: Check<kevor::MeshOverride>(rest); break;
    case 7: Check<kevor::ChunkHeader>(rest); break;
  }
  return 0;
}
