/*
 * Tests the region inflaters on a file made of "head", a level-9 zlib stream of a 3,000,003-byte
 * text, and "tail", so the stream starts at offset 4. The cases cover an exact size (Ok), a
 * smaller declared size or buffer (OverCap), and a larger one or a truncated stream (DataError). A
 * failed file run must leave only the archive in the folder, and a stored region must be copied
 * byte for byte.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/Folders.h"
#include "platform/zlib/Inflate.h"

namespace {

using zlibocx::FileCodecResult;

// Produces the zlib format, not gzip. The buffer is sized by compressBound and then trimmed to the
// length compress2 reports.
std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
  out.resize(size);
  return out;
}

class RegionInflate : public ::testing::Test {
 protected:
  // "head" + stream + "tail" in one file, the stream in the middle.
  void SetUp() override {
    // Highly repetitive text, so the stream is small. The trailing "end" makes the last bytes of
    // output matter.
    content_ = std::string(3'000'000, 'x') + "end";
    stream_ = Deflate(content_);
    std::ofstream(archive()) << "head" << stream_ << "tail";
    fd_ = ::open(archive().c_str(), O_RDONLY);
  }
  void TearDown() override { ::close(fd_); }
  std::filesystem::path archive() const { return base_.path() / "archive"; }
  std::string out() const { return (base_.path() / "out").string(); }
  // A length of 0 means the whole stream; offset 4 skips "head".
  FileCodecResult inflate(uint64_t expected, uint64_t length = 0) {
    return zlibocx::InflateRegionToFile(fd_, 4, length ? length : stream_.size(), out(), expected);
  }

  winfs::ScopedUserBase base_;
  std::string content_, stream_;
  int fd_ = -1;
};

TEST_F(RegionInflate, ExactSizeOrNothingIsLeft) {
  ASSERT_EQ(inflate(content_.size()), FileCodecResult::Ok);
  EXPECT_EQ(std::filesystem::file_size(out()), content_.size());
  std::filesystem::remove(out());

  struct Case {
    const char* what;
    uint64_t expected, length;
    FileCodecResult result;
  };
  // A cap of 1000 stops the run as OverCap. Declaring one byte more gives a complete stream that
  // falls one byte short, so DataError. Half the stream ends early, so DataError.
  const Case cases[] = {
      {"declared smaller: stops at the declared size", 1000, 0, FileCodecResult::OverCap},
      {"declared larger", content_.size() + 1, 0, FileCodecResult::DataError},
      {"stream cut short", content_.size(), stream_.size() / 2, FileCodecResult::DataError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(inflate(c.expected, c.length), c.result);
    // Checks that a failed run left no output or temporary file beside the archive.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base_.path()), {}), 1) << "only the archive";
  }
}

TEST_F(RegionInflate, IntoABufferThatItMustFillExactly) {
  struct Case {
    const char* what;
    size_t size;
    uint64_t length;
    FileCodecResult result;
  };
  // With the smaller buffer, output past 1000 bytes lands in a one-byte spare, so the run reports
  // OverCap and never writes past the buffer.
  const Case cases[] = {
      {"exactly the content", content_.size(), 0, FileCodecResult::Ok},
      {"a smaller buffer: never written past", 1000, 0, FileCodecResult::OverCap},
      {"a larger buffer", content_.size() + 1, 0, FileCodecResult::DataError},
      {"stream cut short", content_.size(), stream_.size() / 2, FileCodecResult::DataError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> buffer(c.size);  // exactly sized: ASan sees a write past it
    EXPECT_EQ(zlibocx::InflateRegionInto(fd_, 4, c.length ? c.length : stream_.size(), buffer), c.result);
    if (c.result == FileCodecResult::Ok) EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content_);
  }
}

TEST_F(RegionInflate, AHugeDeclaredSizeDoesNotMeanHugeMemory) {
  // 2 GiB declared for 3 MB of content: the run fails on the content, having
  // held no more than its buffers (ASan would report a 2 GiB allocation).
  EXPECT_EQ(inflate(2ull << 30), FileCodecResult::DataError);
  // 2ull << 30 is 2 GiB, used only as the cap; the stream stops at 3,000,003 bytes, so the run
  // ends as DataError.
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(RegionInflate, StoredRegionsAreCopied) {
  // Offset 0 and length 4 select exactly "head", which is copied without inflation.
  ASSERT_EQ(zlibocx::CopyRegionToFile(fd_, 0, 4, out()), FileCodecResult::Ok);
  std::ifstream in(out());
  std::string head;
  in >> head;
  EXPECT_EQ(head, "head");
}

}  // namespace
