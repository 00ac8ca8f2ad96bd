/*
 * Exposes ZlibIF to automation. A factory is registered under kProgId during static
 * initialization, and one TypeInfo maps each dispatch id to a property accessor, a method or the
 * Progress event. Every run goes through runCodec, which builds FileCodecOptions from the object's
 * public fields and turns progress reports into Progress events that also check the abort flag.
 * Status reads busy during a run and holds the codec's result afterwards.
 */
#include "platform/zlib/ZlibIF.h"

#include <limits>

#include "platform/automation/ClassRegistry.h"

namespace zlibocx {

using automation::Args;
using automation::Variant;

namespace {

// A function-local static holds the process-wide default cap, so SetDefaultMaxOutputSize affects
// only objects constructed after the call.
uint64_t& DefaultCap() {
  static uint64_t cap = ZlibIF::kDefaultMaxOutputSize;
  return cap;
}

// Runs while the library is statically initialized, so the ProgID can be created without any
// explicit setup call.
automation::AutoRegister registration{kProgId, "", [] { return std::make_shared<ZlibIF>(); }};
}  // namespace

uint64_t ZlibIF::DefaultMaxOutputSize() { return DefaultCap(); }
void ZlibIF::SetDefaultMaxOutputSize(uint64_t bytes) { DefaultCap() = bytes; }

// The object keeps its own copy of the default, so a later SetDefaultMaxOutputSize leaves it
// unchanged.
ZlibIF::ZlibIF() : MaxOutputSize(DefaultCap()) {}

const automation::TypeInfo& ZlibIF::typeInfo() const { return Info(); }

const automation::TypeInfo& ZlibIF::Info() {
  // Built once on first use; every instance shares this table.
  static automation::TypeInfo t = [] {
    automation::TypeInfo t("zlibIF", kProgId);
    automation::Members<ZlibIF>(t)
        .prop(kIdInputFileName, "InputFileName", [](ZlibIF& z, Args&) { return Variant(z.InputFileName); },
              [](ZlibIF& z, Args&, const Variant& v) { z.InputFileName = v.toString(); })
        .prop(kIdOutputFileName, "OutputFileName", [](ZlibIF& z, Args&) { return Variant(z.OutputFileName); },
              [](ZlibIF& z, Args&, const Variant& v) { z.OutputFileName = v.toString(); })
        .prop(kIdCompressionLevel, "CompressionLevel",
              [](ZlibIF& z, Args&) { return Variant(z.CompressionLevel); },
              [](ZlibIF& z, Args&, const Variant& v) { z.CompressionLevel = v.toI4(); })
        .prop(kIdStatus, "Status", [](ZlibIF& z, Args&) { return Variant(z.Status()); })
        .method(kIdCompress, "Compress", [](ZlibIF& z, Args&) { return Variant(z.Compress()); })
        .method(kIdDecompress, "Decompress", [](ZlibIF& z, Args&) { return Variant(z.Decompress()); })
        .method(kIdAbort, "Abort",
                [](ZlibIF& z, Args&) {
                  z.Abort();
                  return Variant();
                })
        .prop(kIdMaxOutputSize, "MaxOutputSize",
              [](ZlibIF& z, Args&) {
                // Automation numbers are doubles beyond 32 bits; a cap is far below 2^53.
                return Variant(static_cast<double>(z.MaxOutputSize));
              },
              [](ZlibIF& z, Args&, const Variant& v) {
                // Negative values and NaN both fail `bytes >= 0`, because NaN compares false.
                double bytes = v.toR8();
                if (!(bytes >= 0)) throw automation::Error(automation::kErrInvalidCall, "zlibIF");
                // 1.8e19 is just under 2^64 (about 1.8447e19). Larger values, including infinity,
                // become "no cap" instead of reaching a cast that would overflow. For example, 1e9
                // becomes 1000000000.
                z.MaxOutputSize = bytes >= 1.8e19 ? std::numeric_limits<uint64_t>::max()
                                                  : static_cast<uint64_t>(bytes);
              })
        .event(kEventProgress, "Progress", {"Percent"});
    return t;
  }();
  return t;
}

template <class Run>
int32_t ZlibIF::runCodec(Run run) {
  // Cleared so that an Abort left over from an earlier run does not stop this one.
  abortRequested_ = false;
  // Progress handlers that read Status during the run see kStatusBusy.
  status_ = kStatusBusy;
  FileCodecOptions options;
  options.level = CompressionLevel;
  options.maxOutputBytes = MaxOutputSize;
  // The handler runs before the flag is read, so an Abort called from inside a Progress handler
  // stops the run at this same report.
  options.progress = [this](int32_t percent) {
    raiseEvent(kEventProgress, {Variant(percent)});
    return !abortRequested_;
  };
  // FileCodecResult values equal the matching ZlibStatus numbers, so the cast is the status.
  status_ = static_cast<int32_t>(run(InputFileName, OutputFileName, options));
  return status_;
}

int32_t ZlibIF::Compress() { return runCodec(DeflateFile); }
int32_t ZlibIF::Decompress() { return runCodec(InflateFile); }

int32_t ZlibIF::DecompressToMemory(ByteBuffer& out) {
  // The lambda ignores the file-name argument it does not need, so all variants share runCodec's
  // signature.
  return runCodec([&out](const std::string& input, const std::string&, const FileCodecOptions& options) {
    return InflateFileToMemory(input, out, options);
  });
}

int32_t ZlibIF::CompressFromMemory(std::span<const uint8_t> in) {
  return runCodec([in](const std::string&, const std::string& output, const FileCodecOptions& options) {
    return DeflateMemoryToFile(in, output, options);
  });
}

int32_t ZlibIF::CompressToMemory(std::span<const uint8_t> in, ByteBuffer& out) {
  return runCodec([in, &out](const std::string&, const std::string&, const FileCodecOptions& options) {
    return DeflateMemoryToMemory(in, out, options);
  });
}

}  // namespace zlibocx

// The registration entry the setup kit calls: registers the class again, so
// the kit sees it even when the library was loaded before.
extern "C" long DllRegisterServer() {
  // Registers again on every call, even though the static registration already ran.
  automation::ClassRegistry::instance().registerClass(zlibocx::kProgId, "",
                                                      [] { return std::make_shared<zlibocx::ZlibIF>(); });
  return 0;
}
