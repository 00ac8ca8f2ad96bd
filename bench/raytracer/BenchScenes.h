// The benchmark scenes of the ray tracer, written for our renderer and for
// the peer, and how the peer is run on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SceneWriter.h"

struct BenchScene {
  std::string name;
  std::function<void(SceneWriter&, const std::string& dir)> build;
};

// Every scene, in the order the benchmarks print them.
std::vector<BenchScene> BenchScenes();

// The peer's command line for scene `in` (its language) to the TGA picture
// `out`: adaptive anti-aliasing to depth `antiAlias` (threshold 0.3, corners
// shared, no jitter, no anti-aliasing gamma) or none, `threads` threads, its
// log to `log`. `fileGamma`: the picture encoded without a gamma curve, as
// ours is.
std::string PeerCommand(const std::string& in, const std::string& out, const std::string& log, int width, int height,
                        int antiAlias, int threads, bool fileGamma = false);

// The peer's own wall time for parsing, bounding and tracing from its log;
// negative when a phase is missing.
double PeerSeconds(const std::string& log);
