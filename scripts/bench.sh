#!/usr/bin/env bash
# Installs the dependencies, builds the benchmarks in the release
# configuration (as scripts/run.sh builds the program) and runs them:
#   bench.sh                  builds, then runs every benchmark once with its defaults
#   bench.sh NAME [ARGS ...]  builds, then runs bench_NAME with ARGS
# bench_page_shot needs arguments and is only built by the first form.
# Environment: KV_BENCH_BUILD_DIR (build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${KV_BENCH_BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF -DKV_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ $# -gt 0 ]; then
  name=$1
  shift
  exec "$build/bin/bench_$name" "$@"
fi
for program in "$build"/bin/bench_*; do
  name=${program##*/bench_}
  [ "$name" = page_shot ] && continue
  echo "== $name"
  "$program" || echo "bench_$name failed (exit $?)"
done
