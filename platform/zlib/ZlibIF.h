// The zlib file compression object (ProgID "ZLIBOCX2LibCtl.zlibIF"): whole-file
// deflate and inflate in the zlib format, driven through automation by member
// name. Runs synchronously; the Progress event lets the host keep its window
// alive and call Abort.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/zlib/FileCodec.h"

namespace zlibocx {

inline constexpr const char* kProgId = "ZLIBOCX2LibCtl.zlibIF";

// Values of Status (also the results of Compress and Decompress).
enum ZlibStatus : int32_t {
  kStatusOk = 0,
  kStatusBusy = 1,  // while a run is in progress (seen from Progress handlers)
  kStatusInputUnreadable = static_cast<int32_t>(FileCodecResult::InputUnreadable),
  kStatusOutputUnwritable = static_cast<int32_t>(FileCodecResult::OutputUnwritable),
  kStatusDataError = static_cast<int32_t>(FileCodecResult::DataError),
  kStatusOverCap = static_cast<int32_t>(FileCodecResult::OverCap),
  kStatusAborted = static_cast<int32_t>(FileCodecResult::Aborted),
};

// Dispatch identifiers.
enum ZlibDispId : automation::DispId {
  kIdInputFileName = 1,
  kIdOutputFileName = 2,
  kIdCompressionLevel = 3,
  kIdStatus = 4,
  kIdCompress = 5,
  kIdDecompress = 6,
  kIdAbort = 7,
  kIdMaxOutputSize = 8,
};
inline constexpr int kEventProgress = 1;  // Progress(Percent)

class ZlibIF : public automation::Dispatch {
 public:
  // Inflation stops at this many output bytes unless a caller sets its own cap.
  static constexpr uint64_t kDefaultMaxOutputSize = 512ull * 1024 * 1024;
  static uint64_t DefaultMaxOutputSize();
  static void SetDefaultMaxOutputSize(uint64_t bytes);

  ZlibIF();
  const automation::TypeInfo& typeInfo() const override;
  static const automation::TypeInfo& Info();

  std::string InputFileName;
  std::string OutputFileName;
  int32_t CompressionLevel = 6;
  uint64_t MaxOutputSize;

  int32_t Status() const { return status_; }
  int32_t Compress();
  int32_t Decompress();
  // For callers that hold one side in memory: InputFileName inflated into
  // `out`, or `in` deflated into OutputFileName, with the same status, cap,
  // level and events.
  int32_t DecompressToMemory(ByteBuffer& out);
  int32_t CompressFromMemory(std::span<const uint8_t> in);
  // `in` deflated into `out`, for a caller that writes the file itself.
  int32_t CompressToMemory(std::span<const uint8_t> in, ByteBuffer& out);
  void Abort() { abortRequested_ = true; }

 private:
  template <class Run>
  int32_t runCodec(Run run);

  int32_t status_ = kStatusOk;
  bool abortRequested_ = false;
};

}  // namespace zlibocx
