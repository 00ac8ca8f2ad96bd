#!/usr/bin/env bash
# Builds the test programs whose code runs threads with clang and
# ThreadSanitizer and runs their tests (those labelled "threads"). Mesa's
# rasteriser draws on the calling thread (LP_NUM_THREADS=0): its own worker
# threads are not instrumented and would only report themselves. Arguments
# go to ctest (-R ...). Run after scripts/test.sh, which installs what is
# needed; the compiler cache is shared with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KV_TSAN_BUILD_DIR:-build/tsan}
./scripts/build-clang.sh "$build" kv_threaded_tests -DKV_TSAN=ON -DKV_TESTS=ON -DKV_SANITIZE=OFF -DKV_FUZZ=OFF -DKV_BENCH=OFF -DKV_UNITY=ON
export LP_NUM_THREADS=0
# The web engine, GTK and GLib are not built for ThreadSanitizer: their own
# locks are invisible to it, so what their threads do is not judged; races
# in the project's code still are.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1
ctest --test-dir "$build" -L threads --output-on-failure -j "${KV_JOBS:-$(nproc)}" --timeout 300 "$@"
