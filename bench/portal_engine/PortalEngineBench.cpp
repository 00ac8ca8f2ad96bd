// Figures of the web engine on this machine: the time from starting it to
// the first picture of a loopback page, the memory it adds to this process
// and in its own processes, the cost of copying a 1280x1024 picture, and
// whether its processes end with the view and the program.
// Run on a display: DISPLAY=:N bench_portal_engine [picture.ppm]
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "ProcessTree.h"
#include "platform/webengine/EngineView.h"
#include "platform/win/MessageLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady-clock span to fractional milliseconds, so the printed times keep their tenths.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Resident memory of one process in KiB, read from the "VmRSS:" line of /proc/<pid>/status; 0 when
// that line is missing.
long RssKb(int pid) { return bench::KbOf(pid, "status", "VmRSS:"); }

// The processes below this one, with their resident memory.
long Descendants(bool print) {
  long total = 0;
  // ProcessesBelow follows parent links, so grandchildren count too, but this process itself does
  // not.
  for (const auto& [pid, name] : bench::ProcessesBelow(getpid())) {
    const long kb = RssKb(pid);
    total += kb;
    if (print) printf("  %-18s pid %d: %ld KiB\n", name.c_str(), pid, kb);
  }
  return total;
}

// Only records that some load finished; the string passed in is ignored.
struct Client : webengine::EngineClient {
  bool finished = false;
  void Finished(const std::string&) override { finished = true; }
};

// Checks `done` before each round and handles pending events, or waits up to 20 ms for new work.
// Returns false after 30 s, so a stuck engine shows "(timed out)" instead of hanging the bench.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (Clock::now() > end) return false;
    if (!win::DoEvents()) win::WaitForWork(win::Now() + std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  httplib::Server server;
  server.Get("/", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content(R"(<html><body style='margin:0'><h1 style='background:#c03020;margin:0'>Portal</h1><form><p>Ort: <input name=q value='Müller'> <select><option>Wohnzimmer</option><option>Küche</option></select>
<label><input type=checkbox checked> mit Garten</label> <input type=submit value=Suchen></p>
<textarea>Text</textarea><p><input type=radio name=r checked> Kauf <input type=radio name=r> Miete</p></form>
<table border=1><thead><tr><th>Objekt</th><th>Preis</th></tr></thead><tr><td>Reihenhaus</td><td>250.000 €</td></tr></table>
<iframe src='data:text/html,<p>Rahmen</p>' width=200 height=60></iframe></body></html>)",
                   "text/html; charset=utf-8");
  });
  // Bound before the listening thread starts, so the free port is known when the URL is built.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  // Taken before the engine starts, so the later difference is what the engine added to this
  // process.
  const long rssBefore = RssKb(getpid());
  const auto t0 = Clock::now();
  std::string why;
  if (!webengine::EngineView::Start(&why)) {
    printf("engine not started: %s\n", why.c_str());
    server.stop();
    serving.join();
    return 1;
  }
  const auto tInit = Clock::now();
  Client client;
  auto view = std::make_unique<webengine::EngineView>(client, 1280, 1024);
  view->Load("http://127.0.0.1:" + std::to_string(port) + "/");
  // All three times count from t0, so engine start-up is included in each.
  const bool loaded = PumpUntil([&] { return client.finished; });
  const auto tLoaded = Clock::now();
  const bool drawn = PumpUntil([&] {
    const auto pic = view->Snapshot();
    // Pixel (1000, 10) lies in the heading, whose red background touches the top because all
    // margins are 0. With width 1280 its index is 10*1280+1000 = 13800. It is compared as
    // 0xRRGGBB.
    return !pic.pixels.empty() && pic.pixels[10 * pic.width + 1000] == 0xC03020u;
  });
  const auto tDrawn = Clock::now();
  const auto tCopy = Clock::now();
  for (int i = 0; i < 20; ++i) view->Snapshot();
  // The average of 20 copies evens out single slow copies.
  const double copyMs = Ms(Clock::now() - tCopy) / 20;
  if (argc > 1) {
    // The page as the engine drew it, for a look.
    const auto pic = view->Snapshot();
    if (FILE* f = fopen(argv[1], "wb")) {
      // PPM "P6" header; each pixel then becomes three bytes, red, green and blue, and its top
      // byte is dropped.
      fprintf(f, "P6\n%d %d\n255\n", pic.width, pic.height);
      for (const uint32_t px : pic.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(px >> 16), static_cast<unsigned char>(px >> 8),
                                      static_cast<unsigned char>(px)};
        fwrite(rgb, 1, 3, f);
      }
      fclose(f);
    }
  }
  printf("GTK and engine set up:      %8.1f ms\n", Ms(tInit - t0));
  printf("first page finished:        %8.1f ms%s\n", Ms(tLoaded - t0), loaded ? "" : " (timed out)");
  printf("first picture with the page:%8.1f ms%s\n", Ms(tDrawn - t0), drawn ? "" : " (timed out)");
  printf("copy of a 1280x1024 picture:%8.1f ms\n", copyMs);
  printf("this process: +%ld KiB resident\n", RssKb(getpid()) - rssBefore);
  printf("engine processes:\n");
  printf("  together: %ld KiB\n", Descendants(true));
  // Ending the view and then running events for 2 s gives its processes time to exit. An empty
  // list afterwards means they ended with the view.
  view.reset();
  PumpUntil([t = Clock::now()] { return Clock::now() - t > std::chrono::seconds(2); });
  printf("2 s after the view ended, engine processes left:\n");
  Descendants(true);
  // stop() must come first; otherwise listen_after_bind never returns and the join blocks.
  server.stop();
  serving.join();
  return 0;
}
