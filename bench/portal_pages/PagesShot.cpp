// Draws each address with the portal's web engine at one size and writes
// the picture as a PPM file, one per address, once the page has loaded and
// the engine has stopped redrawing.
// usage (on a display): portal_pages_shot WIDTH HEIGHT OUT_DIR NAME=URL ...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/webengine/EngineView.h"
#include "platform/win/MessageLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Client : webengine::EngineClient {
  bool finished = false;
  Clock::time_point lastDamage = Clock::now();
  void Finished(const std::string&) override { finished = true; }
  void Damaged() override { lastDamage = Clock::now(); }
};

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds most) {
  const auto end = Clock::now() + most;
  while (!done()) {
    if (Clock::now() > end) return false;
    if (!win::DoEvents()) win::WaitForWork(win::Now() + std::chrono::milliseconds(20));
  }
  return true;
}

bool WritePpm(const std::string& path, const webengine::Picture& pic) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", pic.width, pic.height);
  std::string row(static_cast<size_t>(pic.width) * 3, '\0');
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const uint32_t px = pic.pixels[static_cast<size_t>(y) * pic.width + x];
      row[3 * x] = static_cast<char>(px >> 16);
      row[3 * x + 1] = static_cast<char>(px >> 8);
      row[3 * x + 2] = static_cast<char>(px);
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s WIDTH HEIGHT OUT_DIR NAME=URL ...\n", argv[0]);
    return 2;
  }
  const int width = atoi(argv[1]), height = atoi(argv[2]);
  const std::string out = argv[3];
  std::string why;
  if (!webengine::EngineView::Start(&why)) {
    fprintf(stderr, "engine not started: %s\n", why.c_str());
    return 1;
  }
  Client client;
  auto view = std::make_unique<webengine::EngineView>(client, width, height);
  int failed = 0;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = arg.substr(0, eq), url = arg.substr(eq + 1);
    client.finished = false;
    view->Load(url);
    const bool loaded = PumpUntil([&] { return client.finished; }, std::chrono::seconds(30));
    // Settled: nothing redrawn for half a second. Damage is told once per
    // picture taken, so one is taken now and then.
    client.lastDamage = Clock::now();
    auto taken = Clock::now();
    PumpUntil(
        [&] {
          if (Clock::now() - taken > std::chrono::milliseconds(100)) {
            view->Snapshot();
            taken = Clock::now();
          }
          return Clock::now() - client.lastDamage > std::chrono::milliseconds(500);
        },
        std::chrono::seconds(10));
    if (!loaded || !WritePpm(out + "/" + name + ".ppm", view->Snapshot())) {
      fprintf(stderr, "%s: %s\n", name.c_str(), loaded ? "not written" : "not loaded in 30 s");
      ++failed;
    }
  }
  view.reset();
  return failed ? 1 : 0;
}
