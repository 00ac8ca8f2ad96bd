#include "installer/setup/MemoryZlib.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace pkstub {

namespace {

constexpr size_t kStep = 64u << 10;

class InflateStream {
 public:
  InflateStream() { ok_ = inflateInit(&z_) == Z_OK; }
  ~InflateStream() {
    if (ok_) inflateEnd(&z_);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  bool ok() const { return ok_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

}  // namespace

std::optional<std::vector<uint8_t>> InflateCapped(std::span<const uint8_t> stream, uint64_t maxOutput) {
  InflateStream s;
  if (!s.ok() || stream.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  z_stream& z = s.z();
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());

  std::vector<uint8_t> out;
  for (;;) {
    // One byte beyond the cap is room to notice a stream that is too long.
    const uint64_t left = maxOutput - out.size();
    const size_t grow = left >= kStep ? kStep : static_cast<size_t>(left) + 1;
    const size_t at = out.size();
    out.resize(at + grow);
    z.next_out = out.data() + at;
    z.avail_out = static_cast<uInt>(grow);
    const int rc = inflate(&z, Z_NO_FLUSH);
    out.resize(at + grow - z.avail_out);
    if (out.size() > maxOutput) return std::nullopt;
    if (rc == Z_STREAM_END) return out;
    if (rc != Z_OK) return std::nullopt;  // damaged, or input ended early (Z_BUF_ERROR)
  }
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

}  // namespace pkstub
