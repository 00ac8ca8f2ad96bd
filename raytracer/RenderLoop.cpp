#include "raytracer/RenderLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "platform/base/ParallelFor.h"
#include "raytracer/Shading.h"

namespace kvrender {

namespace {

void AddScaled(Vector3D& out, const Vector3D& a, double s, const Vector3D& v) {
  Vector3D t;
  VectorScale(t, s, v);
  VectorAdd(out, a, t);
}

void SubScaled(Vector3D& out, const Vector3D& a, double s, const Vector3D& v) {
  Vector3D t;
  VectorScale(t, s, v);
  VectorSubtract(out, a, t);
}

}  // namespace

uint8_t ChannelByte(double c) {
  double v = c * 255;
  if (!(v > 0)) return 0;  // negative and NaN
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

bool RenderLoop::allocateCornerCache(int32_t width, int levels) {
  try {
    cornerCache_.assign(static_cast<size_t>(std::max(width, 1)) * EdgeSamples(std::clamp(levels, 1, 4)),
                        PixelSample{});
  } catch (const std::bad_alloc&) {
    cornerCache_ = {};
    return false;
  }
  return true;
}

RowHook EachPixel(PixelHook pixel) {
  if (!pixel) return {};
  return [pixel = std::move(pixel)](int32_t row, const uint8_t* rgb, int32_t width) {
    for (int32_t x = 0; x < width; ++x, rgb += 3)
      if (pixel(x, row, rgb[0], rgb[1], rgb[2])) return true;
    return false;
  };
}

uint32_t RowRandomState(uint32_t prepared, int32_t row) {
  if (row == 0) return prepared;
  // A well mixed hash of the row, so that neighbouring rows do not draw
  // shifted copies of one sequence.
  uint32_t z = prepared ^ (static_cast<uint32_t>(row) * 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return (z ^ (z >> 16)) & 0x7FFFFFFFu;
}

const Vector3D& PixelSampler::sample(const RenderScene& scene, int x, int y, const Vector3D& eye, const Vector3D& q) {
  PixelSample& s = grid[x][y];
  if (!s.computed) {
    RenderRay ray;
    RayFromPoints(ray, eye, q);
    TraceRay(scene, *trace, s.colour, ray, scene.settings.recursionDepth);
    s.computed = true;
  }
  return s.colour;
}

namespace {

// 1 + jitter x the next random value: without jitter exactly 1, and the
// generator only steps on (its value is not needed).
double JitterStep(TraceState& trace, double jitter) {
  if (jitter == 0) {
    AdvanceRandom(trace);
    return 1;
  }
  return 1 + jitter * Random(trace);
}

}  // namespace

void PixelSampler::AntiAliasCell(const RenderScene& scene, Vector3D& out, const Vector3D& eye, const Vector3D& base,
                                 const Vector3D& dx, const Vector3D& dy, int x0, int x1, int y0, int y1, int levels) {
  const double J = scene.settings.antiAliasJitter;
  Vector3D a = sample(scene, x0, y0, eye, base);
  Vector3D q;
  AddScaled(q, base, JitterStep(*trace, J), dx);
  Vector3D b = sample(scene, x1, y0, eye, q);
  AddScaled(q, q, JitterStep(*trace, J), dy);
  Vector3D c = sample(scene, x1, y1, eye, q);
  SubScaled(q, q, JitterStep(*trace, J), dx);
  Vector3D d = sample(scene, x0, y1, eye, q);

  if (levels > 1) {
    auto range = [](double p, double r, double s, double t) {
      return std::max({p, r, s, t}) - std::min({p, r, s, t});
    };
    double spread = range(a.x, b.x, c.x, d.x) + range(a.y, b.y, c.y, d.y) + range(a.z, b.z, c.z, d.z);
    if (spread > scene.settings.antiAliasThreshold) {
      split = true;
      Vector3D hr, hd;
      VectorScale(hr, 0.5, dx);
      VectorScale(hd, 0.5, dy);
      int xm = x0 + (x1 - x0) / 2, ym = y0 + (y1 - y0) / 2;
      AntiAliasCell(scene, a, eye, base, hr, hd, x0, xm, y0, ym, levels - 1);
      AddScaled(q, base, JitterStep(*trace, J), hr);
      AntiAliasCell(scene, b, eye, q, hr, hd, xm, x1, y0, ym, levels - 1);
      AddScaled(q, q, JitterStep(*trace, J), hd);
      AntiAliasCell(scene, c, eye, q, hr, hd, xm, x1, ym, y1, levels - 1);
      SubScaled(q, q, JitterStep(*trace, J), hr);
      AntiAliasCell(scene, d, eye, q, hr, hd, x0, xm, ym, y1, levels - 1);
    }
  }
  out.x = (a.x + b.x + c.x + d.x) * 0.25;
  out.y = (a.y + b.y + c.y + d.y) * 0.25;
  out.z = (a.z + b.z + c.z + d.z) * 0.25;
}

void RenderLoop::AntiAliasCell(RenderScene& scene, Vector3D& out, const Vector3D& eye, const Vector3D& base,
                               const Vector3D& dx, const Vector3D& dy, int x0, int x1, int y0, int y1, int levels) {
  sampler_.trace = &scene.trace;
  sampler_.AntiAliasCell(scene, out, eye, base, dx, dy, x0, x1, y0, y1, levels);
}

namespace {

// What every row of one picture shares.
struct Frame {
  const RenderScene& scene;
  int32_t width, height;
  bool antiAlias;
  int levels;
  int edgeStep;      // EdgeStep(levels)
  size_t edgeCount;  // EdgeSamples(levels)
  Vector3D eye, stepRight, stepDown;
  std::vector<Vector3D> rowStarts;  // running sums from the top-left corner
  uint32_t prepared;                // the generator's state as prepared
};

// Where a row's shared edge samples come from and go (anti-aliasing only),
// each width x EdgeSamples, the samples of a pixel's edge from the left.
struct RowEdges {
  // The top edge from the row above, unless `freshTop`; receives the
  // row's bottom edge.
  PixelSample* cache = nullptr;
  // A band's first row: nothing above it is shared.
  bool freshTop = false;
  // When given, receives the row's top edge, for the band above.
  PixelSample* topOut = nullptr;
  // When given, the row's bottom edge as the next band's first row traced it.
  const PixelSample* bottom = nullptr;
  // When given, how many pixels of the row above are finished: a pixel
  // waits for the one above it, whose bottom edge it reads from `cache`.
  const std::atomic<int32_t>* above = nullptr;
  // When given, receives how many pixels of this row are finished.
  std::atomic<int32_t>* done = nullptr;
};

// Until the pixel above `col` is finished; false when stopped first.
bool AwaitAbove(const std::atomic<int32_t>& above, int32_t col, const std::atomic<bool>& stop) {
  while (above.load(std::memory_order_acquire) <= col) {
    if (stop.load(std::memory_order_relaxed)) return false;
    std::this_thread::yield();
  }
  return true;
}

// One row into `rgb` (3 bytes a pixel); false when stopped on the way.
bool RenderRow(const Frame& f, PixelSampler& s, int32_t row, const RowEdges& e, uint8_t* rgb,
               const std::atomic<bool>& stop) {
  const RenderScene& scene = f.scene;
  const RenderSettings& set = scene.settings;
  s.trace->randomState = RowRandomState(f.prepared, row);
  if (set.antiAliasRecursion >= 1)
    for (auto& column : s.grid)
      for (PixelSample& p : column) p.computed = false;
  s.split = false;
  Vector3D p = f.rowStarts[static_cast<size_t>(row)];
  for (int32_t col = 0; col < f.width; ++col) {
    if (stop.load(std::memory_order_relaxed)) return false;
    Vector3D colour;
    if (set.renderMethod == kMethodQuickScan) {
      RenderRay ray;
      RayFromPoints(ray, f.eye, p);
      QuickScanRay(scene, colour, ray);
    } else if (!f.antiAlias) {
      RenderRay ray;
      RayFromPoints(ray, f.eye, p);
      TraceRay(scene, *s.trace, colour, ray, set.recursionDepth);
    } else {
      if (e.above && !AwaitAbove(*e.above, col, stop)) return false;
      auto& grid = s.grid;
      const int step = f.edgeStep;
      PixelSample* cache = &e.cache[static_cast<size_t>(col) * f.edgeCount];
      for (int j = 0; j <= 8; j += step) grid[0][j] = grid[8][j];
      // A fresh top edge keeps only the left neighbour's top right corner.
      if (e.freshTop) {
        for (int k = step; k <= 8; k += step) grid[k][0].computed = false;
      } else {
        for (int k = 0, i = 0; k <= 8; k += step, ++i) grid[k][0] = cache[i];
      }
      // Of the samples right of and below the pixel's top left one, a
      // cell that was not split computed only the bottom right corner.
      if (s.split) {
        for (int i = step; i <= 8; i += step)
          for (int j = step; j <= 8; j += step) grid[i][j].computed = false;
      } else {
        grid[8][8].computed = false;
      }
      if (e.bottom) {
        const PixelSample* bottom = &e.bottom[static_cast<size_t>(col) * f.edgeCount];
        for (int k = 0, i = 0; k <= 8; k += step, ++i) grid[k][8] = bottom[i];
      }
      s.split = false;
      s.AntiAliasCell(scene, colour, f.eye, p, f.stepRight, f.stepDown, 0, 8, 0, 8, f.levels);
      for (int k = 0, i = 0; k <= 8; k += step, ++i) cache[i] = grid[k][8];
      if (e.topOut) {
        PixelSample* top = &e.topOut[static_cast<size_t>(col) * f.edgeCount];
        for (int k = 0, i = 0; k <= 8; k += step, ++i) top[i] = grid[k][0];
      }
      if (e.done) e.done->store(col + 1, std::memory_order_release);
    }
    uint8_t* px = &rgb[static_cast<size_t>(col) * 3];
    px[0] = ChannelByte(colour.x);
    px[1] = ChannelByte(colour.y);
    px[2] = ChannelByte(colour.z);
    VectorAdd(p, p, f.stepRight);
  }
  return true;
}

// The bands of one picture shared out among threads: each takes the next
// band, renders its rows into a ring of rows, and the calling thread reports
// the finished rows in order between rows of its own. Bands are taken at
// most `ahead` beyond the first unreported one, which bounds the memory and
// the work done after a stop. A thread
// that would wait, because every band is taken or the window is full,
// renders rows of bands in flight instead: a band's rows depend on each
// other only pixel by pixel, so its rows proceed together, each a little
// behind the one above. A slow band (a thread that the machine's other work
// holds up) then no longer stops the others at the window's end.
class Bands {
 public:
  Bands(const Frame& f, size_t threads, const RowHook& onRow, std::function<void(const uint8_t*)> writeRow)
      : f_(f),
        bands_((f.height + kBandRows - 1) / kBandRows),
        ahead_(Window(bands_, threads)),
        ringRows_(static_cast<size_t>(ahead_) * kBandRows),
        ring_(std::make_unique_for_overwrite<uint8_t[]>(ringRows_ * static_cast<size_t>(f.width) * 3)),
        ready_(ringRows_, 0),
        joins_(f.antiAlias ? static_cast<size_t>(bands_) : 0),
        flights_(std::make_unique<Flight[]>(static_cast<size_t>(ahead_))),
        onRow_(onRow),
        writeRow_(std::move(writeRow)) {}

  // 0 when every row was reported, 1 when the hook cancelled. `cache` is
  // the calling thread's first corner cache; it gets one of the same size
  // back.
  int Run(size_t threads, std::vector<PixelSample>& cache) {
    const auto caller = std::this_thread::get_id();
    const std::function<void()> work = [&] {
      const bool main = std::this_thread::get_id() == caller;
      try {
        Work(main, main ? &cache : nullptr);
      } catch (...) {
        const std::lock_guard lock(m_);
        if (!error_) error_ = std::current_exception();
        stop_ = true;
        cv_.notify_all();
      }
    };
    kvbase::WorkerPool::Shared().Run(threads - 1, work);
    if (error_) std::rethrow_exception(error_);
    return cancelled_ ? 1 : 0;
  }

  int64_t raysTraced() const { return rays_; }

 private:
  // Three bands a thread where that stays under a quarter of the picture;
  // at least two a thread.
  static int32_t Window(int32_t bands, size_t threads) {
    const size_t quarter = static_cast<size_t>(std::max(bands - 1, 0)) / 4;
    return static_cast<int32_t>(std::max<size_t>({2, 2 * threads, std::min(3 * threads, quarter)}));
  }

  struct Join {
    std::vector<PixelSample> top;     // the band's first row's top edge
    bool topReady = false;
    std::vector<PixelSample> parked;  // the corner cache of the band above, waiting for `top`
    bool hasParked = false;
  };

  // One thread's own: its generator and sample grid, and corner caches.
  struct Worker {
    TraceState trace;
    PixelSampler sampler;
    std::vector<PixelSample> cache, top;
  };

  // A band being rendered. Its rows are claimed in order: the first by the
  // thread that took the band (its owner), the others by the owner or a
  // helper. The rows of a band share the owner's corner cache: with
  // anti-aliasing a row follows the one above it pixel by pixel, and the
  // owner keeps its cache until every helper has left. The slot is taken
  // for another band only once the owner has left it too. Each has a cache
  // line of its own: the counters change with every pixel.
  struct alignas(64) Flight {
    int32_t first = 0;
    int32_t next = 0;  // the next row to claim
    int32_t end = 0;   // rows from here on are the owner's alone (the join row)
    int helpers = 0;   // threads in a row of the band they did not take
    bool owned = false;
    PixelSample* cache = nullptr;
    std::atomic<int32_t> done[kBandRows];  // finished pixels per row
  };
  Flight& flight(int32_t band) { return flights_[static_cast<size_t>(band % ahead_)]; }

  // With the lock held: the band's flight, ready for its owner.
  void Launch(int32_t band, Worker& w) {
    Flight& fl = flight(band);
    fl.first = FirstRow(band);
    fl.next = fl.first + 1;
    fl.end = Joins(band) ? LastRow(band) : LastRow(band) + 1;
    fl.helpers = 0;
    fl.owned = true;
    fl.cache = f_.antiAlias ? w.cache.data() : nullptr;
    for (auto& d : fl.done) d.store(0, std::memory_order_relaxed);
  }

  // With the lock held: claims a row of a band in flight for a helper, from
  // the band with the most rows left; -1 when there is none.
  int32_t ClaimHelp() {
    Flight* best = nullptr;
    for (int32_t band = reported_ / kBandRows; band < nextBand_; ++band) {
      Flight& fl = flight(band);
      if (fl.next < fl.end && (!best || fl.end - fl.next > best->end - best->next)) best = &fl;
    }
    if (!best) return -1;
    ++best->helpers;
    return best->next++;
  }

  int32_t FirstRow(int32_t band) const { return band * kBandRows; }
  int32_t LastRow(int32_t band) const { return std::min(FirstRow(band) + kBandRows, f_.height) - 1; }
  // Whether the band's last row takes its bottom edge from the next band's
  // first row.
  bool Joins(int32_t band) const {
    return f_.antiAlias && LastRow(band) != FirstRow(band) && band + 1 < bands_;
  }

  size_t slot(int32_t row) const { return static_cast<size_t>(row) % ringRows_; }
  uint8_t* rowBytes(int32_t row) { return &ring_[slot(row) * static_cast<size_t>(f_.width) * 3]; }
  size_t edgeSize() const { return static_cast<size_t>(f_.width) * f_.edgeCount; }

  void Work(bool main, std::vector<PixelSample>* mainCache) {
    Worker w;
    w.trace.lastBlockers = f_.scene.trace.lastBlockers;
    w.sampler.trace = &w.trace;
    if (f_.antiAlias) {
      if (mainCache && mainCache->size() >= edgeSize()) w.cache.swap(*mainCache);
      else w.cache.assign(edgeSize(), PixelSample{});
    }
    for (;;) {
      int32_t band = -1, help = -1;
      {
        std::unique_lock lock(m_);
        while (band < 0) {
          if (stop_) break;
          if (main && reported_ == f_.height) break;
          if (main && ready_[slot(reported_)]) {
            Report(lock);
            continue;
          }
          if (nextBand_ < bands_ && nextBand_ < reported_ / kBandRows + ahead_ && !flight(nextBand_).owned) {
            band = nextBand_++;
            Launch(band, w);
            break;
          }
          // The calling thread keeps to reporting: the hook runs there.
          if (!main && nextBand_ == bands_) {
            help = ClaimHelp();
            break;
          }
          // With the window full it helps a band in flight, if one has a
          // row left, rather than wait.
          if (!main && (help = ClaimHelp()) >= 0) break;
          ++waiting_;
          cv_.wait(lock);
          --waiting_;
        }
        if (band < 0 && help < 0) {
          rays_ += w.trace.raysTraced;
          if (mainCache) mainCache->swap(w.cache);
          return;
        }
      }
      if (band >= 0) RenderBand(band, w, main);
      else HelpRow(help, w);
    }
  }

  // A row of a band another thread took.
  void HelpRow(int32_t row, Worker& w) {
    Flight& fl = flight(row / kBandRows);
    RowEdges e;
    e.cache = fl.cache;
    if (f_.antiAlias) e.above = &fl.done[row - 1 - fl.first];
    e.done = &fl.done[row - fl.first];
    bool finished = false;
    // Leaves the flight however the row ends; the rows below wait for this
    // one, so an exception stops the job.
    struct Leave {
      ~Leave() {
        const std::lock_guard lock(b.m_);
        if (!finished) b.stop_ = true;
        else b.ready_[b.slot(row)] = 1;
        --fl.helpers;
        b.cv_.notify_all();
      }
      Bands& b;
      Flight& fl;
      int32_t row;
      const bool& finished;
    } leave{*this, fl, row, finished};
    finished = Row(w, row, e);
  }

  // The band's owner leaves its flight once no helper is in a row of the
  // band, so that every row claimed is finished (or stopped) and the corner
  // cache may move on. Leaving by an exception stops the job first: a
  // helper may wait for a row of the owner's.
  struct LeaveFlight {
    ~LeaveFlight() {
      std::unique_lock lock(b.m_);
      if (std::uncaught_exceptions() > 0) b.stop_ = true;
      while (fl.helpers > 0) {
        ++b.waiting_;
        b.cv_.wait(lock);
        --b.waiting_;
      }
      fl.owned = false;
      b.Wake();
    }
    Bands& b;
    Flight& fl;
  };

  // Reports every finished row from the first unreported one on; the hook
  // runs without the lock.
  void Report(std::unique_lock<std::mutex>& lock) {
    while (!stop_ && reported_ < f_.height && ready_[slot(reported_)]) {
      const int32_t row = reported_;
      lock.unlock();
      const uint8_t* rgb = rowBytes(row);
      const bool cancel = onRow_ && onRow_(row, rgb, f_.width);
      if (!cancel) writeRow_(rgb);
      lock.lock();
      if (cancel) {
        cancelled_ = true;
        stop_ = true;
      } else {
        ready_[slot(row)] = 0;
        ++reported_;
      }
      Wake();
    }
  }

  void RowDone(int32_t row, bool main) {
    std::unique_lock lock(m_);
    ready_[slot(row)] = 1;
    Wake();
    if (main) Report(lock);
  }

  // With the lock held: most rows finish while every thread is busy, and
  // then there is no one to wake.
  void Wake() {
    if (waiting_ > 0) cv_.notify_all();
  }

  bool Row(Worker& w, int32_t row, const RowEdges& e) {
    return RenderRow(f_, w.sampler, row, e, rowBytes(row), stop_);
  }

  void RenderBand(int32_t band, Worker& w, bool main) {
    Flight& fl = flight(band);
    const int32_t first = FirstRow(band), last = LastRow(band);
    const bool join = Joins(band);
    {
      const LeaveFlight leave{*this, fl};
      // The first row, then the rows no helper took.
      for (int32_t row = first; row >= 0; row = Claim(fl)) {
        RowEdges e;
        e.done = &fl.done[row - first];
        if (f_.antiAlias) {
          e.cache = fl.cache;
          e.freshTop = row == first;
          if (row > first) e.above = &fl.done[row - 1 - first];
        }
        const bool publish = f_.antiAlias && row == first && band > 0;
        if (publish) {
          if (w.top.empty()) w.top = Spare();
          e.topOut = w.top.data();
        }
        if (!Row(w, row, e)) return;
        RowDone(row, main);
        if (publish && !Publish(w, band, main)) return;
      }
    }
    if (!join || stop_) return;
    // The last row's bottom edge is the next band's top edge: whichever of
    // the two bands comes second renders this row.
    Join& next = joins_[static_cast<size_t>(band + 1)];
    {
      const std::lock_guard lock(m_);
      if (!next.topReady) {
        next.parked.swap(w.cache);
        next.hasParked = true;
      }
    }
    if (w.cache.empty()) {
      w.cache = Spare();
      return;
    }
    if (!JoinRow(w, band + 1, w.cache)) return;
    RowDone(last, main);
  }

  // The next row of the owner's band no helper took, or -1.
  int32_t Claim(Flight& fl) {
    const std::lock_guard lock(m_);
    return fl.next < fl.end ? fl.next++ : -1;
  }

  // Hands the first row's top edge to the band above; renders that band's
  // last row when it is waiting. False when stopped.
  bool Publish(Worker& w, int32_t band, bool main) {
    Join& j = joins_[static_cast<size_t>(band)];
    std::vector<PixelSample> parked;
    {
      const std::lock_guard lock(m_);
      j.top.swap(w.top);
      j.topReady = true;
      if (j.hasParked) parked.swap(j.parked);
    }
    if (parked.empty()) return true;
    if (!JoinRow(w, band, parked)) return false;
    GiveBack(parked);
    RowDone(band * kBandRows - 1, main);
    return true;
  }

  // Edge buffers are passed on and reused, never made per band: a fresh
  // one costs its pages' first touch.
  std::vector<PixelSample> Spare() {
    {
      const std::lock_guard lock(m_);
      if (!spare_.empty()) {
        std::vector<PixelSample> v = std::move(spare_.back());
        spare_.pop_back();
        return v;
      }
    }
    return std::vector<PixelSample>(edgeSize());
  }
  void GiveBack(std::vector<PixelSample>& v) {
    const std::lock_guard lock(m_);
    spare_.push_back(std::move(v));
    v = {};
  }

  // The last row of the band above `band`, with its corner cache `cache`.
  bool JoinRow(Worker& w, int32_t band, std::vector<PixelSample>& cache) {
    Join& j = joins_[static_cast<size_t>(band)];
    RowEdges e;
    e.cache = cache.data();
    e.bottom = j.top.data();
    if (!Row(w, band * kBandRows - 1, e)) return false;
    GiveBack(j.top);  // nothing reads it again
    return true;
  }

  const Frame& f_;
  const int32_t bands_, ahead_;
  const size_t ringRows_;
  // Not cleared: a row is read only once it is written, and clearing would
  // touch every page on the calling thread before any thread starts.
  std::unique_ptr<uint8_t[]> ring_;
  std::vector<uint8_t> ready_;  // per ring slot: the row there is finished
  std::vector<Join> joins_;     // per band
  std::unique_ptr<Flight[]> flights_;
  std::vector<std::vector<PixelSample>> spare_;
  const RowHook& onRow_;
  const std::function<void(const uint8_t*)> writeRow_;

  std::mutex m_;
  std::condition_variable cv_;
  int32_t nextBand_ = 0, reported_ = 0;
  int waiting_ = 0;  // threads in cv_.wait
  std::atomic<bool> stop_{false};
  bool cancelled_ = false;
  std::exception_ptr error_;
  int64_t rays_ = 0;
};

}  // namespace

int RenderLoop::RenderImage(RenderScene& scene, std::FILE* file, const RowHook& onRow) {
  const RenderSettings& set = scene.settings;
  const SceneCamera& cam = scene.camera;
  const int32_t W = std::clamp(set.width, 1, 5000), H = std::clamp(set.height, 1, 5000);
  const bool antiAlias = set.renderMethod != kMethodQuickScan && set.antiAliasRecursion >= 1;
  const int levels = std::clamp(set.antiAliasRecursion, 1, 4);
  if (antiAlias && cornerCache_.size() < static_cast<size_t>(W) * EdgeSamples(levels) &&
      !allocateCornerCache(W, levels))
    return 0;

  Frame f{scene, W, H, antiAlias, levels, EdgeStep(levels), static_cast<size_t>(EdgeSamples(levels)), cam.location,
          {}, {}, {}, scene.trace.randomState};
  // Image plane: running sums from the top-left corner.
  Vector3D topLeft;
  AddScaled(topLeft, cam.location, cam.aspect.z, cam.direction);
  AddScaled(topLeft, topLeft, cam.aspect.y / 2, cam.up);
  SubScaled(topLeft, topLeft, cam.aspect.x / 2, cam.right);
  VectorScale(f.stepRight, cam.aspect.x / W, cam.right);
  VectorScale(f.stepDown, -(cam.aspect.y / H), cam.up);
  f.rowStarts.resize(static_cast<size_t>(H));
  f.rowStarts[0] = topLeft;
  for (size_t row = 1; row < f.rowStarts.size(); ++row) VectorAdd(f.rowStarts[row], f.rowStarts[row - 1], f.stepDown);

  const size_t bands = static_cast<size_t>((H + kBandRows - 1) / kBandRows);
  const size_t threads = JobThreads(scene, bands);
  Bands work(f, threads, onRow, [&](const uint8_t* rgb) { WriteOutputRow(scene, file, rgb, W); });
  const int result = work.Run(threads, cornerCache_);
  scene.trace.raysTraced += work.raysTraced();
  return result;
}

void RenderLoop::WriteOutputHeader(const RenderScene& scene, std::FILE* file, int32_t width, int32_t height) {
  if (scene.settings.outputFormat == kFormatTga && file) WriteTgaHeader(file, width, height);
}

void RenderLoop::WriteOutputRow(const RenderScene& scene, std::FILE* file, const uint8_t* rgb, int32_t width) {
  if (scene.settings.outputFormat == kFormatTga && file) WriteTgaRow(file, rgb, width, fileRow_);
  ++rowsWritten_;
}

void RenderLoop::FinishOutputFile(const RenderScene& scene, std::FILE* file) {
  if (scene.settings.outputFormat == kFormatTga && file) FixTgaHeight(file, rowsWritten_);
}

void WriteTgaHeader(std::FILE* file, int32_t width, int32_t height) {
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(width & 0xFF), static_cast<uint8_t>((width >> 8) & 0xFF),
                              static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>((height >> 8) & 0xFF),
                              24, 32};
  for (uint8_t b : header) std::fputc(b, file);
}

void WriteTgaRow(std::FILE* file, const uint8_t* rgb, int32_t width, std::vector<uint8_t>& buffer) {
  buffer.resize(static_cast<size_t>(width) * 3);
  for (int32_t x = 0; x < width; ++x) {
    buffer[3 * x] = rgb[3 * x + 2];
    buffer[3 * x + 1] = rgb[3 * x + 1];
    buffer[3 * x + 2] = rgb[3 * x];
  }
  std::fwrite(buffer.data(), 1, buffer.size(), file);
}

void FixTgaHeight(std::FILE* file, int32_t rows) {
  std::fseek(file, 14, SEEK_SET);
  std::fputc(rows & 0xFF, file);
  std::fputc((rows >> 8) & 0xFF, file);
}

}  // namespace kvrender
