#!/usr/bin/env bash
# Configures and builds a clang Debug build (-O1, line tables only) of this tree:
#   build-clang.sh <build folder> <target, or "all"> [CMake options ...]
# Line tables are all that sanitizer reports and debuggers' backtraces need;
# full debug information doubles compile and link time.
# KV_ABSOLUTE_PATHS=1: the compiler sees absolute paths (no compiler-cache base
# folder), as a build outside the cache does; the setup archive's check that
# no packed file names the build folder needs that.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 target=$2
shift 2
if [ "${KV_ABSOLUTE_PATHS:-0}" = 1 ]; then
  unset CCACHE_BASEDIR
else
  # The compiler cache keys on names relative to this tree, so another clone of
  # the same sources reuses what an earlier build compiled.
  export CCACHE_BASEDIR="$PWD"
fi
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS= -DCMAKE_C_FLAGS= \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" "$@"
cmake --build "$build" -j "${KV_JOBS:-$(nproc)}" --target "$target"
