#!/usr/bin/env bash
# Installs the dependencies, builds everything with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzz targets, and runs all tests.
# The same build stages and checks the setup archive. Arguments go to ctest (-R ...).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${KV_BUILD_DIR:-build/ci}
KV_ABSOLUTE_PATHS=1 ./scripts/build-clang.sh "$build" all \
  -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_TESTS=ON -DKV_BENCH=OFF -DKV_TSAN=OFF -DKV_UNITY=ON
# The program's own build (scripts/run.sh) has no test targets: it must configure too.
cmake -S . -B "$build-run-config" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF >/dev/null
# LeakSanitizer of this clang misreads glibc's dynamic thread-local blocks of
# threads that loaded libraries with their own thread-locals (Mesa's) and
# crashes scanning them: it keeps no record of those blocks.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "${KV_JOBS:-$(nproc)}" --timeout 300 "$@"
