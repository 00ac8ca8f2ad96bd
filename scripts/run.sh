#!/usr/bin/env bash
# Installs the dependencies, builds the system with g++ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${KV_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
for prog in Zimview gallery; do
  if [ -x "$build/bin/$prog" ]; then
    exec "$build/bin/$prog" "$@"
  fi
done
echo "Built. The main program does not exist yet and no viewer program is built, so nothing is started."
