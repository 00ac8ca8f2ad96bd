#!/usr/bin/env bash
# Configures and builds a clang Debug build (-O1 -g) of this tree:
#   build-clang.sh <build folder> <target, or "all"> [CMake options ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 target=$2
shift 2
# The compiler cache keys on names relative to this tree, so another clone of
# the same sources reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" "$@"
cmake --build "$build" -j "$(nproc)" --target "$target"
