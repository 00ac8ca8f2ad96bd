/*
 * Implements the writer's strings, array prefix and patching on top of its byte appends. Text is
 * converted to Windows-1252 first, so lengths, cutting and padding count encoded bytes, not UTF-8
 * ones.
 */
#include "common/records/RecordWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/text/Ansi.h"

namespace records {

namespace {
std::span<const uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
}  // namespace

void RecordWriter::string(std::string_view utf8) {
  std::string ansi = text::ToAnsi(utf8);
  // The 16-bit length field holds at most 65535, so a 70000-byte text is written as 65535 bytes.
  if (ansi.size() > 0xFFFF) ansi.resize(0xFFFF);
  scalar(static_cast<uint16_t>(ansi.size()));
  bytes(AsBytes(ansi));
}

void RecordWriter::fixedString(std::string_view utf8, uint64_t length, char pad) {
  std::string ansi = text::ToAnsi(utf8);
  ansi.resize(length, pad);
  bytes(AsBytes(ansi));
}

void RecordWriter::arrayPrefix(uint32_t count, int32_t lowerBound) {
  scalar(uint16_t{1});
  scalar(count);
  scalar(lowerBound);
}

void RecordWriter::putAt(uint64_t offset, std::span<const uint8_t> b) {
  // Testing the offset against the size first keeps the subtraction from wrapping.
  if (offset > data_.size() || data_.size() - offset < b.size())
    throw std::out_of_range("RecordWriter::putAt outside the written bytes");
  std::copy(b.begin(), b.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace records
