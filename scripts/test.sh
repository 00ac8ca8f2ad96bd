#!/usr/bin/env bash
# Installs the dependencies, builds everything with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzz targets, and runs all tests.
# Arguments go to ctest (-R ...).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${KV_BUILD_DIR:-build/ci}
./scripts/build-clang.sh "$build" all -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_TESTS=ON -DKV_BENCH=ON -DKV_TSAN=OFF
# The program's own build (scripts/run.sh) has no test targets: it must configure too.
cmake -S . -B "$build-run-config" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF >/dev/null
# The sanitizer build without tests configures and stages the setup archive
# (which checks that no packed file names the build folder); its compiler
# sees absolute paths, as a build without the cache's base folder does.
cmake -S . -B "$build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" -DKV_SANITIZE=ON -DKV_TESTS=OFF >/dev/null
env -u CCACHE_BASEDIR cmake --build "$build-sanitize" -j "$(nproc)" --target kv_system_archive
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
