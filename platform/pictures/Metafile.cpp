/*
 * Copies a metafile into owned storage, reads the optional placeable header and the standard
 * header, then splits the rest into records whose parameter spans point into that copy. The size
 * accessors convert the placeable bounding box to pixels or HIMETRIC and return 0 without one.
 */
#include "platform/pictures/Metafile.h"

#include <cstdlib>

#include "platform/pictures/ByteReader.h"
#include "platform/pictures/Units.h"

namespace pictures {
namespace {

constexpr size_t kPlaceableSize = 22;
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kMetaEof = 0x0000;

}  // namespace

bool Metafile::LooksPlaceable(std::span<const uint8_t> data) {
  ByteReader r(data);
  return r.u32() == kPlaceableKey && !r.failed();
}

Status Metafile::Parse(std::span<const uint8_t> data, Metafile& out, bool requirePlaceable) {
  Metafile m;
  // Records hold spans into bytes_, which stay valid when the Metafile is moved because the
  // vector's buffer moves with it.
  m.bytes_.assign(data.begin(), data.end());
  std::span<const uint8_t> all(m.bytes_);
  ByteReader r(all);
  if (LooksPlaceable(all)) {
    if (all.size() < kPlaceableSize) return Status::Truncated;
    r.skip(4 + 2);  // key, handle
    PlaceableHeader p;
    p.left = r.i16(), p.top = r.i16(), p.right = r.i16(), p.bottom = r.i16();
    p.inch = r.u16();
    r.skip(4 + 2);  // reserved, checksum (writers disagree on it; not enforced)
    // A zero inch would divide by zero in scaled; an empty box has no size.
    if (p.inch == 0 || p.right == p.left || p.bottom == p.top) return Status::Corrupt;
    m.placeable_ = p;
  } else if (requirePlaceable) {
    return Status::UnknownFormat;
  }

  uint16_t type = r.u16(), headerWords = r.u16(), version = r.u16();
  r.skip(4);  // size in words: often wrong, the records decide
  m.objectCount_ = r.u16();
  r.skip(4 + 2);  // largest record, unused parameter count
  if (r.failed()) return Status::Truncated;
  // After a placeable header, a bad standard header is Corrupt; without one it is UnknownFormat.
  if ((type != 1 && type != 2) || headerWords != kHeaderWords || (version != 0x0100 && version != 0x0300))
    return m.placeable_ ? Status::Corrupt : Status::UnknownFormat;

  // A record is at least its 32-bit size in words and its function.
  while (r.remaining() > 0) {
    size_t at = r.pos();
    uint32_t words = r.u32();
    uint16_t function = r.u16();
    if (r.failed()) return Status::Truncated;
    // Fewer than 3 words cannot hold the 6 bytes of size and function; exactly 3 gives empty
    // params.
    if (words < 3) return Status::Corrupt;
    // Example: 5 words at offset 40 need 10 bytes, so the data must reach at least byte 50.
    if (uint64_t{words} * 2 > all.size() - at) return Status::Truncated;
    m.records_.push_back({function, all.subspan(at + 6, size_t{words} * 2 - 6)});
    // Seeking by the declared size skips the parameters, and records after the end-of-file record
    // are ignored.
    r.seek(at + size_t{words} * 2);
    if (function == kMetaEof) break;
  }
  out = std::move(m);
  return Status::Ok;
}

int32_t Metafile::scaled(int32_t units, int32_t perInch) const {
  if (!placeable_) return 0;
  // Example: a box 1440 units wide at 1440 units per inch gives 96 pixels; abs makes a reversed
  // box positive.
  return MulDivRound(std::abs(units), perInch, placeable_->inch);
}

int32_t Metafile::widthPixels() const {
  return placeable_ ? scaled(placeable_->right - placeable_->left, kPixelsPerInch) : 0;
}
int32_t Metafile::heightPixels() const {
  return placeable_ ? scaled(placeable_->bottom - placeable_->top, kPixelsPerInch) : 0;
}
int32_t Metafile::widthHimetric() const {
  return placeable_ ? scaled(placeable_->right - placeable_->left, kHimetricPerInch) : 0;
}
int32_t Metafile::heightHimetric() const {
  return placeable_ ? scaled(placeable_->bottom - placeable_->top, kHimetricPerInch) : 0;
}

}  // namespace pictures
