#!/usr/bin/env bash
# Installs the dependencies, builds the system with g++ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${KV_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
# Without arguments the main program opens the generated demo house.
if [ -x "$build/bin/Zimview" ]; then
  demo="$build/demo/DEMOHAUS.ZUV"
  case "$demo" in /*) ;; *) demo="$(pwd)/$demo" ;; esac
  if [ $# -eq 0 ] && [ -f "$demo" ]; then
    # The demo's furniture comes from the catalogue in the program's per-user
    # folder (drive C:\KEVOR): give a user without a catalogue the demo's.
    base=${KV_USER_BASE:-${XDG_DATA_HOME:-$HOME/.local/share}/kevor3d}
    if [ ! -e "$base/c/KEVOR/DATABASE" ] && [ -d "$build/demo/DATABASE" ]; then
      mkdir -p "$base/c/KEVOR"
      cp -r "$build/demo/DATABASE" "$base/c/KEVOR/DATABASE"
    fi
    exec "$build/bin/Zimview" "$demo"
  fi
  exec "$build/bin/Zimview" "$@"
fi
echo "Built, but the main program is missing from $build/bin." >&2
exit 1
