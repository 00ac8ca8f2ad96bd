/*
 * Runs CurlReader against real loopback HTTP servers and local files, driving it only through the
 * window system's loop. One LoopbackServer shared by the suite serves the ordinary routes, while
 * tests that stall make their own, since a released server stays released. Each test gets a fresh
 * reader, which TearDown destroys before the window system is reset. A read is started with a
 * ReadLog's events and the loop is pumped until the completion arrives; the log's progress states,
 * outcome and byte counts are then checked.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "LoopbackServer.h"
#include "NetFixture.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/net/CurlReader.h"

namespace nettest {
namespace {

using net::ReadOutcome;

// Copies only the first bytesRead bytes, so a progress state, whose buffer later notifications
// share, shows just the bytes it had.
std::string Text(const net::ReadState& s) {
  const auto bytes = s.data->copy(s.bytesRead);
  return std::string(bytes.begin(), bytes.end());
}

class CurlReaderTest : public NetTest {
 protected:
  static void SetUpTestSuite() { server_ = new LoopbackServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void TearDown() override {
    reader_.reset();
    NetTest::TearDown();
  }

  // The default cap, 0x7fffffff (2147483647 bytes), is far above any body served here; only the
  // size-cap cases lower it.
  net::ReadId Start(const std::string& target, ReadLog& log, int64_t maxBytes = 0x7fffffff) {
    net::ReadRequest rq;
    rq.target = target;
    rq.maxBytes = maxBytes;
    return reader_->Start(rq, log.events());
  }
  // Pumps for at most 20 s of real time; false means no completion came in that time.
  bool Finish(ReadLog& log) { return PumpUntil([&] { return log.complete.has_value(); }); }

  static LoopbackServer* server_;
  winfs::ScopedUserBase base_;
  std::unique_ptr<net::CurlReader> reader_ = std::make_unique<net::CurlReader>();
};
LoopbackServer* CurlReaderTest::server_ = nullptr;

TEST_F(CurlReaderTest, DeliversTheWholeBodyWithOrWithoutAnnouncedSize) {
  // The case below names this file in other capitals, so a local name must match regardless of
  // case.
  const std::string local = "C:\\kv net read.bin";
  std::filesystem::create_directories(winfs::ToLinux("C:\\"));
  std::ofstream(winfs::ToLinux(local), std::ios::binary) << Pattern(70000);
  struct Case {
    std::string target;
    size_t size;
    bool announced;
  };
  // The redirect ends at /file?size=321, whose length is announced; the chunked route sends no
  // length, so bytesMax stays 0.
  const Case cases[] = {
      {server_->url("/file?size=2000000"), 2000000, true},
      {server_->url("/chunked?size=300000"), 300000, false},
      {server_->url("/redirect"), 321, true},
      {"c:\\KV NET READ.BIN", 70000, true},  // a local name, not a URL
  };
  // Once kept in memory, once spilled to a file from the first 64 kB on.
  const int64_t defaultThreshold = net::ReadBuffer::SpillThreshold();
  // Every case runs twice: at the default threshold and at 65536, where the 2000000-, 300000- and
  // 70000-byte bodies spill and the 321-byte one stays in memory.
  for (const int64_t threshold : {defaultThreshold, int64_t{64 * 1024}})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " spilling beyond " + std::to_string(threshold));
    // The threshold is restored when this iteration ends.
    const net::ReadBuffer::ScopedSpillThreshold spill(threshold);
    ReadLog log;
    ASSERT_NE(Start(c.target, log), 0u);
    EXPECT_TRUE(log.progress.empty() && !log.complete) << "nothing is reported inside Start";
    ASSERT_TRUE(Finish(log));
    const auto& done = *log.complete;
    EXPECT_EQ(done.outcome, ReadOutcome::Done) << done.message;
    EXPECT_EQ(done.bytesRead, static_cast<int64_t>(c.size));
    EXPECT_EQ(done.bytesMax, c.announced ? static_cast<int64_t>(c.size) : 0);
    EXPECT_EQ(Text(done), Pattern(c.size));
    ASSERT_FALSE(log.progress.empty());
    // Progress never goes backwards, and the last progress already holds every byte the completion
    // reports.
    for (size_t i = 1; i < log.progress.size(); ++i) EXPECT_GE(log.progress[i].bytesRead, log.progress[i - 1].bytesRead);
    EXPECT_EQ(log.progress.back().bytesRead, done.bytesRead);
    EXPECT_EQ(Text(log.progress.front()), Pattern(log.progress.front().bytesRead)) << "progress sees the bytes so far";
    EXPECT_EQ(reader_->Running(), 0u);
    // Spilling follows from size alone: 70000 > 65536 spills, 321 does not.
    EXPECT_EQ(done.data->spilled(), done.bytesRead > threshold);
  }
  std::filesystem::remove(local);
}

TEST_F(CurlReaderTest, FailuresCompleteWithoutBytes) {
  // A bound but non-listening socket, so a connection to its port is refused.
  const RefusingPort closed;
  ASSERT_NE(closed.port(), 0);
  struct Case {
    std::string target;
    ReadOutcome outcome;
    long status;
    int64_t maxBytes = 0x7fffffff;
  };
  // 5000 bytes against a cap of 1000 is refused by the announced length, while the unannounced
  // 300000-byte body is cut once it passes 100000; the redirect to a file: URL keeps its 302 as
  // status.
  const Case cases[] = {
      {server_->url("/status/404"), ReadOutcome::HttpError, 404},
      {server_->url("/status/500"), ReadOutcome::HttpError, 500},
      {server_->url("/auth"), ReadOutcome::HttpError, 401},
      {server_->url("/truncated"), ReadOutcome::Truncated, 200},
      {server_->url("/loop"), ReadOutcome::RedirectLoop, 302},
      {server_->url("/to-local"), ReadOutcome::Failed, 302},
      {server_->url("/file?size=5000"), ReadOutcome::TooLarge, 200, 1000},
      {server_->url("/chunked?size=300000"), ReadOutcome::TooLarge, 200, 100000},
      {closed.url("/file"), ReadOutcome::Unreachable, 0},
      {"gopher://127.0.0.1/", ReadOutcome::Failed, 0},
      {"/no/such/folder/file.bin", ReadOutcome::Failed, 0},
      // Local names only on the private drives, and never through a link.
      {"/etc/hostname", ReadOutcome::Failed, 0},
      {"Z:\\etc\\hostname", ReadOutcome::Failed, 0},
      {"C:\\..\\..\\etc\\hostname", ReadOutcome::Failed, 0},
      {"file:///etc/hostname", ReadOutcome::Failed, 0},
      {"FILE:///etc/hostname", ReadOutcome::Failed, 0},
      {"C:\\etc\\hostname", ReadOutcome::Failed, 0},
  };
  // C:\etc becomes a link to /etc, so the last case reaches a real file only through a link and
  // must fail.
  std::filesystem::create_directory_symlink("/etc", winfs::ToLinux("C:\\etc"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ReadLog log;
    ASSERT_NE(Start(c.target, log, c.maxBytes), 0u);
    ASSERT_TRUE(Finish(log));
    const auto& done = *log.complete;
    EXPECT_EQ(done.outcome, c.outcome) << done.message;
    EXPECT_EQ(done.statusCode, c.status);
    // Every failure explains itself, yet keeps no bytes and sends nothing after its completion.
    EXPECT_FALSE(done.message.empty());
    EXPECT_EQ(done.bytesRead, 0);
    EXPECT_EQ(done.data->size(), 0);
    EXPECT_EQ(log.afterComplete, 0);
  }
}

// A server that answers one request with a header announcing 5,000 bytes,
// sends 1,000 of them and resets the connection.
class ResettingServer {
 public:
  // A zeroed address has port 0, so the system picks a free loopback port, read back with
  // getsockname; on any failure the constructor returns with port_ 0 and no thread.
  ResettingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // shutdown wakes a Serve still blocked in accept4 when no client came, so the join can return.
  ~ResettingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/plan.emo"; }

 private:
  // Serves one connection: reads until the blank line that ends the headers, ignores the request
  // itself, then answers.
  void Serve() {
    const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    // Content-Length promises 5000 bytes, but only 1000 follow.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(1000, 'r');
    (void)!::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    // SO_LINGER on with a zero timeout makes close send a reset rather than an orderly end.
    const linger reset{1, 0};
    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(c);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A reset transfer ends as Broken and keeps none of the 1000 bytes that arrived.
TEST_F(CurlReaderTest, AResetConnectionIsABrokenTransfer) {
  ResettingServer server;
  ReadLog log;
  ASSERT_NE(Start(server.url(), log), 0u);
  ASSERT_TRUE(Finish(log));
  EXPECT_EQ(log.complete->outcome, ReadOutcome::Broken) << log.complete->message;
  EXPECT_EQ(log.complete->bytesRead, 0);
}

TEST_F(CurlReaderTest, CredentialsTravelAsOptionsAndTheUrlStaysAsGiven) {
  ReadLog log;
  net::ReadRequest rq;
  // /auth answers 401 unless the Authorization header carries exactly these credentials in Basic
  // form.
  rq.target = server_->url("/auth");
  rq.user = LoopbackServer::kUser;
  rq.password = LoopbackServer::kPassword;  // ':' '@' '/' would break a URL's user part
  ASSERT_NE(reader_->Start(rq, log.events()), 0u);
  ASSERT_TRUE(Finish(log));
  EXPECT_EQ(log.complete->outcome, ReadOutcome::Done) << log.complete->message;
  EXPECT_EQ(Text(*log.complete), "secret");
}

TEST_F(CurlReaderTest, CancelMidwayStopsEveryNotification) {
  std::optional<net::ReadBuffer::ScopedSpillThreshold> spill(std::in_place, 0);  // the bytes that came are in a spill file
  LoopbackServer stalling;
  ReadLog log;
  // Declared before the handler, which captures it by reference; Start reports nothing inside
  // itself, so id is set before the first progress runs.
  net::ReadId id = 0;
  net::ReadEvents ev = log.events();
  auto record = ev.progress;
  ev.progress = [&](const net::ReadState& s) {
    record(s);
    // The headers may come before the first bytes; cancel once bytes are in,
    // from inside the notification, as handlers do.
    if (s.bytesRead > 0) reader_->Cancel(id);
  };
  net::ReadRequest rq;
  rq.target = stalling.url("/stall-body");
  id = reader_->Start(rq, ev);
  // Waits for the first progress with bytes, whose handler cancelled the read.
  ASSERT_TRUE(PumpUntil([&] { return !log.progress.empty() && log.progress.back().bytesRead > 0; }));
  const size_t seen = log.progress.size();
  // /stall-body announces 1000 bytes, sends 100 and then stalls until released.
  EXPECT_EQ(log.progress.back().bytesMax, 1000);
  EXPECT_EQ(log.progress.back().bytesRead, 100);
  // The cancel made inside the handler took effect at once.
  EXPECT_EQ(reader_->Running(), 0u);
  // The spill file went with the cancel, although a notification holds the buffer.
  EXPECT_EQ(log.progress.back().data->size(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(net::ReadBuffer::SpillFolder()));
  // The threshold is restored before the server is released.
  spill.reset();
  // Releasing lets the stalled handler finish; the twenty pumping rounds below give any stray
  // notification of the cancelled read a chance to show.
  stalling.Release();
  for (int i = 0; i < 20; ++i) {
    win::DoEvents();
    win::WaitForWork(win::Now() + std::chrono::milliseconds(5));
  }
  EXPECT_EQ(log.progress.size(), seen);
  EXPECT_FALSE(log.complete);
  reader_->Cancel(id);  // a second cancel is harmless
}

TEST_F(CurlReaderTest, HandlersThatPumpMessagesDoNotNest) {
  ReadLog log;
  // depth counts handlers running at once; deepest stays 1 only if no progress is delivered while
  // a handler is still inside DoEvents.
  int depth = 0, deepest = 0;
  net::ReadEvents ev = log.events();
  auto record = ev.progress;
  ev.progress = [&](const net::ReadState& s) {
    deepest = std::max(deepest, ++depth);
    record(s);
    for (int i = 0; i < 3; ++i) win::DoEvents();
    --depth;
  };
  net::ReadRequest rq;
  // Three million bytes in chunks bring many notifications, each handler pumping the loop three
  // times.
  rq.target = server_->url("/chunked?size=3000000");
  ASSERT_NE(reader_->Start(rq, ev), 0u);
  ASSERT_TRUE(Finish(log));
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(log.complete->bytesRead, 3000000);
  EXPECT_EQ(log.afterComplete, 0);
}

TEST_F(CurlReaderTest, DestroyingTheReaderDropsRunningReads) {
  LoopbackServer stalling;
  ReadLog log;
  net::ReadRequest rq;
  rq.target = stalling.url("/stall");
  ASSERT_NE(reader_->Start(rq, log.events()), 0u);
  // Waits until the server holds the request, so the read is running when the reader is destroyed.
  ASSERT_TRUE(PumpUntil([&] { return stalling.stalled() > 0; }));
  reader_.reset();
  // Destroying the reader removes its timers, and later pumping delivers no completion.
  EXPECT_FALSE(win::NextTimerDue().has_value());
  for (int i = 0; i < 5; ++i) win::DoEvents();
  EXPECT_FALSE(log.complete);
}

// A body is refused by its announced length before it comes, and cut off as
// it arrives once it passes the accepted size; a spill file (beside the
// destination or in the spill folder) goes with the failed read at once.
TEST_F(CurlReaderTest, BodiesBeyondTheAcceptedSizeAreCutAsTheyArrive) {
  // Threshold 0 spills from the first byte, so every case has a spill file to remove.
  const net::ReadBuffer::ScopedSpillThreshold spill(0);
  std::filesystem::create_directories(winfs::ToLinux("C:\\dl"));
  struct Case {
    std::string target;
    bool beside;
  };
  // The first two differ only in where the spill file goes; the third is refused by its announced
  // length.
  const Case cases[] = {
      {server_->url("/endless"), false},
      {server_->url("/endless"), true},
      {server_->url("/announced?size=2000000000"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ReadLog log;
    net::ReadRequest rq;
    rq.target = c.target;
    // 1 << 20 is 1048576, the number the failure message must name.
    rq.maxBytes = 1 << 20;
    if (c.beside) rq.spillBeside = winfs::ResolvePrivate("C:\\dl\\big.zuv");
    ASSERT_NE(reader_->Start(rq, log.events()), 0u);
    ASSERT_TRUE(Finish(log));
    EXPECT_EQ(log.complete->outcome, ReadOutcome::TooLarge);
    EXPECT_NE(log.complete->message.find("1048576 bytes"), std::string::npos) << log.complete->message;
    EXPECT_EQ(log.complete->bytesRead, 0);
    // No progress ever reports more than the cap.
    for (const auto& p : log.progress) EXPECT_LE(p.bytesRead, 1 << 20);
    EXPECT_TRUE(std::filesystem::is_empty(winfs::ToLinux("C:\\dl")));
    // The spill folder may not exist at all, which counts as empty.
    EXPECT_TRUE(!std::filesystem::exists(net::ReadBuffer::SpillFolder()) ||
                std::filesystem::is_empty(net::ReadBuffer::SpillFolder()));
  }
}

// The deadline ends a read that is still receiving or waiting, on the loop's
// clock: here the virtual one, so no real time passes.
TEST_F(CurlReaderTest, AReadEndsAtItsDeadline) {
  LoopbackServer stalling;
  ReadLog log;
  net::ReadRequest rq;
  rq.target = stalling.url("/stall-body");
  // The server sends 100 of 1000 bytes and then stalls, so only the deadline can end this read.
  rq.deadline = std::chrono::minutes(5);
  const auto start = win::Now();
  ASSERT_NE(reader_->Start(rq, log.events()), 0u);
  ASSERT_TRUE(Finish(log));
  EXPECT_EQ(log.complete->outcome, ReadOutcome::Overdue);
  EXPECT_EQ(log.complete->bytesRead, 0);
  // It ends no earlier than the deadline and within one second after it.
  EXPECT_GE(win::Now() - start, std::chrono::minutes(5));
  EXPECT_LT(win::Now() - start, std::chrono::minutes(5) + std::chrono::seconds(1));
  EXPECT_EQ(reader_->Running(), 0u);
  // No timer is left once the read is over.
  EXPECT_FALSE(win::NextTimerDue().has_value());
}

// A server that took the connection but sends nothing has answered; an
// address where nobody listens has not.
TEST_F(CurlReaderTest, AnsweredTellsASilentServerFromAnUnreachableAddress) {
  const RefusingPort closed;
  ASSERT_NE(closed.port(), 0);
  LoopbackServer silent;
  ReadLog waiting, refused;
  const net::ReadId id = Start(silent.url("/stall"), waiting);
  // Answered turns true once the silent server has taken the request, though no byte came back.
  ASSERT_TRUE(PumpUntil([&] { return silent.stalled() > 0 && reader_->Answered(id); }));
  ASSERT_NE(Start(closed.url("/"), refused), 0u);
  ASSERT_TRUE(Finish(refused));
  // Nobody took the refused connection, so that read ends Unreachable.
  EXPECT_EQ(refused.complete->outcome, ReadOutcome::Unreachable);
  reader_->Cancel(id);
  // After a cancel the id is no longer known, and Answered is false.
  EXPECT_FALSE(reader_->Answered(id));
}

}  // namespace
}  // namespace nettest
