// Counting what an X server shows: a rectangle of the screen read every
// 2 ms through MIT-SHM, each change a distinct picture.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace bench {

inline constexpr int kCountMs = 3000;  // how long one count runs

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The middle quarter of a view: what is counted.
inline Rect Middle(const Rect& view) { return {view.x + view.w / 4, view.y + view.h / 4, view.w / 2, view.h / 2}; }

struct Count {
  bool ok = false;
  double fps = 0, medianMs = 0, worstMs = 0;
  double cores = 0;        // CPU of the side over the counting time
  double machineBusy = 0;  // cores busy on the whole machine meanwhile
};

class ScreenWatch {
 public:
  explicit ScreenWatch(const std::string& display);
  ~ScreenWatch();
  // Counts the changes of `r` over kCountMs while `side` (a process, or 0
  // for this one) draws.
  Count Run(const Rect& r, pid_t side);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
