// Walks a catalogue object file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/project/ObjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kevor::ObjectContents o = kevor::ReadObjectBody(std::span<const uint8_t>(data, size));
  for (const auto& m : o.Meshes)
    if (m.PicturesBefore > o.Pictures.size()) __builtin_trap();
  return 0;
}
