/*
 * Inflates the blocks of a compressed .x body into one buffer. RawInflater keeps a single
 * raw-deflate stream that is reset for each block and primed with up to the last 32 KiB of output
 * as its dictionary, so a block can refer back into earlier blocks. InflateXBlocks checks each
 * block header against the input left and a running output limit before it grows the buffer and
 * hands the new region to Block.
 */
#include "platform/rm/XInflate.h"

#include <zlib.h>

#include <algorithm>

namespace rm {

namespace {
// Deflate cannot expand beyond about 1032:1.
constexpr uint64_t kMaxRatio = 1032;
// Deflate never refers back more than 32768 bytes, so no more history than this is ever passed as
// the dictionary.
constexpr size_t kWindow = 32768;

class RawInflater {
 public:
  // Negative window bits select raw deflate, with no zlib header or checksum. If init fails, ok_
  // stays false and every Block call returns false.
  RawInflater() { ok_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK; }
  ~RawInflater() {
    if (ok_) inflateEnd(&zs_);
  }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Inflates one block into out[0, out.size()) with history as its dictionary.
  bool Block(std::span<const uint8_t> in, std::span<const uint8_t> history, std::span<uint8_t> out) {
    if (!ok_ || inflateReset(&zs_) != Z_OK) return false;
    if (!history.empty() &&
        inflateSetDictionary(&zs_, history.data(), static_cast<uInt>(history.size())) != Z_OK)
      return false;
    zs_.next_in = const_cast<Bytef*>(in.data());
    zs_.avail_in = static_cast<uInt>(in.size());
    zs_.next_out = out.data();
    zs_.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&zs_, Z_FINISH);
    // Success means the whole output span was filled. Z_BUF_ERROR is accepted because with
    // Z_FINISH it can come back once the output is exactly full.
    return zs_.avail_out == 0 && (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR);
  }

 private:
  z_stream zs_{};
  bool ok_ = false;
};

uint32_t U16(std::span<const uint8_t> d, size_t at) { return d[at] | (uint32_t{d[at + 1]} << 8); }
}  // namespace

bool InflateXBlocks(std::span<const uint8_t> in, size_t maxBytes, std::vector<uint8_t>& out) {
  if (in.size() < 4) return false;
  // The total counts the 16-byte header in some writers and not in others;
  // it bounds the output either way.
  const uint64_t total = in[0] | (uint64_t{in[1]} << 8) | (uint64_t{in[2]} << 16) | (uint64_t{in[3]} << 24);
  // For example, total 1000 with 10 input bytes gives min(1000, maxBytes, 10320), which is 1000.
  const uint64_t limit = std::min<uint64_t>({total, maxBytes, kMaxRatio * in.size()});
  RawInflater inflater;
  std::vector<uint8_t> body;
  size_t pos = 4;
  while (pos < in.size()) {
    if (in.size() - pos < 4) return false;
    const uint32_t plain = U16(in, pos), packed = U16(in, pos + 2);
    pos += 4;
    // The packed size counts the "CK" marker, so it is at least 2, and the deflate data is the
    // packed - 2 bytes after the marker.
    if (packed < 2 || packed > in.size() - pos || in[pos] != 'C' || in[pos + 1] != 'K') return false;
    // This is checked before resize, so an oversized block is refused without allocating.
    if (body.size() + plain > limit) return false;
    const size_t start = body.size();
    body.resize(start + plain);
    const size_t historyLen = std::min(start, kWindow);
    if (!inflater.Block(in.subspan(pos + 2, packed - 2), std::span(body.data() + start - historyLen, historyLen),
                        std::span(body.data() + start, plain)))
      return false;
    pos += packed;
  }
  // This passes whether or not the writer counted the header: body 984 with total 1000 passes, and
  // body 1000 with total 1000 passes too.
  if (body.size() + 16 < total) return false;  // shorter than announced: cut off
  out = std::move(body);
  return true;
}

}  // namespace rm
