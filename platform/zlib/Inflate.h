// One streaming zlib inflater for the whole tree: input is read and output
// written in buffer-sized pieces, so memory stays bounded by the buffers and
// never grows with what a stream claims to hold. Whole-file inflation, the
// installer's members and its directory all go through here.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/zlib/FileCodec.h"

namespace zlibocx {

// Bytes of each input and output buffer.
inline constexpr size_t kInflateBuffer = 256 * 1024;

// The next piece of input into `buf` (at most `cap` bytes): the count read,
// 0 at the end of the input, -1 on a read error.
using ReadPiece = std::function<int64_t(uint8_t* buf, size_t cap)>;
// Takes a piece of output; false stops the run as unwritable.
using WritePiece = std::function<bool(const uint8_t* data, size_t n)>;
// Told after each piece of input how many bytes it held; false aborts.
using AfterRead = std::function<bool(size_t n)>;

// Inflates exactly one complete zlib stream (bytes behind its end are not
// part of it). More than `maxOutput` bytes of output is OverCap; a stream
// that is damaged or ends early is DataError. `produced` (may be null) gets
// the output length of a successful run.
FileCodecResult InflateStream(const ReadPiece& read, const WritePiece& write, uint64_t maxOutput,
                              const AfterRead& afterRead = {}, uint64_t* produced = nullptr);
// The same straight into memory, in a buffer of `sizeHint` bytes at first
// that grows as needed; `output` is left empty unless the run succeeds.
FileCodecResult InflateStreamToMemory(const ReadPiece& read, ByteBuffer& output, uint64_t maxOutput,
                                      const AfterRead& afterRead = {}, size_t sizeHint = 0);
// The same from input already in memory.
FileCodecResult InflateBytesToMemory(std::span<const uint8_t> input, ByteBuffer& output, uint64_t maxOutput,
                                     const AfterRead& afterRead = {}, size_t sizeHint = 0);

// `length` bytes at `offset` of the open file `fd` (read with pread, so the
// descriptor can be shared), inflated into `write`; the output must come out
// exactly `expectedSize` bytes long (more is OverCap, less DataError).
FileCodecResult InflateRegion(int fd, uint64_t offset, uint64_t length, const WritePiece& write,
                              uint64_t expectedSize);
// The same region inflated straight into `output`, which the stream must
// fill exactly (more is OverCap, less DataError): no copy between buffers.
FileCodecResult InflateRegionInto(int fd, uint64_t offset, uint64_t length, std::span<uint8_t> output);
// The same region handed to `write` as it is.
FileCodecResult CopyRegion(int fd, uint64_t offset, uint64_t length, const WritePiece& write);

// `length` bytes at `offset` of the open file `fd` (read with pread, so the
// descriptor can be shared), inflated into the file `output`, which must
// come out exactly `expectedSize` bytes long. Nothing is left at `output`
// unless the run succeeds.
FileCodecResult InflateRegionToFile(int fd, uint64_t offset, uint64_t length, const std::string& output,
                                    uint64_t expectedSize);
// The same region copied as it is.
FileCodecResult CopyRegionToFile(int fd, uint64_t offset, uint64_t length, const std::string& output);

}  // namespace zlibocx
