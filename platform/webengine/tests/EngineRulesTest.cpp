// The engine's own fetches keep the program's download rules.
#include <httplib.h>

#include <thread>

#include "EngineFixture.h"
#include "LoopbackServer.h"

namespace enginetest {
namespace {

TEST_F(EngineTest, APageAnnouncedPastThePageCapFailsAndTheNextPageLoads) {
  httplib::Server endless;
  endless.Get("/", [](const httplib::Request&, httplib::Response& rs) {
    const size_t n = size_t{100} << 20;
    rs.set_content_provider(n, "text/html", [](size_t offset, size_t, httplib::DataSink& sink) {
      const std::string chunk = nettest::Pattern(64 * 1024, offset);
      return sink.write(chunk.data(), chunk.size());
    });
  });
  const int port = endless.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { endless.listen_after_bind(); });
  while (!endless.is_running()) std::this_thread::yield();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  LoadAndWait(url);
  EXPECT_TRUE(Has("failed 0 " + url)) << testing::PrintToString(rec.events);
  ASSERT_FALSE(rec.reasons.empty());
  EXPECT_EQ(rec.reasons.back(), webengine::kCutTooLarge);
  endless.stop();
  serving.join();

  server().Serve("/after.html", "<body style='margin:0;background:#00ff00'>after</body>");
  LoadAndWait(server().url("/after.html"));
  EXPECT_TRUE(Has("finished " + server().url("/after.html")));
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(5, 5) == 0x00ff00u; }));
}

}  // namespace
}  // namespace enginetest
