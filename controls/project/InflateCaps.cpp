/*
 * Holds the two process-wide inflation caps and drives the zlib compression object. File-to-file
 * inflation sets its members by name through the dispatch interface; the in-memory runs go through
 * its concrete ZlibIF type instead. The caps are plain globals, read and set by the accessors, and
 * callers pass them into the inflate functions.
 */
#include "controls/project/InflateCaps.h"

#include "platform/zlib/ZlibIF.h"

namespace kevor {

namespace {
uint64_t projectCap = kDefaultProjectInflateCap;
uint64_t objectCap = kDefaultObjectInflateCap;
}  // namespace

// zlib's bound for deflating n bytes (stored blocks at worst), in 64 bits.
uint64_t LargestCompressedFile(uint64_t inflatedCap) {
  const uint64_t n = inflatedCap;
  // Example: the 64 MiB object default, 67108864, gives 67108864 + 16384 + 4096 + 2 + 13 =
  // 67129359 bytes.
  return n + (n >> 12) + (n >> 14) + (n >> 25) + 13;
}

uint64_t ProjectInflateCap() { return projectCap; }
void SetProjectInflateCap(uint64_t bytes) { projectCap = bytes; }
uint64_t ObjectInflateCap() { return objectCap; }
void SetObjectInflateCap(uint64_t bytes) { objectCap = bytes; }

void InflateCapped(automation::Dispatch& zip, const std::string& input, const std::string& output, uint64_t cap) {
  // The cap goes in through a Variant as a double and is set before Decompress, so it applies to
  // this run.
  zip.put("MaxOutputSize", automation::Variant(static_cast<double>(cap)));
  zip.put("InputFileName", automation::Variant(input));
  zip.put("OutputFileName", automation::Variant(output));
  zip.call("Decompress");
}

std::optional<zlibocx::ByteBuffer> InflateCappedToMemory(automation::Dispatch& zip, const std::string& input,
                                                       uint64_t cap) {
  // A dispatch object of any other type yields nullopt before any member is set.
  auto* z = dynamic_cast<zlibocx::ZlibIF*>(&zip);
  if (!z) return std::nullopt;
  z->MaxOutputSize = cap;
  z->InputFileName = input;
  zlibocx::ByteBuffer out;
  if (z->DecompressToMemory(out) != zlibocx::kStatusOk) return std::nullopt;
  return std::optional<zlibocx::ByteBuffer>(std::move(out));
}

std::optional<zlibocx::ByteBuffer> CompressToMemory(automation::Dispatch& zip, std::span<const uint8_t> bytes) {
  auto* z = dynamic_cast<zlibocx::ZlibIF*>(&zip);
  if (!z) return std::nullopt;
  zlibocx::ByteBuffer out;
  if (z->CompressToMemory(bytes, out) != zlibocx::kStatusOk) return std::nullopt;
  return std::optional<zlibocx::ByteBuffer>(std::move(out));
}

}  // namespace kevor
