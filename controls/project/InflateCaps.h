// How large an inflated file may become before inflation counts as failed.
// Project and catalogue object files come from outside; the caps keep a
// small hostile file from filling the disk or the memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/zlib/FileCodec.h"

namespace kevor {

inline constexpr uint64_t kDefaultProjectInflateCap = 512ull * 1024 * 1024;
inline constexpr uint64_t kDefaultObjectInflateCap = 64ull * 1024 * 1024;

// The largest whole-file zlib stream whose content fits `inflatedCap` (the
// stream at its least compression): what a download of such a file accepts.
uint64_t LargestCompressedFile(uint64_t inflatedCap);

uint64_t ProjectInflateCap();
void SetProjectInflateCap(uint64_t bytes);
uint64_t ObjectInflateCap();
void SetObjectInflateCap(uint64_t bytes);

// Whole-file inflation through the zlib compression object, by member name:
// the cap, InputFileName, OutputFileName, then Decompress. As with any use of
// the object, the outcome shows in the output file alone: an inflation over
// the cap leaves none.
void InflateCapped(automation::Dispatch& zip, const std::string& input, const std::string& output, uint64_t cap);

// The same run with the output kept in memory (the zlib compression object
// only; any other object inflates nothing): the bytes, or empty when the run
// failed.
std::optional<zlibocx::ByteBuffer> InflateCappedToMemory(automation::Dispatch& zip, const std::string& input,
                                                       uint64_t cap);

// Deflates `bytes` through the zlib compression object at its level, into
// memory (the caller writes the file); empty when it failed or `zip` is
// another object.
std::optional<zlibocx::ByteBuffer> CompressToMemory(automation::Dispatch& zip, std::span<const uint8_t> bytes);

}  // namespace kevor
