/*
 * Tests the zlib automation object that the class registry creates from its program id. Most tests
 * set InputFileName and OutputFileName and call Compress or Decompress by name. The memory test
 * instead calls the typed object's in-memory forms directly. Each test then checks the returned
 * status, the bytes written and that no stray file is left behind. The fixture gives every test
 * its own empty folder under the system temp directory and removes it afterwards. Outputs are
 * checked against zlib's own compress2 and uncompress, so the object must read and write standard
 * zlib streams. Progress events and Abort are driven through advise handlers.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/automation/ClassRegistry.h"
#include "platform/zlib/ZlibIF.h"

namespace {

namespace fs = std::filesystem;
using automation::Variant;
using Bytes = std::vector<uint8_t>;

class ZlibObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep concurrent runs and different tests out of
    // each other's folders.
    dir_ = fs::temp_directory_path() /
           ("kv_zlib_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run that died before TearDown left in the folder, so fileCount
    // starts from zero.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // An unknown program id gives an empty reference, and the ASSERT then ends the test before
    // anything uses zip_.
    zip_ = automation::ClassRegistry::instance().create(zlibocx::kProgId);
    ASSERT_TRUE(zip_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static void write(const std::string& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  static Bytes read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  static Bytes zlibOf(const Bytes& plain) {
    // n starts at compressBound, the largest stream this input can need; compress2 overwrites it
    // with the bytes actually written, and resize trims the buffer to that.
    uLongf n = compressBound(plain.size());
    Bytes out(n);
    compress2(out.data(), &n, plain.data(), plain.size(), 6);
    out.resize(n);
    return out;
  }
  // Both file names are set on every call, so no test depends on what an earlier call left in the
  // properties.
  int32_t run(const char* method, const std::string& in, const std::string& out) {
    zip_->put("InputFileName", Variant(in));
    zip_->put("OutputFileName", Variant(out));
    return zip_->call(method).toI4();
  }
  // Files left in the folder besides the ones named.
  size_t fileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_;
  automation::ObjectRef zip_;
};

// The data is the same on every run because the seed is fixed. In each 251-byte stretch, the first
// 200 bytes cycle through 'a' to 'g' and the other 51 are random: position 10 holds 'd', while
// positions 200 to 250 come from rng.
Bytes Sample(size_t n) {
  Bytes b(n);
  std::mt19937 rng(7);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 251 < 200 ? 'a' + i % 7 : rng());
  return b;
}

TEST_F(ZlibObject, CompressAndDecompressWholeFilesInTheZlibFormat) {
  const Bytes plain = Sample(700 * 1024);  // several read chunks
  write(path("plain"), plain);
  EXPECT_EQ(run("Compress", path("plain"), path("packed")), zlibocx::kStatusOk);
  const Bytes packed = read(path("packed"));
  ASSERT_LT(packed.size(), plain.size());

  // A peer's zlib reads what we wrote, and we read what a peer's zlib wrote.
  Bytes check(plain.size());
  uLongf n = check.size();
  // check is exactly the plain size, so uncompress fails if the stream inflates to more; n comes
  // back as the length written.
  ASSERT_EQ(uncompress(check.data(), &n, packed.data(), packed.size()), Z_OK);
  EXPECT_EQ(check, plain);

  write(path("peer"), zlibOf(plain));
  EXPECT_EQ(run("Decompress", path("peer"), path("back")), zlibocx::kStatusOk);
  EXPECT_EQ(read(path("back")), plain);
  EXPECT_EQ(zip_->get("Status").toI4(), zlibocx::kStatusOk);
  // The four files are plain, packed, peer and back.
  EXPECT_EQ(fileCount(), 4u);  // no temporary file stays behind
}

TEST_F(ZlibObject, EmptyFilesRoundTrip) {
  write(path("empty"), {});
  EXPECT_EQ(run("Compress", path("empty"), path("packed")), zlibocx::kStatusOk);
  EXPECT_EQ(run("Decompress", path("packed"), path("back")), zlibocx::kStatusOk);
  EXPECT_TRUE(fs::exists(path("back")));
  EXPECT_EQ(fs::file_size(path("back")), 0u);
}

TEST_F(ZlibObject, FailedInflationsLeaveNoOutput) {
  const Bytes packed = zlibOf(Sample(100000));
  // Keeps only the first half of the stream, so the decoder runs out of input before the stream
  // ends.
  Bytes truncated(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
  Bytes corrupt = packed;
  // Flips two adjacent bytes in the middle, which makes the deflate data or the trailing Adler-32
  // check fail.
  corrupt[packed.size() / 2] ^= 0xFF;
  corrupt[packed.size() / 2 + 1] ^= 0xFF;
  const Bytes gzipMagic = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 3};
  struct Case {
    const char* what;
    Bytes input;
    int32_t status;
  } cases[] = {
      {"empty input", {}, zlibocx::kStatusDataError},
      {"truncated stream", truncated, zlibocx::kStatusDataError},
      {"corrupted stream", corrupt, zlibocx::kStatusDataError},
      {"gzip instead of zlib", gzipMagic, zlibocx::kStatusDataError},
  };
  for (const auto& c : cases) {
    write(path("in"), c.input);
    EXPECT_EQ(run("Decompress", path("in"), path("out")), c.status) << c.what;
    EXPECT_FALSE(fs::exists(path("out"))) << c.what;
    // Only the input file "in" may remain after each failure.
    EXPECT_EQ(fileCount(), 1u) << c.what;
  }
  EXPECT_EQ(run("Decompress", path("missing"), path("out")), zlibocx::kStatusInputUnreadable);
  // A folder given as the input counts as unreadable, the same as a missing file.
  EXPECT_EQ(run("Decompress", dir_.string(), path("out")), zlibocx::kStatusInputUnreadable);
  EXPECT_EQ(run("Decompress", path("in"), path("no-such-folder/out")), zlibocx::kStatusOutputUnwritable);
}

TEST_F(ZlibObject, InflationStopsAtTheCap) {
  // A small stream that inflates to 4 MiB of zeros.
  write(path("bomb"), zlibOf(Bytes(4 * 1024 * 1024, 0)));
  // The cap is handed in as a double Variant of 1 MiB, a quarter of the 4 MiB the stream inflates
  // to.
  zip_->put("MaxOutputSize", Variant(1024.0 * 1024));
  EXPECT_EQ(run("Decompress", path("bomb"), path("out")), zlibocx::kStatusOverCap);
  EXPECT_FALSE(fs::exists(path("out")));

  // A cap equal to the output size passes, so the cap is inclusive.
  zip_->put("MaxOutputSize", Variant(4.0 * 1024 * 1024));  // exactly fits
  EXPECT_EQ(run("Decompress", path("bomb"), path("out")), zlibocx::kStatusOk);
  EXPECT_EQ(fs::file_size(path("out")), 4u * 1024 * 1024);

  // A freshly constructed object starts with the default cap.
  EXPECT_EQ(zlibocx::ZlibIF().MaxOutputSize, zlibocx::ZlibIF::kDefaultMaxOutputSize);
  // A negative cap is refused with an automation::Error instead of being stored.
  EXPECT_THROW(zip_->put("MaxOutputSize", Variant(-1.0)), automation::Error);
}

TEST_F(ZlibObject, ProgressRisesToHundredAndAbortStopsTheRun) {
  write(path("plain"), Sample(2 * 1024 * 1024));
  std::vector<int32_t> seen;
  // Besides recording each percentage, the handler checks that Status reads Busy while the run is
  // still going.
  int cookie = zip_->advise([&](int number, std::vector<Variant>& args) {
    ASSERT_EQ(number, zlibocx::kEventProgress);
    seen.push_back(args.at(0).toI4());
    EXPECT_EQ(zip_->get("Status").toI4(), zlibocx::kStatusBusy);
  });
  EXPECT_EQ(run("Compress", path("plain"), path("packed")), zlibocx::kStatusOk);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  zip_->unadvise(cookie);

  // The host aborts from its progress handler: no output, status says so.
  zip_->advise([&](int, std::vector<Variant>&) { zip_->call("Abort"); });
  for (const char* method : {"Compress", "Decompress"}) {
    const std::string in = std::string(method) == "Compress" ? path("plain") : path("packed");
    EXPECT_EQ(run(method, in, path("aborted")), zlibocx::kStatusAborted) << method;
    EXPECT_FALSE(fs::exists(path("aborted"))) << method;
  }
  // Only plain and packed remain, so neither aborted run left a temporary or partial file.
  EXPECT_EQ(fileCount(), 2u);
}

TEST_F(ZlibObject, CompressionLevelChangesTheOutput) {
  write(path("plain"), Sample(300 * 1024));
  // Level 0 stores the data without compressing it, so the zlib framing makes the output bigger
  // than the input. Level 9 gets below half because 200 of every 251 sample bytes repeat.
  zip_->put("CompressionLevel", Variant(int32_t{0}));
  ASSERT_EQ(run("Compress", path("plain"), path("stored")), zlibocx::kStatusOk);
  zip_->put("CompressionLevel", Variant(int32_t{9}));
  ASSERT_EQ(run("Compress", path("plain"), path("best")), zlibocx::kStatusOk);
  EXPECT_GT(fs::file_size(path("stored")), fs::file_size(path("plain")));
  EXPECT_LT(fs::file_size(path("best")), fs::file_size(path("plain")) / 2);
  EXPECT_EQ(run("Decompress", path("stored"), path("back")), zlibocx::kStatusOk);
  EXPECT_EQ(read(path("back")), read(path("plain")));
}

// The forms for callers that hold one side in memory give what the file
// forms give: the same stream at the object's level, the same outcomes of
// inflation with the cap, nothing kept from a failed run.
TEST_F(ZlibObject, MemoryFormsGiveWhatTheFileFormsGive) {
  // The cast reaches the C++ members directly; it throws std::bad_cast if the registry made some
  // other class.
  auto& z = dynamic_cast<zlibocx::ZlibIF&>(*zip_);
  const Bytes plain = Sample(2600 * 1024);  // several pieces of input
  z.OutputFileName = path("packed");
  ASSERT_EQ(z.CompressFromMemory(plain), zlibocx::kStatusOk);
  // Matching zlibOf byte for byte shows the default level writes the same stream as compress2 at
  // level 6.
  EXPECT_EQ(read(path("packed")), zlibOf(plain));
  z.CompressionLevel = 0;
  ASSERT_EQ(z.CompressFromMemory(plain), zlibocx::kStatusOk);
  EXPECT_GT(fs::file_size(path("packed")), plain.size());

  const Bytes zeros(4 * 1024 * 1024, 0);  // outgrows the first buffer many times
  const Bytes packed = zlibOf(plain);
  struct Case {
    const char* what;
    Bytes input;
    uint64_t cap;
    int32_t status;
    const Bytes* expected;
  } cases[] = {
      {"whole", packed, zlibocx::ZlibIF::kDefaultMaxOutputSize, zlibocx::kStatusOk, &plain},
      {"exactly the cap", zlibOf(zeros), zeros.size(), zlibocx::kStatusOk, &zeros},
      {"a byte over the cap", zlibOf(zeros), zeros.size() - 1, zlibocx::kStatusOverCap, nullptr},
      {"truncated", Bytes(packed.begin(), packed.begin() + 1000), zlibocx::ZlibIF::kDefaultMaxOutputSize,
       zlibocx::kStatusDataError, nullptr},
  };
  for (const auto& c : cases) {
    write(path("in"), c.input);
    z.InputFileName = path("in");
    z.MaxOutputSize = c.cap;
    zlibocx::ByteBuffer out;
    // out starts holding 3 bytes. Success must replace them rather than append to them, and
    // failure must leave out empty.
    ASSERT_TRUE(out.Reserve(3));
    out.Resize(3);
    EXPECT_EQ(z.DecompressToMemory(out), c.status) << c.what;
    if (c.expected)
      EXPECT_TRUE(std::ranges::equal(out.bytes(), *c.expected)) << c.what;
    else
      EXPECT_EQ(out.size(), 0u) << c.what;
  }
  z.InputFileName = path("missing");
  zlibocx::ByteBuffer out;
  // A fresh buffer; out from the loop is gone by now.
  EXPECT_EQ(z.DecompressToMemory(out), zlibocx::kStatusInputUnreadable);

  // Progress reaches the host; an abort leaves no output.
  std::vector<int32_t> seen;
  // Each progress event records its percentage.
  const int cookie = zip_->advise([&](int, std::vector<Variant>& args) { seen.push_back(args.at(0).toI4()); });
  z.OutputFileName = path("packed2");
  EXPECT_EQ(z.CompressFromMemory(plain), zlibocx::kStatusOk);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), 100);
  zip_->unadvise(cookie);
  // Abort is again called from the handler, this time through the typed member.
  zip_->advise([&](int, std::vector<Variant>&) { z.Abort(); });
  z.OutputFileName = path("aborted");
  EXPECT_EQ(z.CompressFromMemory(plain), zlibocx::kStatusAborted);
  EXPECT_FALSE(fs::exists(path("aborted")));
  z.InputFileName = path("packed2");
  // out is empty here from the missing-input call, and the aborted run must leave it empty.
  EXPECT_EQ(z.DecompressToMemory(out), zlibocx::kStatusAborted);
  EXPECT_EQ(out.size(), 0u);
}

}  // namespace
