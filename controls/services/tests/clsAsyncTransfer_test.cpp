/*
 * Tests of the download object against a scripted reader on the virtual clock, where each scripted
 * step gives a time in milliseconds, an announced size and the bytes that arrive. Each test
 * scripts its targets, creates a clsAsyncTransfer and calls DownloadFile, which returns only after
 * the download has ended. The result tells how it ended: the byte count, -1 on inactivity timeout,
 * -2 when cancelled, kCut when cut short, or 0 when nothing was found. Progress and completion
 * events reach handlers during the call, and the hidden transfer form shared by all objects holds
 * the timer and the newest relay target. The last test swaps in the real reader for a local file
 * and a silent socket.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TransferFixture.h"
#include "controls/services/clsAsyncTransfer.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/net/CurlReader.h"

namespace kevor::test {
namespace {

using automation::Variant;
using net::ScriptStep;

// Inherits the transfer fixture: a reset framework, a fresh scripted reader and a discarded hidden
// form for each test.
class AsyncTransferTest : public TransferTest {};

TEST_F(AsyncTransferTest, TimeOutHasAFloorOfTenSeconds) {
  auto t = clsAsyncTransfer::Create();
  EXPECT_EQ(t->TimeOut(), 30);
  // Values below 10, including negatives, are stored as 10; 10 and above are kept as written.
  for (auto [written, stored] : {std::pair{5, 10}, {10, 10}, {11, 11}, {-3, 10}}) {
    t->putId(clsAsyncTransfer::DispId::TimeOut, Variant(written));
    EXPECT_EQ(t->getId(clsAsyncTransfer::DispId::TimeOut).toI4(), stored) << written;
  }
}

TEST_F(AsyncTransferTest, CompletionReturnsTheBytesAfterProgressEvents) {
  // Three of the announced six bytes arrive at 100 ms and the remaining three at 200 ms, so
  // DownloadFile returns 6.
  reader->Script("http://h/plan.emo", {ScriptStep::progress(100, 6, "abc"), ScriptStep::complete(200, 6, "def")});
  auto t = clsAsyncTransfer::Create();
  EventLog log(*t);
  bool busyInside = false;
  t->advise([&](int n, std::vector<Variant>&) {
    if (n == clsAsyncTransfer::evFileReadProgress) busyInside = t->callId(clsAsyncTransfer::DispId::IsBusy).toBool();
  });
  EXPECT_EQ(t->callId(clsAsyncTransfer::DispId::DownloadFile, {Variant("http://h/plan.emo")}).toI4(), 6);
  EXPECT_EQ(log.Numbers(), (std::vector<int>{clsAsyncTransfer::evFileReadProgress, clsAsyncTransfer::evFileReadComplete}));
  // The completion arguments are the property holding all six bytes, then the received and
  // announced counts; the progress event's third argument is the 3 bytes received so far.
  const auto& done = log.events[1].args;
  EXPECT_EQ(done[1].toI4(), 6);
  EXPECT_EQ(done[2].toI4(), 6);
  auto prop = std::dynamic_pointer_cast<net::AsyncProperty>(done[0].toObject());
  ASSERT_TRUE(prop);
  EXPECT_EQ(prop->Value().toBytes().size(), 6u);
  EXPECT_EQ(prop->PropertyName(), "DMO_LOADER");
  EXPECT_EQ(log.events[0].args[2].toI4(), 3);
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(t->IsBusy());
  EXPECT_EQ(t->BytesReceived(), 6);
  EXPECT_EQ(t->BytesMax(), 6);
  // The hidden form's timer is off once the download is over.
  EXPECT_FALSE(forAsyncTransfer::Get()->asfTransfer->Timer1Enabled());
}

TEST_F(AsyncTransferTest, ASilentServerTimesOutJustAfterTheLimit) {
  // No script exists for this target, so the reader never reports and only the inactivity limit
  // ends the wait. With a 12 s limit that is just past 12 s of virtual time, followed by one
  // cancel sent to the reader.
  auto t = clsAsyncTransfer::Create();
  t->SetTimeOut(12);
  const double start = Seconds();
  EXPECT_EQ(t->DownloadFile("http://h/silent"), -1);
  const double waited = Seconds() - start;
  EXPECT_GT(waited, 12.0);
  EXPECT_LT(waited, 12.1);
  EXPECT_TRUE(t->IsTimeout());
  EXPECT_EQ(t->BytesReceived(), 0);
  EXPECT_EQ(reader->cancelled().size(), 1u);
  EXPECT_EQ(reader->Running(), 0u);
}

TEST_F(AsyncTransferTest, ProgressRestartsTheInactivityClock) {
  // 8 s of silence twice is never more than the 10 s limit.
  reader->Script("u", {ScriptStep::progress(8000, 4, "ab"), ScriptStep::complete(16000, 4, "cd")});
  auto t = clsAsyncTransfer::Create();
  t->SetTimeOut(10);
  // Each progress step resets the count, so neither 8-second gap reaches the 10 s limit and the
  // result is the 4 announced bytes.
  EXPECT_EQ(t->DownloadFile("u"), 4);
  EXPECT_FALSE(t->IsTimeout());
}

TEST_F(AsyncTransferTest, CancelFromAProgressHandlerEndsWithoutCompletion) {
  reader->Script("u", {ScriptStep::progress(10, 9, "abc"), ScriptStep::complete(20, 9, "defghi")});
  auto t = clsAsyncTransfer::Create();
  EventLog log(*t);
  t->advise([&](int n, std::vector<Variant>&) {
    if (n == clsAsyncTransfer::evFileReadProgress) t->callId(clsAsyncTransfer::DispId::CancelTransfer);
  });
  // A cancel from inside the handler ends the call with -2 and no completion event. The received
  // count returns to 0 while the announced 9 is kept.
  EXPECT_EQ(t->DownloadFile("u"), -2);
  EXPECT_EQ(log.Numbers(), std::vector<int>{clsAsyncTransfer::evFileReadProgress});
  EXPECT_EQ(t->BytesReceived(), 0);
  EXPECT_EQ(t->BytesMax(), 9);
  EXPECT_EQ(reader->Running(), 0u);
  EXPECT_FALSE(t->IsBusy());
}

TEST_F(AsyncTransferTest, SizeOnlyModeStopsAtTheFirstReportedSize) {
  reader->Script("sized", {ScriptStep::progress(10, 500, ""), ScriptStep::progress(20, 500, "x"),
                           ScriptStep::complete(30, 500, "y")});
  reader->Script("unsized", {ScriptStep::progress(10, 0, "abc"), ScriptStep::complete(30, 0, "de")});
  auto t = clsAsyncTransfer::Create();
  EventLog log(*t);
  // In size-only mode the first announced size ends the read, so the call returns 500 after one
  // progress event without waiting for the bytes.
  EXPECT_EQ(t->DownloadFile("sized", true), 500);
  EXPECT_EQ(log.Numbers(), std::vector<int>{clsAsyncTransfer::evFileReadProgress});
  EXPECT_EQ(t->BytesReceived(), 0);
  EXPECT_EQ(reader->Running(), 0u);
  log.events.clear();
  // An announced size of 0 gives nothing to stop at, so the read runs to completion and returns 3
  // + 2 = 5 bytes.
  EXPECT_EQ(t->DownloadFile("unsized", true), 5);
  EXPECT_EQ(log.Numbers(), (std::vector<int>{clsAsyncTransfer::evFileReadProgress, clsAsyncTransfer::evFileReadComplete}));
}

// A read that found nothing ends with 0 bytes; one whose body was cut short
// or refused ends with kCut, and LastOutcome tells why.
TEST_F(AsyncTransferTest, AFailedReadEndsWithNothingOrAsCut) {
  using net::ReadOutcome;
  const std::pair<ReadOutcome, int32_t> cases[] = {
      {ReadOutcome::Failed, 0},
      {ReadOutcome::HttpError, 0},
      {ReadOutcome::Truncated, clsAsyncTransfer::kCut},
      {ReadOutcome::TooLarge, clsAsyncTransfer::kCut},
  };
  auto t = clsAsyncTransfer::Create();
  for (auto [outcome, result] : cases) {
    reader->Script("u", {ScriptStep::progress(10, 9, "abc"), ScriptStep::fail(20, outcome)});
    EXPECT_EQ(t->DownloadFile("u"), result) << int(outcome);
    EXPECT_EQ(t->LastOutcome(), outcome);
    // The three bytes that came before the failure are not counted.
    EXPECT_EQ(t->BytesReceived(), 0);
  }
}

// One byte every 20 s keeps the 30 s inactivity limit from ever firing; the
// deadline ends the download all the same, at its time on the loop's clock.
TEST_F(AsyncTransferTest, AServerThatDripsEndsAtTheDeadline) {
  // 1000 drips 20 s apart would take 20000 s, far past the 5-minute deadline. The first limit,
  // INT32_MAX, keeps size from cutting the read.
  reader->Script("u", Drip(1000, 20000, 1000));
  auto t = clsAsyncTransfer::Create();
  t->SetLimits(INT32_MAX, std::chrono::minutes(5));
  const double start = Seconds();
  EXPECT_EQ(t->DownloadFile("u"), clsAsyncTransfer::kCut);
  EXPECT_EQ(t->LastOutcome(), net::ReadOutcome::Overdue);
  EXPECT_NEAR(Seconds() - start, 300.0, 0.1);
  EXPECT_FALSE(t->IsTimeout());
  EXPECT_EQ(reader->Running(), 0u);
  // The deadline is handed to the reader with the read it starts.
  EXPECT_EQ(reader->started().back().deadline, std::chrono::minutes(5));
}

// A quit of the program (the menu's Quit, SIGTERM) during a download cancels
// it on the loop's next pass.
TEST_F(AsyncTransferTest, AQuitCancelsTheRunningDownload) {
  reader->Script("u", Drip(1000, 20000, 1000));
  auto t = clsAsyncTransfer::Create();
  double quitAt = 0;
  t->advise([&](int n, std::vector<Variant>&) {
    // Only the first progress event, at 20 s, posts the quit.
    if (n == clsAsyncTransfer::evFileReadProgress && quitAt == 0) {
      quitAt = Seconds();
      win::PostQuitMessage(0);
    }
  });
  EXPECT_EQ(t->DownloadFile("u"), -2);
  EXPECT_LT(Seconds() - quitAt, 0.1);
  EXPECT_EQ(reader->Running(), 0u);
  EXPECT_EQ(reader->cancelled().size(), 1u);
}

// The size the caller accepts goes with the read: an announced length above
// it and a body that grows past it both end the download as cut.
TEST_F(AsyncTransferTest, BodiesLargerThanAcceptedAreCut) {
  // One target announces 2,000,000,000 bytes, far above the accepted 100. The other announces
  // nothing but sends 60 + 60 = 120 bytes, passing 100 at its second step.
  reader->Script("announced", {ScriptStep::progress(10, 2000000000, "ab")});
  reader->Script("growing", {ScriptStep::progress(10, 0, std::string(60, 'a')), ScriptStep::progress(20, 0, std::string(60, 'b'))});
  auto t = clsAsyncTransfer::Create();
  t->SetLimits(100, {});
  for (const char* target : {"announced", "growing"}) {
    EXPECT_EQ(t->DownloadFile(target), clsAsyncTransfer::kCut) << target;
    EXPECT_EQ(t->LastOutcome(), net::ReadOutcome::TooLarge);
    EXPECT_EQ(reader->started().back().maxBytes, 100);
  }
}

TEST_F(AsyncTransferTest, NotificationsReachTheObjectThatStartedTheRead) {
  reader->Script("u", {ScriptStep::complete(50, 3, "abc")});
  auto first = clsAsyncTransfer::Create();
  // Creating an object makes it the hidden form's relay target, yet the events still go to the
  // object whose download is running.
  auto second = clsAsyncTransfer::Create();  // the newest relay target
  EventLog firstLog(*first), secondLog(*second);
  EXPECT_EQ(first->DownloadFile("u"), 3);
  EXPECT_EQ(firstLog.Numbers(), std::vector<int>{clsAsyncTransfer::evFileReadComplete});
  EXPECT_TRUE(secondLog.events.empty());
  EXPECT_EQ(forAsyncTransfer::Get()->objAsyncTransfer, second);
}

TEST_F(AsyncTransferTest, AReadTakenOverByAnotherObjectEndsAsCancelled) {
  reader->Script("a", {ScriptStep::progress(10, 9, "abc"), ScriptStep::complete(5000, 9, "defghi")});
  reader->Script("b", {ScriptStep::complete(50, 2, "xy")});
  auto a = clsAsyncTransfer::Create();
  auto b = clsAsyncTransfer::Create();
  int32_t nested = 0;
  // Object b's download starts inside a's first progress event at 10 ms and completes at 50 ms
  // with 2 bytes. Object a's read, scripted to finish at 5000 ms, ends at once as cancelled.
  a->advise([&](int n, std::vector<Variant>&) {
    if (n == clsAsyncTransfer::evFileReadProgress) nested = b->DownloadFile("b");
  });
  const double start = Seconds();
  EXPECT_EQ(a->DownloadFile("a"), -2);
  EXPECT_LT(Seconds() - start, 1.0);
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(reader->Running(), 0u);
}

TEST_F(AsyncTransferTest, CancelOutsideADownloadIsHarmless) {
  auto t = clsAsyncTransfer::Create();
  // With nothing running, a cancel only sets the state; the next download still completes
  // normally.
  t->CancelTransfer();
  EXPECT_EQ(t->TransferState(), clsAsyncTransfer::Cancelled);
  EXPECT_FALSE(t->IsBusy());
  reader->Script("u", {ScriptStep::complete(10, 1, "z")});
  EXPECT_EQ(t->DownloadFile("u"), 1);
}

// The real reader: a local file, and a peer that accepts the connection
// but never answers (the kernel completes it; nobody ever reads).
TEST_F(AsyncTransferTest, RealReadsOfAFileAndOfASilentPeer) {
  // The real reader replaces the scripted one; TearDown clears it again.
  net::SetReader(std::make_shared<net::CurlReader>());
  winfs::ScopedUserBase base;
  const auto file = winfs::ToLinux("C:\\kv transfer.bin");
  std::ofstream(file, std::ios::binary) << std::string(5000, 'k');
  auto t = clsAsyncTransfer::Create();
  // The drive name in different letter case still reaches the file written above.
  EXPECT_EQ(t->DownloadFile("C:\\KV Transfer.bin"), 5000);
  EXPECT_EQ(t->DownloadFile(file.string()), 0);  // local names only on the private drives

  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // A zeroed address with port 0 lets bind pick a free loopback port, which getsockname then reads
  // back. The listen backlog lets the kernel accept the connection, though nothing ever reads it.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  win::SetFdGrace(std::chrono::milliseconds(1));  // virtual time need not wait long for a socket that stays quiet
  t->SetTimeOut(10);
  // Nothing ever answers, so the 10 s limit ends the download with -1.
  EXPECT_EQ(t->DownloadFile("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x"), -1);
  EXPECT_TRUE(t->IsTimeout());
  close(s);
}

}  // namespace
}  // namespace kevor::test
