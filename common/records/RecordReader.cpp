#include "common/records/RecordReader.h"

#include <algorithm>

#include "platform/text/Ansi.h"

namespace records {

bool RecordReader::seek(uint64_t offset) {
  if (!ok_ || offset > data_.size()) {
    ok_ = false;
    return false;
  }
  offset_ = offset;
  return true;
}

bool RecordReader::seekPosition(int64_t position) {
  if (position < 1) {
    ok_ = false;
    return false;
  }
  return seek(static_cast<uint64_t>(position) - 1);
}

bool RecordReader::skip(uint64_t count) {
  if (!ok_ || data_.size() - offset_ < count) {
    ok_ = false;
    return false;
  }
  offset_ += count;
  return true;
}

std::span<const uint8_t> RecordReader::bytes(uint64_t count) {
  if (!ok_ || data_.size() - offset_ < count) {
    ok_ = false;
    return {};
  }
  auto view = data_.subspan(offset_, count);
  offset_ += count;
  return view;
}

std::string RecordReader::string() {
  // The length is unsigned: the format has no negative lengths, and reading it
  // signed would turn lengths above 32767 into failures.
  uint16_t length = scalar<uint16_t>();
  return fixedString(length);
}

void RecordReader::skipString() {
  const uint16_t length = scalar<uint16_t>();
  skip(length);
}

std::string RecordReader::fixedString(uint64_t length) {
  auto b = bytes(length);
  if (b.size() != length) return {};
  return text::FromAnsi(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

std::optional<ArrayPrefix> RecordReader::arrayPrefix() {
  uint16_t dimensions = scalar<uint16_t>();
  ArrayPrefix prefix;
  prefix.count = scalar<uint32_t>();
  prefix.lowerBound = scalar<int32_t>();
  if (!ok_ || dimensions != 1) {
    ok_ = false;
    return std::nullopt;
  }
  return prefix;
}

bool RecordReader::canHold(uint64_t count, uint64_t minElementSize) const {
  if (!ok_) return false;
  // Every element takes at least one byte; a size of 0 would let a count loop unbounded.
  return count <= remaining() / std::max<uint64_t>(minElementSize, 1);
}

}  // namespace records
