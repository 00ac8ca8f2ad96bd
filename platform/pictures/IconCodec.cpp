#include "platform/pictures/IconCodec.h"

#include <algorithm>
#include <cstring>

#include "platform/pictures/ByteReader.h"
#include "platform/pictures/Dib.h"

namespace pictures {
namespace {

constexpr uint16_t kTypeIcon = 1;
constexpr uint16_t kTypeCursor = 2;
constexpr size_t kDirHeader = 6;
constexpr size_t kDirEntry = 16;
// Entries may share their data, but all entries together decode no more than
// this many times the file: a directory whose entries all point at one image
// would otherwise cost entries x image.
constexpr uint64_t kEntryDataFactor = 2;

// Applies the 1-bit AND mask that follows the colour bits. 32-bit images
// carry their own alpha and use the mask only when that alpha is all zero.
void ApplyMask(const DibHeader& h, std::span<const uint8_t> mask, Image& img) {
  if (h.bitCount == 32) {
    bool anyAlpha = false;
    for (uint32_t p : img.pixels()) anyAlpha |= (p >> 24) != 0;
    if (anyAlpha) return;
    for (int32_t y = 0; y < img.height(); ++y)
      for (int32_t x = 0; x < img.width(); ++x) img.set(x, y, img.at(x, y) | kOpaque);
  }
  const size_t stride = (static_cast<size_t>(h.width) + 31) / 32 * 4;
  if (stride * h.height > mask.size()) return;  // no mask stored: opaque
  for (int32_t y = 0; y < img.height(); ++y) {
    const uint8_t* row = mask.data() + stride * (h.topDown ? y : h.height - 1 - y);
    for (int32_t x = 0; x < img.width(); ++x) {
      if (row[x / 8] & (0x80 >> (x % 8))) img.set(x, y, img.at(x, y) & 0x00FFFFFFu);
    }
  }
}

// `pixels` is the image's size once its header has been read.
Status DecodeEntry(std::span<const uint8_t> data, const DecodeLimits& limits, IconImage& out, uint64_t& pixels) {
  if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG", 4) == 0) return Status::Unsupported;
  DibHeader h;
  Status s = ParseDibHeader(data, h, limits, 2);
  if (s != Status::Ok) return s;
  pixels = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
  auto bits = data.subspan(h.tableEnd);
  s = DecodeDibBits(h, bits, out.image, DibDecodeOptions{.alphaFromRgb32 = true});
  if (s != Status::Ok) return s;
  uint64_t colourBytes = h.stride() * static_cast<uint64_t>(h.height);
  ApplyMask(h, colourBytes < bits.size() ? bits.subspan(colourBytes) : std::span<const uint8_t>{}, out.image);
  out.bitCount = h.bitCount;
  return Status::Ok;
}

}  // namespace

const IconImage* IconSet::best(int32_t cx, int32_t cy) const {
  const IconImage* exact = nullptr;
  const IconImage* larger = nullptr;
  const IconImage* largest = nullptr;
  auto area = [](const IconImage* i) { return int64_t{i->image.width()} * i->image.height(); };
  for (const IconImage& i : images) {
    int32_t w = i.image.width(), h = i.image.height();
    if (w == cx && h == cy && (!exact || i.bitCount > exact->bitCount)) exact = &i;
    if (w >= cx && h >= cy && (!larger || area(&i) < area(larger))) larger = &i;
    if (!largest || area(&i) > area(largest)) largest = &i;
  }
  return exact ? exact : larger ? larger : largest;
}

bool LooksLikeIcon(std::span<const uint8_t> data) {
  if (data.size() < kDirHeader) return false;
  uint16_t reserved = data[0] | data[1] << 8, type = data[2] | data[3] << 8, count = data[4] | data[5] << 8;
  return reserved == 0 && (type == kTypeIcon || type == kTypeCursor) && count > 0;
}

Status DecodeIcon(std::span<const uint8_t> data, IconSet& out, const DecodeLimits& limits) {
  if (!LooksLikeIcon(data)) return Status::UnknownFormat;
  ByteReader r(data);
  r.skip(2);
  IconSet set;
  set.cursor = r.u16() == kTypeCursor;
  uint16_t count = r.u16();
  if (kDirHeader + size_t{count} * kDirEntry > data.size()) return Status::Truncated;

  // All images together stay within one picture's pixel budget; a failed
  // image is charged as if it had been made.
  uint64_t budget = limits.maxPixels;
  uint64_t dataBudget = kEntryDataFactor * data.size();
  Status firstFailure = Status::Ok;
  for (uint16_t i = 0; i < count; ++i) {
    r.seek(kDirHeader + size_t{i} * kDirEntry);
    r.skip(4);  // width, height, colour count, reserved: the DIB header decides
    uint16_t hotX = r.u16(), hotY = r.u16();
    uint32_t size = r.u32(), offset = r.u32();
    Status s = Status::Ok;
    IconImage img;
    uint64_t pixels = 0;
    if (offset > data.size() || size > data.size() - offset) {
      s = Status::Truncated;
    } else if (size > dataBudget) {
      s = Status::Corrupt;
    } else {
      dataBudget -= size;
      DecodeLimits entryLimits = limits;
      entryLimits.maxPixels = budget;
      s = DecodeEntry(data.subspan(offset, size), entryLimits, img, pixels);
    }
    budget -= std::min(budget, pixels);
    if (s != Status::Ok) {
      if (firstFailure == Status::Ok) firstFailure = s;
      continue;
    }
    if (set.cursor) img.hotSpot = {hotX, hotY};
    set.images.push_back(std::move(img));
  }
  if (set.images.empty()) return firstFailure == Status::Ok ? Status::Corrupt : firstFailure;
  out = std::move(set);
  return Status::Ok;
}

}  // namespace pictures
