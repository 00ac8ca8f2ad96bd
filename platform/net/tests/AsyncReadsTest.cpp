/*
 * Checks AsyncReads, which starts named reads through the reader installed with net::SetReader and
 * reports each as an AsyncProperty to its onProgress and onComplete callbacks. Each test scripts a
 * ScriptedReader per target, starts reads, then moves the virtual clock with win::AdvanceTime so
 * the scripted steps fire, while the fixture collects every reported property in order. The tests
 * cover what a notification carries, how names replace or cancel reads, how a failure completes,
 * and what destroying an AsyncReads does to its reads.
 */
#include "NetFixture.h"
#include "platform/net/AsyncReads.h"
#include "platform/net/ScriptedReader.h"

namespace nettest {
namespace {

using net::AsyncProperty;
using net::ScriptStep;

class AsyncReadsTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    reader_ = std::make_shared<net::ScriptedReader>();
    // Installed before any read starts and removed in TearDown before the window system is reset.
    net::SetReader(reader_);
    reads_.onProgress = [this](const std::shared_ptr<AsyncProperty>& p) { progress_.push_back(p); };
    reads_.onComplete = [this](const std::shared_ptr<AsyncProperty>& p) { complete_.push_back(p); };
  }
  void TearDown() override {
    net::SetReader(nullptr);
    NetTest::TearDown();
  }
  static std::string Bytes(const AsyncProperty& p) {
    const auto v = p.Value().toBytes();
    return std::string(v.begin(), v.end());
  }

  std::shared_ptr<net::ScriptedReader> reader_;
  net::AsyncReads reads_;
  std::vector<std::shared_ptr<AsyncProperty>> progress_, complete_;
};

TEST_F(AsyncReadsTest, NotificationsCarryTheNameSizesAndBytesSoFar) {
  // The byte pieces add up to the announced size, 3 + 2 + 1 = 6, so the second progress reports 5
  // of 6 and the completion all six bytes.
  reader_->Script("u", {ScriptStep::progress(10, 6, "abc"), ScriptStep::progress(20, 6, "de"),
                        ScriptStep::complete(30, 6, "f")});
  ASSERT_TRUE(reads_.AsyncRead("u", net::vbAsyncTypeByteArray, "DMO_LOADER"));
  win::AdvanceTime(std::chrono::milliseconds(100));
  ASSERT_EQ(progress_.size(), 2u);
  EXPECT_EQ(Bytes(*progress_[0]), "abc");
  EXPECT_EQ(progress_[1]->BytesRead(), 5);
  EXPECT_EQ(progress_[1]->BytesMax(), 6);
  ASSERT_EQ(complete_.size(), 1u);
  const AsyncProperty& done = *complete_[0];
  EXPECT_EQ(done.PropertyName(), "DMO_LOADER");
  EXPECT_EQ(done.Target(), "u");
  EXPECT_EQ(Bytes(done), "abcdef");
  EXPECT_TRUE(done.ok());
  // Late-bound callers see the same through the member table.
  AsyncProperty& obj = *complete_[0];
  EXPECT_EQ(obj.get("bytesread").toI4(), 6);
  EXPECT_EQ(obj.get("Value").toBytes().size(), 6u);
  EXPECT_EQ(obj.get("PropertyName").toString(), "DMO_LOADER");
  // A finished read no longer counts as reading under its name.
  EXPECT_FALSE(reads_.IsReading("DMO_LOADER"));
}

TEST_F(AsyncReadsTest, NamesSelectWhichReadIsReplacedOrCancelled) {
  reader_->Script("a", {ScriptStep::complete(50, 1, "A")});
  reader_->Script("b", {ScriptStep::complete(50, 1, "B")});
  reader_->Script("c", {ScriptStep::complete(50, 1, "C")});
  reads_.AsyncRead("a", net::vbAsyncTypeByteArray, "one");
  reads_.AsyncRead("b", net::vbAsyncTypeByteArray, "ONE");  // same name without regard to case
  reads_.AsyncRead("c", net::vbAsyncTypeByteArray, "two");
  // Cancelling matches names regardless of case too, so this stops the read of "c", and an unknown
  // name is ignored.
  reads_.CancelAsyncRead("Two");
  reads_.CancelAsyncRead("never started");
  win::AdvanceTime(std::chrono::milliseconds(100));
  ASSERT_EQ(complete_.size(), 1u);
  EXPECT_EQ(Bytes(*complete_[0]), "B");
  // Two reads were cancelled: "a" when "ONE" replaced it, and "c" by name.
  EXPECT_EQ(reader_->cancelled().size(), 2u);
  EXPECT_EQ(reader_->Running(), 0u);
}

TEST_F(AsyncReadsTest, AFailedReadCompletesEmptyWithItsReason) {
  // Three bytes arrive before the failure, yet the completion reports none of them.
  reader_->Script("x", {ScriptStep::progress(10, 9, "abc"), ScriptStep::fail(20, net::ReadOutcome::Truncated)});
  reads_.AsyncRead("x", net::vbAsyncTypeByteArray, "n");
  win::AdvanceTime(std::chrono::milliseconds(100));
  ASSERT_EQ(complete_.size(), 1u);
  EXPECT_FALSE(complete_[0]->ok());
  EXPECT_EQ(complete_[0]->BytesRead(), 0);
  EXPECT_EQ(complete_[0]->Value().toBytes().size(), 0u);
  EXPECT_FALSE(complete_[0]->Status().empty());
}

TEST_F(AsyncReadsTest, AnOwnerThatEndsCancelsItsReads) {
  reader_->Script("u", {ScriptStep::complete(50, 1, "A")});
  {
    // Leaving this block destroys gone with its read still pending, which must cancel it before
    // any step fires.
    net::AsyncReads gone;
    gone.onComplete = [this](const std::shared_ptr<AsyncProperty>& p) { complete_.push_back(p); };
    gone.AsyncRead("u", net::vbAsyncTypeByteArray, "n");
  }
  win::AdvanceTime(std::chrono::milliseconds(100));
  EXPECT_TRUE(complete_.empty());
  EXPECT_EQ(reader_->Running(), 0u);
}

}  // namespace
}  // namespace nettest
