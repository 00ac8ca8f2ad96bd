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
  # The 3D driver prepared as the installer's finish step prepares it: the
  # demo house's first frame drawn once headless, its settings in a private
  # folder, so that the driver's shader cache holds what the start compiles.
  # Ended after 8 s; its outcome does not matter. KV_DRIVER_PREPARATION=off
  # leaves it out.
  if [ "${KV_DRIVER_PREPARATION:-}" != off ] && [ -f "$demo" ]; then
    own=$(mktemp -d)
    env -u KV_REGISTRY_FILE -u KV_STARTUP -u KV_STARTUP_TRACE \
      XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}" HOME="$own" KV_USER_BASE="$own" \
      XDG_CONFIG_HOME="$own/config" XDG_DATA_HOME="$own/data" KV_BACKEND=headless \
      KV_SCREENSHOT="$own/first.bmp" KV_SCREENSHOT_FRAMES=1 \
      timeout -s KILL 8 "$build/bin/Zimview" "$demo" >/dev/null 2>&1 || true
    rm -rf "$own"
  fi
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
