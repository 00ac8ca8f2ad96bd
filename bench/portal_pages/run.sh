#!/usr/bin/env bash
# Compares the portal engine's drawing of the pages in pages/ with the
# reference browser's at the same size and prints each page's share of
# differing pixels, the average and the worst.
#   bench/portal_pages/run.sh [OUT_DIR]
# Needs `scripts/setup.sh --reference` (chromium, python3-pil). Builds
# portal_pages_shot in KV_BENCH_BUILD_DIR (build/bench); the engine draws on
# DISPLAY if it is set, else on a private Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KV_BENCH_BUILD_DIR:-$root/build/bench}
out=${1:-$(mktemp -d /tmp/portal_pages.XXXXXX)}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF -DKV_BENCH=ON >/dev/null
fi
if ! log=$(cmake --build "$build" -j "${KV_JOBS:-$(nproc)}" --target portal_pages_shot 2>&1); then
  echo "$log"
  exit 1
fi
xvfb=
if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u /tmp/portal_pages_display.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$number
fi
status=0
/usr/bin/python3 "$root/bench/portal_pages/compare.py" "$build/bin/portal_pages_shot" "$out" || status=$?
if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
exit $status
