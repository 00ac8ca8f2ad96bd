// Renders a set of scenes with our renderer and with the peer ray tracer,
// both with one thread and both with all threads, and prints the times per
// scene and the largest ratio ours / peer of each. Both sides do the same
// work: the same thread count, picture size, adaptive anti-aliasing (depth,
// threshold 0.3, no jitter, no gamma) and trace depth; every job of ours
// starts from the renderer's first settings. Our time is the whole job
// (read, prepare, render, write); the peer's is taken twice: its own
// parse, bounding and trace time from its statistics, and its whole
// process (start-up and end included); the ratio is ours against the
// smaller of the two. Both are wall times, so measure on a quiet machine.
// Every scene runs several times; each side keeps its fastest run. The peer
// encodes its picture without a gamma curve, as ours is, and the two
// pictures of the last run are compared: a scene whose pictures differ past
// the threshold fails the run (exit 1).
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BenchScenes.h"
#include "PictureCompare.h"
#include "platform/base/ParallelFor.h"
#include "raytracer/RenderJob.h"

namespace {

struct Options {
  int width = 1024;
  int height = 768;
  int antiAlias = 2;
  int repeat = 5;
  int threads = 0;  // all: every usable core
  std::string only;
  bool keep = false;
};

double WallSeconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Times {
  double ours = 1e30, peerOwn = 1e30, peerWhole = 1e30;
  bool PeerKnown() const { return peerOwn < 1e30 && peerWhole < 1e30; }
  // Of our fastest run: before the rows (read, prepare, open the picture),
  // the rows, and after them (the picture finished, everything released).
  double before = 0, rows = 0, after = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--width") o.width = std::atoi(next().c_str());
    else if (a == "--height") o.height = std::atoi(next().c_str());
    else if (a == "--aa") o.antiAlias = std::atoi(next().c_str());
    else if (a == "--repeat") o.repeat = std::max(1, std::atoi(next().c_str()));
    else if (a == "--scene") o.only = next();
    else if (a == "--threads") o.threads = std::max(1, std::atoi(next().c_str()));
    else if (a == "--keep") o.keep = true;
    else {
      std::fprintf(stderr, "usage: %s [--width N] [--height N] [--aa 0-4] [--repeat N] [--threads N] [--scene NAME] [--keep]\n",
                   argv[0]);
      return 2;
    }
  }
  char tmpl[] = "/tmp/kvrender-bench-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  const std::vector<BenchScene> scenes = BenchScenes();
  const int all = o.threads ? o.threads : static_cast<int>(kvbase::UsableCores());
  double worst1 = 0, worstAll = 0;
  bool peerFailed = false;
  std::printf("%-16s %8s %8s %8s %6s | %8s %8s %8s %6s   (wall seconds; 1 thread | %d threads; peer: its own "
              "time, its whole process; ratio: ours against the smaller)\n",
              "scene", "ours", "peer own", "peer all", "ratio", "ours", "peer own", "peer all", "ratio", all);
  std::printf("pictures: %s; %s\n", kPictureDifferenceLegend, kPictureThresholdLegend);
  std::vector<std::string> differing;
  for (const BenchScene& s : scenes) {
    if (!o.only.empty() && o.only != s.name) continue;
    SceneWriter w(o.width, o.height, o.antiAlias);
    s.build(w, dir);
    std::string ours = dir + "/" + s.name + ".rl", peer = dir + "/" + s.name + ".pov";
    std::ofstream(ours) << w.oursFile();
    std::ofstream(peer) << w.peerFile();

    Times times[2];
    for (int r = 0; r < o.repeat; ++r) {
      for (int mode = 0; mode < 2; ++mode) {
        const int threads = mode == 0 ? 1 : all;
        kvrender::RenderScene scene;
        scene.threads = static_cast<size_t>(threads);
        kvrender::RenderJob job;
        std::string picture = dir + "/" + s.name + "_ours.tga";
        // The job's stages: 5 when the rows begin, 6 when they are done.
        std::chrono::steady_clock::time_point rowsBegin, rowsDone;
        kvrender::JobHooks hooks;
        hooks.stage = [&](int32_t n) {
          if (n == 5) rowsBegin = std::chrono::steady_clock::now();
          if (n == 6) rowsDone = std::chrono::steady_clock::now();
        };
        const auto start = std::chrono::steady_clock::now();
        double t = WallSeconds([&] { job.RenderStart(scene, ours, picture, hooks); });
        std::error_code ec;
        if (std::filesystem::file_size(picture, ec) != 18 + size_t(3) * size_t(o.width) * size_t(o.height)) {
          std::fprintf(stderr, "our renderer failed on %s\n", s.name.c_str());
          return 1;
        }
        if (t < times[mode].ours) {
          times[mode].before = std::chrono::duration<double>(rowsBegin - start).count();
          times[mode].rows = std::chrono::duration<double>(rowsDone - rowsBegin).count();
          times[mode].after = t - times[mode].before - times[mode].rows;
        }
        times[mode].ours = std::min(times[mode].ours, t);
        std::string log = dir + "/" + s.name + "_peer.log";
        std::string cmd = PeerCommand(peer, dir + "/" + s.name + "_peer.tga", log, o.width, o.height, o.antiAlias,
                                      threads, true);
        bool ran = false;
        const double whole = WallSeconds([&] { ran = std::system(cmd.c_str()) == 0; });
        const double own = ran ? PeerSeconds(log) : -1;
        if (own < 0) {
          peerFailed = true;
        } else {
          times[mode].peerOwn = std::min(times[mode].peerOwn, own);
          times[mode].peerWhole = std::min(times[mode].peerWhole, whole);
        }
      }
    }
    std::printf("%-16s", s.name.c_str());
    for (int mode = 0; mode < 2; ++mode) {
      const Times& t = times[mode];
      double& worst = mode == 0 ? worst1 : worstAll;
      if (!t.PeerKnown()) {  // no figure to compare with: the worst case
        std::printf(" %8.3f %8s %8s %6s", t.ours, "failed", "failed", "-");
        worst = std::numeric_limits<double>::infinity();
      } else {
        const double ratio = t.ours / std::min(t.peerOwn, t.peerWhole);
        worst = std::max(worst, ratio);
        std::printf(" %8.3f %8.3f %8.3f %6.3f", t.ours, t.peerOwn, t.peerWhole, ratio);
      }
      std::printf(mode == 0 ? " |" : "\n");
    }
    std::printf("%-16s ours with %d threads: %.1f ms before the rows, %.1f ms the rows, %.1f ms after them\n", "",
                all, times[1].before * 1e3, times[1].rows * 1e3, times[1].after * 1e3);
    const PictureDifference d = ComparePictures(dir + "/" + s.name + "_ours.tga", dir + "/" + s.name + "_peer.tga");
    std::printf("%-16s pictures: %s%s\n", "", d.text.c_str(), d.matches ? "" : "  DIFFERS");
    if (!d.matches) differing.push_back(s.name);
    std::fflush(stdout);
  }
  if (peerFailed) std::printf("warning: the peer failed or gave no statistics; see the logs in %s\n", dir.c_str());
  std::printf("ratio, 1 thread: %.3f\nratio, %d threads: %.3f\n", worst1, all, worstAll);
  for (const std::string& name : differing) std::printf("FAILED: the pictures of %s differ\n", name.c_str());
  if (!o.keep && !peerFailed && differing.empty()) std::filesystem::remove_all(dir);
  else std::printf("files kept in %s\n", dir.c_str());
  return differing.empty() ? 0 : 1;
}
